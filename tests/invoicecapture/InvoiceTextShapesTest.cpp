// The typed-text shapes read by hand agree with the expressions the capture screens checked them
// with before: ASCII digits only, the whole text, nothing around it.
#include "invoicecapture/InvoiceTextPatterns.h"

#include <QDate>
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

// A billing date's day against QDate's reading of its format, which EXCEL录入 checked a text of
// the date's shape with: leap days, month ends, month and day 00, year 0000, other shapes.
TEST(InvoiceTextShapes, AnExistingDayIsTakenAsQDateTookIt)
{
    const QStringList texts{u"2024-02-29"_qs, u"2023-02-29"_qs, u"1900-02-29"_qs, u"2000-02-29"_qs, u"2024-04-30"_qs, u"2024-04-31"_qs,
                            u"2024-12-31"_qs, u"2024-13-01"_qs, u"2024-00-10"_qs, u"2024-01-00"_qs, u"0000-01-01"_qs, u"0001-01-01"_qs,
                            u"9999-12-31"_qs, u"2024-1-05"_qs,  u"2024/01/05"_qs, u"20240105"_qs,   u""_qs,           u"２０２４-01-05"_qs};
    for (const QString& text : texts)
        EXPECT_EQ(invoicetext::IsExistingBillingDay(text),
                  invoicetext::IsBillingDate(text) && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
            << '"' << text.toStdString() << '"';
}

// A typed amount against the expression EXCEL录入 read it with, as it stood (its "$" also takes a
// text ending in one line break).
TEST(InvoiceTextShapes, AnAmountIsTakenAsItsExpressionTookIt)
{
    const QRegularExpression expression(QStringLiteral("^[+-]?([0-9]+|[0-9]{1,3}(,[0-9]{3})+)(\\.[0-9]+)?$"));
    const QStringList texts{u""_qs,         u"0"_qs,         u"12"_qs,         u"-12.5"_qs,      u"+12.50"_qs,       u"1,234"_qs,
                            u"12,345.67"_qs, u"123,456,789"_qs, u"1234,567"_qs,   u"1,23"_qs,       u",123"_qs,         u"1,2345"_qs,
                            u"1,234,56"_qs,  u"1."_qs,        u".5"_qs,         u"1.2.3"_qs,      u"1,234."_qs,       u"12\n"_qs,
                            u"12\n\n"_qs,    u"12\r\n"_qs,    u"\n"_qs,         u"-"_qs,          u"+-1"_qs,          u" 12"_qs,
                            u"12 "_qs,       u"１２"_qs,       u"1e5"_qs,        u"¥12"_qs,        u"0,000"_qs,        u"1,000.00\n"_qs};
    for (const QString& text : texts)
        EXPECT_EQ(invoicetext::IsAmount(text), expression.match(text).hasMatch()) << '"' << text.toStdString() << '"';
}

}  // namespace
