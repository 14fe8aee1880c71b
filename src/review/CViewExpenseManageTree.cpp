/*
 * Drives the review page from its tree of months and bills: a choice there either switches the
 * work area to the query layout or reads a bill's invoices and hands them to the panes of the bill
 * layout. LoadBill first puts back the decisions already made on this page, so that the panes do
 * not show them as waiting. Ids in m_unknownOutcomes mark bills whose last change got no clear
 * answer; they can't be withdrawn until LoadBill has read them again. The work area may be null,
 * and its panes come and go with the layout, so methods ask for a pane each time and test it.
 */
#include "review/CViewExpenseManageTree.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageList.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/ReviewDecisionTexts.h"
#include "uikit/CGdipButton.h"
#include "uikit/ReportListSizing.h"
#include "uikit/WholeNamesTree.h"
#include "foundation/CCommonTool.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QPointer>
#include <QComboBox>
#include <cmath>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The depth of a bill's item in the tree; the context menu and the withdrawal ignore items at
// other depths.
constexpr int kBillLevel = 2;

}  // namespace

CViewExpenseManageTree::CViewExpenseManageTree(CDlgExpenseMgrWorkArea* workArea, QWidget* parent)
    : CViewExpenseTree(nullptr, parent), m_reviewArea(workArea)
{
    // Reviewers neither create nor change bills.
    for (CGdipButton* button : {NewButton(), ModifyButton(), DeleteButton()})
        button->hide();
    m_menuReview = new QMenu(QStringLiteral("报销单审核"), this);
    // A menu is a window of its own and takes no font from the page: it writes in the lists'
    // text, as large as the rows it is opened over.
    m_menuReview->setFont(uikit::ScaledListFont(theCommonTool.GetDpiScale()));
    m_actWithdraw = m_menuReview->addAction(QStringLiteral("反审"));
    m_actWithdraw->setData(kWithdrawApprovalCommand);
    m_actExport = m_menuReview->addAction(QStringLiteral("导出发票"));
    m_actExport->setData(kExportInvoicesCommand);
    connect(m_actWithdraw, &QAction::triggered, this, [this] { OnWithdrawApproval(); });
    connect(m_actExport, &QAction::triggered, this, [this] { OnExportInvoices(); });
}

void CViewExpenseManageTree::FillStateFilter()
{
    m_comboState->clear();
    // The item data carries the state code, with 0 standing for no restriction.
    m_comboState->addItem(QStringLiteral("全部"), 0);
    m_comboState->addItem(billstate::StateName(billstate::kWaitingState), billstate::kWaitingState);
    m_comboState->addItem(billstate::StateName(billstate::kPassedState), billstate::kPassedState);
    m_comboState->setCurrentIndex(0);
}

QString CViewExpenseManageTree::ReviewField() const
{
    return QStringLiteral("review");
}

int CViewExpenseManageTree::ReadCompanyMarks(std::map<int, int>& counts)
{
    bool hasWait = false;
    QString message;
    // The caller gets the call's return code and the counts; the waiting flag and the message are
    // dropped.
    return theWebClient.HasWait(hasWait, counts, message);
}

InvoiceSortRules& CViewExpenseManageTree::SortRules() const
{
    // The same rules object the invoice list reads for its sort arrow, so navigator and list share
    // one order.
    return theReviewSortRules;
}

CParvaneSysAgentDoc* CViewExpenseManageTree::Document() const
{
    return m_reviewArea ? m_reviewArea->Document() : nullptr;
}

void CViewExpenseManageTree::Refresh()
{
    // Emptied before the reload, so that the reload starts without the old search word.
    BillSearchEdit()->clear();
    RefreshKeepingChoice();
}

void CViewExpenseManageTree::OnCbnSelchangeStateFilter()
{
    RefreshNavigator();
}

void CViewExpenseManageTree::LoadSelection(bool bLoadQueryList)
{
    // Without a chosen company the bills still listed would belong to an earlier choice, so they
    // are cleared before the load.
    if (!m_treeCompany->currentItem())
        m_treeBill->clear();
    CViewExpenseTree::LoadSelection(bLoadQueryList);
    // Has to follow the load, because the icons are set on the items the tree holds afterwards.
    UpdateTreeIcons();
    m_treeBill->viewport()->update();
}

void CViewExpenseManageTree::UpdateTreeIcons()
{
    for (int i = 0; i < m_treeBill->topLevelItemCount(); ++i)
        RefreshMonthIcons(m_treeBill->topLevelItem(i));
}

bool CViewExpenseManageTree::ShowQueryLayout()
{
    if (!m_reviewArea)
        return false;
    // The switch comes before the title is fetched, since each layout gets a new strip and an
    // earlier pointer would be to the old one.
    m_reviewArea->SwitchLayout(CDlgExpenseMgrWorkArea::kQueryLayout);
    CViewExpenseManageTitle* title = m_reviewArea->Title();
    if (!m_reviewArea->m_pSplitterRight || !title)
        return false;
    title->SetTitleText(SelectedCompanyText());
    // Round 0, state -1 and a bill with id -1 take the round, the stamp and the review buttons off
    // the strip, leaving the company's name.
    title->SetReviewCount(0);
    title->SetStateImage(-1);
    ReimbBillInfo noBill;
    noBill.bid = -1;
    title->SetBill({}, noBill);
    return true;
}

