#pragma once
// The record of one captured invoice, or of one attachment (stored by the
// service like an invoice of type 101), with its check results and travel rows.

#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceKindCodes.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

// A plain entry of four 32-bit words that travels with some rows; nothing fills it.
struct FourWordEntry
{
    std::array<qint32, 4> words{};
};

// One result of the service's automatic checks of an invoice.
struct CheckInfo
{
    int code = 0;  // 5: the check was set to be ignored
    QString name;  // shown name of the check
    QString key;   // "ocrRecog", "redChapter", … "falsePrint"
    QString msg;
};

// One out-of-town transport row of a travel reimbursement.
struct TravelAllopatry
{
    int invId = 0;
    QString leaveDate;
    QString from;
    QString arriveDate;
    QString to;
    QString vehicle;
    int invCount = 0;
    QString amount;
    std::vector<FourWordEntry> rowEntries;
};

// Slots of InvoiceInfo::invoiceTexts, named as the screens refer to them.
namespace InvoiceText {
enum Slot : int {
    spareFirst = 0,
    checkCode = 1,
    invoiceNumber = 2,
    invoiceCode = 3,
    totalAmount = 4,  // before tax
    amountTax = 5,    // including tax
    billingDate = 6,
    createTime = 7,
    inputer = 8,
    spareLast = 9,
    SlotCount = 10
};
}

// Slots of InvoiceInfo::annexTexts.
namespace AnnexText {
enum Slot : int {
    annexTypeText = 0,
    origFileName = 1,
    inputTime = 2,
    orgName = 3,
    department = 4,
    billName = 5,
    billTime = 6,
    SlotCount = 7
};
}

struct InvoiceInfo
{
    std::vector<InvFieldInfo> val;
    int bid = 0;
    int invId = 0;
    int vid = 0;
    int depId = 0;
    QString imgPath;
    QString voucherPath;
    QString invoiceTypeText;
    int invoiceTypeCode = 0;
    QString collectionTypeText;
    int collectionTypeCode = 0;
    int examineStateCode = 0;
    int veragainStateCode = 0;
    QString veragainStateText;
    QString examineStateText;
    std::vector<CheckInfo> linkInfo;
    std::array<QString, InvoiceText::SlotCount> invoiceTexts;
    int inputType = 0;
    QString costType;
    QString trueAmount;
    QString cause;
    QString reimbursementStateText;
    int reimbursementStateCode = 0;
    QString rejectInfo;
    QString rejectInfoOld;
    QString operatorName;  // the service's "operator" (a reserved word in C++)
    QString userName;
    int spareNumber = 0;
    int angle = 0;
    QString annexid;       // attachment ids joined with ","
    int annexTypeCode = 0;
    std::array<QString, AnnexText::SlotCount> annexTexts;
    std::vector<TravelAllopatry> allopatry;
};
