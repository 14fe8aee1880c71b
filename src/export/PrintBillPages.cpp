#include "export/PrintBillPages.h"

#include "export/ExportFileFetcher.h"
#include "export/ExportProgress.h"
#include "export/ExportWorkFile.h"
#include "export/PicturePrinter.h"

#include "foundation/AnswerFailureText.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/PdfPageChild.h"
#include "invoiceface/InvoiceListedText.h"
#include "platform/MessageBox.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>
#include <QPrinter>

#include <algorithm>

namespace {

const QString kBillCaption = QStringLiteral("报销单表");
// A bill's PDF longer than this is no bill a person means to print whole without being asked.
constexpr int kBillPagesPrintedWithoutAsking = 200;

// The bill's PDF as the service renders it, empty when it cannot be had: a refused request
// says why at once, a failed download is listed.
QByteArray FetchBillPdf(int bid, const ExportFileFetcher& fetcher, PdfPageChild& drawing, FailureReporter& failures)
{
    // The helper that checks and draws the PDF starts while the service makes it and it
    // downloads, not after.
    drawing.StartHelper();
    QString answeredPath;
    QString message;
    const int code = theWebClient.CreatePdf(bid, answeredPath, message);
    if (code != 0) {
        platform::ShowMessage(AnswerFailureText(code, message), platform::MsgOk | platform::MsgIconError);
        return {};
    }
    // The bill's PDF travels plain.
    const QString serverName = BillPdfServerName(answeredPath);
    const ExportWorkFile file = fetcher.Download(serverName, false);
    const QByteArray pdf = file.Bytes();
    if (pdf.isEmpty()) {
        if (!fetcher.Stopped())
            failures.Add(kBillCaption, QStringLiteral("下载失败"));
        return {};
    }
    // Checked as every PDF from outside is before it is drawn: Poppler draws a damaged picture
    // with what it lacks left blank. A PDF that does not open at all is told apart below.
    CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Rendered;
    const bool opens = drawing.OpensWithPages(file.Path(), fetcher.Stop());
    if (!opens)
        why = drawing.LastPastMemory() ? CPdfPageRenderer::Outcome::TooLarge
            : drawing.LastRefused()        ? CPdfPageRenderer::Outcome::TooComplex
            : drawing.LastLost()           ? CPdfPageRenderer::Outcome::Failed
                                           : CPdfPageRenderer::Outcome::NoPage;
    if ((!opens && why != CPdfPageRenderer::Outcome::NoPage) || (opens && !drawing.PagePicturesWhole(file.Path(), &why, fetcher.Stop()))) {
        if (fetcher.Stopped())
            return {};
        failures.Add(QFileInfo(serverName).fileName(), QStringLiteral("报销单PDF%1,无法打印").arg(PdfPageRefusalText(why, QStringLiteral("已损坏"))));
        return {};
    }
    return pdf;
}

// The pages of the bill's PDF to print, in order. A PDF of very many pages is printed only when
// the user says so; declined tells that the user did not, or stopped the job while its pages
// were counted.
std::vector<int> BillPages(const BillPrintJob& job, const QByteArray& pdf, PdfPageChild& drawing, FailureReporter& failures, bool& declined,
                           const std::stop_token& stop)
{
    if (pdf.isEmpty())
        return {};
    // Page 0 does not exist: the call reads the page count and renders nothing.
    CRawImage nothing;
    int pageCount = 0;
    drawing.RenderPage(pdf, 0, CPdfPageRenderer::kDpi, nothing, pageCount, stop);
    if (stop.stop_requested()) {
        declined = true;
        return {};
    }
    if (pageCount < 1) {
        failures.Add(kBillCaption, QStringLiteral("无法读取报销单PDF"));
        return {};
    }
    if (job.detailTable && pageCount > kBillPagesPrintedWithoutAsking) {
        const QString question = QStringLiteral("报销单PDF共%1页,页数过多,是否继续打印?").arg(pageCount);
        if (platform::ShowMessage(question, platform::MsgYesNo | platform::MsgIconQuestion) != platform::AnswerYes) {
            declined = true;
            return {};
        }
    }
    std::vector<int> pages;
    if (job.billTable)
        pages.push_back(1);
    if (job.detailTable)
        for (int page = 2; page <= pageCount; ++page)
            pages.push_back(page);
    return pages;
}

// How the failures name a row: its invoice number, else its place in the list, and its kind.
QString RowCaption(const InvoiceInfo& row, int index)
{
    const QString number = ListedInvoiceNumber(row);
    const QString where = number.isEmpty() ? QStringLiteral("第%1行").arg(index + 1) : number;
    return row.invoiceTypeText.isEmpty() ? where : where + QLatin1Char(' ') + row.invoiceTypeText;
}

void PrintRow(PicturePrinter& pages, const BillPrintRow& row, const QString& caption)
{
    switch (row.kind) {
    case BillRowKind::Attachment: pages.PrintAttachment(row.record.imgPath, caption); break;
    case BillRowKind::Voucher: pages.PrintVoucher(row.record.imgPath, caption); break;
    case BillRowKind::Invoice:
        pages.PrintInvoice(row.record, PicturePrinter::OtherInvoiceTypes::PhysicalSize, caption);
        break;
    }
}

}  // namespace