void CViewExpenseManageTree::SetQueryTitle(const QString& text)
{
    if (CViewExpenseManageTitle* title = m_reviewArea ? m_reviewArea->Title() : nullptr)
        title->SetTitleText(text);
}

void CViewExpenseManageTree::ShowQueryBills(std::vector<ReimbBillInfo> bills)
{
    if (CViewExpenseManageReimbDetail* queryList = m_reviewArea ? m_reviewArea->QueryList() : nullptr)
        queryList->SetBills(std::move(bills));
}

void CViewExpenseManageTree::ShowQueryWord(const QString& word)
{
    if (CViewExpenseManageReimbDetail* queryList = m_reviewArea ? m_reviewArea->QueryList() : nullptr)
        queryList->SetEmptyWord(word);
}

// Returns false when the invoices could not be read, and true in the other cases, even when the
// bill is no longer known and the panes get nothing. The bill's record is looked up before and
// again after the read, because the tree and its records may change during the wait.
bool CViewExpenseManageTree::LoadBill(QTreeWidgetItem* item)
{
    if (!m_reviewArea)
        return true;
    const int bid = item->data(0, kItemDataRole).toInt();
    if (!BillRecord(bid)) {
        m_reviewArea->SwitchLayout(CDlgExpenseMgrWorkArea::kBillLayout);
        return true;
    }
    // Copied before the read: the item may be gone once the service has answered.
    const QString billName = item->text(0);
    std::optional<BillInvoices> read = ReadBillInvoices(bid);
    if (!read)
        return false;
    ReimbBillInfo* stored = BillRecord(bid);
    if (!stored)
        return true;
    m_reviewArea->SwitchLayout(CDlgExpenseMgrWorkArea::kBillLayout);
    // The panes are filled from this copy, so they do not depend on the navigator's record staying
    // where it is.
    ReimbBillInfo bill = *stored;
    std::vector<InvoiceInfo> all = std::move(read->all);
    // The service still has the invoices waiting that were decided on this page.
    const InvoiceDecisionMemory::ReviewsDone decided =
        m_reviewArea->Decisions().Restore(bid, bill.reimbursementStateCode, bill.invoices, all);
    // Restore worked on the copy; writing its invoices back lets the navigator's record carry the
    // same decisions as the panes.
    stored->invoices = bill.invoices;
    // A bill the filter no longer lists (decided here or elsewhere) is shown, not decided on. Its
    // state is read anew now: a decision whose outcome was unknown is told by it.
    m_unknownOutcomes.erase(bid);
    // With the filter on waiting bills, for example, a bill that has been passed meanwhile is
    // still shown, but its review buttons and its decision are not offered.
    const bool decidable = FilterAdmits(bill.reimbursementStateCode);

    // Each pane is asked again: a switch during the wait may have replaced it.
    if (CViewExpenseManageTitle* title = m_reviewArea->Title()) {
        title->SetTitleText(billName);
        title->SetStateImage(bill.reimbursementStateCode);
        title->SetReviewCount(bill.examineCount);
        // Set before SetBill, which reads this flag to enable or grey the buttons.
        title->SetReviewOffered(decidable);
        title->SetBill(all, bill);
    }
    if (CViewExpenseManageList* list = m_reviewArea->InvoiceList())
        list->SetBill(bill, all);
    if (CViewExpenseManageCheckResult* check = m_reviewArea->CheckResult()) {
        check->SetBill(bill);
        check->m_bInvoiceReviewed = decided.invoiceReview;
        check->m_bScanReviewed = decided.scanReview;
        check->SetDecisionOffered(decidable);
        // Separate from the offer above: the filter settles whether a decision is offered, the
        // bill's own state whether the pane can be changed.
        check->SetReadOnly(bill.reimbursementStateCode != billstate::kWaitingState);
    }
    if (CViewExpenseManageDetailTable* detail = m_reviewArea->DetailTable())
        detail->SetBill(bill);
    if (CViewExpenseManageMainTable* form = m_reviewArea->MainTable())
        form->SetBill(bill);
    return true;
}

// The id is remembered whichever bill is on show, but the check results pane loses its decision
// only if it shows this one. LoadBill removes the id when it has read the bill again.
void CViewExpenseManageTree::MarkOutcomeUnknown(int bid)
{
    m_unknownOutcomes.insert(bid);
    CViewExpenseManageCheckResult* check = m_reviewArea ? m_reviewArea->CheckResult() : nullptr;
    if (check && check->Bill().bid == bid)
        check->SetDecisionOffered(false);
}

