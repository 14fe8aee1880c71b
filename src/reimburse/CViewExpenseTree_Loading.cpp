// The navigator's loader: what the right-hand panes show for the selected node, the month
// workers that insert a month's bills, and the refresh of the shown bill.
#include "reimburse/CViewExpenseTree.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/WorkerFailure.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "reimburse/BillMonthTexts.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTitle.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/CMainFrame.h"
#include "uikit/SlowReadSign.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"
#include "webservice/InvoiceSortRules.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <optional>
#include <algorithm>
#include <utility>

const QString CViewExpenseTree::kLoadingText = QStringLiteral("加载中...");
const QString CViewExpenseTree::kReadingBillsText = QStringLiteral("正在读取报销单…");

namespace {

// What a month worker read: the month's bills in the answer's order, or the answer's code and
// message when the service did not give them.
struct MonthBillsRead
{
    std::vector<ReimbBillInfo> bills;
    int code = 0;
    QString message;
};

MonthBillsRead LoadMonthBillsThread(int orgId, const QString& year, const QString& month, int state, const QString& review,
                                    const QString& billName, std::stop_token stop)
{
    const webservice::TransferStopScope lent(stop);
    MonthBillsRead read;
    read.code = theWebClient.GetBill(orgId, year, month, state, review, billName, read.bills, read.message);
    if (read.code != 0)
        read.bills.clear();
    return read;
}

}  // namespace

CViewExpenseTree::KeptBillItems::~KeptBillItems()
{
    qDeleteAll(items);
}

void CViewExpenseTree::ShowNoBill(const QString& title)
{
    if (CViewExpenseTitle* strip = m_workArea ? m_workArea->Title() : nullptr) {
        strip->SetTitleText(title);
        strip->SetStateImage(-1);
    }
}

void CViewExpenseTree::SetQueryTitle(const QString& title)
{
    ShowNoBill(title);
}

bool CViewExpenseTree::ShowQueryLayout()
{
    if (!m_workArea)
        return false;
    m_workArea->SwitchLayout(CDlgExpenseWorkArea::kQueryLayout);
    if (!m_workArea->m_pSplitterRight)
        return false;
    ShowNoBill(SelectedCompanyText());
    return true;
}

void CViewExpenseTree::ShowQueryBills(std::vector<ReimbBillInfo> bills)
{
    if (CViewExpenseReimbDetail* queryList = m_workArea ? m_workArea->QueryList() : nullptr)
        queryList->SetBills(std::move(bills));
}

void CViewExpenseTree::ShowQueryWord(const QString& word)
{
    if (CViewExpenseReimbDetail* queryList = m_workArea ? m_workArea->QueryList() : nullptr)
        queryList->SetEmptyWord(word);
}

InvoiceSortRules& CViewExpenseTree::SortRules() const
{
    return theInvoiceSortRules;
}

CParvaneSysAgentDoc* CViewExpenseTree::Document() const
{
    return m_workArea ? m_workArea->Document() : nullptr;
}

ReimbBillInfo* CViewExpenseTree::BillRecord(int bid)
{
    const auto found = std::find_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                    [bid](const ReimbBillInfo& bill) { return bill.bid == bid; });
    return found == m_vecReimbBills.end() ? nullptr : &*found;
}

CViewExpenseTree::NodeMeaning CViewExpenseTree::MeaningOf(const QTreeWidgetItem* item) const
{
    NodeMeaning meaning;
    meaning.orgId = SelectedOrgId();
    if (!item || item->text(0).isEmpty())
        return meaning;
    const QTreeWidgetItem* month = item->parent() ? item->parent() : item;
    meaning.month = month->text(0);
    meaning.bid = item->parent() ? item->data(0, kItemDataRole).toInt() : 0;
    return meaning;
}

bool CViewExpenseTree::IsShown(const QTreeWidgetItem* item) const
{
    return MeaningOf(item) == m_shown;
}

