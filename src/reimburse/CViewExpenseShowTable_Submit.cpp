// The submit/edit command of the bill form view: a bill not yet submitted is checked and sent
// for review; a bill waiting for review or rejected is taken back. Afterwards the navigator reads
// the bill again, so every pane shows its new state.
#include "reimburse/CViewExpenseShowTable.h"

#include "export/ExportColumnValues.h"
#include "foundation/BillStates.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseTree.h"
#include "reimburse/TravelBillInfoJson.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kMaxTripInvoices = 64;
const QString kSubmitStep = QStringLiteral("送交审核");
const QString kEmployeeRole = QStringLiteral("员工权限");

void ShowError(const QString& text)
{
    platform::ShowMessage(text, platform::MsgOk | platform::MsgIconError);
}

// Still unchecked, being checked or failed: such an invoice cannot be submitted.
bool CheckUnfinished(const InvoiceInfo& invoice)
{
    return invoice.examineStateCode == 0 || invoice.examineStateCode == 1 || invoice.examineStateCode == 4;
}

// Whether a field the invoice's type requires holds an empty value. An invoice whose type the
// dictionary does not know, or that lacks a required field altogether, counts as complete.
bool LacksRequiredField(const InvoiceInfo& invoice)
{
    const QString typeName = theCommonTool.GetInvoiceTypeName(invoice.invoiceTypeCode);
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (type.InvoiceTypeName != typeName)
            continue;
        bool lacking = false;
        for (const InvFieldInfo& required : type.vecField) {
            if (required.nImperSort <= 0)
                continue;
            for (const InvFieldInfo& field : invoice.val) {
                if (field.CloudName == required.CloudName && field.strValue.isEmpty())
                    lacking = true;
            }
        }
        return lacking;
    }
    return false;
}

// The reimburser's account data: for each of bank, account and payee, the bill's or, on the
// signed-in user's own bill, his.
bool AccountDataComplete(const ReimbBillInfo& bill)
{
    const bool own = bill.uid == theCurrentUser.uid;
    auto either = [own](const QString& billText, const QString& userText) {
        return !billText.isEmpty() || (own && !userText.isEmpty());
    };
    return either(bill.openingBank, theCurrentUser.openingBank) && either(bill.accountNo, theCurrentUser.accountNo) &&
           either(bill.payee, theCurrentUser.payee);
}

// The words of a submission the service did not take at the step of sending the bill itself.
QString NotSentText(const QString& billName, int code, const QString& message)
{
    return QStringLiteral("报销单“%1”未能送交审核，报销单未提交：\n%2").arg(billName, AnswerFailureText(code, message));
}

struct SubmitAnswer
{
    int code = 0;
    QString message;
    // A save of an invoice's figures that failed before the bill was sent: who, and the answer.
    QString failedInvoice;
};

}  // namespace

CViewExpenseTree* CViewExpenseShowTable::Navigator() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<CDlgExpenseWorkArea*>(widget))
            return area->Navigator();
    }
    return nullptr;
}

