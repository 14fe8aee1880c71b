/*
 * Checks how goods-line text is taken apart and how its values are written for an export. The text
 * nests three levels: rows split at "&&", cells at "&0_0&", and a key from its value at ":".
 * Simple row-by-row and cell-by-cell searches serve as the yardstick for the one-pass split, both
 * on fixed cases and on random text. The later tests cover percent texts, type names and
 * two-decimal numbers, and then the joining of one field over all rows. Random tests use fixed
 * seeds, so a failure can be repeated.
 */
#include "export/ExportColumnValues.h"
#include "export/GoodsLineTexts.h"
#include "foundation/CGlobalConfig.h"
#include "support/GoodsLineReference.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

using goodsreference::GetMingXiCount;
using goodsreference::GetMingXiRow;
using goodsreference::GoodsLineRows;
using goodsreference::SplitGoodsFields;
using goodsreference::SplitGoodsRows;

namespace {

InvFieldInfo Field(const QString& key, const QString& value)
{
    InvFieldInfo field;
    field.CloudName = key;
    field.strValue = value;
    return field;
}

InvoiceInfo WithGoods(const QString& goods)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = invoicekind::kVatSpecial;
    // The goods text comes second, behind another field, so it has to be found by its key and not
    // by its position.
    invoice.val = {Field(QStringLiteral("invoiceCode"), QStringLiteral("0110")), Field(QStringLiteral("invoiceLists"), goods)};
    return invoice;
}

// Every row the text yields, walked as the exports walk it.
QStringList WalkRows(QString text)
{
    QStringList rows;
    // The count is taken once, before the walk, because each step adds a "&&" to the end of the
    // rest. "r1&&r2&&r3" leaves "r2&&r3&&" and then "r3&&&&", so counting again on the way would
    // give too many rows.
    const int n = GetMingXiCount(text);
    for (int i = 0; i < n; ++i) {
        QString rest;
        rows << GetMingXiRow(text, &rest);
        text = rest;
    }
    return rows;
}