void CViewExpenseTree::LoadSelection(bool bLoadQueryList)
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    const QString text = item ? item->text(0) : QString();
    if (text.isEmpty()) {
        m_shown = MeaningOf(item);
        EnableBillButtons(-1);
        if (ShowQueryLayout()) {
            ShowQueryBills({});
            if (const QString nothing = NothingFoundText(); !nothing.isEmpty())
                SetQueryTitle(nothing);
        }
        return;
    }

    const int level = GetItemLevel(item);
    if (level == 1) {
        EnableBillButtons(-1);
        int& loading = m_mapLoadingMonth[text];
        if (loading == 1) {
            // The month's bills are on their way: no second read. Its load chooses the bill asked
            // for now; when the month itself is chosen while the panes show something else (the
            // bill its load was to choose again), the panes follow the month now, its load
            // chooses nothing and fills their query list, so that tree and panes never show two
            // months.
            const int billToSelect = TakeBillToSelect();
            const auto running = m_mapRunningLoads.find(text);
            const bool showMonth = bLoadQueryList && !IsShown(item);
            if (running != m_mapRunningLoads.end() && (showMonth || billToSelect != -1))
                running->second.billToSelect = billToSelect;
            if (showMonth && running != m_mapRunningLoads.end() && KeepsBillWhileMonthReads() && ShowsReadBill())
                running->second.showWhenRead = true;
            else if (showMonth)
                ShowMonth(item, {});
            return;
        }
        loading = 1;
        m_hCurMonth = item;
        const int keepBid = ShownBillOutsideFilter(item);
        std::shared_ptr<KeptBillItems> kept = PutLoadingPlaceholder(item);

        // Without the query list the panes keep what they show (a bill reselected after a
        // decision), so choosing the month later still loads it. With it, the query list stays
        // empty until the month's one read is in: the load that fills the tree fills it too. Where
        // the page keeps a bill on show until then (KeepsBillWhileMonthReads), a read that fails
        // leaves it shown, as a company that cannot be read does.
        const bool showWhenRead = bLoadQueryList && KeepsBillWhileMonthReads() && ShowsReadBill();
        if (bLoadQueryList && !showWhenRead) {
            m_shown = MeaningOf(item);
            if (ShowQueryLayout()) {
                ShowQueryBills({});
                ShowQueryWord(kReadingBillsText);
            }
        }
        StartMonthLoad(item, keepBid, std::move(kept));
        if (const auto running = m_mapRunningLoads.find(text); showWhenRead && running != m_mapRunningLoads.end())
            running->second.showWhenRead = true;
        return;
    }
    if (level == 2) {
        const NodeMeaning before = m_shown;
        m_shown = MeaningOf(item);
        m_shownBeforeLoad = before;
        const bool loaded = LoadBill(item);
        m_shownBeforeLoad.reset();
        if (!loaded) {
            m_shown = before;
            ChooseShownNode();
        } else if (m_changeFollowUp->IsFollowing()) {
            // A bill read anew shows what the service holds: a change still followed is told.
            m_changeFollowUp->Stop();
            m_followedBid = -1;
        }
    }
}

std::shared_ptr<CViewExpenseTree::KeptBillItems> CViewExpenseTree::PutLoadingPlaceholder(QTreeWidgetItem* month)
{
    m_treeBill->setUpdatesEnabled(false);
    // The month's bills stay aside until the new ones are in: a read that fails puts them back.
    auto kept = std::make_shared<KeptBillItems>();
    kept->items = month->takeChildren();
    auto* placeholder = new QTreeWidgetItem(month, QStringList{kLoadingText});
    placeholder->setData(0, kItemDataRole, 0);
    SetItemImage(placeholder, ImageMonth, ImageMonthOpen);
    m_treeBill->setUpdatesEnabled(true);
    return kept;
}

bool CViewExpenseTree::IsUnreadMonth(const QTreeWidgetItem* month)
{
    return month && !month->parent() && month->childCount() == 1 && month->child(0)->text(0).isEmpty();
}

void CViewExpenseTree::ReadOpenedMonth(QTreeWidgetItem* month)
{
    // A month opened before its bills were read shows them as they come, not its blank child;
    // the panes keep what they show.
    if (!IsUnreadMonth(month) || !month->isExpanded())
        return;
    int& loading = m_mapLoadingMonth[month->text(0)];
    if (loading == 1)
        return;
    loading = 1;
    const int keepBid = ShownBillOutsideFilter(month);
    StartMonthLoad(month, keepBid, PutLoadingPlaceholder(month));
}

bool CViewExpenseTree::ShowsReadBill() const
{
    return m_shown.bid > 0 && std::any_of(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                          [this](const ReimbBillInfo& bill) { return bill.bid == m_shown.bid; });
}

QString CViewExpenseTree::StillShownText(const NodeMeaning& shown, int bid) const
{
    if (shown.bid == bid)
        return QStringLiteral("仍显示此前读取的内容。");
    if (shown.bid > 0) {
        const auto record = std::find_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                         [&shown](const ReimbBillInfo& bill) { return bill.bid == shown.bid; });
        if (record != m_vecReimbBills.end())
            return QStringLiteral("仍显示报销单“%1”。").arg(record->billName);
    }
    if (!shown.month.isEmpty())
        return QStringLiteral("仍显示%1的报销单。").arg(shown.month);
    return QString();
}

