#pragma once
// Where each screen finds the goods-line text of an invoice record. The screens grew their own
// rules, and the pictures they draw depend on them, so each caller names the rule it follows.

#include "foundation/InvoiceInfo.h"

#include <QString>

enum class GoodsTextRule {
    // Pictures made for exports and printing: the first field keyed "invoiceLists" or
    // "flights" (exact case), for any invoice kind, whatever that field holds.
    FirstListField,
    // The detail and review screens: the last field, for VAT kinds and the roll invoice only.
    LastField,
    // The correction screens: the 22nd field, whatever its key, for VAT kinds and the roll
    // invoice only.
    InputPageField,
};

// The goods-line text the rule finds, or empty text when it finds none.
QString FindGoodsText(const InvoiceInfo& invoice, GoodsTextRule rule);
