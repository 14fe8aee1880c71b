// The commands of a bill's invoice list: 重新审核 and 删除 of the checked invoices, the commits
// of the cell editors, and the invoice dialogs a double click opens. Each waits for its requests
// in a local event loop, so the window keeps painting; the view is brought up to date from a
// fresh read of the bill afterwards.
#include "reimburse/CViewExpenseList.h"

#include "foundation/BillStates.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/TicketTrip.h"
#include "foundation/UserInfo.h"
#include "invoicecapture/CDlgBillInputModify.h"
#include "invoicecapture/CaptureController.h"
#include "invoiceface/DeletedInvoicesText.h"
#include "invoiceface/LeadingNumber.h"
#include "invoiceface/TypedAmount.h"
#include "invoicemanage/CCDlgBillManageModify.h"
#include "platform/MessageBox.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/TravelBillInfoJson.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/KeyboardReturn.h"
#include "uikit/Restrict_Edit.h"
#include "webservice/CWebServiceClient.h"

#include <QComboBox>

#include <algorithm>
#include <optional>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

const QString kCauseTitle = QStringLiteral("事由");
const QString kAmountTitle = QStringLiteral("实报金额");
const QString kFeeTypeTitle = QStringLiteral("费用类型");

// The invoice kinds the service verifies again.
bool IsRecheckable(int invoiceType)
{
    return invoicekind::IsVerifiedFromKeyFields(invoiceType);
}

// The value of the invoice's last field with that service key; 0 without one.
double FieldNumber(const InvoiceInfo& invoice, const QString& key)
{
    double number = 0;
    for (const InvFieldInfo& field : invoice.val) {
        if (field.CloudName == key)
            number = LeadingNumber(field.strValue);
    }
    return number;
}

// The amount to reimburse for a typed text: a text that is no plain number goes out as the
// number it starts with; an air itinerary is capped at face plus insurance (two decimals), any
// other invoice at its face amount (the face text as it stands).
QString AmountWithinFace(const InvoiceInfo& invoice, const QString& typed, bool& capped)
{
    const QString amount = TypedAmountText(typed);
    const QString& faceText = invoice.invoiceTexts[InvoiceText::amountTax];
    const double face = LeadingNumber(faceText);
    const double wanted = LeadingNumber(amount);
    if (invoice.invoiceTypeCode == invoicekind::kAirItinerary) {
        const double allowed = face + FieldNumber(invoice, QStringLiteral("insurance"));
        if (allowed < wanted) {
            capped = true;
            return QString::asprintf("%.2f", allowed);
        }
    } else if (wanted > face) {
        capped = true;
        return faceText;
    }
    return amount;
}

}  // namespace

// What a commit sends for the edited invoice: its values, of which the edited one changes.
struct CViewExpenseList::CellValues {
    InvoiceInfo invoice;
    QString columnTitle;
    QString trueAmount;
    QString cause;
    QString feeType;
    bool capped = false;
};

std::optional<CViewExpenseList::CellValues> CViewExpenseList::EditedValues(QWidget& editor) const
{
    if (m_nEditRow < 0 || static_cast<size_t>(m_nEditRow) >= m_bill.invoices.size()) {
        editor.hide();
        return std::nullopt;
    }
    const InvoiceInfo& invoice = m_bill.invoices[static_cast<size_t>(m_nEditRow)];
    return CellValues{invoice, m_listInvoice->GetColumnTitle(m_nEditCol).left(256), invoice.trueAmount, invoice.cause,
                      invoice.costType};
}

std::vector<InvoiceInfo> CViewExpenseList::CheckedInvoices() const
{
    std::vector<InvoiceInfo> checked;
    const int rows = std::min(m_listInvoice->GetItemCount(), static_cast<int>(m_bill.invoices.size()));
    for (int row = 0; row < rows; ++row) {
        if (m_listInvoice->GetCheck(row))
            checked.push_back(m_bill.invoices[static_cast<size_t>(row)]);
    }
    return checked;
}

