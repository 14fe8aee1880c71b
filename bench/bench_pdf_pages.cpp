// PDF pages drawn at 300 dpi by the page helper process (PdfPageChild, under its memory limit and
// deadline), against tools doing the same work on the same bytes. The roads each case times:
//  - the export's road: the first page of each of five one-page invoice PDFs to a JPEG by the
//    job's one helper (PdfPageChild::PdfPageToImage, as ExportFileFetcher::FetchPicture draws
//    each invoice's downloaded document); reference: `pdftoppm -r 300 -jpeg -jpegopt quality=60
//    -singlefile` once per file, in one shell, as a tool that takes one file a run must.
//  - the capture's check of a batch of chosen documents, the same five files, each opened, its
//    pictures checked and its page drawn at 300 dpi (DocumentFileCheck::Judge) by the batch's one
//    helper, as the import checks them (CaptureController): `pdftoppm -r 300` once per file,
//    which draws the same pages, its pixels thrown away as the check's are; and the same check
//    with a helper of its own per file, as the import checked them before.
//  - the bill print road: the bill's 20-page PDF opened and its pages checked
//    (PdfPageChild::OpensWithPages and PagePicturesWhole, as the print refuses a damaged bill
//    PDF) and then each page rendered from the downloaded bytes at 300 dpi
//    (PdfPageChild::RenderPage), all by the bill's one helper as PrintBillPages does before the
//    printer takes the picture: `pdftoppm -r 300` over the same file, which renders every page
//    to raw pixels; and the same road without the check, which tells what the check adds to it.
//  - every page of one document to JPEGs by one helper, page after page (the document's
//    PdfPageToImage asked for page 1, 2, ...): a 5-page invoice PDF and the 20-page bill PDF
//    (text, table rules and shaded bands as Qt's PDF writer draws them) against `pdftoppm -r 300
//    -jpeg -jpegopt quality=60` over the same file, and a 5-page scanned PDF (one JPEG over each
//    page, which ours keeps as it is once it decoded whole) against `pdfimages -j`, which writes
//    each page's JPEG as it is and checks nothing. No road of the program draws the pages after
//    the first of an invoice's document to pictures (the viewer and the export show the first,
//    the bill's pages go to the printer as above); these cases time the helper's page-after-page
//    drawing of one document.
// The program draws in its running process, so ours is timed in this bench's process, from the
// job's helper made to the job's last page and the helper ended and reaped; the reference is a
// fresh process of the tool, timed whole. Both are cold alike (the files and programs in the page
// cache after one untimed round each). Nine rounds a side (fifteen for the print road with and
// without its check), taking turns; each side counts by its median; CPU: this process and the
// helpers it reaped against the tool's processes.
// What ours must do beside the tool's work is shown by PART lines: one page helper started and
// asked next to nothing (in this process, as a job starts it) against `pdftoppm -v` (the tool's
// libraries loaded, no page); the same pages drawn in this process without a helper (what the
// helper, the drawing's bound, adds); and the scanned pages' JPEGs checked whole
// (CJpegLoader::CheckInMemory, every coded block read), which pdfimages does not do.
// Goals: drawn pages at most 1.2x pdftoppm's time, scanned pages at most 1.5x pdfimages'. A
// scan's JPEG is kept as it is on both sides, but ours first reads each coded block of it, so that
// no damaged picture is shown or exported as a page (pdfimages copies the bytes unread); a person
// waiting for a batch of scanned pages may pay half the tool's time again for that, not more.
// The print road's page check may add at most 8 % to the road. The check is one pass of Poppler's
// content interpreter over each page, drawing nothing (about 45 ms for the 20-page bill in this
// process, all but 1 % of it inside the interpreter, where pdftotext's pass over the same file
// takes about 70 ms), and every drawing makes that same pass before it lays its pixels: on text
// pages drawn at 300 dpi the pass alone is about 5 % of the drawing, whatever the check does.
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CJpegLoader.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageChild.h"
#include "imaging/PdfPageDrawing.h"
#include "support/ScannedPagePdf.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kInvoicePages = 5;
constexpr int kBillPages = 20;
constexpr int kScannedPages = 5;
constexpr int kCheckedFiles = 5;

