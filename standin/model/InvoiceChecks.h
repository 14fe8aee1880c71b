#pragma once
// The service's check rules run on a captured invoice once its recognition is done: enterprise
// and goods black lists, repeat entry and cross-year, giving the check results and check state.

#include "standin/model/Invoices.h"

#include <set>
#include <string>

namespace standin::model {

class InvoiceTable;

struct CheckRules {
    std::set<std::string> sellerBlacklist;  // seller names
    std::set<std::string> goodsBlacklist;   // goods names
    bool repeatEntry = true;
    bool crossYear = true;
};

// Check codes: 1 passed, 2 warning, 3 not run (the step was never asked for), 5 ignored by a
// user, 6 a warning the user may accept.
inline constexpr int kCheckOk = 1;
inline constexpr int kCheckWarning = 2;
inline constexpr int kCheckNotRun = 3;
inline constexpr int kCheckIgnored = 5;
inline constexpr int kCheckAcceptable = 6;

// Fills the invoice's check results and its check state; currentYear decides cross-year. An
// invoice whose fields were typed, imported or read from its bar code had no picture read: its
// OCR step is answered as not run.
void RunChecks(Invoice& invoice, const InvoiceTable& invoices, const CheckRules& rules, int currentYear);

// One list read of an invoice whose check is under way: the last one finishes the check, and
// a re-verification with it (re-check state 0, or 2 for a suspect invoice).
void AdvancePendingCheck(Invoice& invoice, const InvoiceTable& invoices, const CheckRules& rules, int currentYear);

// A typed kind the tax authority is not asked about: its verification is answered as not run.
void MarkNotVerified(Invoice& invoice);

}  // namespace standin::model