void CViewExpenseList::RefillRows(std::vector<InvoiceInfo> shown)
{
    m_listInvoice->DeleteAllItems();
    for (const InvoiceInfo& invoice : shown)
        FillInvoiceRow(invoice, true, 0);
    m_bill.invoices = std::move(shown);
}

void CViewExpenseList::SelectFirstRowOrShowReview()
{
    if (!m_bill.invoices.empty()) {
        SelectFirstRowOrClearImage();
        return;
    }
    ClearPreviewImage();
    ShowBillReview();
}

void CViewExpenseList::ShowBillReview()
{
    if (m_formView)
        m_formView->ShowReviewInfo(m_bill.errorInfo, m_bill.operatorName);
}

void CViewExpenseList::RereadAndPoll()
{
    std::vector<InvoiceInfo> shown;
    std::vector<InvoiceInfo> all;
    if (!RereadWhileWaiting(m_nStateFilter, shown, all) || m_bClosing)
        return;
    m_vecAllInvoices = std::move(all);
    RefillRows(std::move(shown));
    StartReading(kReadIntervalMs);
    m_listInvoice->SetHeaderCheck(false);
}

bool CViewExpenseList::RefusedForCheckedRows(bool noneChecked, const QString& noneText, const QString& runningText) const
{
    const QString& refusal = noneChecked ? noneText : runningText;
    if (!noneChecked && m_capture->m_nRunningWorkers == 0)
        return false;
    platform::ShowMessage(refusal, platform::MsgOk | platform::MsgIconWarning);
    return true;
}

// ---- 重新审核 ----

void CViewExpenseList::RecheckInvoices()
{
    const std::vector<InvoiceInfo> checked = CheckedInvoices();
    if (RefusedForCheckedRows(checked.empty(), QStringLiteral("请勾选需要重新审核的数据！"),
                              QStringLiteral("当前存在正在审核数据，不能进行重新审核操作！")))
        return;

    const BusyScope busy(*this);
    struct Refusal {
        int code = 0;
        QString message;
    };
    // Every invoice is sent; the first refusal is the one the user is told about.
    const Refusal refusal = RunWithoutFreezing<Refusal>(*m_readSign, [checked, uid = theCurrentUser.uid, bid = m_bill.bid] {
        Refusal first;
        for (const InvoiceInfo& invoice : checked) {
            if (!IsRecheckable(invoice.invoiceTypeCode))
                continue;
            const auto& texts = invoice.invoiceTexts;
            QString message;
            const int code = theWebClient.VerInvoiceReimb(
                uid, invoice.invId, texts[InvoiceText::invoiceCode], texts[InvoiceText::invoiceNumber],
                texts[InvoiceText::billingDate], texts[InvoiceText::totalAmount], texts[InvoiceText::checkCode],
                invoice.collectionTypeCode, invoice.invoiceTypeCode, QString(), invoice.cause, bid, message);
            if (code != 0 && first.code == 0)
                first = {code, message};
        }
        return first;
    });
    if (m_bClosing)
        return;

    RereadAndPoll();
    if (m_bClosing)
        return;
    RefreshFormView();
    ClearPreviewImage();
    ShowBillReview();

    if (refusal.code == 0)
        platform::ShowMessage(QStringLiteral("重新审核完成！"), platform::MsgOk);
    else
        platform::ShowMessage(AnswerFailureText(refusal.code, refusal.message), platform::MsgOk | platform::MsgIconError);
}

// ---- 删除 ----

