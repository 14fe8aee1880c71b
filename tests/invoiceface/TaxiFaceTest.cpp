/*
 * Verifies the taxi receipt, type 25, whose strip of 440 × 1270 is fitted and centred in the
 * target. Draw runs a fresh renderer against a local canvas and hands back the strip, the texts
 * and the lines as values, so no state passes between tests. RowValue then reads a row through the
 * order in which its texts were drawn: Chinese caption, English caption, value. The last two tests
 * compare real pixels.
 */
#include "FaceTestRecords.h"

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

using facetest::Record;

namespace {

struct Drawn
{
    FaceRect face;                // the white strip
    std::vector<FaceOp> texts;
    std::vector<FaceOp> lines;
};

Drawn Draw(const InvoiceInfo& invoice, const FaceRect& rect, bool useGivenRect = true,
           const QRect& host = QRect())
{
    InvoiceFaceRenderer renderer;
    renderer.SetHostRect(host);
    renderer.SetInvoiceInfo(invoice);
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, rect, useGivenRect);
    // The white fill is the strip itself, which is how the fitted rectangle becomes known. A fatal
    // assertion cannot be used in a function that returns a value, so at(0) throws if no fill was
    // recorded.
    const auto fills = canvas.opsOf(FaceOp::Kind::Fill);
    EXPECT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills.at(0).color, QColor(Qt::white));
    return {fills.at(0).rect, canvas.texts(), canvas.opsOf(FaceOp::Kind::Line)};
}

// The right-aligned value of the row whose Chinese caption is given; "<none>" without one.
QString RowValue(const Drawn& drawn, const QString& caption)
{
    for (size_t i = 0; i < drawn.texts.size(); ++i) {
        if (drawn.texts[i].text != caption)
            continue;
        const FaceOp& chinese = drawn.texts[i];
        // Looks at the two texts after the caption, where the English caption and the value come.
        // A row without a value has the next row's caption in that place; the comparison of tops
        // keeps a neighbour's text from being taken for this row's.
        for (size_t j = i + 1; j < drawn.texts.size() && j < i + 3; ++j)
            if (drawn.texts[j].alignment & Qt::AlignRight && drawn.texts[j].rect.top == chinese.rect.top)
                return drawn.texts[j].text;
        return QStringLiteral("<none>");
    }
    return QStringLiteral("<no row>");
}

TEST(TaxiFace, FitsTheReceiptsProportionsInTheTarget)
{
    // 1270 high holds a 440-wide strip.
    EXPECT_EQ(Draw(Record(25, {}), {0, 0, 880, 1270}).face, (FaceRect{220, 0, 660, 1270}));
    EXPECT_EQ(Draw(Record(25, {}), {0, 0, 440, 2000}).face, (FaceRect{0, 365, 440, 1635}));
    EXPECT_EQ(Draw(Record(25, {}), {0, 0, 440, 1270}).face, (FaceRect{0, 0, 440, 1270}));
}

TEST(TaxiFace, PageModeTakesItsMarginsBeforeFitting)
{
    // (10, 6, 990, 693), too wide: 980 − 687 × 44 / 127 = 741.98, half 370.
    EXPECT_EQ(Draw(Record(25, {}), {0, 0, 5, 5}, false, QRect(0, 0, 1000, 700)).face, (FaceRect{380, 6, 620, 693}));
}

TEST(TaxiFace, RowsShowCaptionsValuesAndDashes)
{
    const Drawn drawn = Draw(Record(25, {{"licensePlate", "沪A12345"},
                                         {"billingDate", "2024-03-01"},
                                         {"timeGeton", "08:05"},
                                         {"timeGetoff", "08:40"},
                                         {"mileage", "12.3"},
                                         {"amountTax", "23.00"},
                                         {"province", "上海"}}),
                             {0, 0, 440, 1270});
    EXPECT_EQ(RowValue(drawn, "车号"), "沪A12345");
    EXPECT_EQ(RowValue(drawn, "日期"), "2024-03-01");
    EXPECT_EQ(RowValue(drawn, "时间"), "08:05-08:40");
    EXPECT_EQ(RowValue(drawn, "里程"), "12.3");
    EXPECT_EQ(RowValue(drawn, "实收金额"), "¥23.00");
    // Three kinds of row are told apart: filled from the record, printed with fixed dashes, and
    // left with a caption alone. The captions are compared whole, so \"金额\" does not find
    // \"实收金额\".
    for (const char* caption : {"卡号", "卡原额", "卡余额"})
        EXPECT_EQ(RowValue(drawn, caption), "------") << caption;
    for (const char* caption : {"单位", "电话", "证号", "单价", "等候", "状态", "金额", "燃油附加费", "预约叫车服务费"})
        EXPECT_EQ(RowValue(drawn, caption), "<none>") << caption;
    for (const char* english : {"Taxl No.", "Certiflcate No.", "Previous Card Balance"})
        EXPECT_NE(std::find_if(drawn.texts.begin(), drawn.texts.end(),
                               [english](const FaceOp& op) { return op.text == english; }),
                  drawn.texts.end());
    // Neither province nor city enter the title; no rules are drawn.
    EXPECT_EQ(drawn.texts.at(0).text, "出租车专用发票");
    EXPECT_TRUE(drawn.lines.empty());
}