// An invoice as a service draws one on a 240 x 140 mm page: a title, a shaded heading band, a
// table of goods lines between rules, and the amounts.
void WriteInvoicePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(240, 140), QPageSize::Millimeter));
    writer.setResolution(72);
    QPainter painter(&writer);
    const int width = 680, top = 60, rowHeight = 14, rows = 20;
    QFont title("宋体");
    title.setPixelSize(18);
    QFont body("宋体");
    body.setPixelSize(8);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.setFont(title);
        painter.setPen(QColor(150, 60, 20));
        painter.drawText(230, 30, QStringLiteral("增值税电子普通发票 %1").arg(page + 1));
        painter.fillRect(QRect(12, top, width - 24, rowHeight), QColor(250, 235, 215));
        painter.setPen(QPen(QColor(150, 60, 20), 0.8));
        for (int row = 0; row <= rows + 1; ++row)
            painter.drawLine(12, top + row * rowHeight, width - 12, top + row * rowHeight);
        for (const int x : {12, 220, 300, 360, 420, 500, 560, width - 12})
            painter.drawLine(x, top, x, top + (rows + 1) * rowHeight);
        painter.setFont(body);
        painter.setPen(Qt::black);
        const QStringList headings = {"货物或应税劳务名称", "规格型号", "单位", "数量", "单价", "税率", "税额"};
        const int columns[] = {16, 224, 304, 364, 424, 504, 564};
        for (int column = 0; column < headings.size(); ++column)
            painter.drawText(columns[column], top + 10, headings[column]);
        for (int row = 1; row <= rows; ++row) {
            const int y = top + row * rowHeight + 10;
            painter.drawText(columns[0], y, QStringLiteral("*办公用品*复印纸 A4 80g 第%1行").arg(row));
            painter.drawText(columns[1], y, QStringLiteral("A4-%1").arg(row));
            painter.drawText(columns[2], y, QStringLiteral("箱"));
            painter.drawText(columns[3], y, QString::number(row));
            painter.drawText(columns[4], y, QString::number(25.5 + row, 'f', 2));
            painter.drawText(columns[5], y, QStringLiteral("13%"));
            painter.drawText(columns[6], y, QString::number(3.315 * row, 'f', 2));
        }
        painter.drawText(16, top + (rows + 2) * rowHeight + 10, QStringLiteral("价税合计（大写） 壹仟贰佰叁拾肆元伍角陆分  (小写) ¥1234.56"));
    }
}

// A reimbursement bill as the program prints one on A4: a heading, a grid of labelled cells and
// a list of the bill's invoices.
void WriteBillPdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont title("宋体");
    title.setPixelSize(20);
    QFont body("宋体");
    body.setPixelSize(9);
    const int left = 40, right = 555, top = 90, rowHeight = 18, rows = 36;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.setFont(title);
        painter.setPen(Qt::black);
        painter.drawText(220, 50, QStringLiteral("费用报销单"));
        painter.setFont(body);
        painter.drawText(left, 75, QStringLiteral("报销单号 BX2024%1   部门 财务部   报销人 张三").arg(page, 4, 10, QLatin1Char('0')));
        for (int row = 0; row < rows; row += 4)
            painter.fillRect(QRect(left, top + row * rowHeight, right - left, rowHeight), QColor(235, 240, 250));
        painter.setPen(QPen(Qt::black, 0.6));
        for (int row = 0; row <= rows; ++row)
            painter.drawLine(left, top + row * rowHeight, right, top + row * rowHeight);
        for (const int x : {left, 140, 260, 340, 420, 480, right})
            painter.drawLine(x, top, x, top + rows * rowHeight);
        for (int row = 0; row < rows; ++row) {
            const int y = top + row * rowHeight + 13;
            painter.drawText(left + 4, y, QStringLiteral("%1").arg(page * rows + row + 1));
            painter.drawText(144, y, QStringLiteral("差旅费-交通 第%1项").arg(row + 1));
            painter.drawText(264, y, QStringLiteral("2024-%1-%2").arg(1 + row % 12).arg(1 + row % 28));
            painter.drawText(344, y, QString::number(100 + row * 7.25, 'f', 2));
            painter.drawText(424, y, QStringLiteral("6%"));
            painter.drawText(484, y, QStringLiteral("已审核"));
        }
        painter.drawText(left, top + rows * rowHeight + 30, QStringLiteral("合计金额（大写） 叁仟肆佰伍拾陆元整   审批人 李四   出纳 王五"));
    }
}

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-pdf-pages-XXXXXX"};
    QString invoicePdf;
    QString billPdf;
    QString scannedPdf;
    QStringList checkedPdfs;  // one-page invoices, as a batch the capture checks

    Inputs()
    {
        for (int i = 0; i < kCheckedFiles; ++i) {
            checkedPdfs << folder.path() + QString("/chosen-%1.pdf").arg(i);
            WriteInvoicePdf(checkedPdfs.back(), 1);
        }
        invoicePdf = folder.path() + "/invoice.pdf";
        WriteInvoicePdf(invoicePdf, kInvoicePages);
        billPdf = folder.path() + "/bill.pdf";
        WriteBillPdf(billPdf, kBillPages);
        scannedPdf = folder.path() + "/scanned.pdf";
        QFile file(scannedPdf);
        const std::string bytes = testsupport::ScannedPagesPdf(kScannedPages);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes.data(), qint64(bytes.size()));
    }
};

