/*
 * Saves an invoice the user corrected in the edit dialog. Run drives it: the dialog's texts are
 * read and written into the invoice, the service calls are chosen from the invoice's kind, the
 * mode and the fee type, and a worker sends them one after another. The order matters, since the
 * choice and the request both use what TakeValues has just stored in m_invoice, m_val, m_kept and
 * m_allopatry. The worker gets copies of the calls and the request, not the dialog or the invoice.
 * The save succeeds only when every call answers 0, and values already written to m_invoice stay
 * there when it fails.
 */
#include "invoicecapture/CorrectedInvoiceSave.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/UserInfo.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "invoiceface/TypedAmount.h"
#include "platform/MessageBox.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kRequiredMessage = QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ");

// Removes white space inside the text as well as around it: " 2024-01 -02 " becomes "2024-01-02",
// and a text of blanks alone becomes empty, which the required-field checks rely on.
QString WithoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.remove(blanks);
}

// Everything one run sends, taken by value to the worker.
struct SaveRequest {
    int uid = 0;
    int invId = 0;
    // 0 for a purchase invoice, see Run.
    int billId = 0;
    int typeCode = 0;
    int collectionType = 0;
    // The key fields for VerInvoicePur and VerInvoiceReimb, built by VerificationRow.
    InvoiceRowInfo row;
    QString billingDate;
    QString amountTax;
    QString val;
    QString allopatry;
    QString trueAmount;
    QString cause;
    QString costType;
    // Used by the blockchain call alone, which takes its code, number, seller's tax number and
    // check code from here and not from row.
    ValKeptTexts kept;
    bool isver = true;
};

// One call's answer; any code other than 0 counts as a failure in Run.
struct CallResult {
    int code = 0;
    QString msg;
};

// Runs on the worker and works from the request alone. A value added to Call needs a case here:
// without one the result would keep code 0, which Run takes for success.
CallResult Send(CorrectedInvoiceSave::Call call, const SaveRequest& r)
{
    using Call = CorrectedInvoiceSave::Call;
    CallResult result;
    switch (call) {
    case Call::VerInvoicePur:
        result.code = theWebClient.VerInvoicePur(r.uid, r.invId, r.typeCode, r.collectionType, r.row, result.msg);
        break;
    case Call::VerInvoiceReimb:
        result.code = theWebClient.VerInvoiceReimb(r.uid, r.invId, r.row.invoiceCode, r.row.invoiceNumber,
                                                   r.row.billingDate, r.row.totalAmount, r.row.checkCode,
                                                   r.collectionType, r.typeCode, QString(), r.cause, r.billId,
                                                   result.msg);
        break;
    case Call::VerBlockchainInvoicePur:
        result.code = theWebClient.VerBlockchainInvoicePur(
            r.invId, r.billId, r.collectionType, r.kept.invoiceCode, r.kept.invoiceNumber, r.kept.salesTaxNo,
            r.amountTax, r.kept.checkCode, invoicekind::kBlockchain, r.trueAmount, r.cause, r.costType, r.val, r.isver,
            result.msg);
        break;
    case Call::OtherInvoicePur:
        result.code = theWebClient.OtherInvoicePur(r.uid, r.invId, r.typeCode, r.collectionType, r.billingDate,
                                                   r.amountTax, r.val, result.msg);
        break;
    case Call::OtherInvoiceReimb:
        result.code = theWebClient.OtherInvoiceReimb(r.billId, r.uid, r.invId, r.typeCode, r.collectionType,
                                                     r.billingDate, r.amountTax, r.val, r.trueAmount, r.cause,
                                                     result.msg);
        break;
    case Call::UpdateReimb:
        result.code = theWebClient.UpdateReimb(r.invId, r.trueAmount, r.cause, r.costType, result.msg);
        break;
    case Call::UpdateSubsidy:
        // This call takes the invoice id and the type code as text. It carries both the correction
        // (val) and the bill's side (true amount, cause, cost type).
        result.code = theWebClient.UpdateSubsidy(r.billId, QString(), QString(), QString(), QString::number(r.invId),
                                                 r.allopatry, r.val, QString(), QString(), QString(), QString(),
                                                 QString(), QString::number(r.typeCode), r.trueAmount, r.cause,
                                                 r.costType);
        break;
    }
    return result;
}

}  // namespace

