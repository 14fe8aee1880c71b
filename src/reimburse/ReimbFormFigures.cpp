/*
 * Turns a bill and the service's answers into the figures the form shows. ReadServiceData comes
 * first and touches no member; its result goes to SetBill, which stores bill, companies and rate
 * and then recomputes. ReplaceBill recomputes with the companies and rate already held. Recompute
 * builds the fee rows or the travel figures and then derives the form fields, and the const
 * queries read what it left behind.
 */
#include "reimburse/ReimbFormFigures.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/UserInfo.h"
#include "foundation/AmountToChMoney.h"
#include "invoiceface/LeadingNumber.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/OrderedJsonWriter.h"

#include <algorithm>

namespace {

bool HasFeeRow(const std::vector<ReimAmountItem>& rows, const QString& feeType)
{
    return std::any_of(rows.begin(), rows.end(), [&](const ReimAmountItem& row) { return row.feeType == feeType; });
}

}  // namespace

QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

ReimbFormFigures::ServiceData ReimbFormFigures::ReadServiceData(int signedInUid, const ReimbBillInfo& bill,
                                                                std::vector<CompanyInfo> orgsBefore)
{
    ServiceData data;
    data.orgs = std::move(orgsBefore);
    QString message;
    theWebClient.GetOrgs(signedInUid, QString(), data.orgs, &message);
    if (bill.reimbursementTypeCode != kGeneralReimbursementType)
        data.subsidyPerDay = ReadSubsidyPerDay(bill.uid);
    return data;
}

void ReimbFormFigures::SetBill(ReimbBillInfo bill, ServiceData data)
{
    TakeBill(std::move(bill));
    m_vecOrgs = std::move(data.orgs);
    // The rate must be in place before Recompute: for an editable travel bill without stored
    // subsidy figures the days are multiplied by it, so 3 days at 50 give 150.
    if (data.subsidyPerDay)
        m_dSubsidyPerDay = *data.subsidyPerDay;
    Recompute();
}

void ReimbFormFigures::ReplaceBill(ReimbBillInfo bill)
{
    TakeBill(std::move(bill));
    Recompute();
}

void ReimbFormFigures::TakeBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    // Filtered once here, so the loops that sum the invoices need no attachment test of their own.
    m_bill.invoices = CountedBillInvoices(std::move(m_bill.invoices));
}

void ReimbFormFigures::Recompute()
{
    // Fee rows belong to general bills alone; another bill must not show the rows of the one
    // shown before it.
    m_vecFeeRows.clear();
    // A bill that is neither general nor editable takes neither branch and keeps the travel
    // figures it arrived with.
    if (m_bill.reimbursementTypeCode == kGeneralReimbursementType)
        BuildFeeRows();
    else if (IsEditable())
        BuildTravelFigures();
    // Must come last, since the travel total is summed from the amounts BuildTravelFigures has
    // just written.
    DeriveFormFields();
}

void ReimbFormFigures::BuildFeeRows()
{
    for (const FeeTypeInfo& feeType : theConfig.m_vecFeeType)
        m_vecFeeRows.push_back(ReimAmountItem{feeType.name, 0.0, 0});
    // The two built-in types get a row even when the settings lack them, so that their invoices
    // have one to be added to.
    if (!HasFeeRow(m_vecFeeRows, kCatchAllFeeType))
        m_vecFeeRows.push_back(ReimAmountItem{kCatchAllFeeType, 0.0, 0});
    if (!HasFeeRow(m_vecFeeRows, kSubsidyFeeType))
        m_vecFeeRows.push_back(ReimAmountItem{kSubsidyFeeType, 0.0, 0});

    for (const InvoiceInfo& invoice : m_bill.invoices) {
        const QString feeType = FeeTypeOf(invoice);
        for (ReimAmountItem& row : m_vecFeeRows) {
            if (row.feeType != feeType)
                continue;
            row.amount += theCommonTool.TextToDouble(BillAmountText(invoice));
            row.invCount += 1;
        }
    }
    // Dropped by count, not by amount: a type whose invoices add up to 0.00 still keeps its row.
    std::erase_if(m_vecFeeRows, [](const ReimAmountItem& row) { return row.invCount <= 0; });
}