TEST(TaxiFace, GeometryOfHeaderAndRows)
{
    const Drawn drawn = Draw(Record(25, {{"administrativeDivisionName", "上海市"}, {"invoiceCode", "131"}}),
                             {0, 0, 440, 1270});
    // U = 57; the title in 宋体 bold at 42, the code after two header steps of 85 each.
    const FaceOp& title = drawn.texts.at(0);
    EXPECT_EQ(title.text, "上海市出租车专用发票");
    // Two units high. U comes from the strip's height, 0.045 × 1270 = 57.15, and is cut to 57.
    EXPECT_EQ(title.rect, (FaceRect{0, 0, 440, 114}));
    EXPECT_EQ(title.font, FaceFont::Cell("宋体", 42, 700));
    const FaceOp& code = drawn.texts.at(2);
    EXPECT_EQ(code.text, "131");
    // Inset by a twentieth of the width, 22 on either side, and one unit high.
    EXPECT_EQ(code.rect, (FaceRect{22, 170, 418, 227}));
    EXPECT_EQ(code.color, QColor(Qt::black));
    // The last English caption, before the last row's dashes, ends 17 rows below the header.
    const FaceOp& last = drawn.texts.at(drawn.texts.size() - 2);
    EXPECT_EQ(last.text, "Card Balance");
    // The rows begin two units below the code's top, at 284, and 17 rows of 57 end at 1253. The
    // English caption takes the lower half of its row, hence the offset of 28 in the next check.
    EXPECT_EQ(last.rect.bottom, 170 + 2 * 57 + 17 * 57);
    EXPECT_EQ(last.rect.top, 170 + 2 * 57 + 16 * 57 + 28);
}

TEST(TaxiFace, MissingTimesAndAmountKeepTheirSeparators)
{
    const Drawn drawn = Draw(Record(25, {{"timeGetoff", "08:40"}, {"amountTax", "23"}}), {0, 0, 440, 1270});
    // The dash and the currency sign belong to the row and not to the data, so they remain when a
    // time or the amount is missing. The amount is copied as written: 23 gains no decimals.
    EXPECT_EQ(RowValue(drawn, "时间"), "-08:40");
    EXPECT_EQ(RowValue(drawn, "实收金额"), "¥23");
    EXPECT_EQ(RowValue(Draw(Record(25, {}), {0, 0, 440, 1270}), "实收金额"), "¥");
}

TEST(TaxiFace, FieldOrderDoesNotChangeThePicture)
{
    // The same three fields in opposite order. Values must be placed by key, or the two pictures
    // would differ.
    const InvoiceInfo forward = Record(25, {{"invoiceCode", "131"}, {"mileage", "5"}, {"timeGeton", "07:00"}});
    const InvoiceInfo backward = Record(25, {{"timeGeton", "07:00"}, {"mileage", "5"}, {"invoiceCode", "131"}});
    InvoiceFaceRenderer a;
    InvoiceFaceRenderer b;
    a.SetInvoiceInfo(forward);
    b.SetInvoiceInfo(backward);
    EXPECT_TRUE(a.RenderImage({300, 700}) == b.RenderImage({300, 700}));
}

TEST(TaxiFace, BandsOutsideTheStripKeepTheCallersGround)
{
    InvoiceFaceRenderer renderer;
    renderer.SetInvoiceInfo(Record(25, {}));
    QImage image(880, 1270, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        renderer.DrawInvoiceFace(painter, image.rect(), true);
    }
    // The strip covers 220 to 660 of the 880 columns, so 100 and 780 lie in the bands, while (225,
    // 1265) is just inside its lower left corner.
    EXPECT_EQ(image.pixelColor(100, 600), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(780, 600), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(225, 1265), QColor(Qt::blue));
}

}  // namespace