void CViewExpenseTree::ChooseShownNode()
{
    QTreeWidgetItem* shown = nullptr;
    if (m_shown.orgId == SelectedOrgId()) {
        for (int m = 0; m < m_treeBill->topLevelItemCount() && !shown; ++m) {
            QTreeWidgetItem* month = m_treeBill->topLevelItem(m);
            if (month->text(0) != m_shown.month)
                continue;
            if (m_shown.bid <= 0)
                shown = month;
            for (int b = 0; b < month->childCount() && !shown; ++b) {
                if (month->child(b)->data(0, kItemDataRole).toInt() == m_shown.bid)
                    shown = month->child(b);
            }
        }
    }
    // Quietly: the words on the bill shown stay while it is in view.
    const QSignalBlocker quiet(m_treeBill);
    m_treeBill->setCurrentItem(shown);
}

std::optional<CViewExpenseTree::BillInvoices> CViewExpenseTree::ReadBillInvoices(int bid)
{
    // Fresh lists: the web object re-filters what it is handed when the request fails, and an
    // empty list must never stand for a bill without invoices.
    BillInvoices read;
    const InvoiceOrdering ordering = SortRules().ForJob();
    int code = 0;
    CallService([&] { code = theWebClient.GetReim(bid, 0, &read.shown, &read.all, &ordering); });
    // The record may have been replaced or dropped while the request ran.
    ReimbBillInfo* record = BillRecord(bid);
    if (code != 0) {
        const QString billName = record ? record->billName : QString::number(bid);
        const QString still = StillShownText(m_shownBeforeLoad.value_or(m_shown), bid);
        platform::ShowMessage(QStringLiteral("报销单“%1”的发票未能读取：%2%3")
                                  .arg(billName, AnswerFailureText(code, QString()), still.isEmpty() ? QString() : QLatin1Char('\n') + still),
                              platform::MsgOk | platform::MsgIconError);
        return std::nullopt;
    }
    if (record)
        record->invoices = read.shown;
    // The bill's month answered: a word that its list could not be read goes.
    for (int m = 0; m < m_treeBill->topLevelItemCount(); ++m) {
        const QTreeWidgetItem* month = m_treeBill->topLevelItem(m);
        for (int b = 0; b < month->childCount(); ++b) {
            if (month->child(b)->data(0, kItemDataRole).toInt() == bid)
                m_readFailureNote.Forget(*this, MonthBillsText(month->text(0)));
        }
    }
    return read;
}

void CViewExpenseTree::ShowMonth(QTreeWidgetItem* month, std::vector<ReimbBillInfo> bills)
{
    m_shown = MeaningOf(month);
    if (ShowQueryLayout())
        ShowQueryBills(std::move(bills));
}

bool CViewExpenseTree::IsMonthChosen(const QTreeWidgetItem* month) const
{
    const QTreeWidgetItem* chosen = m_treeBill->currentItem();
    return chosen && (chosen == month || chosen->parent() == month);
}

int CViewExpenseTree::ReadMonthBills(const QString& year, const QString& month, int state,
                                     std::vector<ReimbBillInfo>& bills)
{
    const int orgId = SelectedOrgId();
    const QString billName = m_editBillSearch->text();
    const QString review = ReviewField();
    int code = 0;
    CallService([&] {
        QString message;
        code = theWebClient.GetBill(orgId, year, month, state, review, billName, bills, message);
    });
    return code;
}

bool CViewExpenseTree::LoadBill(QTreeWidgetItem* item)
{
    const int bid = item->data(0, kItemDataRole).toInt();
    if (!BillRecord(bid) || !m_workArea)
        return true;
    const QString billName = item->text(0);
    std::optional<BillInvoices> read = ReadBillInvoices(bid);
    if (!read)
        return false;
    const ReimbBillInfo* found = BillRecord(bid);
    if (!found)
        return true;
    ReimbBillInfo bill = *found;
    const std::vector<InvoiceInfo> all = std::move(read->all);

    m_workArea->SwitchLayout(CDlgExpenseWorkArea::kBillLayout);
    if (CViewExpenseTitle* title = m_workArea->Title()) {
        title->SetTitleText(billName);
        title->SetStateImage(bill.reimbursementStateCode);
    }
    if (CViewExpenseList* list = m_workArea->InvoiceList()) {
        list->m_vecAllInvoices = all;
        list->SetStateFilter(0);
        list->SetBill(bill);
    }
    if (CViewExpenseShowTable* form = m_workArea->FormView())
        form->SetBill(bill, all, true);
    EnableBillButtons(bill.reimbursementStateCode);
    return true;
}

