/*
 * Checks how the quota invoice, type 23, is laid out and worded. QuotaFaceTest draws a record into
 * a recording canvas on a 1299 × 897 sheet, and the tests look up the recorded operations by text
 * or by box instead of comparing pictures. The last test paints real pixels, because a recording
 * does not show what finally covers what. Renderer and canvas belong to the fixture, so a test
 * that calls the renderer directly has to clear the canvas itself.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include <gtest/gtest.h>

namespace {

const QColor kQuotaText{150, 71, 38};

// Carries no invoice code, so the region in the title has to come from the province field.
InvoiceInfo QuotaInvoice(const QString& amountTax)
{
    return facetest::Record(23, {{"province", QStringLiteral("上海")}, {"amountTax", amountTax}});
}

class QuotaFaceTest : public facetest::FaceDrawingTest
{
protected:
    const RecordingFaceCanvas& Draw(const InvoiceInfo& invoice) { return DrawInto(invoice, FaceRect{0, 0, 1299, 897}); }

    // The text of the face value's box.
    QString FaceValue() const { return TextIn(FaceRect{0, 538, 1299, 672}); }
};

TEST_F(QuotaFaceTest, SheetGeometryOnItsPaperSize)
{
    Draw(QuotaInvoice(QStringLiteral("12元")));
    const FaceOp* title = m_canvas.findText(QStringLiteral("上海通用定额发票"));
    ASSERT_NE(title, nullptr);
    // Rows follow the height: 0.15 × 897 = 134.55 is cut to 134 and twice that to 269. Across, 0.3
    // × 1299 = 389.7 gives 389 and half the width gives 649.
    EXPECT_EQ(title->rect, (FaceRect{0, 0, 1299, 134}));
    EXPECT_EQ(title->color, kQuotaText);
    EXPECT_EQ(title->font, FaceFont::Cell(QStringLiteral("楷体"), 80, 700));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票联"))->rect, (FaceRect{0, 134, 1299, 269}));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票代码："))->rect.left, 389);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("发票号码："))->rect.left, 389);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("工商登记号：***************"))->rect.right, 649);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("国税沪字：***************"))->rect.left, 649);
    const auto frames = m_canvas.opsOf(FaceOp::Kind::Frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pen.color, QColor(100, 102, 100));
}

TEST_F(QuotaFaceTest, FaceValueInCapitals)
{
    Draw(QuotaInvoice(QStringLiteral("12元")));
    EXPECT_EQ(FaceValue(), QStringLiteral("壹拾贰圆整"));
    // A leading space and an exponent are accepted, 1.5e1 being 15. An amount already in capitals,
    // or one below zero, leaves the box without text.
    Draw(QuotaInvoice(QStringLiteral(" 1.5e1")));
    EXPECT_EQ(FaceValue(), QStringLiteral("壹拾伍圆整"));
    Draw(QuotaInvoice(QStringLiteral("壹拾")));
    EXPECT_EQ(FaceValue(), QString());
    Draw(QuotaInvoice(QStringLiteral("-5")));
    EXPECT_EQ(FaceValue(), QString());
}

TEST_F(QuotaFaceTest, MaskedLinesAlwaysDrawn)
{
    Draw(InvoiceInfo{});  // type 0 goes to the generic list, so draw the quota face itself
    // Drops the generic list's texts, so that they cannot answer the searches below.
    m_canvas.clear();
    m_renderer.DrawQuotaInvoice(m_canvas, FaceRect{0, 0, 1299, 897}, true);
    EXPECT_NE(m_canvas.findText(QStringLiteral("工商登记号：***************")), nullptr);
    // No region known: none named.
    EXPECT_NE(m_canvas.findText(QStringLiteral("国税字：***************")), nullptr);
    EXPECT_NE(m_canvas.findText(QStringLiteral("通用定额发票")), nullptr);
}

// The tax bureau line read "国税沪字" on every invoice: it names the region the invoice's code was
// issued in, as the title does, the province field only where the code names none.
TEST_F(QuotaFaceTest, TheTaxBureauLineNamesTheRegionTheTitleNames)
{
    // In a twelve-digit code the region follows the first digit, so 042019391480 gives 42, Hubei.
    // A ten-digit code starts with it, and 4403 has to be matched as Shenzhen, not by 44 alone.
    const struct {
        const char* code;
        const char* province;
        const char* title;
        const char* taxLine;
    } cases[] = {
        {"042019391480", "湖北", "湖北通用定额发票", "国税鄂字：***************"},
        {"142019391480", "上海", "湖北通用定额发票", "国税鄂字：***************"},  // the code wins
        {"4403193130", "", "深圳通用定额发票", "国税深字：***************"},
        {"133021900111", "", "宁波通用定额发票", "国税甬字：***************"},
        {"151019391480", "", "四川通用定额发票", "国税川字：***************"},
        {"", "上海", "上海通用定额发票", "国税沪字：***************"},
        {"099991900111", "", "通用定额发票", "国税字：***************"},       // digits of no region
        {"12345", "火星", "火星通用定额发票", "国税字：***************"},       // nor a region's name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Draw(facetest::Record(23, {{"invoiceCode", QString::fromUtf8(c.code)}, {"province", QString::fromUtf8(c.province)}}));
        EXPECT_NE(m_canvas.findText(QString::fromUtf8(c.title)), nullptr);
        const FaceOp* taxLine = m_canvas.findText(QString::fromUtf8(c.taxLine));
        ASSERT_NE(taxLine, nullptr);
        // The right half of the sheet, between 0.85 and 0.9 of its height: 762.45 and 807.3,
        // truncated.
        EXPECT_EQ(taxLine->rect, (FaceRect{649, 762, 1299, 807}));
    }
}

TEST_F(QuotaFaceTest, WhiteInsideAGreyFrame)
{
    m_renderer.SetInvoiceInfo(QuotaInvoice(QString()));
    const QImage image = PaintWithoutWatermark({400, 300}, Qt::red, QRect(0, 0, 400, 300));
    // Column 399 is the last of 400, so both sides of the frame must fall inside the target. Red
    // here would be the ground showing through.
    EXPECT_EQ(image.pixelColor(0, 150), QColor(100, 102, 100));
    EXPECT_EQ(image.pixelColor(399, 150), QColor(100, 102, 100));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
