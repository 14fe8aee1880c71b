#pragma once
// What the capture page hands to its capture and upload workers.

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <vector>

// One invoice row of the capture list, in the order of the list's columns.
struct InvoiceRowInfo
{
    QString invoiceCode;
    QString invoiceNumber;
    QString billingDate;  // yyyy-MM-dd
    QString totalAmount;  // before tax; including tax for a used-car sales invoice
    QString spareText;
    QString checkCode;    // last six characters
    QString errorInfo;    // why the row failed ("错误原因")
    // The workbook cells that held a number too long to read exactly, by column from the code
    // (0) to the check code (4), with that number: the failed-rows workbook writes them back so.
    std::map<int, double> pastExactNumbers;
};

// Parameter block of a capture or upload worker; the worker copies it at its
// start so the page may change its own lists at once.
struct ThreadData
{
    int nId = 0;
    int nCollectionType = 0;  // 1 and 5 upload files, 2 and 4 send rows
    QPointer<QObject> pOwner; // the page that receives the worker's reports
    std::vector<QString> vecPaths;
    std::vector<QString> vecFileName;
    std::vector<InvoiceRowInfo> vecBillBase;
    std::vector<int> vecIndx;
    int spareNumber = 0;
    QString spareText;
};
