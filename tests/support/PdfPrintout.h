#pragma once
// Printing into a PDF file for the print tests: a printer picker that sets the printer up at
// 600 dpi on a page of a given size without margins, the printed pages rendered back with
// pdftoppm, and where a page carries ink.

#include "platform/PrinterPicker.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// A JPEG of one colour that records its resolution.
inline std::string DpiPicture(int width, int height, const QColor& colour, int dpi = 96)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// Prints into a PDF file at 600 dpi on a page of the given size in points, no margins.
class PdfPrinterPicker : public platform::PrinterPicker {
public:
    PdfPrinterPicker(QString file, QSize points, QPageLayout::Orientation orientation, platform::PrinterChoice choice)
        : m_file(std::move(file)), m_points(points), m_orientation(orientation), m_choice(choice)
    {
    }
    platform::PrinterChoice Pick(QPrinter& printer) override
    {
        ++picks;
        documentName = printer.docName();
        if (m_choice != platform::PrinterChoice::Chosen) return m_choice;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(m_points, QString(), QPageSize::ExactMatch), m_orientation,
                                          QMarginsF(0, 0, 0, 0)));
        return platform::PrinterChoice::Chosen;
    }
    int picks = 0;
    QString documentName;

private:
    QString m_file;
    QSize m_points;
    QPageLayout::Orientation m_orientation;
    platform::PrinterChoice m_choice;
};

// Installs a PDF printer picker for one test and puts the previous picker back.
class ScopedPdfPrinter {
public:
    explicit ScopedPdfPrinter(QString file) : m_file(std::move(file)) {}
    ~ScopedPdfPrinter()
    {
        if (m_previous) platform::SetPrinterPicker(m_previous);
    }
    ScopedPdfPrinter(const ScopedPdfPrinter&) = delete;
    ScopedPdfPrinter& operator=(const ScopedPdfPrinter&) = delete;

    std::shared_ptr<PdfPrinterPicker> Use(QSize points, QPageLayout::Orientation orientation,
                                          platform::PrinterChoice choice = platform::PrinterChoice::Chosen)
    {
        auto picker = std::make_shared<PdfPrinterPicker>(m_file, points, orientation, choice);
        const auto previous = platform::SetPrinterPicker(picker);
        if (!m_previous) m_previous = previous;
        return picker;
    }
    const QString& File() const { return m_file; }

private:
    QString m_file;
    std::shared_ptr<platform::PrinterPicker> m_previous;
};

// The pages of a PDF rendered at that resolution (30 dpi: a twentieth of the printer's
// pixels), into PNG files beside it.
inline std::vector<QImage> RenderedPages(const QString& pdf, int dpi = 30)
{
    QDir folder = QFileInfo(pdf).dir();
    const QString prefix = QFileInfo(pdf).completeBaseName() + QStringLiteral("-page");
    for (const QString& old : folder.entryList({prefix + QStringLiteral("-*.png")}, QDir::Files)) folder.remove(old);
    std::vector<QImage> pages;
    if (!QFileInfo::exists(pdf)) return pages;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, folder.filePath(prefix)});
    EXPECT_TRUE(pdftoppm.waitForFinished(60000));
    EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    for (const QString& name : folder.entryList({prefix + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        pages.emplace_back(folder.filePath(name));
    return pages;
}

// The text of each page of a PDF as pdftotext lays it out; empty when it cannot be read.
inline QStringList PdfPagesText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

// The rectangle of the page's pixels that are not (nearly) white.
inline QRect InkBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 235) box |= QRect(x, y, 1, 1);
    return box;
}

inline bool Near(const QRect& actual, const QRect& expected, int tolerance = 2)
{
    return std::abs(actual.left() - expected.left()) <= tolerance &&
           std::abs(actual.top() - expected.top()) <= tolerance &&
           std::abs(actual.right() - expected.right()) <= tolerance &&
           std::abs(actual.bottom() - expected.bottom()) <= tolerance;
}

}  // namespace testsupport
