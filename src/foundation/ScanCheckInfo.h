#pragma once

#include <QString>

// One scanned page of a bill as the scan-and-compare dialogs list it.
struct ScanCheckInfo
{
    QString spareText;
    int scanId = 0;
    QString invoiceCode;
    QString invoiceNumber;
    QString totalAmount;
    QString amountTax;
    QString billingDate;
    QString salesName;
    QString createTime;
    QString annexTypeText;
    int annexTypeCode = 0;
    QString imgPath;
    QString costType;
    QString name;
    QString invoiceTypeText;
    int invoiceTypeCode = 0;
    int angle = 0;
    int examineStateCode = 0;
    QString examineStateText;
    int bid = 0;
    int reimbId = 0;
    QString printNumber;
    bool manual = false;     // paired by hand
    int totalInvoice = 0;    // the reader sets -1 when the service does not send it
    QString batchNo;
    int repetitive = 0;      // 1: found twice, not listed
};
