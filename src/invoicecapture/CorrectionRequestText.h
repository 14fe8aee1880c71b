#pragma once
// The JSON texts a corrected invoice is sent with: "val", the typed fields of its type, and
// "allopatry", the travel legs of a travel bill. Members in the order the service has always
// received them; every typed text escaped as a JSON string, UTF-8 kept.

#include "foundation/InvFieldInfo.h"
#include "invoicecapture/KeyedText.h"

#include <QString>
#include <string>
#include <vector>

// The identifying texts typed into the fields that "val" is built from.
struct ValKeptTexts {
    QString invoiceCode;
    QString invoiceNumber;
    QString salesTaxNo;
    QString checkCode;
};

// "val" of a type: one member per dictionary field in order. The list field (the last one with
// sub-fields) is an array of the goods rows; a shown field the text of its first basic row (none
// without a row; "invoiceType" the type's code); a hidden field the dictionary's value. A typed
// tax amount below trueAmount becomes trueAmount (an empty one leaves it). Fills kept with the identifying texts.
QString BuildCorrectionVal(const InvTypeInfo& type, const KeyedTexts& basic, const std::vector<KeyedTexts>& goods,
                           QString& trueAmount, ValKeptTexts& kept);

// "allopatry": one object per leg with its typed cells, "invId", then "invCount" 1 and the
// reimbursed amount for the first leg, "invCount" 0 and "amount" 0 for the others.
QString BuildAllopatry(const std::vector<KeyedTexts>& legs, int invId, const QString& amount);

// An amount as a JSON number: a text that already is one (and finite) as typed, else the number
// at its start in its shortest form, 0 when it has none.
std::string JsonAmountText(const QString& text);