void CViewExpenseShowTable::OnBnClickedSubmit()
{
    // Ctrl+Enter while a submission waits for the service starts nothing; nor does a click while
    // the form still works out the figures it would submit.
    if (m_bSubmitting || m_pageMain->FiguresPending())
        return;
    // Nor while the outcome of the last change of the bill is unknown: the state shown may be old.
    if (const CViewExpenseTree* nav = Navigator(); nav && nav->FollowsBillChange(m_bill.bid))
        return;
    if (!theCommonTool.IsNetworkConnected()) {
        ShowError(QStringLiteral("网络异常,请检查当前网络！"));
        return;
    }
    const QString caption = m_btnSubmit->text();
    m_bSubmitting = true;
    const bool wasEnabled = m_btnSubmit->isEnabled();
    m_btnSubmit->setEnabled(false);

    // The bill is read again whole, as SetBill holds it: every record, attachment records included.
    const int bid = m_bill.bid;
    const InvoiceOrdering ordering = theInvoiceSortRules.ForJob();
    struct InvoicesRead
    {
        int code = 0;
        std::vector<InvoiceInfo> all;
    };
    InvoicesRead read = RunWithoutFreezing<InvoicesRead>(*m_busySign, [bid, ordering] {
        InvoicesRead answer;
        std::vector<InvoiceInfo> shown;
        answer.code = theWebClient.GetReim(bid, 0, &shown, &answer.all, &ordering);
        return answer;
    });
    // A failed read says nothing of the bill's invoices: the record keeps those it holds, and a
    // bill is never submitted on a list that may be out of date.
    if (read.code == 0)
        m_bill.invoices = std::move(read.all);

    // The form may have been given the bill again while it was read: nothing is submitted from
    // figures still being worked out.
    if (caption == QStringLiteral("提交") && read.code != 0)
        ShowError(QStringLiteral("报销单“%1”的发票未能重新读取，报销单未提交：\n%2")
                      .arg(m_bill.billName, AnswerFailureText(read.code, QString())));
    else if (caption == QStringLiteral("提交") && !m_pageMain->FiguresPending())
        SubmitBill();
    else if (caption == QStringLiteral("编辑"))
        WithdrawBill();

    m_bSubmitting = false;
    // A change whose outcome is unknown is not offered again on the state shown, which may be old
    // now: the bill read again (by itself once the service answers) tells.
    if (m_bill.bid == bid && Navigator() && Navigator()->FollowsBillChange(bid))
        SetButtonsByState(m_bill.reimbursementStateCode);
    else
        m_btnSubmit->setEnabled(wasEnabled);
}

bool CViewExpenseShowTable::BillPassesSubmissionChecks()
{
    // The checks look at the bill's invoices; its attachment records are no invoices to check.
    const std::vector<InvoiceInfo> invoices = CountedBillInvoices(m_bill.invoices);
    if (invoices.empty()) {
        ShowError(QStringLiteral("请选择报销单或为报销单添加发票！"));
        return false;
    }
    for (const InvoiceInfo& invoice : invoices) {
        if (CheckUnfinished(invoice)) {
            ShowError(QStringLiteral("存在“审核失败”、“审核中”状态的发票！"));
            return false;
        }
        if (invoice.reimbursementStateCode == billstate::kRejectedState) {
            ShowError(QStringLiteral("存在“被驳回”状态的发票！"));
            return false;
        }
    }
    bool incomplete = false;
    for (const InvoiceInfo& invoice : invoices)
        incomplete = LacksRequiredField(invoice) || incomplete;
    if (incomplete) {
        platform::ShowMessage(QStringLiteral("报销单发票中存在发票必填项缺失！"),
                              platform::MsgOk | platform::MsgIconWarning);
        return false;
    }

    // What the user typed into the form's account cells.
    const ReimbBillInfo& typed = m_pageMain->GetBill();
    m_bill.openingBank = typed.openingBank;
    m_bill.accountNo = typed.accountNo;
    m_bill.payee = typed.payee;
    m_bill.otherInfo = typed.otherInfo;

    const bool payeeChecked = m_bill.reimbursementStateCode == billstate::kNotSubmittedState
                                  ? theConfig.m_InvoiceSetups.payeeSwitch != 0
                                  : m_bill.payeeSwitch;
    if (payeeChecked && !AccountDataComplete(m_bill)) {
        ShowError(m_bill.uid == theCurrentUser.uid
                      ? QStringLiteral("您个人账户信息尚未完善，\r\n请到 \"个人信息\" 中心完善报销账户信息!")
                      : QStringLiteral("报销人的收款账户信息尚未填写，\r\n请在报销单备注中填写开户银行、账号和收款人!"));
        return false;
    }
    return true;
}

void CViewExpenseShowTable::SubmitBill()
{
    if (!BillPassesSubmissionChecks())
        return;
    if (m_bill.reimbursementTypeCode == kGeneralReimbursementType)
        SubmitGeneralBill();
    else
        SubmitTravelBill();
}