void CViewExpenseList::DeleteInvoices()
{
    QString invIds;
    // The question names each checked invoice by its row, as the list's 序号 counts it.
    std::vector<ChosenInvoice> checked;
    const int rows = std::min(m_listInvoice->GetItemCount(), static_cast<int>(m_bill.invoices.size()));
    for (int row = 0; row < rows; ++row) {
        if (!m_listInvoice->GetCheck(row))
            continue;
        checked.push_back({m_bill.invoices[static_cast<size_t>(row)], row});
        invIds += QString::asprintf("%d,", checked.back().invoice.invId);
    }
    if (RefusedForCheckedRows(invIds.isEmpty(), QStringLiteral("请勾选需要删除的数据！"),
                              QStringLiteral("当前存在正在审核数据，不能进行删除操作！")))
        return;
    invIds.chop(1);
    if (platform::ShowMessage(QStringLiteral("确定删除所选数据?\n\n") + DeletedInvoicesText(checked),
                              platform::MsgOkCancel | platform::MsgIconWarning) != platform::AnswerOk)
        return;

    const BusyScope busy(*this);
    const int code = RunWithoutFreezing<int>(*m_readSign, [invIds] { return theWebClient.DeleteReim(invIds); });
    if (m_bClosing)
        return;
    if (TellInvoiceChange(code, QString(), QStringLiteral("报销单“%1”所选的 %2 张发票").arg(m_bill.billName).arg(checked.size()),
                          QStringLiteral("删除")) != webservice::ChangeOutcome::Done)
        return;

    RereadAndPoll();
    if (m_bClosing)
        return;
    SelectFirstRowOrShowReview();
    RefreshFormView();
}

webservice::ChangeOutcome CViewExpenseList::TellInvoiceChange(int code, const QString& message, const QString& subject,
                                                              const QString& step, const QString& refusedText)
{
    const int bid = m_bill.bid;
    QPointer<CViewExpenseList> self(this);
    auto show = [self, bid] {
        // The list may show another bill by then: that one was read when it was chosen.
        if (!self || self->m_bClosing || self->m_bill.bid != bid)
            return;
        self->RereadAndPoll();
        if (self && !self->m_bClosing)
            self->RefreshFormView();
    };
    return m_changeFollowUp->Tell(code, message, subject, step, BillReadProbe(bid), show, refusedText);
}

QString CViewExpenseList::SavedInvoiceSubject(const InvoiceInfo& invoice) const
{
    const auto listed = std::find_if(m_bill.invoices.begin(), m_bill.invoices.end(),
                                     [&invoice](const InvoiceInfo& row) { return row.invId == invoice.invId; });
    const int place = listed == m_bill.invoices.end() ? 0 : static_cast<int>(listed - m_bill.invoices.begin());
    return QStringLiteral("报销单“%1”的发票%2").arg(m_bill.billName, DeletedInvoiceNames({{invoice, place}}));
}

// ---- cell commits ----

void CViewExpenseList::RereadAfterCellSave(int editedInvId)
{
    std::vector<InvoiceInfo> shown;
    std::vector<InvoiceInfo> all;
    if (!RereadWhileWaiting(m_nStateFilter, shown, all) || m_bClosing)
        return;
    m_vecAllInvoices = std::move(all);
    // The saved value may move its invoice in a sorted list, and the rows with it.
    const RowMarks marks = TakeRowMarks();
    ApplyChangedRows(shown);
    const auto edited = std::find_if(shown.begin(), shown.end(),
                                     [editedInvId](const InvoiceInfo& invoice) { return invoice.invId == editedInvId; });
    if (edited != shown.end())
        FillInvoiceRow(*edited, false, static_cast<int>(edited - shown.begin()));
    m_bill.invoices = std::move(shown);
    RefreshFormView();
    PutRowMarksBack(marks);
}