void CViewExpenseTree::StartMonthLoad(QTreeWidgetItem* month, int keepBid, std::shared_ptr<KeptBillItems> kept)
{
    MonthLoadTicket ticket;
    ticket.keepBid = keepBid;
    ticket.serial = ++m_nLoadSerial;
    ticket.monthGeneration = m_nMonthGeneration;
    ticket.month = month;
    ticket.monthText = month->text(0);
    m_mapRunningLoads[ticket.monthText] =
        RunningMonthLoad{ticket.serial, TakeBillToSelect(), std::exchange(m_bMonthWithoutBill, false),
                         std::exchange(m_bDropMonthIfEmpty, false), std::move(kept)};

    // What the worker needs is read here; a load that cannot start ends at once.
    const QTreeWidgetItem* company = m_treeCompany->currentItem();
    if (!company || !SplitBillMonth(ticket.monthText, ticket.year, ticket.monthNumber)) {
        FinishMonthLoad(ticket, {}, true);
        return;
    }
    ticket.orgId = company->data(0, kItemDataRole).toInt();
    ticket.state = LoaderStateFilter();
    ticket.review = ReviewField();
    ticket.billName = m_editBillSearch->text();

    // Workers that have ended are let go first.
    m_monthLoads.remove_if([](const MonthLoad& load) { return load.done->load(); });
    MonthLoad& load = m_monthLoads.emplace_back();
    load.done = std::make_shared<std::atomic_bool>(false);
    m_readSign->Begin();
    load.worker = std::jthread([this, ticket, done = load.done](std::stop_token stop) {
        // A load that fails by an exception ends as a stopped one: nothing read, the month can be
        // opened again.
        std::optional<MonthBillsRead> read = CatchWorkerFailure(
            QStringLiteral("bill list of a month"),
            [&] {
                return std::optional(LoadMonthBillsThread(ticket.orgId, ticket.year, ticket.monthNumber, ticket.state, ticket.review,
                                                          ticket.billName, stop));
            },
            [](const QString&) { return std::optional<MonthBillsRead>(); });
        // The navigator joins its workers before it goes, so it is still here.
        if (!stop.stop_requested()) {
            ReportCaught(QStringLiteral("bill list of a month's report"), [&] {
                platform::PostQueued(this, [this, ticket, read = std::move(read)]() mutable {
                    m_readSign->End();
                    WhenIdle([this, ticket, read = std::move(read)]() mutable {
                        if (!read)
                            FinishMonthLoad(ticket, {}, true);
                        else
                            FinishMonthLoad(ticket, std::move(read->bills), false, read->code, read->message);
                    });
                });
            });
        }
        done->store(true);
    });
}

CViewExpenseTree::RunningMonthLoad CViewExpenseTree::EndMonthLoading(const MonthLoadTicket& ticket)
{
    // Only the load that set the month's flag clears it: after a change of company another load
    // of a month with the same text may be running.
    const auto owner = m_mapRunningLoads.find(ticket.monthText);
    if (owner == m_mapRunningLoads.end() || owner->second.serial != ticket.serial)
        return {};
    const RunningMonthLoad load = owner->second;
    m_mapRunningLoads.erase(owner);
    const auto flag = m_mapLoadingMonth.find(ticket.monthText);
    if (flag != m_mapLoadingMonth.end())
        flag->second = 0;
    return load;
}