TEST(GoodsLineTexts, RowCountMatchesTheRowsWalked)
{
    // An empty text counts as one empty row, and a trailing "&&" opens another empty one.
    // Separators are taken from the left, so "A&&&B" leaves "&B". Rows are split before cells: in
    // "a:1&0_0&&0_0&b:2" the "&&" in the middle wins and neither half keeps a whole cell
    // separator.
    const struct
    {
        QString text;
        QStringList rows;
    } cases[] = {
        {"", {""}},
        {"A", {"A"}},
        {"A&&B", {"A", "B"}},
        {"A&&&B", {"A", "&B"}},
        {"A&&", {"A", ""}},
        {"r1&&r2&&r3", {"r1", "r2", "r3"}},
        {"a:1&0_0&&0_0&b:2", {"a:1&0_0", "0_0&b:2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetMingXiCount(c.text), int(c.rows.size())) << c.text.toStdString();
        EXPECT_EQ(WalkRows(c.text), c.rows) << c.text.toStdString();
        QStringList onePass;
        for (const QStringView row : GoodsLineRows(c.text))
            onePass << row.toString();
        EXPECT_EQ(onePass, c.rows) << c.text.toStdString();
    }
}

TEST(GoodsLineTexts, RowAndRest)
{
    const struct
    {
        QString text, row, rest;
    } cases[] = {
        {"", "", ""},
        {"one", "one", ""},
        {"r1&&r2&&r3", "r1", "r2&&r3&&"},
        {"r2&&r3&&", "r2", "r3&&&&"},
    };
    for (const auto& c : cases) {
        // The old content shows that the rest is overwritten even when there is only one row,
        // where it must become empty.
        QString rest = QStringLiteral("old");
        EXPECT_EQ(GetMingXiRow(c.text, &rest), c.row);
        EXPECT_EQ(rest, c.rest) << c.text.toStdString();
    }
    // A caller that needs only the first row may pass null for the rest.
    EXPECT_EQ(GetMingXiRow(QStringLiteral("a&&b"), nullptr), QStringLiteral("a"));
}

// The cells of one row as the cell search walks it: "cell|colon" each.
QStringList SearchedCells(QStringView row)
{
    QStringList cells;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = FindGoodsSeparator(row, QLatin1String("&0_0&"), start);
        // A negative end means that no separator follows, and a length of -1 takes everything up
        // to the end of the row.
        const QStringView cell = row.mid(start, end < 0 ? -1 : end - start);
        // The colon position is part of the text, -1 if the cell has none, so a wrong colon shows
        // up as well as a wrong cell.
        cells << cell.toString() + QLatin1Char('|') + QString::number(cell.indexOf(QLatin1Char(':')));
        if (end < 0)
            return cells;
        // Steps over the five characters of "&0_0&". When the row ends in a separator, the next
        // round yields an empty last cell.
        start = end + 5;
    }
}

QStringList SplitCells(std::span<const GoodsLineCells::Cell> row)
{
    // Writes the cells in the same "cell|colon" form as the search above, so that both lists can
    // be compared directly.
    QStringList cells;
    for (const GoodsLineCells::Cell& cell : row)
        cells << cell.text.toString() + QLatin1Char('|') + QString::number(cell.colon);
    return cells;
}

// The one-pass split agrees with the row search followed by the cell search on every text of
// separator pieces, however they overlap ("&0_0&&", "&&&", "&0_0&0_0&").
TEST(GoodsLineTexts, OnePassSplitAgreesWithTheSearches)
{
    std::mt19937 random(20261213);
    // "&" stands in the list twice, so about a third of the characters are "&" and separators,
    // whole, broken or overlapping, turn up often.
    const char16_t pieces[] = {u'&', u'&', u'0', u'_', u':', u'a'};
    // One object is used for all rounds, so rows or cells left over from an earlier text would
    // show up as a difference.
    GoodsLineCells cells;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = int(random() % 40);  // past the eight characters the search takes a step
        for (int i = 0; i < length; ++i)
            text += QChar(pieces[random() % std::size(pieces)]);
        cells.Read(text);
        QList<QStringList> expected;
        ForEachGoodsLine(text, [&](QStringView row) { expected << SearchedCells(row); });
        QList<QStringList> split;
        for (qsizetype row = 0; row < cells.RowCount(); ++row)
            split << SplitCells(cells.Row(row));
        ASSERT_EQ(split, expected) << text.toStdString();
        // Here the whole text counts as a single row even if it holds "&&", so it is compared with
        // a cell search over the full text.
        cells.ReadRow(text);
        ASSERT_EQ(cells.RowCount(), 1);
        ASSERT_EQ(SplitCells(cells.Row(0)), SearchedCells(text)) << text.toStdString();
    }
}

// The deduction figures read a key's cells in order, each value up to its own next ":", a
// cell without ":" as all key and no value, and no empty last cell.
TEST(GoodsLineTexts, DeductionValuesByKey)
{
    // The key must match whole, so neither "taxRate" nor "ta" counts as "tax". "tax:1:2" gives
    // "1", as the value ends at the next colon. "tax:" at the end of a cell reports no value, just
    // like "tax", whereas "tax::" reports a value that is empty.
    const struct
    {
        QString line;
        QStringList values;  // "value|hasValue" in the order met
    } cases[] = {
        {"tax:1&0_0&unit:个&0_0&tax:2", {"1|1", "2|1"}},
        {"tax&0_0&tax:", {"|0", "|0"}},
        {"tax:1:2&0_0&tax::", {"1|1", "|1"}},
        {"tax:5&0_0&", {"5|1"}},
        {"taxRate:0.13&0_0&ta:1&0_0&:tax", {}},
        {"", {}},
    };
    GoodsLineCells cells;
    for (const auto& c : cases) {
        cells.ReadRow(c.line);
        QStringList values;
        // The callback runs once per matching cell, so a key that occurs twice gives two values
        // and a missing key gives none.
        ForEachGoodsValue(cells.Row(0), GoodsKey::Tax, [&](QStringView value, bool hasValue) {
            values << value.toString() + (hasValue ? QStringLiteral("|1") : QStringLiteral("|0"));
        });
        EXPECT_EQ(values, c.values) << c.line.toStdString();
    }
}

