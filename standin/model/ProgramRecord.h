#pragma once
// An invoice of the stand-in as the program holds it once it has read the service's answer, so
// that the service reckons by the program's own rules (the trips a ticket stands for, the fee
// type an invoice is filed under) instead of copies of them.

#include "foundation/FeeTypeInfo.h"
#include "foundation/InvoiceInfo.h"
#include "standin/model/Invoices.h"
#include "standin/model/ReferenceData.h"

#include <QJsonObject>

#include <string>
#include <vector>

namespace standin::model {

// The record: kind, id, key texts, reimbursement fields and trips, and the face fields. With the
// dictionaries, the face fields are those of the kind's entry in its order, with their captions
// and a list field as the text of its rows, as the program reads them; without, every text of
// the face by its key.
InvoiceInfo ProgramRecordOf(const Invoice& invoice, const ReferenceData* reference = nullptr);

// The trips the invoice stands for on a travel form: its own, or the one its face names.
std::vector<TravelAllopatry> TripsOf(const Invoice& invoice);

// A trip as the service stores it in an invoice's "allopatry".
QJsonObject TripObject(const TravelAllopatry& trip);

// The fee type the program files the invoice under: the one chosen for it, else the first of
// the company's fee types (a settings set's "feeTypelist") whose rules it meets, else 其他费.
std::string FeeTypeByProgramRules(const Invoice& invoice, const ReferenceData& reference, const std::string& feeTypelist);

}  // namespace standin::model