void CViewExpenseList::CommitCellEdit()
{
    if (m_bCommitting)
        return;
    std::optional<CellValues> edited = EditedValues(*m_editCell);
    if (!edited)
        return;
    CellValues& values = *edited;
    const InvoiceInfo& invoice = values.invoice;
    const QString& title = values.columnTitle;
    const QString text = m_editCell->text();
    bool sendLegs = false;
    if (title == kCauseTitle) {
        if (text == invoice.cause) {
            m_editCell->hide();
            return;
        }
        values.cause = text;
    } else if (title == kAmountTitle) {
        if (text == invoice.trueAmount) {
            m_editCell->hide();
            return;
        }
        values.trueAmount = AmountWithinFace(invoice, text, values.capped);
        sendLegs = m_bill.reimbursementTypeCode == kTravelReimbursementType && invoice.costType == kTripFeeType;
    }

    // A travel bill stores the trips of its transport invoice with the amount of its first trip:
    // they go first, and the amount only once they were taken.
    const QString legs = sendLegs ? TravelLegsWithAmount(invoice.allopatry, values.trueAmount) : QString();
    struct Outcome {
        int legsCode = 0;
        int code = 0;
        QString message;
    };
    const BusyScope busy(*this);
    m_bCommitting = true;
    const Outcome outcome = RunWithoutFreezing<Outcome>(*m_readSign, [sendLegs, legs, values, bid = m_bill.bid, invId = invoice.invId] {
        Outcome done;
        if (sendLegs) {
            done.legsCode = theWebClient.UpdateSubsidy(bid, QString(), QString(), QString(), QString::asprintf("%d", invId),
                                                       legs, QString(), QString(), QString(), QString(), QString(),
                                                       QString(), QString(), QString(), QString(), QString());
            if (done.legsCode != 0)
                return done;
        }
        done.code = theWebClient.UpdateReimb(invId, values.trueAmount, values.cause, values.feeType, done.message);
        return done;
    });
    m_bCommitting = false;
    if (m_bClosing)
        return;
    if (outcome.legsCode == 0 && outcome.code == 0)
        RereadAfterCellSave(invoice.invId);
    m_editCell->hide();
    m_nEditRow = -1;

    // A save whose outcome is unknown is said so in a box, and the bill read again once the
    // service answers; a refusal goes on the status line.
    const int failed = outcome.legsCode != 0 ? outcome.legsCode : outcome.code;
    if (webservice::ChangeOutcomeOf(failed) == webservice::ChangeOutcome::Unknown) {
        TellInvoiceChange(failed, QString(), SavedInvoiceSubject(invoice), QStringLiteral("保存") + title);
        return;
    }
    if (outcome.legsCode != 0)
        ShowStatus(AnswerFailureText(outcome.legsCode, QString()), kRed);
    else if (outcome.code != 0)
        ShowStatus(AnswerFailureText(outcome.code, outcome.message), kRed);
    else if (values.capped)
        ShowStatus(QStringLiteral("【实报金额】小于等于【票面金额】，如果超出，以最大值赋值！"), kRed);
    else
        ShowStatus(QStringLiteral("【实报金额】已修改"), kBlack);
    m_statusResetTimer.start(kStatusResetMs);
}