void CViewExpenseTree::FinishMonthLoad(const MonthLoadTicket& ticket, std::vector<ReimbBillInfo> bills, bool stopped,
                                       int failureCode, const QString& failureMessage)
{
    // The month item is still there only while the months were not rebuilt; the bills belong to
    // it only while its company is the selected one.
    const bool monthThere = ticket.monthGeneration == m_nMonthGeneration;
    const bool companyThere = stopped || SelectedOrgId() == ticket.orgId;
    const RunningMonthLoad load = EndMonthLoading(ticket);
    if (!monthThere || !companyThere)
        return;
    QTreeWidgetItem* month = ticket.month;
    if (stopped || failureCode != 0) {
        // Nothing was read: the month lists what it listed before and can be loaded again.
        KeepMonthAfterFailedRead(month, load, failureCode, failureMessage);
        return;
    }
    ForgetReadFailure();
    if (load.dropWhenEmpty && bills.empty() && ticket.keepBid <= 0) {
        DropEmptyMonth(month);
        return;
    }
    FollowMonthMark(month, bills, ticket.state == 0 && ticket.billName.isEmpty());

    MergeBills(bills);
    std::vector<ReimbBillInfo> inTreeOrder = bills;
    ReverseStateRuns(inTreeOrder);
    // A month read again lists the bills it listed before where they were: a bill that only
    // changed its state (withdrawn, submitted again) would otherwise change places with its
    // neighbours of the same state at every read.
    std::vector<int>& shownOrder = m_mapShownBillOrder[{ticket.orgId, ticket.monthText}];
    KeepShownOrder(inTreeOrder, shownOrder);
    if (ticket.state == 0 && ticket.billName.isEmpty()) {
        shownOrder.clear();
        for (const ReimbBillInfo& bill : inTreeOrder)
            shownOrder.push_back(bill.bid);
    }
    // The bill is chosen only while the user stays on its month: a choice made meanwhile holds.
    const bool monthChosen = IsMonthChosen(month);
    m_treeBill->setUpdatesEnabled(false);
    DeleteChildItems(month);
    QTreeWidgetItem* selected = nullptr;
    for (const ReimbBillInfo& bill : inTreeOrder) {
        auto* child = new QTreeWidgetItem(month, QStringList{bill.billName});
        child->setData(0, kItemDataRole, bill.bid);
        SetItemImage(child, bill.reimbursementStateCode, bill.reimbursementStateCode);
        if (monthChosen && !selected && bill.bid == load.billToSelect)
            selected = child;
    }
    if (ticket.keepBid > 0 && std::none_of(bills.begin(), bills.end(),
                                           [&ticket](const ReimbBillInfo& bill) { return bill.bid == ticket.keepBid; })) {
        if (const ReimbBillInfo* kept = BillRecord(ticket.keepBid)) {
            QTreeWidgetItem* child = KeepOutsideFilter(month, *kept);
            if (monthChosen && !selected && kept->bid == load.billToSelect)
                selected = child;
        }
    }
    {
        const QSignalBlocker quiet(m_treeBill);
        if (selected) {
            m_treeBill->setCurrentItem(selected);
            m_treeBill->scrollToItem(selected);
        } else if (monthChosen && m_treeBill->currentItem() != month) {
            // The placeholder that was chosen went with the bills.
            m_treeBill->setCurrentItem(month);
        }
    }
    m_treeBill->setUpdatesEnabled(true);
    if (m_hCurMonth == month)
        m_hCurMonth = nullptr;
    if (selected) {
        // The bill is loaded as the navigator loads a chosen node; the keyboard stays where the
        // user put it.
        WhenIdle([this] {
            LoadKeepingKeyboard(m_bLoadQueryList);
            m_bLoadQueryList = true;
        });
    } else if (m_treeBill->currentItem() == month && IsShown(month)) {
        // The panes show the month and wait for its bills: the month is read once per choice.
        const bool none = bills.empty();
        ShowQueryBills(std::move(bills));
        if (none)
            ShowQueryWord(EmptyMonthText(month->text(0)));
    } else if (load.showWhenRead && m_treeBill->currentItem() == month) {
        // The bill shown while the month was read gives way to the month now that it was read.
        const bool none = bills.empty();
        ShowMonth(month, std::move(bills));
        if (none)
            ShowQueryWord(EmptyMonthText(month->text(0)));
    } else if (load.monthWithoutBill && monthChosen && !IsShown(month)) {
        // The panes kept the bill that was to be chosen again, which is no longer listed: they
        // show the month, as the tree does, with the bills the load read for the same filter.
        const bool none = bills.empty();
        ShowMonth(month, std::move(bills));
        if (none)
            ShowQueryWord(EmptyMonthText(month->text(0)));
    }
}

QString CViewExpenseTree::EmptyMonthText(const QString& month) const
{
    // A month listed while the search or the state filter leaves none of its bills says which
    // one did: "没有报销单" alone read as a month without bills.
    const QString billName = m_editBillSearch->text();
    if (!billName.isEmpty())
        return QStringLiteral("%1没有名称含“%2”的报销单").arg(month, billName);
    if (StateFilterCode() != 0)
        return QStringLiteral("%1没有%2的报销单：状态筛选为“%2”，选“全部”可看到本月的其他报销单").arg(month, m_comboState->currentText());
    return QString();
}

