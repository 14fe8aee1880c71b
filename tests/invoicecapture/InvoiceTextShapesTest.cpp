// The typed-text shapes read by hand agree with the expressions the capture screens checked them
// with before: ASCII digits only, the whole text, nothing around it.
#include "invoicecapture/InvoiceTextPatterns.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool ExpressionMatchesWhole(const char* pattern, const QString& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

TEST(InvoiceTextShapes, EachShapeTakesWhatItsExpressionTakes)
{
    const QStringList texts{u""_qs,
                            u"1"_qs,
                            u"123456"_qs,
                            u"12345678"_qs,
                            u"1234567"_qs,
                            u"123456789"_qs,
                            u"1234567890"_qs,
                            u"12345678901"_qs,
                            u"123456789012"_qs,
                            u"1234567890123"_qs,
                            u"12345678901234567890"_qs,
                            u"123456789012345678901"_qs,
                            u"2024-03-01"_qs,
                            u"2024-3-01"_qs,
                            u"2024/03/01"_qs,
                            u"2024-03-011"_qs,
                            u"20240301"_qs,
                            u"2024-03-0a"_qs,
                            u"12345678\n"_qs,
                            u" 12345678"_qs,
                            u"1234567８"_qs,       // a full-width digit
                            u"1234567٨"_qs,        // an Arabic-Indic digit
                            u"１２３４-０３-０１"_qs,
                            u"1234abcd"_qs,
                            u"+1234567"_qs,
                            u"1234567.0"_qs};
    const struct {
        const char* expression;
        std::function<bool(QStringView)> shape;
    } shapes[] = {
        {"[0-9]{10}|[0-9]{12}", invoicetext::IsInvoiceCode},
        {"[0-9]{8}", invoicetext::IsInvoiceNumber},
        {"[0-9]{4}-[0-9]{2}-[0-9]{2}", invoicetext::IsBillingDate},
        {"[0-9]{6}", [](QStringView text) { return invoicetext::IsDigits(text, 6, 6); }},
        {"[0-9]{6,20}", [](QStringView text) { return invoicetext::IsDigits(text, 6, 20); }},
        {"[0-9]*", [](QStringView text) { return invoicetext::IsDigits(text, 0, text.size()); }},
    };
    for (const auto& [expression, shape] : shapes) {
        for (const QString& text : texts)
            EXPECT_EQ(shape(text), ExpressionMatchesWhole(expression, text)) << expression << " on \"" << text.toStdString() << '"';
    }
}

}  // namespace
