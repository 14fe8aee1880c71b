#pragma once
// What the service learns of an invoice beyond what the user gave: the fields its recognition
// reads from an uploaded file, and the face fields the tax authority's check answers for the
// key fields the user typed.

#include "standin/model/ServiceModel.h"

#include <QJsonObject>

#include <string>

namespace standin::model {

// Reads the invoice from the uploaded file: stable per file content, so a second upload of the
// same file is a repeat entry. Needs the invoice's company and input time set.
void RecogniseUpload(const ModelData& data, Invoice& invoice, const std::string& content);

// Fills what the check answers for an invoice whose key fields (kind, code, number, date,
// amount, check code) are set: the parties, the goods and every face field the dictionary names
// for the kind. The values of typedVal (the face fields the user typed, a JSON object text)
// that are not blank stay as typed. The amounts stay as given; only an invoice not typed by hand
// whose total with tax is its amount gets a tax of 13 % on top. An invoice of a bill that has no reimbursed amount yet gets
// its total with tax as that amount.
void FillCheckedFields(const ModelData& data, Invoice& invoice, const std::string& typedVal = "{}");

// Puts the buyer's particulars into an invoice's face as the invoice's company is registered (its
// tax number, address, telephone and bank), where the face has those fields and the company has
// them on record.
void GiveFaceItsPurchaser(const ModelData& data, const Invoice& invoice, QJsonObject& val);

// What the check answers for an invoice whose key fields it answered before: the recorded face,
// amounts and goods as they are, with the typed values that are not blank over it. An invoice of
// a bill that has no reimbursed amount yet gets its total with tax as that amount.
void RefillCheckedFields(const ModelData& data, Invoice& invoice, const std::string& typedVal);

}  // namespace standin::model
