// The one-file PDF export's road (ComputePdfPageSizeOfBytes and CheckedPdfPages::AddPicturePage per
// scan, then HaruDocument::SaveTo, as the export worker makes one PDF of the chosen pictures):
// 200 A4 JPEG scans at 300 dpi into one PDF, against `img2pdf` on the same files in one process
// start, with both peak memories. Each round runs in a child process of its own, forked from a
// parent that has not run the road, so both sides start alike; the scans are read once beforehand
// so both find them in the page cache. Five rounds a side, taking turns; medians. The document
// must have the same page sizes as img2pdf's and every embedded JPEG byte-identical to its file.
// Goal: at most 0.77 of img2pdf's time (1.3x its speed).
// A second goal bounds the road's memory: its peak growth (peak resident size less what the
// child started with) at most 1.1 of libharu's own when it embeds the same scans unchecked and
// saves the document straight to its file, each in a fresh child, taking turns.
// Usage: bench_pdf_export [pages]   (default 200)
#include "BenchRatios.h"
#include "export/CheckedPdfPages.h"
#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"
#include "platform/FreedMemory.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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
    double cpuSeconds = 0;  // user and system, of every thread of the child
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
    return {clock.nsecsElapsed() / 1e9, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0,
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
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
    bool refused = false;
    {
        CheckedPdfPages pages(pdf);
        for (const QString& scan : scans) {
            const QByteArray bytes = ReadAll(scan);
            pages.AddPicturePage(bytes, ComputePdfPageSizeOfBytes(bytes, 1), [&refused] { refused = true; });
        }
    }
    return !refused && pdf.SaveTo(out);
}

// libharu alone: the same pages embedded unchecked, the document saved straight to its file.
bool HaruOnePdf(const QStringList& scans, const QString& out)
{
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    bool ok = pdf != nullptr;
    for (const QString& scan : scans) {
        const QByteArray bytes = ReadAll(scan);
        const std::optional<PdfPageSize> size = ComputePdfPageSizeOfBytes(bytes, 1);
        HPDF_Image image = ok && size ? HPDF_LoadJpegImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()),
                                                                  HPDF_UINT(bytes.size()))
                                      : nullptr;
        HPDF_Page page = image ? HPDF_AddPage(pdf) : nullptr;
        ok = page && HPDF_Page_SetWidth(page, HPDF_REAL(size->width)) == HPDF_OK
             && HPDF_Page_SetHeight(page, HPDF_REAL(size->height)) == HPDF_OK
             && HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(size->width), HPDF_REAL(size->height)) == HPDF_OK;
    }
    ok = ok && HPDF_SaveToFile(pdf, QFile::encodeName(out).constData()) == HPDF_OK;
    if (pdf)
        HPDF_Free(pdf);
    return ok;
}

// The resident size of this process now, in kB.
long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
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

void Report(const char* what, const Measure& ours, const Measure& reference, const char* goal)
{
    std::printf("%s\n  ours      %8.3f s  peak %7.1f MB  %s\n  reference %8.3f s  peak %7.1f MB  %s\n  time ratio ours/reference %.2f (%s)\n",
                what, ours.seconds, ours.peakKb / 1024.0, ours.ok ? "ok" : "FAILED", reference.seconds,
                reference.peakKb / 1024.0, reference.ok ? "ok" : "FAILED", ours.seconds / reference.seconds, goal);
}

}  // namespace

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The C library's heaps as the program's start sets them, for both sides forked from here.
    platform::ShareOneHeapAcrossThreads();
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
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
    for (const QString& scan : scans)
        ReadAll(scan);
    std::printf("%d scans of %.2f MB each\n", pages, base.size() / 1048576.0);

    const QString ours = folder.path() + QStringLiteral("/ours.pdf");
    const QString theirs = folder.path() + QStringLiteral("/img2pdf.pdf");
    constexpr int kRounds = 5;
    std::vector<double> oursSeconds, theirSeconds, oursCpu, theirCpu;
    Measure oursRun, img2pdfRun;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        oursRun = InChild([&] { return OursOnePdf(scans, ours); });
        img2pdfRun = Program(QStringLiteral("img2pdf"), QStringList{QStringLiteral("-o"), theirs} + scans);
        ok = ok && oursRun.ok && img2pdfRun.ok;
        oursSeconds.push_back(oursRun.seconds);
        theirSeconds.push_back(img2pdfRun.seconds);
        oursCpu.push_back(oursRun.cpuSeconds);
        theirCpu.push_back(img2pdfRun.cpuSeconds);
    }
    oursRun.seconds = Median(oursSeconds);
    img2pdfRun.seconds = Median(theirSeconds);
    Report("one PDF of the scans (medians of 5 rounds a side)", oursRun, img2pdfRun, "goal <= 0.77, i.e. 1.3x img2pdf's speed");
    const bool sameSizes = SameSizes(PageSizes(ours), PageSizes(theirs));
    const int identical = IdenticalImages(ours, scans, folder.path() + QStringLiteral("/extracted"));
    std::printf("  same page sizes: %s\n", sameSizes ? "yes" : "NO");
    std::printf("  embedded JPEGs identical to their files: %d of %d\n", identical, pages);
    // A document that differs from img2pdf's in what it holds has no time worth comparing.
    const bool sameDocument = ok && sameSizes && identical == pages;
    const double cpuRatio = Median(theirCpu) > 0 ? Median(oursCpu) / Median(theirCpu) : 0.0;
    std::printf("  CPU time (medians): ours %.3f s, img2pdf %.3f s, ratio %.2f\n", Median(oursCpu), Median(theirCpu), cpuRatio);
    bench::PrintGoal("one PDF of " + std::to_string(pages) + " A4 scans vs img2pdf", sameDocument ? oursRun.seconds * 1e3 : 0.0,
                     img2pdfRun.seconds * 1e3, "ms", bench::Goal::AtMost(0.77),
                     "each round a fresh child process, img2pdf one process for all scans; medians of 5 rounds a side, taking turns",
                     cpuRatio);

    // Memory: each child starts with the parent's resident pages; growth is the peak beyond them.
    std::vector<double> oursGrowth, haruGrowth;
    Measure haruRun;
    const QString haru = folder.path() + QStringLiteral("/haru.pdf");
    for (int round = 0; round < 3; ++round) {
        const long start = ResidentKb();
        oursRun = InChild([&] { return OursOnePdf(scans, ours); });
        haruRun = InChild([&] { return HaruOnePdf(scans, haru); });
        ok = ok && oursRun.ok && haruRun.ok;
        oursGrowth.push_back((oursRun.peakKb - start) / 1024.0);
        haruGrowth.push_back((haruRun.peakKb - start) / 1024.0);
    }
    std::printf("peak growth (medians of 3 rounds a side)\n  ours   %8.1f MB  %s\n  libharu %7.1f MB  %s\n", Median(oursGrowth),
                oursRun.ok ? "ok" : "FAILED", Median(haruGrowth), haruRun.ok ? "ok" : "FAILED");
    bench::PrintGoal("peak memory growth of one PDF of " + std::to_string(pages) + " A4 scans vs libharu saving to its file",
                     ok ? Median(oursGrowth) : 0.0, Median(haruGrowth), "MB", bench::Goal::AtMost(1.1),
                     "each a fresh child forked from one parent; growth is the peak resident size less the parent's at the fork");
    QFile::remove(ours);
    QFile::remove(theirs);
    QFile::remove(haru);
    return 0;
}
