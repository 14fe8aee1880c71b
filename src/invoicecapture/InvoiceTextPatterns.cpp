#include "invoicecapture/InvoiceTextPatterns.h"

#include <QRegularExpression>

#include <string_view>
#include <unordered_map>

namespace invoicetext {

bool IsDigits(QStringView text, qsizetype least, qsizetype most)
{
    if (text.size() < least || text.size() > most)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool IsInvoiceCode(QStringView text)
{
    return (text.size() == 10 || text.size() == 12) && IsDigits(text, 0, text.size());
}

bool IsInvoiceNumber(QStringView text)
{
    return IsDigits(text, 8, 8);
}

bool IsBillingDate(QStringView text)
{
    return text.size() == 10 && IsDigits(text.first(4), 4, 4) && text[4] == u'-' && IsDigits(text.sliced(5, 2), 2, 2) && text[7] == u'-'
        && IsDigits(text.sliced(8), 2, 2);
}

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
