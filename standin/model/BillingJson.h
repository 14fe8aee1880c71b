#pragma once
// Invoices, bills and scanned pages as the service writes them into its answers, and as the
// stand-in keeps them in its data folder.

#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ScanPages.h"

#include <QJsonObject>

namespace standin::model {

// The invoice object of the list answers: every key any list reader takes.
QJsonObject InvoiceObject(const Invoice& invoice);
// The "linkInfo" JSON text of an invoice.
std::string LinkInfoText(const Invoice& invoice);
// The bill object of the bill queries ("reimbursementState" with "val").
QJsonObject BillObject(const Bill& bill);
// The bill object of the user's bill answer ("usbId", "reimbursementState" with "value").
QJsonObject UserBillObject(const Bill& bill);
QJsonObject ScanPageObject(const ScanPage& page);

const char* BillStateText(int state);
const char* BillTypeText(int type);
const char* ExamineStateText(int state);

// Lossless records for the data folder.
QJsonObject InvoiceRecord(const Invoice& invoice);
Invoice InvoiceFromRecord(const QJsonObject& record);
QJsonObject BillRecord(const Bill& bill);
Bill BillFromRecord(const QJsonObject& record);
QJsonObject ScanPageRecord(const ScanPage& page);
ScanPage ScanPageFromRecord(const QJsonObject& record);

}  // namespace standin::model