void CViewExpenseShowTable::SubmitGeneralBill()
{
    const QString feeJson = m_pageMain->BuildCostJson();
    double total = 0;
    QString capitals;
    m_pageMain->GetTotalAmount(total, capitals);
    const QString totalText = QString::asprintf("%0.2f", total);
    const ReimbBillInfo bill = m_bill;

    const SubmitAnswer answer = RunWithoutFreezing<SubmitAnswer>(*m_busySign, [bill, feeJson, totalText, capitals] {
        // The amounts, reasons and fee types of the invoices not yet approved go first; the bill
        // is sent only once the service holds every one of them, or it would be reviewed on
        // figures other than those the form shows.
        SubmitAnswer submitted;
        int index = 0;
        for (const InvoiceInfo& invoice : bill.invoices) {
            if (!CountsInBill(invoice))
                continue;
            const int position = index++;
            if (invoice.reimbursementStateCode == billstate::kPassedState)
                continue;
            QString message;
            const int code = theWebClient.UpdateReimb(invoice.invId, BillAmountText(invoice), invoice.cause,
                                                      invoice.costType, message);
            if (code != 0) {
                submitted.code = code;
                submitted.message = message;
                submitted.failedInvoice = ExportItemName(invoice, position);
                return submitted;
            }
        }
        submitted.code = theWebClient.SubmitBill(bill.bid, CountedBillInvoiceCount(bill.invoices), feeJson, totalText,
                                                 capitals, QString(), bill.openingBank, bill.accountNo, bill.payee,
                                                 bill.otherInfo, submitted.message);
        return submitted;
    });
    if (!answer.failedInvoice.isEmpty()) {
        // The bill itself was not sent: only the invoice's figures may have been saved.
        TellChange(answer.code, answer.message, QStringLiteral("报销单“%1”的%2 发票").arg(bill.billName, answer.failedInvoice),
                   QStringLiteral("保存金额、事由和费用类型"),
                   QStringLiteral("%1 发票的金额、事由和费用类型未能保存，报销单未提交：\n%2")
                       .arg(answer.failedInvoice, AnswerFailureText(answer.code, answer.message)));
        return;
    }
    if (TellChange(answer.code, answer.message, QString(), kSubmitStep,
                   NotSentText(bill.billName, answer.code, answer.message)) == webservice::ChangeOutcome::Done)
        RefreshNavigatorBill();
}

void CViewExpenseShowTable::SubmitTravelBill()
{
    int trips = 0;
    for (const InvoiceInfo& invoice : CountedBillInvoices(m_bill.invoices))
        trips += FeeTypeOf(invoice) == kTripFeeType ? 1 : 0;
    if (trips > kMaxTripInvoices) {
        ShowError(QStringLiteral("当前异地交通费用类型发票共%1张，已超过最大64张限制。请控制到限制内！").arg(trips));
        return;
    }
    // The form's copy carries the figures it worked out from the invoices; the view keeps the
    // bill whole.
    const ReimbBillInfo bill = m_pageMain->GetBill();
    const QString billInfo = BuildTravelBillInfoJson(bill.billInfo);
    const SubmitAnswer answer = RunWithoutFreezing<SubmitAnswer>(*m_busySign, [bill, billInfo] {
        SubmitAnswer submitted;
        submitted.code = theWebClient.SubmitBill(bill.bid, CountedBillInvoiceCount(bill.invoices), billInfo,
                                                 bill.totalAcount, bill.totalAcountCn, bill.subsidy, bill.openingBank,
                                                 bill.accountNo, bill.payee, bill.otherInfo, submitted.message);
        return submitted;
    });
    // A refusal may come of a state changed elsewhere, which the navigator reads again; where the
    // service was not reached there is nothing new to read, and the bill stays as page and
    // navigator show it.
    const webservice::ChangeOutcome outcome = TellChange(answer.code, answer.message, QString(), kSubmitStep,
                                                         NotSentText(m_bill.billName, answer.code, answer.message));
    if (outcome == webservice::ChangeOutcome::Done ||
        (outcome == webservice::ChangeOutcome::Refused && !NoAnswerCame(answer.code)))
        RefreshNavigatorBill();
}

void CViewExpenseShowTable::WithdrawBill()
{
    const int bid = m_bill.bid;
    const SubmitAnswer answer = RunWithoutFreezing<SubmitAnswer>(*m_busySign, [bid] {
        SubmitAnswer taken;
        taken.code = theWebClient.RollbackReimb(bid, taken.message);
        return taken;
    });
    if (TellChange(answer.code, answer.message, QString(), QStringLiteral("撤回编辑")) != webservice::ChangeOutcome::Done)
        return;
    ShowWithdrawnBill();
}

