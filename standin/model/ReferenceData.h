#pragma once
// The service's reference data: the invoice and attachment field dictionaries, the column list
// of the invoice lists and the tax rates, each with its version; and the scanners reported.

#include "standin/model/Invoices.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <string>

namespace standin::model {

struct ScanReport {
    std::string scanModel;
    std::string scanSerial;
};

struct ReferenceData {
    // A new version whenever the dictionaries change, so program copies that kept the old ones fetch them.
    std::string invoiceFieldVersion = "IF-2026.12";
    std::string annexFieldVersion = "AF-2026.02";
    std::string columnVersion = "V1.0.4.0";
    QJsonArray invoiceTypes;   // {invoiceType, invoiceTypeCn, invoiceFields:[{field, fieldCn, isShow, imperSort, parentField}]}
    QJsonArray annexTypes;     // the same shape under "annexeFields"
    QJsonArray columns;        // {id, field, fieldCn, category, categoryCn, templateIsShow}
    QJsonArray taxRates;       // {invoiceType:{value}, proportion, formulaResults}
    QJsonArray taxFields;      // {field, fieldcn}
    std::map<std::string, ScanReport> scanners;  // by organisation id text

    // The stand-in's own dictionaries, column list and rates.
    static ReferenceData Defaults();
};

// Every plain field the dictionary names for the invoice's kind gets a value, as on an invoice
// ready to be submitted: a field the face writer does not know reads its caption, one left blank
// (a remark) reads "无".
void CompleteFaceFields(const ReferenceData& reference, Invoice& invoice);

}  // namespace standin::model