void CViewExpenseTree::KeepMonthAfterFailedRead(QTreeWidgetItem* month, const RunningMonthLoad& load, int code,
                                                const QString& message)
{
    const bool placeholderChosen = m_treeBill->currentItem() && m_treeBill->currentItem()->parent() == month;
    m_treeBill->setUpdatesEnabled(false);
    DeleteChildItems(month);
    if (load.kept) {
        month->addChildren(load.kept->items);
        load.kept->items.clear();
    }
    if (placeholderChosen) {
        const QSignalBlocker quiet(m_treeBill);
        m_treeBill->setCurrentItem(month);
    }
    // A month still unread closes again: open, it would show its blank child.
    if (IsUnreadMonth(month))
        month->setExpanded(false);
    m_treeBill->setUpdatesEnabled(true);
    if (m_hCurMonth == month)
        m_hCurMonth = nullptr;
    const bool keptBill = load.showWhenRead && m_treeBill->currentItem() == month;
    if (keptBill)
        ChooseShownNode();  // the bill the panes kept, as the tree showed it
    if (code == 0)
        return;  // stopped, or a worker that failed without an answer: it said so in the log
    const QString what = MonthBillsText(month->text(0));
    const QString reason = AnswerFailureText(code, message);
    if (keptBill) {
        m_readFailureNote.TellShowing(*this, what, reason, StillShownText(m_shown, -1));
        return;
    }
    const QString why = QStringLiteral("%1未能读取：%2").arg(what, reason);
    // The panes showing the month list the bills the tree lists, and say why nothing newer came;
    // a month never read before lists none, and then nothing read earlier stays in sight.
    const bool panesOnMonth = m_treeBill->currentItem() == month && IsShown(month);
    std::vector<ReimbBillInfo> listed = panesOnMonth ? ListedBills(month) : std::vector<ReimbBillInfo>{};
    m_readFailureNote.Tell(*this, what, reason, !panesOnMonth || !listed.empty());
    if (panesOnMonth) {
        ShowQueryBills(std::move(listed));
        ShowQueryWord(why);
    }
}

QString CViewExpenseTree::MonthBillsText(const QString& month)
{
    return QStringLiteral("%1的报销单").arg(month);
}

std::vector<ReimbBillInfo> CViewExpenseTree::ListedBills(const QTreeWidgetItem* month) const
{
    std::vector<ReimbBillInfo> listed;
    for (int i = 0; i < month->childCount(); ++i) {
        const int bid = month->child(i)->data(0, kItemDataRole).toInt();
        const auto record = std::find_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                         [bid](const ReimbBillInfo& bill) { return bill.bid == bid; });
        if (bid > 0 && record != m_vecReimbBills.end())
            listed.push_back(*record);
    }
    return listed;
}

void CViewExpenseTree::FollowMonthMark(QTreeWidgetItem* month, const std::vector<ReimbBillInfo>& bills, bool everyBill)
{
    const int marked = MarkedMonthState();
    const bool anyMarked =
        std::any_of(bills.begin(), bills.end(), [marked](const ReimbBillInfo& bill) { return bill.reimbursementStateCode == marked; });
    // Only a read of every bill of the month tells that none is marked any more (a rejected bill
    // withdrawn and submitted again).
    if (!anyMarked && !everyBill)
        return;
    int& state = m_mapMonthState[month->text(0)];
    if ((state == marked) == anyMarked)
        return;
    state = anyMarked ? marked : 0;
    RefreshMonthIcons(month);
}

void CViewExpenseTree::DropEmptyMonth(QTreeWidgetItem* month)
{
    const int index = m_treeBill->indexOfTopLevelItem(month);
    if (index < 0)
        return;
    const QString monthText = month->text(0);
    const bool chosen = IsMonthChosen(month);
    QStringList months = m_strTimeNodes.split(QLatin1Char('#'), Qt::SkipEmptyParts);
    months.removeAll(monthText);
    m_strTimeNodes = months.join(QLatin1Char('#'));
    m_mapMonthState.erase(monthText);
    m_mapLoadingMonth.erase(monthText);
    QTreeWidgetItem* next = m_treeBill->topLevelItem(index + 1);
    if (!next && index > 0)
        next = m_treeBill->topLevelItem(index - 1);
    {
        const QSignalBlocker quiet(m_treeBill);
        if (chosen)
            m_treeBill->setCurrentItem(next);
        delete month;
    }
    if (chosen)
        LoadSelection(true);
}

bool CViewExpenseTree::FilterAdmits(int reimbursementState) const
{
    const int filter = LoaderStateFilter();
    return filter == 0 || filter == reimbursementState;
}

int CViewExpenseTree::ShownBillOutsideFilter(const QTreeWidgetItem* month) const
{
    if (m_shown.bid <= 0 || m_shown.month != month->text(0) || m_shown.orgId != SelectedOrgId())
        return -1;
    // Only while the month still lists it: months built again (another company, filter or
    // search) list what the filter admits.
    bool listed = false;
    for (int i = 0; i < month->childCount() && !listed; ++i)
        listed = month->child(i)->data(0, kItemDataRole).toInt() == m_shown.bid;
    if (!listed)
        return -1;
    const auto record = std::find_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                     [this](const ReimbBillInfo& bill) { return bill.bid == m_shown.bid; });
    if (record == m_vecReimbBills.end() || FilterAdmits(record->reimbursementStateCode))
        return -1;
    return m_shown.bid;
}

QTreeWidgetItem* CViewExpenseTree::KeepOutsideFilter(QTreeWidgetItem* month, const ReimbBillInfo& bill)
{
    auto* child = new QTreeWidgetItem(month, QStringList{bill.billName});
    child->setData(0, kItemDataRole, bill.bid);
    SetItemImage(child, bill.reimbursementStateCode, bill.reimbursementStateCode);
    ShowFilterStanding(child, bill);
    return child;
}