void CViewExpenseShowTable::ShowWithdrawnBill()
{
    CViewExpenseTree* nav = Navigator();
    if (!nav)
        return;
    const QTreeWidgetItem* company = nav->m_treeCompany->currentItem();
    // The bill's company stays listed while the bill is shown, also where the filter no longer
    // lists it for the bill's new state: the user moves on from it, not the command.
    nav->ReloadCompanies(company ? company->data(0, CViewExpenseTree::kItemDataRole).toInt() : -1, true);
    RefreshNavigatorBill();
}

webservice::ChangeOutcome CViewExpenseShowTable::TellChange(int code, const QString& message, const QString& subject,
                                                            const QString& step, const QString& refusedText)
{
    const QString named = subject.isEmpty() ? QStringLiteral("报销单“%1”").arg(m_bill.billName) : subject;
    CViewExpenseTree* nav = Navigator();
    if (!nav) {
        // Outside the page there is nothing to read again: the words alone.
        ChangeOutcomeFollowUp wordsOnly;
        return wordsOnly.Tell(code, message, named, step, {}, {}, refusedText);
    }
    // An unknown outcome is followed: the bill is read again, as after a change that was done,
    // once the service answers; until then 提交 and 编辑 wait for what it holds.
    QPointer<CViewExpenseShowTable> self(this);
    const int bid = m_bill.bid;
    auto show = [self, bid] {
        if (!self || self->m_bill.bid != bid)
            return;
        self->RefreshNavigatorBill();
        if (self && self->m_bill.bid == bid)
            self->SetButtonsByState(self->m_bill.reimbursementStateCode);
    };
    return nav->TellBillChange(bid, named, code, message, step, show, refusedText);
}

void CViewExpenseShowTable::RefreshNavigatorBill()
{
    CViewExpenseTree* nav = Navigator();
    if (!nav)
        return;
    // The bill's own record first: its state changed, and the month read below under a filter
    // that no longer admits the new state keeps it listed, marked, and shows it as it is now.
    QTreeWidgetItem* shownBill = nav->RereadChosenBill();
    QTreeWidgetItem* month = shownBill ? shownBill->parent() : nullptr;
    nav->m_nSelectBillId = m_bill.bid;
    if (month)
        nav->m_treeBill->setCurrentItem(month);
    nav->m_bLoadQueryList = false;
    const QString monthText = month ? month->text(0) : QString();

    const QTreeWidgetItem* company = nav->m_treeCompany->currentItem();
    const int orgId = company ? company->data(0, CViewExpenseTree::kItemDataRole).toInt() : -1;
    const int state = nav->m_comboState->currentIndex();
    const QString billName = nav->BillSearchEdit()->text();
    struct Months
    {
        int code = 0;
        QString timeNodes;
        std::map<QString, int> states;
    };
    Months read = RunWithoutFreezing<Months>(*m_busySign, [orgId, state, billName] {
        Months answer;
        QString message;
        answer.code = theWebClient.GetBillTimeNode(orgId, state, QString(), billName, answer.timeNodes, answer.states, message);
        return answer;
    });
    // A failed read says nothing of the months: they keep what they were read with.
    if (read.code == 0) {
        nav->m_strTimeNodes = std::move(read.timeNodes);
        nav->m_mapMonthState = std::move(read.states);
    }
    // The month item is found again: the tree may have changed while the request ran.
    for (int i = 0; i < nav->m_treeBill->topLevelItemCount(); ++i) {
        if (nav->m_treeBill->topLevelItem(i)->text(0) == monthText)
            nav->RefreshMonthIcons(nav->m_treeBill->topLevelItem(i));
    }
    if (theCurrentUser.userRole != kEmployeeRole)
        RefreshToolbarBadge();

    // The month is read again once this command is over; posted last, so that the waits above
    // cannot run it early.
    QMetaObject::invokeMethod(
        nav, [nav] { nav->OnRefreshBillTree(0, 0); }, Qt::QueuedConnection);
}