Inputs* g_inputs = nullptr;

// One round of ours: every page of the document to a JPEG, by the job's one helper, or in this
// process without a helper.
bool DrawRound(const QString& pdf, int pages, bool inProcess = false)
{
    PdfPageChild helper;
    for (int page = 1; page <= pages; ++page) {
        int count = 0;
        const QString picture = g_inputs->folder.path() + QString("/ours-%1.jpg").arg(page);
        const int read = inProcess ? PdfPageDrawing::PdfPageToImage(pdf, picture, count, page) : helper.PdfPageToImage(pdf, picture, count, page);
        if (read != 1 || count != pages)
            return false;
    }
    return true;
}

// One round of the export's road: the first page of each chosen file to a JPEG, by the job's one
// helper or in this process without a helper.
bool ExportRound(bool inProcess)
{
    PdfPageChild helper;
    for (int i = 0; i < g_inputs->checkedPdfs.size(); ++i) {
        int count = 0;
        const QString picture = g_inputs->folder.path() + QString("/export-%1.jpg").arg(i);
        const QString& pdf = g_inputs->checkedPdfs[i];
        const int read = inProcess ? PdfPageDrawing::PdfPageToImage(pdf, picture, count, 1) : helper.PdfPageToImage(pdf, picture, count, 1);
        if (read != 1 || count != 1)
            return false;
    }
    return true;
}

// The scanned pages' JPEGs as ours kept them, checked whole as the page road checks each.
bool ScanCheckRound()
{
    for (int page = 1; page <= kScannedPages; ++page) {
        QFile file(g_inputs->folder.path() + QString("/scan-%1.jpg").arg(page));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray jpeg = file.readAll();
        if (CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size())) != CJpegLoader::Verdict::Decoded)
            return false;
    }
    return true;
}

// One round of the bill print road: the check (unless left out), then every page rendered from
// the bytes, by the bill's one helper.
bool PrintRound(const QString& pdf, int pages, bool checked)
{
    PdfPageChild helper;
    if (checked && (!helper.OpensWithPages(pdf) || !helper.PagePicturesWhole(pdf)))
        return false;
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    for (int page = 1; page <= pages; ++page) {
        CRawImage picture;
        int count = 0;
        if (helper.RenderPage(bytes, page, CPdfPageRenderer::kDpi, picture, count) != CPdfPageRenderer::Outcome::Rendered
            || count != pages)
            return false;
    }
    return true;
}

// One round of the capture's check of the chosen files: by one helper for the batch, or by a
// helper of its own per file.
bool CheckRound(bool oneHelper)
{
    PdfPageChild batch;
    for (const QString& pdf : g_inputs->checkedPdfs) {
        if ((oneHelper ? DocumentFileCheck::Judge(pdf, batch) : DocumentFileCheck::Judge(pdf)) != DocumentFileCheck::Verdict::Opens)
            return false;
    }
    return true;
}