namespace {

QString OutsideFilterText(const ReimbBillInfo& bill, const QString& filter)
{
    return QStringLiteral("“%1”现为“%2”，不在筛选“%3”之列")
        .arg(bill.billName, billstate::StateName(bill.reimbursementStateCode), filter);
}

}  // namespace

void CViewExpenseTree::ShowFilterStanding(QTreeWidgetItem* item, const ReimbBillInfo& bill)
{
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (!FilterAdmits(bill.reimbursementStateCode)) {
        const QString why = OutsideFilterText(bill, m_comboState->currentText());
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(0, why);
        if (frame) {
            frame->SetPageStatusText(why);
            m_filterTipBill = bill.bid;
        }
        return;
    }
    // Nothing set, not empty: a name cut in the tree shows whole in the tip it then gets.
    item->setData(0, Qt::ForegroundRole, QVariant());
    item->setData(0, Qt::ToolTipRole, QVariant());
    FollowFilterTip();
}

void CViewExpenseTree::FollowFilterTip()
{
    if (m_filterTipBill < 0)
        return;
    auto* frame = qobject_cast<CMainFrame*>(window());
    const ReimbBillInfo* bill = BillRecord(m_filterTipBill);
    if (bill && !FilterAdmits(bill->reimbursementStateCode) && FilterTipBillInView()) {
        if (frame)
            frame->SetPageStatusText(OutsideFilterText(*bill, m_comboState->currentText()));
        return;
    }
    m_filterTipBill = -1;
    if (frame)
        frame->ClearPageStatusText();
}

void CViewExpenseTree::MergeBills(const std::vector<ReimbBillInfo>& bills)
{
    for (const ReimbBillInfo& bill : bills) {
        const auto stored = std::find_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                         [&bill](const ReimbBillInfo& record) { return record.bid == bill.bid; });
        if (stored != m_vecReimbBills.end())
            *stored = bill;
        else
            m_vecReimbBills.push_back(bill);
    }
    FollowFilterTip();
}

void CViewExpenseTree::OnRefreshBillTree(int wParam, int lParam)
{
    if (m_nServiceDepth > 0) {
        WhenIdle([this, wParam, lParam] { OnRefreshBillTree(wParam, lParam); });
        return;
    }
    if (wParam != 0) {
        FocusNavigator();
        if (QTreeWidgetItem* month = m_treeBill->currentItem()) {
            month->setExpanded(false);
            for (int i = 0; i < month->childCount(); ++i) {
                QTreeWidgetItem* child = month->child(i);
                if (child->data(0, kItemDataRole).toInt() == lParam) {
                    m_treeBill->scrollToItem(child);
                    // A bill chosen in the month's list is read again as a click on it in the
                    // tree is: the list may be older than what the bill holds now.
                    OnNMClickBillTree(child);
                    m_bLoadQueryList = true;
                    return;
                }
            }
        }
    }
    if (wParam != 0)
        LoadSelection(m_bLoadQueryList);
    else
        LoadKeepingKeyboard(m_bLoadQueryList);
    m_bLoadQueryList = true;
}

void CViewExpenseTree::LoadKeepingKeyboard(bool bLoadQueryList)
{
    const QPointer<QWidget> had = QApplication::focusWidget();
    LoadSelection(bLoadQueryList);
    if (!had || had->window() != window())
        return;
    if (!had->isVisible()) {
        // The control went with the layout it was in: the page keeps the keyboard.
        m_treeBill->setFocus(Qt::OtherFocusReason);
    } else if (QApplication::focusWidget() != had) {
        had->setFocus(Qt::OtherFocusReason);
    }
}

void CViewExpenseTree::RefreshSelectedBill()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item)
        return;
    const int bid = item->data(0, kItemDataRole).toInt();
    const QString monthText = item->parent() ? item->parent()->text(0) : QString();
    QString year, month;
    if (monthText.isEmpty() || !SplitBillMonth(monthText, year, month))
        return;
    if (!m_treeCompany->currentItem())
        return;
    std::vector<ReimbBillInfo> bills;
    ReadMonthBills(year, month, LoaderStateFilter(), bills);
    for (ReimbBillInfo& record : m_vecReimbBills) {
        for (const ReimbBillInfo& received : bills) {
            if (received.bid != record.bid)
                continue;
            record = received;
            if (received.bid == bid && m_workArea) {
                if (CViewExpenseList* list = m_workArea->InvoiceList())
                    list->UpdateBillKeepInvoices(record);
            }
        }
    }
    FollowFilterTip();
}