TEST(GoodsLineTexts, CellValueByKey)
{
    // Unlike the deduction values above, a value here runs to the end of its cell: "a:b:c" gives
    // "b:c" for "a", and "08:30" stays whole. The first matching cell wins and letter case counts.
    // A cell without a colon is found under the empty key. An empty result can mean a missing key
    // as well as an empty value.
    const struct
    {
        QString row, key, value;
    } cases[] = {
        {"commodityName:X&0_0&unit:Y", "unit", "Y"},
        {"commodityName:X&0_0&unit:Y", "tax", ""},
        {"unit:个&0_0&amount:100.00", "amount", "100.00"},
        {"a:b:c", "a", "b:c"},
        {"time:08:30", "time", "08:30"},
        {"unit:first&0_0&unit:second", "unit", "first"},
        {"Unit:X", "unit", ""},
        {"name:&0_0&x:1", "name", ""},
        {"novalue&0_0&x:1", "", "novalue"},
        {"novalue", "novalue", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitGoodsFields(c.row, c.key), c.value) << c.row.toStdString() << " / " << c.key.toStdString();
}

TEST(GoodsLineTexts, GoodsKeysAndInvoiceKeys)
{
    // The result is 0 for the keys of a goods line and 1 for anything else. The match is exact, so
    // "TaxRate" and "tax " with its trailing space fall on the other side.
    for (const char* key : {"commodityName", "specificationModel", "unit", "quantity", "unitPrice", "amount", "taxRate", "tax"})
        EXPECT_EQ(IsInvoiceFieldKey(QString::fromLatin1(key)), 0) << key;
    for (const char* key : {"totalAmount", "", "TaxRate", "taxrate", "tax ", "invoiceLists"})
        EXPECT_EQ(IsInvoiceFieldKey(QString::fromLatin1(key)), 1) << key;
}

TEST(GoodsLineTexts, PercentBecomesPlainDecimal)
{
    // The text is changed in place to a hundredth of its number, written without an exponent:
    // "1e20%" becomes a 1 with eighteen zeros. A text that is no number gives "0", and so does
    // "1e999%", which is too large for a double.
    const struct
    {
        QString in, out;
    } cases[] = {
        {"6%", "0.06"}, {"13%", "0.13"}, {"6.5%", "0.065"}, {"0%", "0"},      {"abc%", "0"},
        {"%", "0"},     {"-3%", "-0.03"}, {"1e20%", "1000000000000000000"},   {"0.0001%", "0.000001"},
        {"1e999%", "0"},
    };
    for (const auto& c : cases) {
        QString text = c.in;
        PercentToDecimal(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

// Gives the tests a small, known list of invoice types. The list lives in the global
// configuration, so the former one is saved before each test and put back afterwards; otherwise
// tests that run later would see these entries.
class ExportValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = theConfig.m_vecInvType;
        InvTypeInfo vat;
        vat.InvoiceTypeName = QStringLiteral("增值税专用发票");
        vat.InvoiceTypeIndex = invoicekind::kVatSpecial;
        InvTypeInfo train;
        train.InvoiceTypeName = QStringLiteral("火车票");
        train.InvoiceTypeIndex = invoicekind::kRailwayTicket;
        // A second entry with the same type code but another name. Code "20" is expected to give
        // "火车票", so the first entry must win.
        InvTypeInfo trainAgain = train;
        trainAgain.InvoiceTypeName = QStringLiteral("second");
        theConfig.m_vecInvType = {vat, train, trainAgain};
    }
    void TearDown() override { theConfig.m_vecInvType = m_saved; }

private:
    std::vector<InvTypeInfo> m_saved;
};

TEST_F(ExportValueTest, FieldTexts)
{
    // The result starts as "before" to tell an untouched text from an emptied one. It stays as it
    // was for an unknown code or, in general, a missing key, but "isCheck" and "uses" have
    // defaults. A field that is present but empty does overwrite it. Type codes are read from
    // their leading digits, so " 1abc" counts as 1, and of two fields with the same key the first
    // is used.
    const struct
    {
        std::vector<InvFieldInfo> fields;
        QString key;
        QString result;  // from "before"
    } cases[] = {
        {{Field("invoiceType", "20")}, "invoiceType", "火车票"},
        {{Field("invoiceType", " 1abc")}, "invoiceType", "增值税专用发票"},
        {{Field("invoiceType", "77")}, "invoiceType", "before"},
        {{Field("invoiceType", "x")}, "invoiceType", "before"},
        {{Field("state", "1")}, "state", "未作废"},
        {{Field("state", "2")}, "state", "作废"},
        {{Field("state", "3")}, "state", "before"},
        {{Field("isCheck", "否")}, "isCheck", "否"},
        {{}, "isCheck", "是"},
        {{}, "uses", "抵扣"},
        {{Field("other", "x")}, "sellerName", "before"},
        {{Field("amount", "1"), Field("amount", "2")}, "amount", "1"},
        {{Field("amount", "")}, "amount", ""},
        {{Field("Amount", "9")}, "amount", "before"},
    };
    for (const auto& c : cases) {
        QString result = QStringLiteral("before");
        FormatExportValue(c.fields, c.key, &result);
        EXPECT_EQ(result, c.result) << c.key.toStdString();
    }
}

// Two decimals as QString::number writes them: a value exactly half-way rounds away from zero
// (where printf rounds to even), and zero has no sign.
TEST(ExportColumnValues, TwoDecimalsRoundAsQStringNumber)
{
    // 0.125 is stored exactly and is a true tie, giving 0.13. 2.675 and 1.005 are stored slightly
    // below the half and are not ties, so code that rounds the decimal digits as typed would go
    // wrong on them. The rest covers signed zero, the smallest positive double, very large values,
    // infinity and NaN.
    const double values[] = {0.125, -0.125, 0.375, 2.625, -7.875, 1125899906842623.875, 2.675, 1.005, 9.995, -0.005,
                             -0.001, -0.0, 0.0, 13.0, 0.13 * 100, 1e20, -1.5e300, 5e-324,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        EXPECT_EQ(TwoDecimalsText(value, false), QString::number(value, 'f', 2)) << value;
        EXPECT_EQ(TwoDecimalsText(value, true), QString::number(value, 'f', 2) + QLatin1Char('%')) << value;
    }
    std::mt19937_64 random(20261214);
    for (int round = 0; round < 100000; ++round) {
        // Odd rounds use eighths between -125000 and 125000; every odd eighth ends in 125, 375,
        // 625 or 875 and so is an exact tie at two decimals. Even rounds scale a random 53-bit
        // number by a power of two from -70 to 9, which covers tiny and large values with full
        // precision.
        const double value = round % 2 ? double(std::int64_t(random() % 2000001) - 1000000) / 8.0
                                       : std::ldexp(double(random() >> 11), int(random() % 80) - 70);
        ASSERT_EQ(TwoDecimalsText(value, false), QString::number(value, 'f', 2)) << value;
    }
}

TEST_F(ExportValueTest, GoodsFieldOverAllRows)
{
    // A rate given as a fraction becomes a whole percentage. 0.29 * 100 lies just below 29 in a
    // double, yet "29%" is expected, while 0.015 gives "1%". A rate that is no number gives "0%".
    // Rows without the key add nothing, not even a comma. An empty value between others is left
    // out, but an empty last one leaves the comma before it.
    const struct
    {
        QString goods, key, appended;
    } cases[] = {
        {"taxRate:0.13&&taxRate:0.06&&taxRate:9%", "taxRate", "13%,6%,9%"},
        {"taxRate:13%", "taxRate", "13%"},
        {"taxRate:6%", "taxRate", "6%"},
        {"taxRate:0.07", "taxRate", "7%"},
        {"taxRate:0.29", "taxRate", "29%"},
        {"taxRate:0.015", "taxRate", "1%"},
        {"taxRate:免税", "taxRate", "0%"},
        {"unit:个&&taxRate:0.13", "taxRate", "13%"},
        {"name:a&&name:&&name:b", "name", "a,b"},
        {"name:a&&name:b&&name:", "name", "a,b,"},
        {"commodityName:笔&0_0&unit:支&&commodityName:纸&0_0&unit:张", "unit", "支,张"},
        {"", "unit", ""},
        {"", "taxRate", ""},
    };
    for (const auto& c : cases) {
        // The leading ">" shows that the values are appended to what the result already holds and
        // do not replace it.
        QString result = QStringLiteral(">");
        SplitGoodsRows(WithGoods(c.goods), c.key, &result);
        EXPECT_EQ(result, QStringLiteral(">") + c.appended) << c.goods.toStdString();
    }
}

}  // namespace