// pdftoppm over each chosen file, in one shell, its pixels going where the shell's output goes
// (thrown away), as the check keeps no picture.
std::vector<std::string> PdftoppmEachFile(bool jpegs = false)
{
    std::string script;
    for (int i = 0; i < g_inputs->checkedPdfs.size(); ++i)
        script += (i ? " && " : "")
            + (jpegs ? "pdftoppm -r 300 -jpeg -jpegopt quality=60 -singlefile '" + g_inputs->checkedPdfs[i].toStdString() + "' '"
                           + (g_inputs->folder.path() + QString("/tool-each-%1").arg(i)).toStdString() + "'"
                     : "pdftoppm -r 300 '" + g_inputs->checkedPdfs[i].toStdString() + "'");
    return {"/bin/sh", "-c", script};
}

// One page helper started and asked next to nothing.
bool HelperStartRound()
{
    PdfPageChild helper;
    return helper.StartHelper() && !helper.OpensWithPages(QString()) && !helper.LastRefused();
}

// A round of ours per iteration in this process, timed by hand (UseManualTime) from its start to
// its helper reaped; CPU: this process and the helpers it reaped.
template <typename Round>
void RunOurs(benchmark::State& state, Round round)
{
    const double cpuStart = bench::TreeCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = round();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done)
            state.SkipWithError("a round of ours failed");
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - cpuStart);
}

std::vector<std::string> PdftoppmRaw(const QString& pdf)
{
    return {"pdftoppm", "-r", "300", pdf.toStdString(), (g_inputs->folder.path() + "/raw").toStdString()};
}

std::vector<std::string> Pdftoppm(const QString& pdf)
{
    return {"pdftoppm", "-r", "300", "-jpeg", "-jpegopt", "quality=60", pdf.toStdString(), (g_inputs->folder.path() + "/tool").toStdString()};
}

std::vector<std::string> Pdfimages(const QString& pdf)
{
    return {"pdfimages", "-j", pdf.toStdString(), (g_inputs->folder.path() + "/tool").toStdString()};
}

void OursInvoicePages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->invoicePdf, kInvoicePages); }); }
void PdftoppmInvoicePages(benchmark::State& state) { bench::RunProcesses(state, Pdftoppm(g_inputs->invoicePdf)); }
void OursBillPages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->billPdf, kBillPages); }); }
void PdftoppmBillPages(benchmark::State& state) { bench::RunProcesses(state, Pdftoppm(g_inputs->billPdf)); }
void OursBillPrintPages(benchmark::State& state) { RunOurs(state, [] { return PrintRound(g_inputs->billPdf, kBillPages, true); }); }
void OursUncheckedBillPrintPages(benchmark::State& state)
{
    RunOurs(state, [] { return PrintRound(g_inputs->billPdf, kBillPages, false); });
}
void PdftoppmRawBillPages(benchmark::State& state) { bench::RunProcesses(state, PdftoppmRaw(g_inputs->billPdf)); }
void OursScannedPages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->scannedPdf, kScannedPages); }); }
void PdfimagesScannedPages(benchmark::State& state) { bench::RunProcesses(state, Pdfimages(g_inputs->scannedPdf)); }
void OursCheckedFiles(benchmark::State& state) { RunOurs(state, [] { return CheckRound(true); }); }
void OursCheckedFilesHelperEach(benchmark::State& state) { RunOurs(state, [] { return CheckRound(false); }); }
void PdftoppmCheckedFiles(benchmark::State& state) { bench::RunProcesses(state, PdftoppmEachFile()); }
void OursHelperStart(benchmark::State& state) { RunOurs(state, HelperStartRound); }
void OursExportPages(benchmark::State& state) { RunOurs(state, [] { return ExportRound(false); }); }
void InProcessExportPages(benchmark::State& state) { RunOurs(state, [] { return ExportRound(true); }); }
void PdftoppmExportPages(benchmark::State& state) { bench::RunProcesses(state, PdftoppmEachFile(true)); }
void InProcessInvoicePages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->invoicePdf, kInvoicePages, true); }); }
void InProcessBillPages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->billPdf, kBillPages, true); }); }
void InProcessScannedPages(benchmark::State& state) { RunOurs(state, [] { return DrawRound(g_inputs->scannedPdf, kScannedPages, true); }); }
void ScannedPageChecks(benchmark::State& state) { RunOurs(state, ScanCheckRound); }
void PdftoppmStart(benchmark::State& state) { bench::RunProcesses(state, {"pdftoppm", "-v"}); }

}  // namespace