QTreeWidgetItem* CViewExpenseTree::RereadChosenBill()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item || GetItemLevel(item) != 2 || item->data(0, kItemDataRole).toInt() <= 0)
        return item;
    return RereadBillRecord(item).item;
}

CViewExpenseTree::Reread CViewExpenseTree::RereadBillRecord(QTreeWidgetItem* item)
{
    QTreeWidgetItem* monthItem = item ? item->parent() : nullptr;
    QString year, month;
    if (!monthItem || !SplitBillMonth(monthItem->text(0), year, month))
        return {Reread::Read, item};
    const int bid = item->data(0, kItemDataRole).toInt();
    const QString billName = item->text(0);
    const int generation = m_nMonthGeneration;
    // Every state: the decision taken elsewhere may be one the filter does not list.
    std::vector<ReimbBillInfo> bills;
    const int code = ReadMonthBills(year, month, 0, bills);
    // The month items may have been rebuilt while the answer was on its way, and the month's
    // bill items with a load of the month that ended meanwhile: the bill is looked up again.
    if (generation != m_nMonthGeneration)
        return {Reread::MonthsRebuilt, nullptr};
    QTreeWidgetItem* billItem = nullptr;
    for (int i = 0; i < monthItem->childCount() && !billItem; ++i) {
        if (monthItem->child(i)->data(0, kItemDataRole).toInt() == bid)
            billItem = monthItem->child(i);
    }
    // A read that failed says nothing of the bill: what was read before stays shown.
    if (code != 0) {
        // Read "again" only where the bill was read before (it is on show); the words say what
        // the panes still show.
        const QString verb = m_shown.bid == bid ? QStringLiteral("未能重新读取") : QStringLiteral("未能读取");
        const QString still = StillShownText(m_shown, bid);
        platform::ShowMessage(QStringLiteral("报销单“%1”%2：%3%4")
                                  .arg(billName, verb, AnswerFailureText(code, QString()), still.isEmpty() ? QString() : QLatin1Char('\n') + still),
                              platform::MsgOk | platform::MsgIconError);
        return {Reread::Failed, billItem};
    }
    const auto received = std::find_if(bills.begin(), bills.end(),
                                       [bid](const ReimbBillInfo& bill) { return bill.bid == bid; });
    if (received == bills.end())
        return {Reread::Gone, billItem};
    // The stored record keeps the invoices it has; the bill's own fields are the answer's.
    ReimbBillInfo fresh = *received;
    if (const ReimbBillInfo* stored = BillRecord(bid); stored && fresh.invoices.empty())
        fresh.invoices = stored->invoices;
    MergeBills({fresh});
    FollowMonthMark(monthItem, {fresh}, false);
    if (billItem) {
        billItem->setText(0, fresh.billName);
        SetItemImage(billItem, fresh.reimbursementStateCode, fresh.reimbursementStateCode);
        ShowFilterStanding(billItem, fresh);
    }
    return {Reread::Read, billItem};
}

void CViewExpenseTree::LeaveGoneBill(QTreeWidgetItem* billItem)
{
    QTreeWidgetItem* monthItem = billItem->parent();
    const int bid = billItem->data(0, kItemDataRole).toInt();
    const QString why = GoneBillText(billItem->text(0));
    // The bill's record goes with it: nothing may act on what it held.
    m_vecReimbBills.erase(std::remove_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                         [bid](const ReimbBillInfo& bill) { return bill.bid == bid; }),
                          m_vecReimbBills.end());
    delete billItem;
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetPageStatusText(why);
    // The month as it is now: the panes no longer show the bill, nor offer its commands.
    m_treeBill->setCurrentItem(monthItem);
    LoadSelection(true);
    // Set once the tree stands on the month: the word goes at the user's next move.
    m_goneBillWordShown = true;
    platform::ShowMessage(why, platform::MsgOk | platform::MsgIconWarning);
}

void CViewExpenseTree::ForgetGoneBillWord()
{
    if (!m_goneBillWordShown)
        return;
    m_goneBillWordShown = false;
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->ClearPageStatusText();
}

QString CViewExpenseTree::GoneBillText(const QString& billName) const
{
    return QStringLiteral("报销单“%1”已不存在：它已在别处删除。").arg(billName);
}

void CViewExpenseTree::StopMonthLoads()
{
    for (MonthLoad& load : m_monthLoads)
        load.worker.request_stop();
    // Each worker's transfer stops with its token; joining waits for the last answer to end.
    m_monthLoads.clear();
}

int CViewExpenseTree::RunningMonthLoads() const
{
    return static_cast<int>(std::count_if(m_monthLoads.begin(), m_monthLoads.end(),
                                          [](const MonthLoad& load) { return !load.done->load(); }));
}
