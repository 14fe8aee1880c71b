// The page's exports: the chosen invoices (button 1263, Ctrl+E) and every invoice of a node of
// the time tree (menu command 32780). A node's invoices are fetched page by page on a worker
// while the progress dialog runs; the export starts only once that worker has returned with the
// whole node. The chosen invoices are never replaced: each export takes its own copy.
#include "invoicemanage/CViewBillManage.h"

#include "export/ExportQuestions.h"
#include "export/InvoiceExportCommand.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/PageWalk.h"
#include "invoicemanage/TimeNodePeriod.h"
#include "platform/MessageBox.h"
#include "shell/ReverifyCount.h"
#include "uikit/CDlgProgress.h"
#include "webservice/CurlExchange.h"

#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {

constexpr int kNothingFound = -90003;
const QString kNodePageLength = QStringLiteral("300");
const QString kNodeFetchTitle = QStringLiteral("导出数据准备中···");

// How far the fetch got; a node without pages counts as complete.
QString FetchedShare(int page, int pageCount)
{
    const double percent = pageCount > 0 ? page * 100.0 / pageCount : 100.0;
    return QString::asprintf("数据准备已完成 %.2f%%", percent);
}

int DepthOf(const QTreeWidgetItem* item)
{
    int depth = 1;
    for (; item && item->parent(); item = item->parent())
        ++depth;
    return depth;
}

}  // namespace

void CViewBillManage::SetExportQuestions(std::unique_ptr<ExportQuestions> questions)
{
    m_exportQuestions = std::move(questions);
}

void CViewBillManage::ExportInvoices()
{
    RunExport(Selection());
}

void CViewBillManage::RunExport(std::vector<InvoiceInfo> invoices)
{
    if (theReverifyCount.load() > 0) {
        platform::ShowMessage(QStringLiteral("当前正在进行重审操作,请稍等!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    ExportJob job;
    job.source = ExportSource::ManagementPage;
    job.m_vecExportInvoices = std::move(invoices);
    InvoiceExportCommand command(*m_exportQuestions, *m_progressJobs, m_document);
    // The band has no room for the names of the invoices a template left out; its words say where
    // the workbook names them, as far as the band's two lines show them whole.
    const QPointer<QLabel> band(m_staticBandText);
    command.SetNamesLeftOut(false, [band](const QString& text) {
        if (!band)
            return true;
        const QRect room = band->contentsRect();
        const QRect needed = band->fontMetrics().boundingRect(room, Qt::TextWordWrap | band->alignment(), text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    });
    command.Run(std::move(job), [this](const QString& text) { ShowExportEndText(text); });
}

void CViewBillManage::ShowExportEndText(const QString& text)
{
    m_staticBandText->setText(text);
    m_exportTextOrgId = m_nOrgId;
    m_exportTextInvoiceIds = ListedInvoiceIds();
}

void CViewBillManage::DropExportEndTextOfAnotherList()
{
    if (m_staticBandText->text().isEmpty())
        return;
    if (m_exportTextOrgId != m_nOrgId || m_exportTextInvoiceIds != ListedInvoiceIds())
        m_staticBandText->clear();
}

std::vector<int> CViewBillManage::ListedInvoiceIds() const
{
    std::vector<int> ids;
    ids.reserve(PageInvoices().size());
    for (const InvoiceInfo& invoice : PageInvoices())
        ids.push_back(invoice.invId);
    return ids;
}

void CViewBillManage::ExportTreeNode()
{
    // What the fetch asks for is read here, before the worker starts.
    const QTreeWidgetItem* company = m_treeCompany->currentItem();
    if (!company) {
        platform::ShowMessage(QStringLiteral("请选择当前公司！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    const QTreeWidgetItem* node = m_treeTime->selectedItems().value(0);
    const TimeNodePeriod period = PeriodOfExportNode(DepthOf(node), node ? node->text(0) : QString(),
                                                     node && node->parent() ? node->parent()->text(0) : QString());
    InvoiceQueryFields fields;
    fields.orgId = company->data(0, Qt::UserRole).toInt();
    fields.year = period.year;
    fields.month = period.month;
    fields.day = period.day;
    fields.inputTime = m_strInputTime;
    fields.orderBy = m_strOrderBy;
    fields.sortType = m_strSortType;

    std::vector<InvoiceInfo> nodeInvoices;
    QString failureText;
    const JobOutcome fetched = m_progressJobs->Run(
        [&fields, &nodeInvoices, &failureText](std::stop_token stop, CDlgProgress& progress) {
            return ExportTreeNodeThreadProc(fields, nodeInvoices, failureText, stop, progress);
        });
    if (fetched == JobOutcome::Failed && !failureText.isEmpty()) {
        platform::ShowMessage(failureText, platform::MsgOk | platform::MsgIconError);
        return;
    }
    if (fetched != JobOutcome::Completed)
        return;
    RunExport(std::move(nodeInvoices));
}

JobOutcome CViewBillManage::ExportTreeNodeThreadProc(InvoiceQueryFields fields, std::vector<InvoiceInfo>& nodeInvoices,
                                                     QString& failureText, std::stop_token stop,
                                                     CDlgProgress& progress)
{
    const webservice::TransferStopScope lent(stop);
    progress.SetTitleText(kNodeFetchTitle);
    progress.SetDetailText(QStringLiteral("数据准备已完成0%"));
    fields.page = QStringLiteral("1");
    fields.length = kNodePageLength;
    InvoicePageAnswer answer = RequestInvoicePage(fields, InvoicePageAnswer());
    if (stop.stop_requested())
        return JobOutcome::Stopped;
    // Nothing found is an empty node; any other refusal leaves the node unknown.
    if (answer.code != 0 && answer.code != kNothingFound) {
        failureText = AnswerFailureText(answer.code, QString());
        return JobOutcome::Failed;
    }
    // Later answers cannot stretch the node beyond what the first one named.
    PageWalk walk(answer.code == 0 ? answer.pageCount : 0);
    if (!walk.CountAccepted()) {
        failureText = PageWalk::RefusedCountText(walk.NamedCount());
        return JobOutcome::Failed;
    }
    walk.TakePage(PageWalk::IdsOf(answer.invoices, &InvoiceInfo::invId));
    nodeInvoices = std::move(answer.invoices);
    const int lastPage = answer.code == 0 ? walk.LastPage() : 0;
    progress.SetRange(answer.page, lastPage);
    progress.ShowProgress(true);
    progress.SetTitleText(kNodeFetchTitle);
    progress.SetDetailText(FetchedShare(answer.page, lastPage));
    progress.SetPos(answer.page);
    for (int page = 2; page <= lastPage; ++page) {
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        fields.page = QString::number(page);
        InvoicePageAnswer next = RequestInvoicePage(fields, InvoicePageAnswer());
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        if (next.code == kNothingFound)
            break;
        if (next.code != 0) {
            failureText = AnswerFailureText(next.code, QString());
            return JobOutcome::Failed;
        }
        if (!walk.TakePage(PageWalk::IdsOf(next.invoices, &InvoiceInfo::invId)))
            break;
        nodeInvoices.insert(nodeInvoices.end(), std::make_move_iterator(next.invoices.begin()),
                            std::make_move_iterator(next.invoices.end()));
        progress.SetPos(page);
        progress.SetDetailText(FetchedShare(page, lastPage));
    }
    return JobOutcome::Completed;
}
