#pragma once
// The check rules of a client company, taken from its settings set: black lists with their
// switches, repeat entry, and the cross-year cut-off date.

#include "standin/model/ServiceModel.h"

#include <QDate>

namespace standin::model {

// The company's rules on the given day; the service-wide demo rules when it has no settings set.
CheckRules RulesFor(const ModelData& data, int orgId, const QDate& today);

// Whether the company's bills carry the payee's bank data (its settings set's payeeSwitch); a
// bill keeps what this was when it was submitted.
bool CarriesPayeeData(const ModelData& data, int orgId);

// The fee type an invoice of a bill counts under, by the program's own rule: its own, else the
// first fee type of its company's settings set with a rule the invoice meets, else 其他费.
std::string FeeTypeOf(const ModelData& data, const Invoice& invoice);

// The name of an invoice kind as the field dictionary calls it; the built-in name otherwise.
std::string KindName(const ModelData& data, int code);

}  // namespace standin::model