CorrectedInvoiceSave::CorrectedInvoiceSave(const CDlgBillInputModifyEdit& editor, const DialogState& state,
                                           InvoiceInfo& invoice)
    : m_editor(editor), m_state(state), m_invoice(invoice)
{
}

bool CorrectedInvoiceSave::IsFieldsGroup(int typeCode)
{
    return invoicekind::IsVerifiedFromKeyFields(typeCode);
}

// Wider than IsFieldsGroup by kOtherVerifiedKind. That kind is sent through the verification
// calls, yet TakeValues reads it like the other kinds, with the required-field check and a built
// m_val.
bool CorrectedInvoiceSave::IsVerificationGroup(int typeCode)
{
    return IsFieldsGroup(typeCode) || typeCode == invoicekind::kOtherVerifiedKind;
}

// Picks the calls in the order they are sent, and at least one is returned. On a travel bill with
// the travel fee, a modifiable invoice of a verified kind gives VerInvoiceReimb then
// UpdateSubsidy; without the travel fee the second is UpdateReimb. canModify matters only for
// verified kinds on a bill.
std::vector<CorrectedInvoiceSave::Call> CorrectedInvoiceSave::ChooseCalls(int typeCode, int mode, bool travelBill,
                                                                          bool travelFee, bool canModify)
{
    // Tested first, as this kind takes the same single call in every mode and bill type.
    if (typeCode == invoicekind::kBlockchain)
        return {Call::VerBlockchainInvoicePur};
    const bool purchase = mode == 1;
    const bool subsidy = travelBill && travelFee;
    if (IsVerificationGroup(typeCode)) {
        if (purchase)
            return {Call::VerInvoicePur};
        // The verification changes the invoice's own figures, so it is left out when they may not
        // be modified; the bill's side is sent either way.
        std::vector<Call> calls;
        if (canModify)
            calls.push_back(Call::VerInvoiceReimb);
        calls.push_back(subsidy ? Call::UpdateSubsidy : Call::UpdateReimb);
        return calls;
    }
    if (purchase)
        return {Call::OtherInvoicePur};
    // UpdateSubsidy already carries m_val, so one call is enough. UpdateReimb below does not,
    // which is why OtherInvoiceReimb goes before it.
    if (subsidy)
        return {Call::UpdateSubsidy};
    return {Call::OtherInvoiceReimb, Call::UpdateReimb};
}

// Copies the dialog's controls into plain texts, so that the steps after it need no widgets. Goods
// rows and travel legs keep their order on the dialog.
CorrectedInvoiceSave::EditedValues CorrectedInvoiceSave::ReadEditor(const CDlgBillInputModifyEdit& editor)
{
    EditedValues values;
    values.typeName = editor.GetSelInvoiceType();
    values.feeType = editor.FeeType();
    values.basic = CDlgBillInputModifyEdit::ControlTexts(editor.m_vecEdit);
    // Money is kept to whole cents where it is typed, so the face, the bill and the service agree.
    for (auto& [key, text] : values.basic) {
        // A blank amount is left as it is, so that the required-field check still finds it empty.
        if (IsMoneyFieldKey(key) && !text.trimmed().isEmpty())
            text = TypedAmountText(text.trimmed());
    }
    for (const auto& row : editor.m_vecDetailEdit)
        values.goods.push_back(CDlgBillInputModifyEdit::ControlTexts(row));
    for (const auto& leg : editor.m_vecTravelEdit)
        values.legs.push_back(CDlgBillInputModifyEdit::ControlTexts(leg));
    return values;
}

