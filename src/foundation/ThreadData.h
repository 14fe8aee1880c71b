#pragma once
// What the capture page hands to its capture and upload workers.

#include "platform/CellAsWritten.h"

#include <QObject>
#include <QPointer>
#include <QString>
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
    // A row read from a workbook and refused: the cells that go back to the failed-rows workbook
    // as their user wrote them rather than as text (a formula, a Boolean ...), by column.
    platform::CellsAsWritten writtenCells;
    // The row (from 0) of the workbook it was read from, whose cells errorInfo names; -1 for none.
    int sheetRow = -1;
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