#define PDF_PAGES_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseManualTime()
PDF_PAGES_BENCH(OursExportPages);
PDF_PAGES_BENCH(PdftoppmExportPages);
PDF_PAGES_BENCH(OursInvoicePages);
PDF_PAGES_BENCH(PdftoppmInvoicePages);
PDF_PAGES_BENCH(OursBillPages);
PDF_PAGES_BENCH(PdftoppmBillPages);
// The check's share is a few per cent of the road: more rounds, so that the machine's wandering
// speed does not hide it.
PDF_PAGES_BENCH(OursBillPrintPages)->Repetitions(15);
PDF_PAGES_BENCH(OursUncheckedBillPrintPages)->Repetitions(15);
PDF_PAGES_BENCH(PdftoppmRawBillPages);
PDF_PAGES_BENCH(OursScannedPages);
PDF_PAGES_BENCH(PdfimagesScannedPages);
PDF_PAGES_BENCH(OursCheckedFiles);
PDF_PAGES_BENCH(OursCheckedFilesHelperEach);
PDF_PAGES_BENCH(PdftoppmCheckedFiles);
PDF_PAGES_BENCH(OursHelperStart);
PDF_PAGES_BENCH(PdftoppmStart);
PDF_PAGES_BENCH(InProcessExportPages);
PDF_PAGES_BENCH(InProcessInvoicePages);
PDF_PAGES_BENCH(InProcessBillPages);
PDF_PAGES_BENCH(InProcessScannedPages);
PDF_PAGES_BENCH(ScannedPageChecks);