// Stores the key fields of a kind verified from them. Only the billing date is checked: false
// comes back when it is there but blank, and by then the type code and any fields before it are
// already stored.
bool CorrectedInvoiceSave::TakeFieldsGroup(const EditedValues& values, const InvTypeInfo& type)
{
    m_invoice.invoiceTypeCode = type.InvoiceTypeIndex;
    for (const auto& [key, text] : values.basic) {
        if (key == QLatin1String("invoiceCode"))
            m_invoice.invoiceTexts[InvoiceText::invoiceCode] = text;
        else if (key == QLatin1String("invoiceNumber"))
            m_invoice.invoiceTexts[InvoiceText::invoiceNumber] = text;
        else if (key == QLatin1String("totalAmount"))
            m_invoice.invoiceTexts[InvoiceText::totalAmount] = text;
        else if (key == QLatin1String("checkCode"))
            m_invoice.invoiceTexts[InvoiceText::checkCode] = text;
        else if (key == QLatin1String("billingDate")) {
            // Replaces the date as typed, which TakeValues stored before, with one free of blanks.
            m_invoice.invoiceTexts[InvoiceText::billingDate] = WithoutBlanks(text);
            if (m_invoice.invoiceTexts[InvoiceText::billingDate].isEmpty())
                return false;
        }
    }
    return true;
}

// A field is required when its nImperSort is above 0, and it is matched to the dialog's texts by
// CloudName. A required field the dialog has no text for does not fail the check; one holding only
// blanks does.
bool CorrectedInvoiceSave::RequiredFieldsFilled(const EditedValues& values, const InvTypeInfo& type) const
{
    for (const InvFieldInfo& field : type.vecField) {
        if (field.nImperSort <= 0)
            continue;
        for (const auto& [key, text] : values.basic)
            if (key == field.CloudName && WithoutBlanks(text).isEmpty())
                return false;
    }
    return true;
}

// Moves the edited values into m_invoice and builds the texts the calls need. False means a
// required field is empty, and Run then sends nothing.
bool CorrectedInvoiceSave::TakeValues(const EditedValues& values)
{
    m_invoice.costType = values.feeType;
    for (const auto& [key, text] : values.basic) {
        if (key == QLatin1String("amountTax"))
            m_invoice.invoiceTexts[InvoiceText::amountTax] = text;
        else if (key == QLatin1String("billingDate"))
            m_invoice.invoiceTexts[InvoiceText::billingDate] = text;
    }
    // The dialog gives the type by name, so its code is looked up in the configured types. The
    // search does not stop at a match: if two types shared a name, the later one would decide.
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (type.InvoiceTypeName != values.typeName)
            continue;
        // These kinds are sent by their key fields, so m_val stays empty as Run left it.
        if (IsFieldsGroup(type.InvoiceTypeIndex)) {
            if (!TakeFieldsGroup(values, type))
                return false;
            continue;
        }
        if (!RequiredFieldsFilled(values, type))
            return false;
        m_invoice.invoiceTypeCode = type.InvoiceTypeIndex;
        m_kept = {};
        m_val = BuildCorrectionVal(type, values.basic, values.goods, m_invoice.trueAmount, m_kept);
    }
    // The true amount is read from the dialog only for a travel bill; otherwise the invoice keeps
    // the one it had. It has to be stored before BuildAllopatry, which takes it together with the
    // legs.
    if (m_state.m_nMode == 2 && m_state.m_nReimbType == kTravelReimbursementType) {
        for (const auto& [key, text] : values.basic)
            if (key == QLatin1String("trueAmount")) {
                m_invoice.trueAmount = text;
                break;
            }
        m_allopatry = BuildAllopatry(values.legs, m_invoice.invId, m_invoice.trueAmount);
    }
    return true;
}

// Call it after TakeValues: the type code stored there decides which amount is sent.
InvoiceRowInfo CorrectedInvoiceSave::VerificationRow(const InvoiceInfo& invoice)
{
    InvoiceRowInfo row;
    row.invoiceCode = invoice.invoiceTexts[InvoiceText::invoiceCode];
    row.invoiceNumber = invoice.invoiceTexts[InvoiceText::invoiceNumber];
    row.billingDate = invoice.invoiceTexts[InvoiceText::billingDate];
    // A used-car sales invoice is verified by its tax-inclusive amount.
    row.totalAmount = invoice.invoiceTypeCode == invoicekind::kUsedCarSales
                          ? invoice.invoiceTexts[InvoiceText::amountTax]
                          : invoice.invoiceTexts[InvoiceText::totalAmount];
    row.checkCode = invoice.invoiceTexts[InvoiceText::checkCode];
    return row;
}

