/*
 * Lists the invoices of the bill under review and leads the reviewer through them. Row numbers
 * double as indexes into m_bill.invoices, so the rows and that vector have to stay in the same
 * order. SetBill refills the rows and selects the first waiting invoice; later selections move the
 * review dialog along, but only while m_bReviewDlgShown is set. A browse review opens the dialog
 * on a row, whereas a scan review writes its results straight into the records. Sorting reads the
 * bill again from the service and passes the answer on to the neighbouring panes through the work
 * area.
 */
#include "review/CViewExpenseManageList.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/CViewExpenseManageTree.h"
#include "review/InvoiceReviewDialog.h"
#include "review/ScanReviewRunner.h"
#include "foundation/BillStates.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The review list is view 4 of the column dictionary. After a drag every header position
// counts, the attachment column at position 0 included, from 1.
ColumnChooser::Options ReviewColumns()
{
    ColumnChooser::Options options;
    options.view = CViewExpenseManageList::kDictionaryView;
    options.greyedKeys = {QStringLiteral("examineState")};
    options.storesPositionZero = true;
    options.positionOffset = 1;
    options.imageColumn = 0;
    return options;
}

}  // namespace

CViewExpenseManageList::CViewExpenseManageList(QWidget* parent)
    : QWidget(parent), m_columnChooser(ReviewColumns())
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // A plain child widget does not paint its Window colour by itself; without the auto fill the
    // white set here would not show in the margins around the list.
    setPalette(white);
    setAutoFillBackground(true);

    m_listInvoice = new CListCtrlCl(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_listInvoice);

    BuildColumns();
    uikit::LoadAttachmentPictures(*m_listInvoice);

    // The clicked cell is ignored: the dialog takes the selected row, and a click does not open a
    // dialog that is hidden.
    connect(m_listInvoice, &CListCtrlCl::itemClicked, this, [this](int, int) {
        if (m_bReviewDlgShown)
            ShowRowInDialog(m_listInvoice->GetSelectedItem());
    });
    connect(m_listInvoice, &CListCtrlCl::selectedItemChanged, this, &CViewExpenseManageList::OnSelectionChanged);
    connect(m_listInvoice, &CListCtrlCl::itemDoubleClicked, this, [this](int, int) { OnStartBrowseReview(); });
    connect(m_listInvoice, &CListCtrlCl::columnClicked, this, &CViewExpenseManageList::OnColumnClick);
    ColumnChooser::ConnectHeader(
        *m_listInvoice->horizontalHeader(), this, [this](const QPoint& position) { OnHeaderRightClick(position); },
        [this] { OnColumnsReordered(); });
    // The review dialog stays above the program's windows while the program is active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The dialog is handed over later by SetReviewDialog, so there may be none yet when the
        // program's state changes.
        if (m_pReviewDlg)
            m_pReviewDlg->SetTopmost(state == Qt::ApplicationActive);
    });

    CDlgExpenseMgrWorkArea::InstallPaneKeys(this);
}

// Defaulted here, where the headers of the dialog and the scan runner are included, because a
// unique_ptr needs the complete type to delete its object.
CViewExpenseManageList::~CViewExpenseManageList() = default;

// This and the three other width methods differ only in the uikit measure they ask for the telling
// columns. Each adds the attachment column and the surroundings, and none goes below
// minimumSizeHint, so a choice of few or narrow columns cannot push the pane under its minimum.
int CViewExpenseManageList::LeastUsefulWidth() const
{
    // The list keeps the page's column order: where 发票号码 stands after the review's own
    // columns, the others before it give way to their marks.
    const int columns = uikit::TellingColumnsLeastWidth(*m_listInvoice, m_vecColumns, uikit::DecidingInvoiceFields());
    return std::max(minimumSizeHint().width(), WidthAround(ClipColumnWidth() + columns));
}

int CViewExpenseManageList::LeastWidthBesideForms() const
{
    // Takes a second set of fields besides the deciding ones: the number and amount fields, which
    // the narrowed measure is told about separately.
    const int columns = uikit::TellingColumnsNarrowedWidth(*m_listInvoice, m_vecColumns, uikit::DecidingInvoiceFields(),
                                                           uikit::NumberAndAmountFields());
    return std::max(minimumSizeHint().width(), WidthAround(ClipColumnWidth() + columns));
}

