/*
 * Checks the one-line summary built from goods text: cell names are translated through the
 * dictionary of the invoice's type, rows are joined by semicolons and cells by commas, and long
 * results are cut. The dictionary built here gives two types different names for the same key, so
 * an expected text shows which entry was used. Recognising goods-list keys is tested apart, as it
 * needs neither text nor dictionary.
 */
#include "invoiceface/GoodsSummaryText.h"

#include <gtest/gtest.h>

namespace {

InvFieldDetail Detail(const char* cloudName, const char* fieldName)
{
    InvFieldDetail detail;
    detail.CloudName = QString::fromUtf8(cloudName);
    detail.FieldName = QString::fromUtf8(fieldName);
    return detail;
}

// Type 10 names its goods cells in two fields; the later field renames "quantity" (the last
// match counts). Type 4 names "commodityName" differently, so the type code decides.
std::vector<InvTypeInfo> Dictionary()
{
    InvTypeInfo vat;
    vat.InvoiceTypeIndex = invoicekind::kVatElectronicOrdinary;
    InvFieldInfo goods;
    goods.vecDetail = {Detail("commodityName", "货物名称"), Detail("quantity", "数量")};
    InvFieldInfo more;
    // The space inside this name sets it apart from the first field's, so the expected text shows
    // which of the two was taken.
    more.vecDetail = {Detail("quantity", "数 量")};
    vat.vecField = {goods, more};
    InvTypeInfo roll;
    roll.InvoiceTypeIndex = invoicekind::kVatOrdinary;
    InvFieldInfo rollGoods;
    rollGoods.vecDetail = {Detail("commodityName", "项目")};
    roll.vecField = {rollGoods};
    return {vat, roll};
}

TEST(GoodsSummaryText, NamesCellsByTheInvoicesTypeAndJoinsRowsAndCells)
{
    struct Case {
        const char* name;
        QString text;
        int typeCode;
        QString expected;
    };
    // A key found nowhere in the dictionary stands as it is, and a cell without a colon still gets
    // one, followed by a blank.
    const std::vector<Case> cases = {
        {"rows and cells", QStringLiteral("commodityName:笔&0_0&quantity:2&&commodityName:纸"), 10,
         QStringLiteral("货物名称:笔,数 量:2;货物名称:纸")},
        {"other type", QStringLiteral("commodityName:笔"), 4, QStringLiteral("项目:笔")},
        {"unknown key keeps its name", QStringLiteral("seat:12A"), 10, QStringLiteral("seat:12A")},
        {"cell without colon", QStringLiteral("quantity"), 10, QStringLiteral("数 量: ")},
        {"time keeps its colon", QStringLiteral("leaveTime:08:30"), 10, QStringLiteral("leaveTime:08:30")},
        {"empty text", QString(), 10, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoodsSummaryText(c.text, c.typeCode, Dictionary()), c.expected) << c.name;
}

TEST(GoodsSummaryText, CutsAbove128CharactersTo126AndDots)
{
    // "a:" + value: 2 + n characters of summary.
    auto summaryOf = [](int length) {
        // With an empty dictionary the name a stays one character, so the uncut summary is exactly
        // length characters long.
        return GoodsSummaryText(QStringLiteral("a:") + QString(length - 2, QLatin1Char('x')), 0, {});
    };
    EXPECT_EQ(summaryOf(128).size(), 128);
    EXPECT_FALSE(summaryOf(128).endsWith(QStringLiteral("...")));
    // One character over the limit: 126 kept plus three dots is 129 again, so the size alone would
    // not show the cut.
    const QString cut = summaryOf(129);
    EXPECT_EQ(cut.size(), 129);
    EXPECT_EQ(cut, QStringLiteral("a:") + QString(124, QLatin1Char('x')) + QStringLiteral("..."));
    const QString twoHundred = summaryOf(200);
    EXPECT_EQ(twoHundred.left(126), QStringLiteral("a:") + QString(124, QLatin1Char('x')));
    EXPECT_EQ(twoHundred.mid(126), QStringLiteral("..."));
}

TEST(GoodsSummaryText, GoodsKeys)
{
    for (const char* key : {"invoiceLists", "flights", "items"}) EXPECT_TRUE(IsGoodsListKey(QString::fromUtf8(key))) << key;
    for (const char* key : {"InvoiceLists", "flight", "", "totalAmount"}) EXPECT_FALSE(IsGoodsListKey(QString::fromUtf8(key))) << key;
}

}  // namespace
