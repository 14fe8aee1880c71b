/*
 * Checks where the input page's invoice face differs from the manage page's and where the two
 * agree. Records are fed to a page or to a bare renderer; the renderer's drawing calls land on a
 * recording canvas, whose rectangles, texts and fonts are then examined. Where both variants are
 * compared they get the same record and host rectangle, so a difference comes from the variant.
 * Presses go through a real page, because opening the goods-list dialog depends on its mouse
 * handling.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"
#include "GoodsListPress.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/CDlgShowVirtualImageSalesList.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "invoiceface/CPageBillManageShowVirtualImage.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using facetest::DrawOnHost;
using facetest::Field;
using facetest::PressAndCatchDialog;
using facetest::Record;

namespace {

// A record of n fields whose field at goodsIndex holds text.
InvoiceInfo WithGoodsAt(int typeCode, int fieldCount, int goodsIndex, const QString& text)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = typeCode;
    // Names such as f0 and f1 say nothing about goods, so a list can be found only by its
    // position.
    for (int i = 0; i < fieldCount; ++i)
        invoice.val.push_back(Field(QStringLiteral("f%1").arg(i), i == goodsIndex ? text : QString()));
    return invoice;
}

QString NineRows()
{
    QStringList rows;
    for (int i = 0; i < 9; ++i)
        rows << QStringLiteral("commodityName:货物%1").arg(i);
    return rows.join("&&");
}

TEST(InputFacePage, GoodsLinesComeFromThe22ndField)
{
    const QString text = QStringLiteral("commodityName:pen&0_0&quantity:2&&commodityName:ink");
    // Index 21 is the 22nd field. Types 1, 11 and 14 read their rows there, even when the record
    // has 30 fields; text at index 20 or 22 gives no rows, and types 20 and 3 give none even at
    // 21.
    const struct
    {
        int code;
        int fields;
        int at;
        size_t rows;
    } cases[] = {{1, 22, 21, 2}, {1, 30, 21, 2}, {1, 23, 22, 0}, {1, 21, 20, 0},
                 {11, 22, 21, 2}, {20, 22, 21, 0}, {14, 22, 21, 2}, {3, 25, 21, 0}};
    for (const auto& c : cases) {
        CPageBillInputShowVirtualImage page;
        page.SetInvoiceInfo(WithGoodsAt(c.code, c.fields, c.at, text));
        EXPECT_EQ(page.Renderer().m_vecGoodsRows.size(), c.rows) << c.code << " " << c.fields << " " << c.at;
    }
    CPageBillInputShowVirtualImage page;
    // The text splits into an empty row, a: and b::c. A missing value becomes one space, and only
    // the first colon divides, so b keeps :c.
    page.SetInvoiceInfo(WithGoodsAt(1, 22, 21, QStringLiteral("&&a:&&b::c")));
    const GoodsRows& rows = page.Renderer().m_vecGoodsRows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].empty());
    EXPECT_EQ(rows[1][0].strValue, " ");
    EXPECT_EQ(rows[2][0].strValue, ":c");
}

TEST(InputFacePage, GenericListIsUnfilledIn12PointHei)
{
    InvoiceFaceRenderer renderer(FaceVariant::InputPage);
    const RecordingFaceCanvas canvas = DrawOnHost(renderer, QRect(0, 0, 1000, 700), Record(0, {{"invoiceCode", "011"}}));
    EXPECT_TRUE(canvas.opsOf(FaceOp::Kind::Fill).empty());
    const auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].font.family, QStringLiteral("黑体"));
    // 12 points are 16 pixels at 96 dots per inch; the scale carries this over to the display in
    // use.
    EXPECT_EQ(texts[0].font.pixelSize, static_cast<int>(std::lround(16 * theCommonTool.GetDpiScale())));
    EXPECT_EQ(texts[0].color, QColor(205, 102, 0));

    CPageBillInputShowVirtualImage page;
    page.resize(600, 400);
    page.SetInvoiceInfo(Record(0, {{"invoiceCode", "011"}}));
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(3, 3), page.palette().window().color());
}

TEST(InputFacePage, VatFormTakesTheBackgroundsRectangle)
{
    const InvoiceInfo vat = WithGoodsAt(1, 22, 21, NineRows());
    InvoiceFaceRenderer input(FaceVariant::InputPage);
    InvoiceFaceRenderer manage(FaceVariant::ManagePage);
    const RecordingFaceCanvas inputCanvas = DrawOnHost(input, QRect(0, 0, 1000, 700), vat);
    // This renderer is not drawn: the host rectangle and the record are enough to settle where its
    // goods note lies.
    manage.SetHostRect(QRect(0, 0, 1000, 700));
    manage.SetInvoiceInfo(vat);
    EXPECT_EQ(inputCanvas.opsOf(FaceOp::Kind::Fill).at(0).rect, (FaceRect{20, 13, 980, 665}));
    EXPECT_EQ(input.m_rtGoodsList.left, 20 + 5);
    EXPECT_EQ(manage.m_rtGoodsList.left, 24 + 5);
}

TEST(InputFacePage, OtherKindsDrawAsOnTheDetailPage)
{
    for (int code : {3, 15, 20, 23, 25}) {
        const InvoiceInfo invoice = Record(code, {{"invoiceCode", "011"}, {"invoiceNumber", "123"}, {"amountTax", "9.5"}});
        InvoiceFaceRenderer input(FaceVariant::InputPage);
        InvoiceFaceRenderer manage(FaceVariant::ManagePage);
        const RecordingFaceCanvas a = DrawOnHost(input, QRect(0, 0, 900, 640), invoice);
        const RecordingFaceCanvas b = DrawOnHost(manage, QRect(0, 0, 900, 640), invoice);
        // The loop indexes b by a's size, so unequal counts must stop the test here.
        ASSERT_EQ(a.ops().size(), b.ops().size()) << code;
        for (size_t i = 0; i < a.ops().size(); ++i) {
            EXPECT_EQ(a.ops()[i].rect, b.ops()[i].rect) << code;
            EXPECT_EQ(a.ops()[i].text, b.ops()[i].text) << code;
            EXPECT_EQ(a.ops()[i].font, b.ops()[i].font) << code;
        }
    }
}

// The area is 960 wide, so 21 : 10 asks for a height of 457.14; taking off 107 twice, the
// truncated half of 215.86, leaves 459.
TEST(InputFacePage, AirItineraryFillsA21To10AreaWithoutMargin)
{
    InvoiceFaceRenderer input(FaceVariant::InputPage);
    const RecordingFaceCanvas canvas = DrawOnHost(input, QRect(0, 0, 1000, 700), Record(27, {{"name", "张三"}}));
    const auto fills = canvas.opsOf(FaceOp::Kind::Fill);
    ASSERT_GE(fills.size(), 3u);
    EXPECT_EQ(fills[0].rect, (FaceRect{0, 0, 1000, 700}));
    // (20, 13, 980, 686) is too tall for 21 : 10 by 215.86; 107 comes off the top and the bottom.
    EXPECT_EQ(fills[1].rect, (FaceRect{20, 120, 980, 579}));
    EXPECT_EQ(fills[2].rect.right, 980);
}

TEST(InputFacePage, RollLeavesOutCellsWithoutAValue)
{
    const InvoiceInfo roll = Record(11, {{"invoiceLists", "commodityName:笔&0_0&quantity&0_0&amount:5"}});
    const auto countOf = [&roll](FaceVariant variant, const QString& text) {
        InvoiceFaceRenderer renderer(variant);
        const RecordingFaceCanvas canvas = DrawOnHost(renderer, QRect(0, 0, 600, 900), roll);
        int count = 0;
        for (const FaceOp& op : canvas.texts())
            count += op.text == text;
        return count;
    };
    // The quantity cell has no colon and so no value: the manage page prints 0.00 for it and the
    // input page leaves it out. Comparing the two counts lets any other 0.00 on both faces cancel
    // out.
    EXPECT_EQ(countOf(FaceVariant::ManagePage, "0.00"), countOf(FaceVariant::InputPage, "0.00") + 1);
    EXPECT_EQ(countOf(FaceVariant::InputPage, "5.00"), countOf(FaceVariant::ManagePage, "5.00"));
}

TEST(InputFacePage, NineRowVatNoteOpensTheListUntilATrainTicketIsShown)
{
    CPageBillInputShowVirtualImage page;
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.SetInvoiceInfo(WithGoodsAt(1, 22, 21, NineRows()));
    // A copy, so the same point can be pressed again after the record changes.
    const FaceRect note = page.Renderer().m_rtGoodsList;
    ASSERT_FALSE(note.isEmpty());
    const QPoint inside((note.left + note.right) / 2, (note.top + note.bottom) / 2);
    // A press exactly on the left edge counts as outside.
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(note.left, inside.y())), -1);
    EXPECT_EQ(PressAndCatchDialog(page, inside), 9);

    // Type 20 takes no goods rows from the 22nd field, so the point that opened the list must now
    // do nothing.
    page.SetInvoiceInfo(WithGoodsAt(20, 22, 21, NineRows()));
    EXPECT_EQ(PressAndCatchDialog(page, inside), -1);
}

}  // namespace