int CViewExpenseManageList::TellingWidthAtTitles() const
{
    const int columns = uikit::TellingColumnsWidthAtTitles(*m_listInvoice, m_vecColumns, uikit::DecidingInvoiceFields());
    return std::max(minimumSizeHint().width(), WidthAround(ClipColumnWidth() + columns));
}

int CViewExpenseManageList::ClipColumnWidth()
{
    // The cast drops the fraction: a scale of 1.25 gives 30 pixels, 1.33 gives 31.
    return static_cast<int>(24 * theCommonTool.GetDpiScale());
}

int CViewExpenseManageList::TellingWidthWhole() const
{
    const int columns = uikit::TellingColumnsWidth(*m_listInvoice, m_vecColumns, uikit::DecidingInvoiceFields());
    return std::max(minimumSizeHint().width(), WidthAround(ClipColumnWidth() + columns));
}

int CViewExpenseManageList::WidthAround(int columns) const
{
    // The list's margins and frame, and room for its bar up and down.
    const QMargins margins = layout()->contentsMargins();
    const int scrollBar = m_listInvoice->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listInvoice);
    // With the margins of 5, a frame of 1 and a scroll bar of 17, columns of 300 need 5 + 5 + 2 +
    // 300 + 17 = 329 pixels.
    return margins.left() + margins.right() + 2 * m_listInvoice->frameWidth() + columns + scrollBar;
}

QSize CViewExpenseManageList::minimumSizeHint() const
{
    constexpr int kLeastRows = 3;
    const QMargins margins = layout()->contentsMargins();
    const QHeaderView* header = m_listInvoice->horizontalHeader();
    // The larger of the real and the hinted height counts, since a header not laid out yet may not
    // have its final height; a hidden header takes no room.
    const int headerHeight = header->isHidden() ? 0 : std::max(header->height(), header->sizeHint().height());
    const int scrollBar = m_listInvoice->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listInvoice);
    // The last term keeps room for a horizontal scroll bar, so that it does not cover the third
    // row when the columns are wider than the pane.
    const int height = margins.top() + margins.bottom() + 2 * m_listInvoice->frameWidth() + headerHeight +
                       kLeastRows * m_listInvoice->GetRowHeight() + scrollBar;
    // Wide enough for the attachment clip and the first two columns of the reviewer's choice as
    // wide as their titles (序号 and 发票类型 as the list opens), beside the vertical scroll bar:
    // narrower, a row no longer says which invoice it is.
    constexpr int kLeastColumns = 2;
    const QFontMetrics titles = header->fontMetrics();
    const int titleMargins = titles.averageCharWidth() + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int columns = ClipColumnWidth();
    int counted = 0;
    for (const TitleFieldInfo& entry : m_vecColumns) {
        // Hidden columns are passed over without being counted, so the two measured are the first
        // two that are shown.
        if (entry.bShow == 0 || counted == kLeastColumns)
            continue;
        columns += titles.horizontalAdvance(entry.FieldNameCN) + titleMargins;
        ++counted;
    }
    columns += (kLeastColumns - counted) * (titles.horizontalAdvance(QString(4, QChar(0x4E2D))) + titleMargins);
    const int width = margins.left() + margins.right() + 2 * m_listInvoice->frameWidth() + columns + scrollBar;
    return {std::max(QWidget::minimumSizeHint().width(), width), height};
}

// Takes ownership, and a dialog set before is destroyed. Null is accepted, as each use of the
// dialog checks for it.
void CViewExpenseManageList::SetReviewDialog(std::unique_ptr<InvoiceReviewDialog> dialog)
{
    m_pReviewDlg = std::move(dialog);
    HideReviewDialog();
}

void CViewExpenseManageList::SetScanReviewRunner(std::unique_ptr<ScanReviewRunner> runner)
{
    m_scanReview = std::move(runner);
}

// Both arguments replace what was held. The rows must be refilled before SelectNextPending runs,
// because it selects rows by the index of the new records. A bill without claimant hides the list,
// though its records are still taken over.
void CViewExpenseManageList::SetBill(ReimbBillInfo bill, std::vector<InvoiceInfo> allInvoices)
{
    m_bill = std::move(bill);
    m_vecAllInvoices = std::move(allInvoices);
    m_listInvoice->setVisible(!m_bill.userName.isEmpty());
    RefillRows();
    if (m_bill.invoices.empty())
        HideReviewDialog();
    else
        SelectNextPending(-1);
    AutoSizeColumns();
    emit columnsRefitted();
}

