#pragma once
// A scanned document as a scanner's PDF holds it: every page one JPEG laid over the whole page.
// The A4 page is 595 x 842 points and its scan 2479 x 3508 pixels, which is exactly the page at
// 300 dpi as the program sizes it; lines of text are drawn on the scan so it costs what a real one
// costs to decode and encode.

#include "support/HaruPdfBytes.h"
#include "support/JpegScans.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPen>

#include <hpdf.h>

#include <string>

namespace testsupport {

inline QByteArray ScanJpeg(int width, int height, int page)
{
    QImage scan(width, height, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        QPainter painter(&scan);
        painter.setPen(QPen(Qt::darkRed, 6));
        for (int y = 400; y < height - 200; y += 120)
            painter.drawLine(200, y, width - 200, y);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        for (int y = 460; y < height - 200; y += 240)
            painter.drawText(260, y, QStringLiteral("Page %1  goods line %2  office paper A4 80g  123.45").arg(page + 1).arg(y));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 85);
    return jpeg;
}

inline std::string ScannedPagesPdf(int pages, float widthPoints = 595, float heightPoints = 842, int scanWidth = 2479,
                                   int scanHeight = 3508)
{
    HPDF_Doc doc = HPDF_New(IgnoreHpdfError, nullptr);
    for (int page = 0; page < pages; ++page) {
        const QByteArray jpeg = ScanJpeg(scanWidth, scanHeight, page);
        HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()), HPDF_UINT(jpeg.size()));
        HPDF_Page pdfPage = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(pdfPage, widthPoints);
        HPDF_Page_SetHeight(pdfPage, heightPoints);
        HPDF_Page_DrawImage(pdfPage, image, 0, 0, widthPoints, heightPoints);
    }
    return SavedPdf(doc);
}

// The same picture written progressively and cut after its first `scans` scans, the end marker
// put back: a file that decodes without an error yet lacks the bands of the scans cut away.
// Empty when the picture has no more scans than that.
inline QByteArray ProgressiveJpegCutAfterScans(const QByteArray& jpeg, int scans)
{
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        if (!writer.write(QImage::fromData(jpeg)))
            return {};
    }
    return JpegCutAfterScans(progressive, size_t(scans));
}

}  // namespace testsupport
