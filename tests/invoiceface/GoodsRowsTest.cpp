/*
 * Checks how goods text is cut into rows, cells and name/value pairs, and what a cell without a
 * value gets. Parsed rows are flattened to plain pairs, so a table of texts and expected results
 * can be compared with one equality test. Only name and value take part in that comparison.
 */
#include "invoiceface/GoodsRows.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::pair<QString, QString>>;

// An empty row becomes an empty list rather than being dropped, so a leading row separator stays
// visible in the result.
std::vector<Cells> Flatten(const GoodsRows& rows)
{
    std::vector<Cells> result;
    for (const GoodsRow& row : rows) {
        Cells cells;
        for (const InvFieldInfo& cell : row)
            cells.emplace_back(cell.FieldName, cell.strValue);
        result.push_back(cells);
    }
    return result;
}

struct ParseCase
{
    const char* name;
    QString text;
    std::vector<Cells> expected;
};

TEST(ParseGoodsRows, SplitsRowsCellsAndValues)
{
    const QString blank = QStringLiteral(" ");
    // Rows are cut before cells: in a:1&0_0&&0_0&c:3 the && ends row one, which leaves 1&0_0 as a
    // value and 0_0&c as a name.
    const std::vector<ParseCase> cases = {
        {"two rows", QStringLiteral("commodityName:笔&0_0&quantity:2&&commodityName:纸"),
         {{{"commodityName", "笔"}, {"quantity", "2"}}, {{"commodityName", "纸"}}}},
        {"cell without colon", QStringLiteral("taxRate"), {{{"taxRate", blank}}}},
        {"trailing row separator adds no row", QStringLiteral("a:1&&"), {{{"a", "1"}}}},
        {"leading row separator gives an empty first row", QStringLiteral("&&a:1"), {{}, {{"a", "1"}}}},
        {"empty text", QString(), {}},
        {"empty cell keeps later positions", QStringLiteral("&0_0&b:2&0_0&c:3"),
         {{{"", blank}, {"b", "2"}, {"c", "3"}}}},
        {"row separator wins over cell separators", QStringLiteral("a:1&0_0&&0_0&c:3"),
         {{{"a", "1&0_0"}}, {{"0_0&c", "3"}}}},
        {"value keeps later colons", QStringLiteral("time:08:30"), {{{"time", "08:30"}}}},
        {"colon without value", QStringLiteral("unit:"), {{{"unit", blank}}}},
        {"leading colon", QStringLiteral(":x"), {{{"", "x"}}}},
        {"trailing cell separator", QStringLiteral("a:1&0_0&"), {{{"a", "1"}}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Flatten(ParseGoodsRows(c.text, blank)), c.expected) << c.name;
}

TEST(ParseGoodsRows, MissingValueIsTheCallersChoice)
{
    // The first cell has no colon and the second has nothing after it; both take the fallback
    // passed in.
    const GoodsRows rows = ParseGoodsRows(QStringLiteral("taxRate&0_0&unit:"), QString());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_TRUE(rows[0][0].strValue.isEmpty());
    EXPECT_TRUE(rows[0][1].strValue.isEmpty());
}

}  // namespace