void CViewExpenseManageList::RefillRows()
{
    // While this is set ShowRowInDialog hides the dialog instead of showing a record, so selection
    // changes during the refill cannot bring up an invoice from a half-filled list.
    m_bFilling = true;
    m_listInvoice->DeleteAllItems();
    for (const InvoiceInfo& record : m_bill.invoices)
        FillRow(record, true, 0);
    m_bFilling = false;
}

bool CViewExpenseManageList::IsRecordRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_bill.invoices.size());
}

// Searches downwards from the row below the given one, so -1 starts at the top and 2 at row 3; it
// does not wrap round. When no waiting invoice is left below, it hides the dialog and returns
// false.
bool CViewExpenseManageList::SelectNextPending(int after)
{
    for (int row = std::max(after + 1, 0); IsRecordRow(row); ++row) {
        if (m_bill.invoices[static_cast<size_t>(row)].reimbursementStateCode != billstate::kWaitingState)
            continue;
        // With the dialog open, this selection change also moves the dialog to the row, through
        // OnSelectionChanged.
        m_listInvoice->SetSelectedItem(row);
        m_listInvoice->setCurrentIndex(m_listInvoice->model()->index(row, 0));
        m_listInvoice->EnsureVisible(row);
        m_listInvoice->setFocus();
        return true;
    }
    HideReviewDialog();
    return false;
}

void CViewExpenseManageList::HideReviewDialog()
{
    if (m_pReviewDlg)
        m_pReviewDlg->HideDialog();
    m_bReviewDlgShown = false;
}

void CViewExpenseManageList::ShowReviewDialog(bool show)
{
    if (!show) {
        HideReviewDialog();
        return;
    }
    ShowRowInDialog(m_listInvoice->GetSelectedItem());
}

void CViewExpenseManageList::OnSelectionChanged(int row)
{
    // A cleared selection is ignored, so the dialog keeps the invoice it shows.
    if (m_bReviewDlgShown && row >= 0)
        ShowRowInDialog(row);
}

void CViewExpenseManageList::ShowRowInDialog(int row)
{
    // On a passed bill the dialog stays closed; a waiting or rejected one can still be looked
    // through.
    if (!m_pReviewDlg || !IsRecordRow(row) || m_bFilling || m_bill.reimbursementStateCode == billstate::kPassedState) {
        HideReviewDialog();
        return;
    }
    // The dialog counts from 1: row 0 of five invoices is given as 1 of 5.
    m_pReviewDlg->ShowInvoice(m_bill.invoices[static_cast<size_t>(row)], row + 1,
                              static_cast<int>(m_bill.invoices.size()), m_vecAllInvoices);
    m_bReviewDlgShown = true;
    m_pReviewDlg->ShowOnTop();
}

void CViewExpenseManageList::OnStartBrowseReview()
{
    emit reviewStarted(false);
    int row = m_listInvoice->GetSelectedItem();
    if (row < 0) {
        row = 0;
        // Selecting row 0 must not show the dialog before its review mode is set.
        const bool shown = m_bReviewDlgShown;
        m_bReviewDlgShown = false;
        m_listInvoice->SetSelectedItem(row);
        m_listInvoice->setCurrentIndex(m_listInvoice->model()->index(row, 0));
        m_bReviewDlgShown = shown;
    }
    // The same conditions as in ShowRowInDialog, tested beforehand so that no browse review begins
    // on a row that would then be refused. An empty bill ends here, since row 0 has no record.
    if (!m_pReviewDlg || !IsRecordRow(row) || m_bFilling || m_bill.reimbursementStateCode == billstate::kPassedState) {
        HideReviewDialog();
        return;
    }
    m_pReviewDlg->BeginBrowseReview();
    ShowRowInDialog(row);
}

