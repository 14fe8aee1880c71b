// The PDF export's roads against reference tools on the same files, in one run:
//   500 A4 JPEG scans at 300 dpi into one PDF by the one-file export's road (page size, embedded
//   page, saved file) against `img2pdf` (goal: at least 1.3x its speed, the same page sizes,
//   every embedded JPEG byte-identical to its file), with both peak memories;
//   a PDF invoice's first page to a JPEG at 300 dpi by the export's fetch road against
//   `pdftoppm -r 300 -jpeg -singlefile` (goal: at most 0.7x its time).
// Each road runs in a child process of its own, so its time and peak memory are its alone.
// Usage: bench_pdf_export [pages]   (default 500)
#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"
#include "imaging/CPdfPageRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measure {
    double seconds = -1;
    long peakKb = 0;
    bool ok = false;
};

// Runs the work in a child process and measures it there.
Measure InChild(const std::function<bool()>& work)
{
    std::fflush(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0)
        _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return {};
    return {clock.nsecsElapsed() / 1e9, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Measure Program(const QString& program, const QStringList& arguments)
{
    return InChild([&] {
        std::vector<QByteArray> storage;
        storage.push_back(program.toLocal8Bit());
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& text : storage)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout))
            return false;
        execvp(argv[0], argv.data());
        return false;
    });
}

// A noisy A4 scan at 300 dpi; the pages differ by a comment segment after the start marker.
QByteArray BaseScan()
{
    QImage image(2480, 3508, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = uchar(224 + random.bounded(24));
    }
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        painter.setFont(font);
        for (int line = 0; line < 60; ++line)
            painter.drawText(200, 300 + line * 50, QStringLiteral("Line %1 of the scanned invoice text 增值税专用发票").arg(line));
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 85);
    return bytes;
}

QByteArray WithComment(const QByteArray& jpeg, int page)
{
    const QByteArray text = QByteArray("page ") + QByteArray::number(page);
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF)).append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one-file export's road from picture files to the saved document.
bool OursOnePdf(const QStringList& scans, const QString& out)
{
    HaruDocument pdf;
    for (const QString& scan : scans) {
        const QByteArray bytes = ReadAll(scan);
        const std::optional<PdfPageSize> size = ComputePdfPageSizeOfBytes(bytes, 1);
        if (!size || !pdf.AddPicturePage(bytes, *size))
            return false;
    }
    return pdf.SaveTo(out);
}

std::vector<QSizeF> PageSizes(const QString& path)
{
    std::vector<QSizeF> sizes;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    for (int i = 0; document && i < document->numPages(); ++i)
        sizes.push_back(document->page(i)->pageSizeF());
    return sizes;
}

bool SameSizes(const std::vector<QSizeF>& a, const std::vector<QSizeF>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].width() - b[i].width()) > 0.01 || std::abs(a[i].height() - b[i].height()) > 0.01)
            return false;
    return true;
}

// Extracts the embedded JPEGs and compares each with its scan.
int IdenticalImages(const QString& pdf, const QStringList& scans, const QString& work)
{
    QDir().mkpath(work);
    QProcess extract;
    extract.start(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, work + QStringLiteral("/p")});
    extract.waitForFinished(600000);
    int identical = 0;
    for (int i = 0; i < scans.size(); ++i) {
        const QString extracted = work + QStringLiteral("/p-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        identical += ReadAll(extracted) == ReadAll(scans[i]);
        QFile::remove(extracted);
    }
    return identical;
}

// A PDF invoice as the service keeps it: one page of text and rulings on the invoice's paper.
QString InvoicePdf(const QString& folder)
{
    const QString path = folder + QStringLiteral("/invoice.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(240, 140), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(8);
    painter.setFont(font);
    for (int line = 0; line < 40; ++line)
        painter.drawText(30, 30 + line * 9,
                         QStringLiteral("%1 货物或应税劳务名称 规格型号 单位 数量 单价 金额 税率 税额 %2").arg(line).arg(line * 123.45, 0, 'f', 2));
    painter.drawRect(20, 20, 640, 360);
    return path;
}

void Report(const char* what, const Measure& ours, const Measure& reference, const char* goal)
{
    std::printf("%s\n  ours      %8.3f s  peak %7.1f MB  %s\n  reference %8.3f s  peak %7.1f MB  %s\n  time ratio ours/reference %.2f (%s)\n",
                what, ours.seconds, ours.peakKb / 1024.0, ours.ok ? "ok" : "FAILED", reference.seconds,
                reference.peakKb / 1024.0, reference.ok ? "ok" : "FAILED", ours.seconds / reference.seconds, goal);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    QTemporaryDir folder;

    const QByteArray base = BaseScan();
    QStringList scans;
    for (int i = 1; i <= pages; ++i) {
        const QString path = folder.path() + QStringLiteral("/scan%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(WithComment(base, i)) < 0)
            return 1;
        scans << path;
    }
    std::printf("%d scans of %.2f MB each\n", pages, base.size() / 1048576.0);

    const QString ours = folder.path() + QStringLiteral("/ours.pdf");
    const QString theirs = folder.path() + QStringLiteral("/img2pdf.pdf");
    // Page cache warm for both: the first round is not counted.
    OursOnePdf(scans.mid(0, std::min<qsizetype>(scans.size(), 50)), ours);
    const Measure oursRun = InChild([&] { return OursOnePdf(scans, ours); });
    const Measure img2pdfRun = Program(QStringLiteral("img2pdf"), QStringList{QStringLiteral("-o"), theirs} + scans);
    Report("one PDF of the scans", oursRun, img2pdfRun, "goal <= 0.77, i.e. 1.3x img2pdf's speed");
    std::printf("  same page sizes: %s\n", SameSizes(PageSizes(ours), PageSizes(theirs)) ? "yes" : "NO");
    std::printf("  embedded JPEGs identical to their files: %d of %d\n",
                IdenticalImages(ours, scans, folder.path() + QStringLiteral("/extracted")), pages);
    QFile::remove(ours);
    QFile::remove(theirs);

    const QString invoice = InvoicePdf(folder.path());
    const QString page = folder.path() + QStringLiteral("/page.jpg");
    constexpr int kRounds = 20;
    int count = 0;
    CPdfPageRenderer::PdfPageToImage(invoice, page, count, 1);  // fonts and caches warm
    const Measure oursPage = InChild([&] {
        for (int round = 0; round < kRounds; ++round) {
            int pageCount = 0;
            if (CPdfPageRenderer::PdfPageToImage(invoice, page, pageCount, 1) != 1)
                return false;
        }
        return true;
    });
    Measure pdftoppm{0, 0, true};
    for (int round = 0; round < kRounds; ++round) {
        const Measure one = Program(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-jpeg"), QStringLiteral("-jpegopt"),
                                     QStringLiteral("quality=60"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                     QStringLiteral("1"), QStringLiteral("-singlefile"), invoice, folder.path() + QStringLiteral("/ppm")});
        pdftoppm.seconds += one.seconds;
        pdftoppm.peakKb = std::max(pdftoppm.peakKb, one.peakKb);
        pdftoppm.ok = pdftoppm.ok && one.ok;
    }
    Report("a PDF invoice's first page to a JPEG at 300 dpi, 20 rounds", oursPage, pdftoppm, "goal <= 0.7");
    return 0;
}