int main(int argc, char** argv)
{
    // The fixtures' texts are drawn with fonts, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Inputs inputs;
    g_inputs = &inputs;
    // One untimed round of each side, so that both find the files and programs in the page cache.
    for (const auto& [pdf, pages] : {std::pair{inputs.invoicePdf, kInvoicePages}, std::pair{inputs.billPdf, kBillPages},
                                     std::pair{inputs.scannedPdf, kScannedPages}}) {
        bool toolOk = false;
        bench::TimeProcess(pdf == inputs.scannedPdf ? Pdfimages(pdf) : Pdftoppm(pdf), &toolOk);
        if (!DrawRound(pdf, pages) || !toolOk) {
            std::fprintf(stderr, "a first round failed on %s\n", qPrintable(pdf));
            return 1;
        }
    }
    // The scanned pages' JPEGs as ours kept them, for the check's part.
    for (int page = 1; page <= kScannedPages; ++page) {
        const QString kept = inputs.folder.path() + QString("/scan-%1.jpg").arg(page);
        QFile::remove(kept);
        QFile::copy(inputs.folder.path() + QString("/ours-%1.jpg").arg(page), kept);
    }
    bool rawOk = false, eachOk = false, eachJpegOk = false;
    bench::TimeProcess(PdftoppmRaw(inputs.billPdf), &rawOk);
    bench::TimeProcess(PdftoppmEachFile(), &eachOk);
    bench::TimeProcess(PdftoppmEachFile(true), &eachJpegOk);
    if (!HelperStartRound() || !PrintRound(inputs.billPdf, kBillPages, true) || !CheckRound(true) || !ExportRound(false)
        || !ExportRound(true) || !ScanCheckRound() || !rawOk || !eachOk || !eachJpegOk) {
        std::fprintf(stderr, "a first print or start round failed\n");
        return 1;
    }
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "ours in this process as the running program draws (one page helper started per job), the tool a fresh "
                      "process timed whole: one process start each; medians of 9 rounds a side, taking turns";
    const char* perFile = "ours in this process by one page helper for all the files, the tool a fresh process per file as a "
                          "tool must; medians of 9 rounds a side, taking turns";
    const char* printHow = "ours in this process as the running program draws (one page helper started per job); medians of 15 "
                           "rounds a side, taking turns";
    bench::PrintGoal("export road: first pages of 5 one-page invoice PDFs to JPEGs at 300 dpi, one page helper, vs pdftoppm on each",
                     reporter.wall("OursExportPages"), reporter.wall("PdftoppmExportPages"), "ms", bench::Goal::AtMost(1.2),
                     perFile, reporter.cpuRatio("OursExportPages", "PdftoppmExportPages"));
    bench::PrintGoal("5-page drawn invoice PDF to JPEGs at 300 dpi vs pdftoppm", reporter.wall("OursInvoicePages"),
                     reporter.wall("PdftoppmInvoicePages"), "ms", bench::Goal::AtMost(1.2), how,
                     reporter.cpuRatio("OursInvoicePages", "PdftoppmInvoicePages"));
    bench::PrintGoal("20-page drawn bill PDF to JPEGs at 300 dpi vs pdftoppm", reporter.wall("OursBillPages"),
                     reporter.wall("PdftoppmBillPages"), "ms", bench::Goal::AtMost(1.2), how,
                     reporter.cpuRatio("OursBillPages", "PdftoppmBillPages"));
    bench::PrintGoal("20-page drawn bill PDF checked and rendered for printing at 300 dpi vs pdftoppm", reporter.wall("OursBillPrintPages"),
                     reporter.wall("PdftoppmRawBillPages"), "ms", bench::Goal::AtMost(1.2),
                     "ours in this process as the running program draws (one page helper started per job), the tool a fresh "
                     "process timed whole: one process start each; medians of 15 rounds of ours and 9 of the tool, taking turns",
                     reporter.cpuRatio("OursBillPrintPages", "PdftoppmRawBillPages"));
    bench::PrintGoal("20-page drawn bill PDF for printing: with the page check vs without", reporter.wall("OursBillPrintPages"),
                     reporter.wall("OursUncheckedBillPrintPages"), "ms", bench::Goal::AtMost(1.08), printHow,
                     reporter.cpuRatio("OursBillPrintPages", "OursUncheckedBillPrintPages"));
    bench::PrintGoal("5 scanned pages to their JPEGs vs pdfimages -j", reporter.wall("OursScannedPages"),
                     reporter.wall("PdfimagesScannedPages"), "ms", bench::Goal::AtMost(1.5), how,
                     reporter.cpuRatio("OursScannedPages", "PdfimagesScannedPages"));
    bench::PrintGoal("capture check of 5 chosen one-page invoice PDFs (each page drawn at 300 dpi) vs pdftoppm on each",
                     reporter.wall("OursCheckedFiles"), reporter.wall("PdftoppmCheckedFiles"), "ms", bench::Goal::AtMost(1.2),
                     perFile, reporter.cpuRatio("OursCheckedFiles", "PdftoppmCheckedFiles"));
    bench::PrintGoal("capture check of 5 chosen PDFs: the batch's one page helper vs a helper per file", reporter.wall("OursCheckedFiles"),
                     reporter.wall("OursCheckedFilesHelperEach"), "ms", bench::Goal::AtMost(1.0), how,
                     reporter.cpuRatio("OursCheckedFiles", "OursCheckedFilesHelperEach"));
    bench::PrintPartLine("one page helper's start (paid once per job: the drawing's bound)", reporter.wall("OursHelperStart"), "ms",
                         reporter.wall("OursInvoicePages"));
    bench::PrintPartLine("one pdftoppm start (the tool's libraries loaded, no page), against the tool's invoice round",
                         reporter.wall("PdftoppmStart"), "ms", reporter.wall("PdftoppmInvoicePages"));
    bench::PrintPartLine("export road drawn in this process without a page helper (the same 5 first pages)",
                         reporter.wall("InProcessExportPages"), "ms", reporter.wall("OursExportPages"));
    bench::PrintPartLine("5-page invoice PDF drawn in this process without a page helper", reporter.wall("InProcessInvoicePages"), "ms",
                         reporter.wall("OursInvoicePages"));
    bench::PrintPartLine("20-page bill PDF drawn in this process without a page helper", reporter.wall("InProcessBillPages"), "ms",
                         reporter.wall("OursBillPages"));
    bench::PrintPartLine("5 scanned pages kept in this process without a page helper", reporter.wall("InProcessScannedPages"), "ms",
                         reporter.wall("OursScannedPages"));
    bench::PrintPartLine("5 scanned pages' JPEGs checked whole (every coded block read; pdfimages checks nothing)",
                         reporter.wall("ScannedPageChecks"), "ms", reporter.wall("OursScannedPages"));
    benchmark::Shutdown();
    g_inputs = nullptr;
    return 0;
}