void CViewExpenseManageList::OnStartScanReview()
{
    emit reviewStarted(true);
    if (!m_scanReview)
        return;
    // The pane may be destroyed while the scan review runs; members are touched afterwards only if
    // it still exists.
    QPointer<CViewExpenseManageList> alive(this);
    const ScanReviewOutcome outcome = m_scanReview->RunScanReview(m_bill, window());
    if (!alive || !outcome.decided)
        return;
    const auto contains = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (size_t i = 0; i < m_bill.invoices.size(); ++i) {
        InvoiceInfo& record = m_bill.invoices[i];
        const auto mark = [&record](int state, const QString& reason) {
            record.reimbursementStateCode = state;
            record.reimbursementStateText = billstate::StateName(state);
            record.rejectInfo = reason;
        };
        // A consistent outcome passes every invoice. Otherwise unmatched ones are rejected and
        // matched ones passed; an id in both lists ends as passed, and one in neither keeps its
        // state.
        if (outcome.consistent) {
            mark(billstate::kPassedState, QString());
        } else {
            if (contains(outcome.unmatchedIds, record.invId))
                mark(billstate::kRejectedState, QStringLiteral("未找到纸质发票"));
            if (contains(outcome.matchedIds, record.invId))
                mark(billstate::kPassedState, QString());
        }
        FillRow(record, false, static_cast<int>(i));
        // Moves the selection on after each record. With three waiting invoices all passed, it
        // goes to row 1, then row 2, and the last round finds nothing below and hides the dialog.
        SelectNextPending(static_cast<int>(i));
    }
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    if (area) {
        // Goes through the whole bill, so invoices decided before this scan are remembered again
        // too; those still waiting are left out.
        for (const InvoiceInfo& record : m_bill.invoices)
            if (record.reimbursementStateCode != billstate::kWaitingState)
                area->Decisions().Remember(m_bill.bid, record, true);
    }
    if (CViewExpenseManageCheckResult* check = area ? area->CheckResult() : nullptr) {
        // The check pane keeps its own copy of the bill, so it needs the new states before it
        // sends the bill's decision.
        check->SetBill(m_bill);
        check->m_bScanReviewed = true;
    }
}

void CViewExpenseManageList::OnColumnClick(int column)
{
    theReviewSortRules.SortByColumn(uikit::FieldOfColumnTitle(theConfig.m_vecTitleField, m_listInvoice->GetColumnTitle(column)));
    // Taken as a copy before the wait, so the background read does not depend on the shared sort
    // rules.
    const InvoiceOrdering ordering = theReviewSortRules.ForJob();
    ShowSortArrow();

    struct Answer {
        std::vector<InvoiceInfo> shown;
        std::vector<InvoiceInfo> all;
    };
    // The bill's records go along: a failed read filters them again, unchanged.
    QPointer<CViewExpenseManageList> alive(this);
    // Keeps a second title click from starting another read while this one is under way.
    setEnabled(false);
    // The job captures only copies and not the pane, so it can finish even if the pane is
    // destroyed meanwhile.
    Answer answer = RunWithoutFreezing<Answer>([bid = m_bill.bid, shown = m_bill.invoices, ordering]() mutable {
        Answer read{std::move(shown), {}};
        theWebClient.GetReim(bid, 0, &read.shown, &read.all, &ordering);
        return read;
    });
    if (!alive)
        return;
    setEnabled(true);
    ReimbBillInfo bill = m_bill;
    bill.invoices = std::move(answer.shown);
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    // The answer has the invoices waiting that were decided here.
    if (area)
        area->Decisions().Restore(bill.bid, bill.reimbursementStateCode, bill.invoices, answer.all);
    SetBill(bill, answer.all);
    if (!area)
        return;
    if (CViewExpenseManageTitle* title = area->Title())
        title->SetBill(answer.all, bill);
    if (CViewExpenseManageCheckResult* check = area->CheckResult()) {
        check->SetBill(bill);
        // Decisions stay open only on a bill waiting for review; any other state makes the check
        // pane read-only.
        check->SetReadOnly(bill.reimbursementStateCode != billstate::kWaitingState);
    }
    if (CViewExpenseManageDetailTable* detail = area->DetailTable())
        detail->SetBill(bill);
    if (CViewExpenseManageMainTable* form = area->MainTable())
        form->SetBill(bill);
}

// Does nothing when the list stands outside a work area or the area has no navigator.
void CViewExpenseManageList::RefreshNavigator()
{
    CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this);
    if (CViewExpenseManageTree* navigator = area ? area->Navigator() : nullptr)
        navigator->RefreshAfterInvoiceReview(m_bill.bid);
}