QString BillPdfServerName(const QString& answeredPath)
{
    return answeredPath.section(QLatin1Char('#'), 0, 0);
}

JobOutcome PrintBillPages(const BillPrintJob& job, QPrinter& printer, CParvaneSysAgentDoc& document,
                          std::stop_token stop, CDlgProgress& progress, FailureReporter& failures)
{
    const ExportFileFetcher fetcher(document, stop);
    // One page helper checks and draws every page of the bill's PDF.
    PdfPageChild drawing;
    StartExportProgress(progress, int(job.rows.size()) + 1, QStringLiteral("打印:"));
    const QByteArray pdf = job.billTable || job.detailTable ? FetchBillPdf(job.bid, fetcher, drawing, failures) : QByteArray();
    bool declined = false;
    const std::vector<int> billPages = BillPages(job, pdf, drawing, failures, declined, stop);
    if (declined)
        return JobOutcome::Stopped;
    const int count = int(billPages.size() + job.rows.size());
    StartExportProgress(progress, count, QStringLiteral("打印:"));

    PicturePrinter pages(printer, fetcher, failures);
    const double dpi = std::min(pages.Page().dpiX > 0 ? pages.Page().dpiX : CPdfPageRenderer::kDpi, kMaxBillPageDpi);
    auto go = [&] { return !stop.stop_requested() && pages.IsPrinting(); };
    int done = 0;
    for (const int page : billPages) {
        if (!go())
            break;
        // One rendered page at a time, freed before the next is rendered.
        CRawImage picture;
        int pageCount = 0;
        const CPdfPageRenderer::Outcome drawn = drawing.RenderPage(pdf, page, dpi, picture, pageCount, stop);
        if (drawn != CPdfPageRenderer::Outcome::Rendered) {
            picture.Free();
            if (stop.stop_requested())
                break;
            const QString reason = PdfPageRefusalText(drawn, QString());
            failures.Add(page == 1 ? kBillCaption : QStringLiteral("报销单明细表第%1页").arg(page - 1),
                         reason.isEmpty() ? QStringLiteral("无法显示") : reason + QStringLiteral(",无法显示"));
        }
        pages.PrintWholeArea(picture);
        StepExportProgress(progress, ++done, count);
    }
    for (size_t i = 0; i < job.rows.size() && go(); ++i) {
        PrintRow(pages, job.rows[i], RowCaption(job.rows[i].record, int(i)));
        StepExportProgress(progress, ++done, count);
    }
    if (!pages.IsPrinting())
        return JobOutcome::Failed;
    return done == count ? JobOutcome::Completed : JobOutcome::Stopped;
}
