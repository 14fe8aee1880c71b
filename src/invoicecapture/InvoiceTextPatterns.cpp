/*
 * Checks the shapes of invoice texts, mostly by building on IsDigits with length bounds, without
 * allocating or converting the text. MatchesWhole serves other patterns through a per-thread cache
 * of compiled expressions.
 */
#include "invoicecapture/InvoiceTextPatterns.h"

#include <QDate>
#include <QRegularExpression>

#include <string_view>
#include <unordered_map>

namespace invoicetext {

// Compares with '0' to '9' directly because QChar::isDigit would also accept digits of other
// scripts.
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
    // The length test comes first, so the slices after it stay within the text.
    return text.size() == 10 && IsDigits(text.first(4), 4, 4) && text[4] == u'-' && IsDigits(text.sliced(5, 2), 2, 2) && text[7] == u'-'
        && IsDigits(text.sliced(8), 2, 2);
}

bool IsExistingBillingDay(QStringView text)
{
    // The shape must hold before the digits are converted, as the lambda does no checking of its
    // own.
    if (!IsBillingDate(text))
        return false;
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (const QChar c : text.sliced(from, length))
            value = value * 10 + (c.unicode() - u'0');
        return value;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2)).isValid();
}

bool IsAmount(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.sliced(1);
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    // At least one digit must follow a point, so "5." fails; ".5" fails further down for its empty
    // whole part.
    if (point >= 0 && !IsDigits(text.sliced(point + 1), 1, text.size()))
        return false;
    if (IsDigits(whole, 1, whole.size()))
        return true;
    const qsizetype firstComma = whole.indexOf(u',');
    if (firstComma < 1 || firstComma > 3 || !IsDigits(whole.first(firstComma), 1, 3))
        return false;
    const QStringView groups = whole.sliced(firstComma);
    // Each group is a comma and three digits, four characters: "1,234" leaves ",234" and passes,
    // "12,34" leaves ",34" and fails.
    if (groups.size() % 4 != 0)
        return false;
    for (qsizetype at = 0; at < groups.size(); at += 4) {
        if (groups[at] != u',' || !IsDigits(groups.sliced(at + 1, 3), 3, 3))
            return false;
    }
    return true;
}

bool MatchesWhole(const QString& text, const char* pattern)
{
    // Compiling a pattern costs far more than matching one: each thread compiles each pattern
    // once (a workbook's rows are checked on a worker, typed fields on the GUI thread) and keeps
    // it, so that no expression is shared between threads.
    thread_local std::unordered_map<std::string_view, QRegularExpression> compiled;
    // Lookup compares the characters, not the pointer, so equal literals share one entry; the key
    // only views the caller's text and does not copy it.
    auto found = compiled.find(pattern);
    if (found == compiled.end()) {
        QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
        expression.optimize();
        found = compiled.emplace(pattern, std::move(expression)).first;
    }
    return found->second.match(text).hasMatch();
}

}  // namespace invoicetext
