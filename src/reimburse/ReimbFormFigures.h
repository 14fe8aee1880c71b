#pragma once
// What the reimbursement form page shows, without widgets: the page's copy of a bill and the
// figures worked out from it. A general bill (type 2) gets one fee row per fee type holding
// invoices; a travel bill that is not yet submitted gets its trips, fee groups, subsidy and
// totals recomputed from its invoices. The fields the forms fill into the copy (the travel
// total in figures and capitals; the signed-in user's bank data and payee for his own bill still
// being written) are derived here whenever the copy changes, so GetBill has them whether or not
// a form was ever drawn.

#include "foundation/BillStates.h"
#include "foundation/CompanyInfo.h"
#include "foundation/ReimbBillInfo.h"

#include <QString>
#include <optional>
#include <vector>

class ReimbFormFigures
{
public:
    static constexpr double kDefaultSubsidyPerDay = 50.0;

    // What a bill's figures take from the service: the signed-in user's companies and, unless the
    // bill is a general one, the reimburser's per-day subsidy.
    struct ServiceData
    {
        std::vector<CompanyInfo> orgs;
        std::optional<double> subsidyPerDay;  // none for a general bill: the one read before stays
    };
    // Asks the service for a bill's data and blocks until both requests are answered; touches no
    // shared record, so it runs on a worker. A failed company request keeps orgsBefore; a
    // reimburser without the quota "差旅补贴/天", or whose record cannot be read, gets
    // kDefaultSubsidyPerDay.
    static ServiceData ReadServiceData(int signedInUid, const ReimbBillInfo& bill, std::vector<CompanyInfo> orgsBefore);

    // Takes a copy of the bill, without its attachment records, and works out its figures with
    // the data read for it.
    void SetBill(ReimbBillInfo bill, ServiceData data);
    // Takes a changed copy of the bill shown (as an in-place edit leaves it) and works its figures
    // out again without asking the service: the companies and the per-day subsidy read for the
    // bill stay.
    void ReplaceBill(ReimbBillInfo bill);

    // The bill copy with the figures and the fields the forms fill in.
    const ReimbBillInfo& Bill() const { return m_bill; }
    // Fee rows of a general bill in the settings set's order; empty for any other bill.
    const std::vector<ReimAmountItem>& FeeRows() const { return m_vecFeeRows; }
    const std::vector<CompanyInfo>& Orgs() const { return m_vecOrgs; }
    double SubsidyPerDay() const { return m_dSubsidyPerDay; }

    // The bill is still being written: its form cells may be edited.
    bool IsEditable() const { return m_bill.reimbursementStateCode == billstate::kNotSubmittedState; }
    bool IsTravelForm() const { return m_bill.reimbursementTypeCode == kTravelReimbursementType; }
    // The remarks box lists the payee's bank data: the settings set's switch decides for a bill
    // still being written, the bill's own flag for any other.
    bool ShowsPayee() const { return m_bShowsPayee; }
    // The name of the bill's client company; empty when the company list does not hold it.
    QString CompanyName() const;

    // The fee summary sent with a general bill: one member per fee row, "amount,count" with the
    // amount to two decimals, then "合计" with the sums.
    QString BuildCostJson() const;
    // The sum of the fee rows and that sum in capital numerals (empty for 0).
    void GetTotalAmount(double& total, QString& capitals) const;
    // The travel form's grand total: trips, subsidy and fees.
    double TravelGrandTotal() const;

private:
    // The copy without its attachment records.
    void TakeBill(ReimbBillInfo bill);
    void Recompute();
    void BuildFeeRows();
    void BuildTravelFigures();
    static double ReadSubsidyPerDay(int reimburserUid);
    // The fields the forms fill into the bill copy.
    void DeriveFormFields();
    void FillPayeeFromCurrentUser();

    ReimbBillInfo m_bill;
    std::vector<ReimAmountItem> m_vecFeeRows;
    std::vector<CompanyInfo> m_vecOrgs;
    double m_dSubsidyPerDay = kDefaultSubsidyPerDay;
    bool m_bShowsPayee = false;
};

// The text without any blank (U+0020).
QString WithoutBlanks(QString text);