void CViewExpenseList::CommitFeeType()
{
    if (m_bCommitting)
        return;
    std::optional<CellValues> edited = EditedValues(*m_comboFeeType);
    if (!edited)
        return;
    CellValues& values = *edited;
    const InvoiceInfo& invoice = values.invoice;
    const QString& title = values.columnTitle;
    // The column edited last decides what is taken; its unchanged text sends nothing.
    bool unchanged = false;
    if (title == kFeeTypeTitle) {
        values.feeType = m_comboFeeType->currentText();
        // No entry chosen is no choice, whatever the cell held; nor is the entry the box opened on.
        unchanged = m_comboFeeType->currentIndex() < 0 || m_comboFeeType->currentIndex() == m_nFeeTypeOpenedAt ||
                    values.feeType == invoice.costType;
    } else if (title == kCauseTitle) {
        values.cause = m_editCell->text();
        unchanged = values.cause == invoice.cause;
    } else if (title == kAmountTitle) {
        values.trueAmount = m_editCell->text();
        unchanged = values.trueAmount == invoice.trueAmount;
    }
    if (unchanged) {
        m_comboFeeType->hide();
        return;
    }

    // A ticket of a travel bill given the trip fee without a trip of its own becomes the trip its
    // face names: sent first, as a transport invoice's trips are, so its money stays in the bill.
    const bool becomesTrip = m_bill.reimbursementTypeCode == kTravelReimbursementType && invoice.allopatry.empty() &&
                             values.feeType == kTripFeeType && invoice.costType != values.feeType;
    const QString trip = becomesTrip ? TravelLegsJson({TripOfTicket(invoice)}).toQString() : QString();
    struct Outcome {
        int code = 0;
        QString message;
    };
    const BusyScope busy(*this);
    m_bCommitting = true;
    const Outcome outcome = RunWithoutFreezing<Outcome>(*m_readSign, [values, trip, bid = m_bill.bid, invId = invoice.invId] {
        Outcome done;
        if (!trip.isEmpty()) {
            done.code = theWebClient.UpdateSubsidy(bid, QString(), QString(), QString(), QString::number(invId), trip,
                                                   QString(), QString(), QString(), QString(), QString(), QString(),
                                                   QString(), QString(), QString(), QString());
            if (done.code != 0)
                return done;
        }
        done.code = theWebClient.UpdateReimb(invId, values.trueAmount, values.cause, values.feeType, done.message);
        return done;
    });
    if (!m_bClosing) {
        if (outcome.code == 0)
            RereadAfterCellSave(invoice.invId);
        else
            TellInvoiceChange(outcome.code, outcome.message, SavedInvoiceSubject(invoice), QStringLiteral("保存") + title,
                              AnswerFailureText(outcome.code, outcome.message));
    }
    m_bCommitting = false;
    if (!m_bClosing)
        m_comboFeeType->hide();
}

// ---- invoice dialogs ----

void CViewExpenseList::OpenInvoiceDialog(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_bill.invoices.size())
        return;
    const InvoiceInfo invoice = m_bill.invoices[static_cast<size_t>(row)];
    // The list keeps the keyboard, its choice on the invoice (ShowBillAgainAfterDialog) after a re-read.
    const KeyboardReturn keyboardBack;
    {
        const BusyScope busy(*this);
        if (m_bill.reimbursementStateCode == billstate::kNotSubmittedState) {
            CDlgBillInputModify dialog(this);
            dialog.m_invoice = invoice;
            dialog.m_nMode = CDlgBillInputModify::BillInvoiceList;
            dialog.m_nBillId = m_bill.bid;
            dialog.m_vecInvoices = m_vecAllInvoices;
            dialog.m_nReimbType = m_bill.reimbursementTypeCode;
            dialog.m_billInfo = m_bill.billInfo;
            dialog.m_vecListInvoices = m_bill.invoices;
            dialog.m_nStateFilter = m_nStateFilter;
            dialog.m_pDocument = m_document;
            dialog.exec();
        } else {
            CCDlgBillManageModify dialog;
            dialog.m_invoice = invoice;
            dialog.m_vecAllInvoices = m_vecAllInvoices;
            dialog.m_nMode = CCDlgBillManageModify::BillInvoiceList;
            dialog.m_vecNavInvoices = m_bill.invoices;
            if (dialog.exec() == QDialog::Accepted)
                return;
        }
        if (m_bClosing)
            return;
        ShowBillAgainAfterDialog(invoice.invId);
    }
}

void CViewExpenseList::ShowBillAgainAfterDialog(int openedInvId)
{
    std::vector<InvoiceInfo> shown;
    std::vector<InvoiceInfo> all;
    if (!RereadWhileWaiting(m_nStateFilter, shown, all) || m_bClosing)
        return;
    m_vecAllInvoices = std::move(all);
    // A correction may move its invoice in a sorted list: the choice goes with the invoice the
    // dialog opened, not with its old row number.
    RowMarks marks = TakeRowMarks();
    marks.chosenInvId = openedInvId;
    ReimbBillInfo bill = m_bill;
    bill.invoices = std::move(shown);
    SetBill(std::move(bill));
    PutRowMarksBack(marks);
    RefreshFormView();
}