QString CViewExpenseManageTree::GoneBillText(const QString& billName) const
{
    return QStringLiteral("报销单“%1”已不再等待审核：提交人已将其撤回或删除。").arg(billName);
}

void CViewExpenseManageTree::RelayHotKey(int key)
{
    if (m_reviewArea && key == CDlgExpenseMgrWorkArea::kRelayEnter)
        m_reviewArea->PostHotKeyRelay(CDlgExpenseMgrWorkArea::kRelayModifier, CDlgExpenseMgrWorkArea::kRelayEnter);
}

void CViewExpenseManageTree::OnNMRClickBillTree(const QPoint& point)
{
    QTreeWidgetItem* hit = m_treeBill->itemAt(point);
    if (!hit || hit != m_treeBill->currentItem())
        return;
    LoadSelection(true);
    if (GetItemLevel(hit) != kBillLevel)
        return;
    // Asked after LoadSelection, so the menu's entries follow the state just read and not the one
    // listed before the click.
    if (const ReimbBillInfo* bill = SelectedBillRecord())
        PopupReviewMenu(*bill, point);
}

void CViewExpenseManageTree::PopupReviewMenu(const ReimbBillInfo& bill, const QPoint& point)
{
    m_actWithdraw->setEnabled(bill.reimbursementStateCode == billstate::kPassedState && !IsOutcomeUnknown(bill.bid));
    m_actExport->setEnabled(true);
    // popup returns at once and the command arrives later, so OnWithdrawApproval takes the bill
    // from the tree again and does not rely on the record passed here.
    m_menuReview->popup(m_treeBill->viewport()->mapToGlobal(point));
}

void CViewExpenseManageTree::OnWithdrawApproval()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item || GetItemLevel(item) != kBillLevel)
        return;
    const int bid = item->data(0, kItemDataRole).toInt();
    const ReimbBillInfo* bill = BillRecord(bid);
    if (!bill || IsOutcomeUnknown(bid))
        return;
    // Name and id are copied before the service call, since the record may be replaced while it
    // runs.
    const QString billName = bill->billName;
    const int uid = theCurrentUser.uid;
    const QString name = theCurrentUser.name;
    int code = 0;
    QString message;
    CallService([&] { code = theWebClient.DeApprove(bid, uid, name, message); });
    // The withdrawal may have been taken meanwhile: the bill is read again to tell, once the
    // service answers.
    QPointer<CViewExpenseManageTree> self(this);
    const webservice::ChangeOutcome outcome =
        TellBillChange(bid, QStringLiteral("报销单“%1”").arg(billName), code, message,
                       DecisionName(BillDecision::Withdraw), [self, bid] {
                           if (self)
                               self->RefreshAfterDecision(bid, true);
                       });
    // No clear answer: the bill is barred from further decisions until it is read again. The guard
    // is tested first because the navigator may have been destroyed in the meantime.
    if (outcome == webservice::ChangeOutcome::Unknown && self)
        MarkOutcomeUnknown(bid);
    // A refused change leaves the navigator as it was; for an unknown one the refresh is left to
    // the callback handed over above.
    if (outcome != webservice::ChangeOutcome::Done)
        return;
    RefreshAfterDecision(bid, true);
}

QSize CViewExpenseManageTree::minimumSizeHint() const
{
    // A page too narrow for the names beside the review's panes at their leasts (a screen at
    // 200 %) would otherwise outgrow the screen, and the title strip have no room for the bill's
    // name: there the names give way.
    const auto inner = [](int treeWidth, double share) { return static_cast<int>(std::ceil(treeWidth / share)); };
    // The tree's part of a navigator, 49 % of what two 5-pixel margins leave: 400 gives 191. The
    // inverse rounds up, so 191 leads back to 390 + 10 = 400 and the tree is not a pixel short.
    const auto treeShare = [](int navigator) { return static_cast<int>(0.49 * (navigator - 2 * 5)); };
    const int names = LeastNamesWidth();
    // Measured against a navigator of two fifths of the window, so a window of 1000 allows the
    // tree 191. The result is passed on to the next measurement.
    const int months = uikit::PaneWidthForNames(*m_treeBill, 0, 0, treeShare(window()->width() * 2 / 5));
    const int tree = uikit::PaneWidthForNames(*m_treeBill, 1, months, treeShare(NamesWidthCap()));
    const int wholeNames = tree == 0 ? 0 : inner(tree, 0.49) + 2 * 5;
    // The names count only if they fit both limits. In a window 1500 wide with 500 free beside the
    // panes, 450 is kept, while 550 becomes 0 and the names are shortened.
    const int readable = names <= std::min(RoomBesidePanes(), window()->width() * 2 / 5) ? names : 0;
    // 0 stands for no usable width, and with two of them the plain widget's hint is used.
    if (wholeNames == 0 && readable == 0)
        return QWidget::minimumSizeHint();
    return {std::max(wholeNames, readable), QWidget::minimumSizeHint().height()};
}