// Either sign is enough: state code 2 on the invoice, or an "autoVer" entry with code 1 among its
// link entries. Run sends the opposite as isver.
bool CorrectedInvoiceSave::VerifiedAlready() const
{
    if (m_invoice.examineStateCode == 2)
        return true;
    return std::any_of(m_invoice.linkInfo.begin(), m_invoice.linkInfo.end(), [](const CheckInfo& check) {
        return check.key == QLatin1String("autoVer") && check.code == 1;
    });
}

// Returns true when every call was accepted. On false the user has been told why and may correct
// the fields and save again, which makes all the chosen calls anew.
bool CorrectedInvoiceSave::Run()
{
    // An earlier run may have left values here that this one does not set: m_val stays unset for a
    // key-field kind, m_allopatry for anything but a travel bill.
    m_val.clear();
    m_allopatry.clear();
    m_kept = {};
    m_calls.clear();
    if (!TakeValues(ReadEditor(m_editor))) {
        platform::ShowMessage(kRequiredMessage, platform::MsgIconError);
        return false;
    }

    // The same test as in TakeValues, so UpdateSubsidy is chosen only when m_allopatry was built.
    const bool travelBill = m_state.m_nMode == 2 && m_state.m_nReimbType == kTravelReimbursementType;
    m_calls = ChooseCalls(m_invoice.invoiceTypeCode, m_state.m_nMode, travelBill, m_invoice.costType == kTripFeeType,
                          m_state.m_bCanModify != 0);
    SaveRequest request;
    request.uid = theCurrentUser.uid;
    request.invId = m_invoice.invId;
    // A purchase invoice belongs to no bill.
    request.billId = m_state.m_nMode == 1 ? 0 : m_state.m_nBillId;
    request.typeCode = m_invoice.invoiceTypeCode;
    request.collectionType = m_invoice.collectionTypeCode;
    request.row = VerificationRow(m_invoice);
    request.billingDate = m_invoice.invoiceTexts[InvoiceText::billingDate];
    request.amountTax = m_invoice.invoiceTexts[InvoiceText::amountTax];
    request.val = m_val;
    request.allopatry = m_allopatry;
    request.trueAmount = m_invoice.trueAmount;
    request.cause = m_invoice.cause;
    request.costType = m_invoice.costType;
    request.kept = m_kept;
    request.isver = !VerifiedAlready();

    QWidget* window = m_editor.window();
    // Keeps the user from editing or saving a second time while the answers are awaited. It is
    // enabled again before any failure box comes up.
    window->setEnabled(false);
    const std::vector<CallResult> results =
        RunWithoutFreezing<std::vector<CallResult>>([calls = m_calls, request] {
            // Every call is made, as the service expects both parts of a save.
            std::vector<CallResult> answers;
            for (const Call call : calls)
                answers.push_back(Send(call, request));
            return answers;
        });
    window->setEnabled(true);

    // Only the first failure is told. With answers 0 and 5 the second call's message is shown,
    // although the first call's part is already saved; with 3 and 5 it is the first call's.
    const auto failed = std::find_if(results.begin(), results.end(), [](const CallResult& r) { return r.code != 0; });
    if (failed == results.end())
        return true;
    // A save of the invoice's figures whose outcome is unknown says so; the list reads the bill
    // again once the dialog closes.
    ChangeOutcomeFollowUp wordsOnly;
    wordsOnly.Tell(failed->code, failed->msg, QStringLiteral("发票“%1”的修改").arg(m_invoice.invoiceTexts[InvoiceText::invoiceNumber]),
                   QStringLiteral("保存"), {}, {}, AnswerFailureText(failed->code, failed->msg));
    return false;
}
