#include "reimburse/ReimbFormCellSaver.h"

#include "invoiceface/LeadingNumber.h"
#include "webservice/CWebServiceClient.h"

#include <cmath>

namespace {

const QString kTripPurpose = QStringLiteral("出差事由");
const QString kDays = QStringLiteral("days");
const QString kSubsidyAmount = QStringLiteral("subsidyAmount");
const QString kOpeningBank = QStringLiteral("开户银行");
const QString kAccountNo = QStringLiteral("账号");
const QString kPayee = QStringLiteral("收款人姓名/账号名称");
const QString kOtherInfo = QStringLiteral("其他信息");
const QString kOneBlank = QStringLiteral(" ");

// The text fields of a partial bill update that a cell fills; the others go out empty.
struct CellFields
{
    QString billInfo;
    QString subsidy;
    QString openingBank;
    QString accountNo;
    QString payee;
    QString otherInfo;
};

int SendUpdate(int bid, const CellFields& f)
{
    return theWebClient.UpdateSubsidy(bid, f.billInfo, {}, {}, {}, {}, {}, f.subsidy, f.openingBank, f.accountNo,
                                      f.payee, f.otherInfo, {}, {}, {}, {});
}

// The field of the bill copy a text key edits; null for the subsidy figures and unknown keys.
QString* TextField(ReimbBillInfo& bill, const QString& key)
{
    if (key == kTripPurpose) return &bill.subsidy;
    if (key == kOpeningBank) return &bill.openingBank;
    if (key == kAccountNo) return &bill.accountNo;
    if (key == kPayee) return &bill.payee;
    if (key == kOtherInfo) return &bill.otherInfo;
    return nullptr;
}

// A typed figure to the shown decimals, half away from zero; one out of a double's range is 0.
double RoundedTo(double value, double perUnit)
{
    const double rounded = std::round(value * perUnit) / perUnit;
    return std::isfinite(rounded) ? rounded : 0.0;
}

}  // namespace

bool ReimbFormCellSaver::IsEditableKey(const QString& key)
{
    return key == kDays || key == kSubsidyAmount || key == kTripPurpose || key == kOpeningBank || key == kAccountNo ||
           key == kPayee || key == kOtherInfo;
}

ReimbBillInfo ReimbFormCellSaver::WithBlankFieldEmptied(ReimbBillInfo bill, const QString& key)
{
    if (key == kTripPurpose || key == kOtherInfo) {
        QString* field = TextField(bill, key);
        if (*field == kOneBlank)
            field->clear();
    }
    return bill;
}

QString ReimbFormCellSaver::EditorText(const ReimbBillInfo& bill, const QString& key)
{
    if (key == kDays)
        return QString::asprintf("%.1f", bill.billInfo.subsidyDays);
    if (key == kSubsidyAmount)
        return QString::asprintf("%.1f", bill.billInfo.subsidyMoney);
    ReimbBillInfo copy = bill;
    const QString* field = TextField(copy, key);
    return field ? *field : QString();
}

QString ReimbFormCellSaver::SubsidyText(double days, double amount, int invCount, double invAmount)
{
    return QString::asprintf(R"({"subsidy":{"days":%.1f,"amount":%.2f,"invCount":%d,"invAmount":%.2f}})", days,
                             amount, invCount, invAmount);
}

ReimbFormCellSaver::Outcome ReimbFormCellSaver::Save(ReimbBillInfo& bill, double subsidyPerDay, const QString& key,
                                                     QString text, const QString& startText, Ending ending)
{
    BillInfo& info = bill.billInfo;
    if (key == kDays || key == kSubsidyAmount) {
        // The editor shows one decimal; sending it back untouched would round what is stored.
        if (text == startText)
            return {};
        // Kept to the decimals the form shows them with (days to a tenth, money to the cent),
        // so the amount is the shown days times the rate, and the form, the editor and the
        // service read one figure.
        double amount = 0;
        if (key == kDays) {
            const double days = RoundedTo(LeadingNumber(text), 10);
            info.subsidyDays = static_cast<float>(days);
            amount = RoundedTo(days * subsidyPerDay, 100);
            info.subsidyMoney = static_cast<float>(amount);
        } else {
            amount = RoundedTo(LeadingNumber(text), 100);
            info.subsidyMoney = static_cast<float>(amount);
        }
        // The copy now holds its own subsidy figures: taking it in again must not count the
        // days from the trips over them.
        info.hasSubsidy = true;
        CellFields fields;
        fields.billInfo = SubsidyText(info.subsidyDays, amount, info.subsidyInvCount, info.subsidyInvAmount);
        return {true, SendUpdate(bill.bid, fields)};
    }

    QString* target = TextField(bill, key);
    if (!target)
        return {};
    if (ending == Ending::Click && (key == kTripPurpose || key == kOtherInfo) && text.isEmpty())
        text = kOneBlank;
    CellFields fields;
    if (key == kTripPurpose) {
        fields.subsidy = text;
    } else if (key == kOpeningBank || key == kAccountNo) {
        // The service stores the bank and the account as a pair: the other half goes with them
        // as the copy holds it, so an account on file is never blanked.
        fields.openingBank = key == kOpeningBank ? text : bill.openingBank;
        fields.accountNo = key == kAccountNo ? text : bill.accountNo;
    } else if (key == kPayee) {
        fields.payee = text;
    } else {
        fields.otherInfo = text;
    }
    const Outcome outcome{true, SendUpdate(bill.bid, fields)};
    if (outcome.saved())
        *target = text;
    return outcome;
}
