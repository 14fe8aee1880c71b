// The navigator's bill commands: 新建, 修改 and 删除, and the bill menu with 导出发票.
#include "reimburse/CViewExpenseTree.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/BillInvoiceRules.h"
#include "foundation/UserInfo.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "foundation/CCommonTool.h"
#include "invoiceface/DeletedInvoicesText.h"
#include "reimburse/BillMonthTexts.h"
#include "reimburse/CDlgReimburseBaseInfo.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"
#include "uikit/KeyboardReturn.h"
#include "uikit/ReportListSizing.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace {

const QString kGeneralBillType = QStringLiteral("费用报销单");
constexpr int kBillLevel = 2;

// What the navigator reads of an accepted dialog.
struct BaseInfoResult
{
    int billId = -1;
    int orgId = -1;
    QString billTime;
    bool outcomeUnknown = false;  // a new bill that may or may not have been created
    QString billName;
};

// Runs the dialog modally and lets it go; nothing when it was not accepted or went with its
// parent meanwhile.
std::optional<BaseInfoResult> RunBaseInfoDialog(QPointer<CDlgReimburseBaseInfo> dialog)
{
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt;
    const BaseInfoResult read{dialog->m_nBillId, dialog->m_nOrgId, dialog->m_strBillTime, dialog->m_bOutcomeUnknown,
                              dialog->m_strSavedName};
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return read;
}

}  // namespace

void CViewExpenseTree::CreateBillMenu()
{
    m_menuBill = new QMenu(QStringLiteral("我的报销单"), this);
    // A menu is a window of its own and takes no font from the page: it writes in the lists'
    // text, as large as the rows it is opened over.
    m_menuBill->setFont(uikit::ScaledListFont(theCommonTool.GetDpiScale()));
    QAction* exportAction = m_menuBill->addAction(QStringLiteral("导出发票"));
    exportAction->setData(kExportInvoicesCommand);
    connect(exportAction, &QAction::triggered, this, [this] { OnExportInvoices(); });
}

ReimbBillInfo* CViewExpenseTree::SelectedBillRecord()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item || GetItemLevel(item) != kBillLevel)
        return nullptr;
    return BillRecord(item->data(0, kItemDataRole).toInt());
}

void CViewExpenseTree::OnBnClickedNewBill()
{
    if (!m_treeCompany->currentItem())
        return;
    const QDate today = platform::Now().date();
    const int uid = theCurrentUser.uid;
    std::vector<ReimbBillInfo> monthBills;
    CallService([&] {
        theWebClient.GetMyBill(uid, QString::number(today.year()), QString::number(today.month()), monthBills);
    });

    QPointer<CDlgReimburseBaseInfo> dialog = new CDlgReimburseBaseInfo(this);
    dialog->m_bModify = 0;
    dialog->m_vecBills = std::move(monthBills);
    dialog->m_strReimbType = kGeneralBillType;
    dialog->m_vecCompanies = m_vecCompanies;
    dialog->m_nOrgId = SelectedOrgId();
    const std::optional<BaseInfoResult> created = RunBaseInfoDialog(dialog);
    if (!created)
        return;
    if (created->outcomeUnknown) {
        FollowUnknownNewBill(created->billName, created->orgId, created->billTime);
        return;
    }
    ShowNewBill(created->billId, created->orgId, created->billTime);
}

void CViewExpenseTree::ShowNewBill(int bid, int orgId, const QString& billTime)
{
    m_nSelectBillId = bid;
    // The dialog's company is chosen in the tree; none when the tree does not list it.
    QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < m_treeCompany->topLevelItemCount() && !chosen; ++i) {
        if (m_treeCompany->topLevelItem(i)->data(0, kItemDataRole).toInt() == orgId)
            chosen = m_treeCompany->topLevelItem(i);
    }
    m_treeCompany->setCurrentItem(chosen);
    ReloadMonths(m_comboState->currentIndex(), billTime);
}

