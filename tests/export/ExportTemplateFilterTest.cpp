/*
 * Checks which invoices pass an export template made of goods words, split at "#", and type codes,
 * split at ",". Each table row builds one invoice, runs the filter on it alone and looks at
 * whether its id comes back. The goods text is built by hand, so the cases also pin how the filter
 * reads rows and cells out of that text. A second test covers several invoices at once.
 */
#include "export/ExportTemplateFilter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// An invoice of the type whose goods rows are named as given ("-" gives a row without a name).
InvoiceInfo Invoice(int invId, int type, const QStringList& goodsNames)
{
    InvoiceInfo invoice;
    invoice.invId = invId;
    invoice.invoiceTypeCode = type;
    QStringList rows;
    // The name "食品" gives the row "unit:个&0_0&commodityName:食品&0_0&amount:1", while "-" leaves the
    // name cell out altogether.
    for (const QString& name : goodsNames)
        rows << (name == QLatin1String("-") ? QStringLiteral("unit:个&0_0&amount:1")
                                           : QStringLiteral("unit:个&0_0&commodityName:") + name + QStringLiteral("&0_0&amount:1"));
    InvFieldInfo goods;
    goods.CloudName = QStringLiteral("invoiceLists");
    // With no goods names the field is still added, but with an empty text. The type 10 case
    // without goods relies on this to be turned down even though its template has no words.
    goods.strValue = rows.join(QStringLiteral("&&"));
    invoice.val.push_back(goods);
    return invoice;
}

std::vector<int> PassingIds(const std::vector<InvoiceInfo>& invoices, const char* rules, const char* types)
{
    std::vector<int> ids;
    for (const InvoiceInfo& invoice : InvoicesPassingTemplate(invoices, QString::fromUtf8(rules), QString::fromUtf8(types)))
        ids.push_back(invoice.invId);
    return ids;
}

struct FilterCase {
    const char* name;
    const char* rules;
    const char* types;
    int type;
    QStringList goods;
    bool passes;
};

TEST(ExportTemplateFilter, DecidesEachInvoiceByItsTypeAndGoodsNames)
{
    // Types 1, 4 and 10 go through the goods test here, types 3 and 14 pass without it. The test
    // hangs on the code as written: " 1" still selects type 1 invoices, but "食品" then passes
    // although the word is "电脑".
    const FilterCase cases[] = {
        {"a good holding a word", "办公#电脑", "1,3", 1, {"食品", "办公用品"}, true},
        {"no good holding a word", "办公#电脑", "1,3", 1, {"食品"}, false},
        {"a type without goods test", "办公#电脑", "1,3", 3, {"食品"}, true},
        {"a type not listed", "办公#电脑", "1,3", 20, {"办公用品"}, false},
        {"no words, a goods row", "", "1,2,4,10,11", 10, {"食品"}, true},
        {"no words, no goods row", "", "1,2,4,10,11", 10, {}, false},
        {"type 14 listed", "办公", "14", 14, {}, true},
        {"an empty word matches every good", "a##b", "1", 1, {"食品"}, true},
        {"an empty word matches a row without a name", "a##b", "1", 1, {"-"}, true},
        {"a row without a name", "食品", "4", 4, {"-"}, false},
        {"part of a name", "纸", "1", 1, {"打印纸"}, true},
        {"letter case counts", "Paper", "1", 1, {"paper"}, false},
        {"a name holding \":\" is compared whole", "用品", "1", 1, {"办公:用品"}, true},
        {"no types at all", "", "", 1, {"食品"}, false},
        {"a code as written decides the goods test", "电脑", " 1", 1, {"食品"}, true},
        {"a code read as a number", "", "+2", 2, {}, true},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(PassingIds({Invoice(7, c.type, c.goods)}, c.rules, c.types).size() == 1, c.passes) << c.name;
}

TEST(ExportTemplateFilter, KeepsTheOrderAndTakesEachInvoiceOnce)
{
    const std::vector<InvoiceInfo> invoices{Invoice(1, 3, {}), Invoice(2, 1, {"食品"}), Invoice(3, 1, {"电脑", "电脑包"}),
                                            Invoice(4, 3, {})};
    // Types 3 and 1 are each listed twice, and "电脑" is found in both goods of invoice 3, yet each
    // id may come back only once. The order is that of the input, not of the type list. Invoice 2
    // drops out because "食品" holds neither word.
    EXPECT_EQ(PassingIds(invoices, "电脑#电脑包", "3,1,3,1"), (std::vector<int>{1, 3, 4}));
}

}  // namespace