double ReimbFormFigures::ReadSubsidyPerDay(int reimburserUid)
{
    // Every bill starts from the default, so the figures of a bill never depend on which bill
    // was looked at before it.
    double perDay = kDefaultSubsidyPerDay;
    UserInfo reimburser;
    if (theWebClient.GetUserInfo(reimburserUid, &reimburser) != 0)
        return perDay;
    // The loop does not stop at a match, so if the quota is listed twice the last value counts.
    for (const KeyValueText& quota : reimburser.quota) {
        if (quota.key == QStringLiteral("差旅补贴/天"))
            perDay = LeadingNumber(quota.value);
    }
    return perDay;
}

QString ReimbFormFigures::CompanyName() const
{
    for (const CompanyInfo& company : m_vecOrgs) {
        if (company.orgId == m_bill.orgId)
            return company.orgName;
    }
    return {};
}

QString ReimbFormFigures::BuildCostJson() const
{
    OrderedJsonObject summary;
    double totalAmount = 0;
    int totalCount = 0;
    for (const ReimAmountItem& row : m_vecFeeRows) {
        // Rows of 100.5 from 2 invoices and 20 from 1 give "100.50,2" and "20.00,1", then
        // "120.50,3" as the sum. The sum adds the unrounded amounts and is rounded only when
        // written.
        summary.add(row.feeType.toStdString(), QString::asprintf("%.2f,%d", row.amount, row.invCount));
        totalAmount += row.amount;
        totalCount += row.invCount;
    }
    summary.add("合计", QString::asprintf("%.2f,%d", totalAmount, totalCount));
    return summary.toQString();
}

void ReimbFormFigures::GetTotalAmount(double& total, QString& capitals) const
{
    total = 0;
    for (const ReimAmountItem& row : m_vecFeeRows)
        total += row.amount;
    capitals = AmountToChMoney(total);
}

double ReimbFormFigures::TravelGrandTotal() const
{
    const BillInfo& info = m_bill.billInfo;
    // The three parts are stored as text and parsed back here: "300.00", "100.00" and "50.50" give
    // 450.5.
    return LeadingNumber(info.allopatryAmount) + LeadingNumber(info.subsidyAmount) + LeadingNumber(info.feeAmount);
}

void ReimbFormFigures::DeriveFormFields()
{
    const bool editable = IsEditable();
    m_bShowsPayee = editable ? theConfig.m_InvoiceSetups.payeeSwitch != 0 : m_bill.payeeSwitch;
    // Runs for submitted travel bills too, whose total is then summed from the amounts they came
    // with.
    if (IsTravelForm()) {
        const double total = TravelGrandTotal();
        m_bill.totalAcount = QString::asprintf("%.2f", total);
        m_bill.totalAcountCn = AmountToChMoney(total);
    }
    // Only the signed-in user's own bill is paid to his account; anyone else's bill keeps what
    // the service gave it, the cells left for the user to fill.
    if (editable && m_bShowsPayee && m_bill.uid == theCurrentUser.uid)
        FillPayeeFromCurrentUser();
}

void ReimbFormFigures::FillPayeeFromCurrentUser()
{
    // Bank and account are filled as a pair and only when both are blank, so the user's account
    // never ends up beside a different bank already on the bill.
    if (WithoutBlanks(m_bill.openingBank).isEmpty() && WithoutBlanks(m_bill.accountNo).isEmpty()) {
        m_bill.openingBank = theCurrentUser.openingBank;
        m_bill.accountNo = theCurrentUser.accountNo;
    }
    // The travel form takes a payee of blanks as given; the general form counts it as empty.
    const bool payeeEmpty = IsTravelForm() ? m_bill.payee.isEmpty() : WithoutBlanks(m_bill.payee).isEmpty();
    if (payeeEmpty)
        m_bill.payee = theCurrentUser.payee;
}
