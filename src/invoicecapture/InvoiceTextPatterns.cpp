#include "invoicecapture/InvoiceTextPatterns.h"

#include <QRegularExpression>

#include <string_view>
#include <unordered_map>

namespace invoicetext {

bool MatchesWhole(const QString& text, const char* pattern)
{
    // Compiling a pattern costs far more than matching one: each thread compiles each pattern
    // once (a workbook's rows are checked on a worker, typed fields on the GUI thread) and keeps
    // it, so that no expression is shared between threads.
    thread_local std::unordered_map<std::string_view, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end()) {
        QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
        expression.optimize();
        found = compiled.emplace(pattern, std::move(expression)).first;
    }
    return found->second.match(text).hasMatch();
}

}  // namespace invoicetext