void CViewExpenseTree::FollowUnknownNewBill(const QString& billName, int orgId, const QString& billTime)
{
    // Whether the bill exists is learnt from the bills of its company and month: read at once
    // and, while the service stays silent, after growing pauses; the first answer shows the month,
    // with the bill chosen where the service holds it.
    QString year, month;
    if (!SplitBillMonth(billTime, year, month))
        return;
    const QString review = ReviewField();
    auto found = std::make_shared<std::atomic_int>(-1);
    ChangeOutcomeFollowUp::Probe probe = [orgId, year, month, review, billName, found] {
        std::vector<ReimbBillInfo> bills;
        QString message;
        const int code = theWebClient.GetBill(orgId, year, month, 0, review, QString(), bills, message);
        for (const ReimbBillInfo& bill : bills) {
            if (bill.billName == billName && bill.orgId == orgId)
                found->store(bill.bid);
        }
        return code;
    };
    QPointer<CViewExpenseTree> self(this);
    ChangeOutcomeFollowUp::Show show = [self, orgId, billTime, found] {
        if (self)
            self->ShowNewBill(found->load(), orgId, billTime);
    };
    m_changeFollowUp->Tell(kNoTimelyAnswerCode, QString(), QStringLiteral("报销单“%1”").arg(billName),
                           QStringLiteral("创建"), std::move(probe), std::move(show));
}

