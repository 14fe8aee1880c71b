#pragma once
// Reimbursement bills, their travel figures and the amount summary lines.

#include "foundation/InvoiceInfo.h"
#include "foundation/KeyValueText.h"

#include <QString>
#include <vector>

// The invoices of one fee type within a travel bill.
struct TravelFee
{
    QString invIds;   // invoice ids joined with ","
    QString feeType;
    int invCount = 0;
    QString amount;
    std::vector<FourWordEntry> rowEntries;
};

// Travel figures of a travel bill (the service's "billInfo" text, parsed).
struct BillInfo
{
    std::vector<TravelAllopatry> allopatry;
    float subsidyDays = 0;
    float subsidyMoney = 0;
    int subsidyInvCount = 0;
    float subsidyInvAmount = 0;
    bool hasSubsidy = false;
    std::vector<TravelFee> fee;
    int allopatryCount = 0;
    QString allopatryAmount;
    int subsidyCount = 0;
    QString subsidyAmount;
    int feeCount = 0;
    QString feeAmount;
};

// Reimbursement type codes of a travel bill and of a general one.
inline constexpr int kTravelReimbursementType = 1;
inline constexpr int kGeneralReimbursementType = 2;

struct ReimbBillInfo
{
    int bid = 0;
    int vid = 0;
    QString billName;
    int reimbursementTypeCode = 0;
    QString reimbursementTypeText;
    int subId = 0;
    QString subName;
    int uid = 0;
    QString userName;
    int orgId = 0;
    QString department;
    std::vector<KeyValueText> spareList;
    QString createTime;
    QString spareText;
    QString billTime;
    int invSum = 0;
    int reimbursementStateCode = 0;
    QString reimbursementStateText;
    int examineCount = 0;
    int operatorId = 0;
    QString operatorName;  // the service's "operator"
    QString errorInfo;
    std::vector<InvoiceInfo> invoices;
    QString subsidy;
    QString openingBank;
    QString accountNo;
    QString payee;
    QString otherInfo;
    QString totalAcount;    // the service spells the key this way
    QString totalAcountCn;
    BillInfo billInfo;
    bool payeeSwitch = false;
    QString subject;
    QString business;
};

// One line of the amount summary of the reimbursement form.
struct ReimAmountItem
{
    QString feeType;
    double amount = 0;
    int invCount = 0;
};

// A group of bills found by name.
struct OrgBillStateInfo
{
    QString name;
    std::vector<ReimbBillInfo> bills;
};