void CViewExpenseTree::OnBnClickedModifyBill()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item || GetItemLevel(item) != kBillLevel) {
        platform::ShowMessage(QStringLiteral("请选择报销单！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    const int bid = item->data(0, kItemDataRole).toInt();
    if (bid <= 0 || !SelectedBillRecord())
        return;
    // The button pressed, the dialog and the reload leave the keyboard nowhere useful: it goes
    // back to the tree, whose reload chooses the changed bill again.
    const KeyboardReturn keyboardBack(m_treeBill);

    // The dialog tells which invoices a change of reimburser or type takes out of the bill and
    // sends their ids: it is never run on invoices that could not be read.
    if (!ReadBillInvoices(bid))
        return;
    const ReimbBillInfo* bill = BillRecord(bid);
    if (!bill)
        return;

    QPointer<CDlgReimburseBaseInfo> dialog = new CDlgReimburseBaseInfo(this);
    dialog->m_bModify = 1;
    dialog->m_nBillId = bid;
    dialog->m_vecBills = m_vecReimbBills;
    dialog->m_nOrgId = bill->orgId;
    dialog->m_strDepartment = bill->department;
    dialog->m_strUserName = bill->userName;
    dialog->m_strReimbType = bill->reimbursementTypeText;
    dialog->m_nReimbType = bill->reimbursementTypeCode;
    dialog->m_strBillTime = bill->billTime;
    dialog->m_strReimbName = bill->billName;
    dialog->m_strSubject = bill->subject;
    dialog->m_strBusiness = bill->business;
    dialog->m_vecCompanies = m_vecCompanies;
    const std::optional<BaseInfoResult> changed = RunBaseInfoDialog(dialog);
    if (!changed)
        return;

    m_nSelectBillId = bid;
    ReloadMonths(m_comboState->currentIndex(), changed->billTime);
}

webservice::ChangeOutcome CViewExpenseTree::TellBillChange(int bid, const QString& subject, int code,
                                                          const QString& message, const QString& step,
                                                          std::function<void()> show, const QString& refusedText)
{
    // The panes may show another bill by then: that one was read when it was chosen.
    QPointer<CViewExpenseTree> self(this);
    auto showWhileShown = [self, bid, show = std::move(show)] {
        if (!self)
            return;
        self->m_followedBid = -1;
        if (self->m_shown.bid == bid && show)
            show();
    };
    const webservice::ChangeOutcome outcome = m_changeFollowUp->Tell(
        code, message, subject, step, BillReadProbe(bid), showWhileShown, refusedText);
    if (outcome == webservice::ChangeOutcome::Unknown && self)
        m_followedBid = bid;
    return outcome;
}

bool CViewExpenseTree::FollowsBillChange(int bid) const
{
    return m_followedBid == bid && m_changeFollowUp->IsFollowing();
}

QString CViewExpenseTree::DeletedBillText(const QString& billName, const ReimbBillInfo* bill)
{
    const QString named = QStringLiteral("将删除报销单“%1”").arg(billName);
    if (!bill)
        return named + QStringLiteral("。");
    // The invoices as the bill's list shows them, once it was read; else the count the bill has.
    std::vector<ChosenInvoice> invoices;
    for (const InvoiceInfo& invoice : CountedBillInvoices(bill->invoices))
        invoices.push_back({invoice, static_cast<int>(invoices.size())});
    if (!invoices.empty())
        return named + QStringLiteral("及其 %1 张发票：%2。").arg(invoices.size()).arg(DeletedInvoiceNames(invoices));
    if (bill->invSum > 0)
        return named + QStringLiteral("及其 %1 张发票。").arg(bill->invSum);
    return named + QStringLiteral("。");
}

void CViewExpenseTree::OnBnClickedDeleteBill()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item || GetItemLevel(item) != kBillLevel) {
        platform::ShowMessage(QStringLiteral("请选择报销单！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    // The question and the reload leave the keyboard nowhere useful: it goes back to the tree.
    const KeyboardReturn keyboardBack(m_treeBill);
    const int bid = item->data(0, kItemDataRole).toInt();
    const QString billName = item->text(0);
    // The question names the bill, so that a bill chosen by mistake is not deleted unseen, and
    // the invoices that go with it: as the service holds them now, since invoices captured into
    // the open bill since it was chosen go with it too. A bill whose invoices cannot be read is
    // not deleted unseen (the read says why).
    if (!ReadBillInvoices(bid))
        return;
    if (platform::ShowMessage(QStringLiteral("确定删除所选报销单?\n\n") + DeletedBillText(billName, BillRecord(bid)),
                              platform::MsgOkCancel | platform::MsgIconWarning) != platform::AnswerOk)
        return;
    int code = 0;
    QString message;
    CallService([&] { code = theWebClient.DeleteBill(bid, message); });
    // Whether the bill went the month's bills read again tell: the month is shown again.
    auto showMonth = [this, bid] {
        QTreeWidgetItem* chosen = m_treeBill->currentItem();
        if (!chosen || chosen->data(0, kItemDataRole).toInt() != bid || !chosen->parent())
            return;
        m_treeBill->setCurrentItem(chosen->parent());
        m_bDropMonthIfEmpty = true;
        LoadSelection(true);
        m_bDropMonthIfEmpty = false;
    };
    if (TellBillChange(bid, QStringLiteral("报销单“%1”").arg(billName), code, message, QStringLiteral("删除"), showMonth) !=
        webservice::ChangeOutcome::Done)
        return;
    // The month's bills are read again, so the deleted one goes; a month left without bills goes
    // with it, as the months read again would no longer list it.
    // The deleted bill's item and record go now: a read of the month that fails keeps the others.
    QTreeWidgetItem* deleted = m_treeBill->currentItem();
    if (QTreeWidgetItem* month = deleted ? deleted->parent() : nullptr) {
        m_treeBill->setCurrentItem(month);
        if (deleted->data(0, kItemDataRole).toInt() == bid)
            delete deleted;
    }
    m_vecReimbBills.erase(std::remove_if(m_vecReimbBills.begin(), m_vecReimbBills.end(),
                                         [bid](const ReimbBillInfo& bill) { return bill.bid == bid; }),
                          m_vecReimbBills.end());
    m_bDropMonthIfEmpty = true;
    LoadSelection(true);
    m_bDropMonthIfEmpty = false;
}

void CViewExpenseTree::OnNMRClickBillTree(const QPoint& point)
{
    QTreeWidgetItem* hit = m_treeBill->itemAt(point);
    if (!hit)
        return;
    // Only the icon and the text count: not the indentation, nor the row beside the text.
    const QRect row = m_treeBill->visualItemRect(hit);
    const int labelRight = row.left() + m_treeBill->iconSize().width() +
                           m_treeBill->fontMetrics().horizontalAdvance(hit->text(0)) + 8;
    if (point.x() < row.left() || point.x() > labelRight)
        return;
    if (hit != m_treeBill->currentItem())
        return;
    if (GetItemLevel(hit) == kBillLevel)
        m_menuBill->popup(m_treeBill->viewport()->mapToGlobal(point));
}

void CViewExpenseTree::OnExportInvoices()
{
    QTreeWidgetItem* item = m_treeBill->currentItem();
    if (!item)
        return;
    const int bid = item->data(0, kItemDataRole).toInt();
    if (!BillRecord(bid))
        return;
    // The bill's invoices are read again whatever the record holds: the page adds invoices
    // (captured into the open bill) and others decide on them without the record knowing, and
    // the export is of the bill as it is now.
    if (!ReadBillInvoices(bid))
        return;
    if (const ReimbBillInfo* record = BillRecord(bid))
        ExportInvoices(record->invoices, bid);
}
