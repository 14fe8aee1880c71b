/*
 * Checks the layout of a type 3 invoice: margins, header, ruled bands, cell texts and footer.
 * Apart from the last test, which compares finished images, records are drawn onto a recording
 * canvas and the calls come back sorted by kind, so fills, texts, lines and the watermark can be
 * examined apart. Most expected positions are worked out from one fixed paper size, so a change to
 * the margins or the unit height moves many of them at once.
 */
#include "FaceTestRecords.h"

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/RecordingFaceCanvas.h"

#include <gtest/gtest.h>
#include <set>

using facetest::Record;

namespace {

const QColor kLabel(205, 102, 0);
// Chosen so the drawing area is (56, 40, 2791, 2049): u = 105, H1 = 197, grid top 407.
const FaceRect kPaper{0, 0, 2846, 2090};

struct Drawn
{
    std::vector<FaceOp> fills;
    std::vector<FaceOp> texts;
    std::vector<FaceOp> lines;
    std::vector<FaceOp> watermark;
};

// Host and record are set before drawing. With useGivenRect false the face is laid out on host and
// rect is ignored.
Drawn Draw(const InvoiceInfo& invoice, const FaceRect& rect = kPaper, bool useGivenRect = true,
           const QRect& host = QRect())
{
    InvoiceFaceRenderer renderer;
    renderer.SetHostRect(host);
    renderer.SetInvoiceInfo(invoice);
    RecordingFaceCanvas canvas;
    renderer.DrawInvoiceFace(canvas, rect, useGivenRect);
    return {canvas.opsOf(FaceOp::Kind::Fill), canvas.texts(), canvas.opsOf(FaceOp::Kind::Line),
            canvas.opsOf(FaceOp::Kind::Watermark)};
}

// Takes the first exact match, trailing blanks included. The result points into drawn, which must
// outlive it, and is null when the text was not drawn.
const FaceOp* Find(const Drawn& drawn, const QString& text)
{
    for (const FaceOp& op : drawn.texts)
        if (op.text == text)
            return &op;
    return nullptr;
}

// Column position inside the drawing area, cut to a whole pixel: 0.12 of 2735 is 328.2, so X(0.12)
// is 56 + 328 = 384.
int X(double fraction)
{
    return 56 + static_cast<int>(fraction * (2791 - 56));
}

TEST(MotorVehicleFace, FillsByFlagAndKeepsItsMarginsInBothModes)
{
    const Drawn given = Draw(Record(3, {}));
    ASSERT_EQ(given.fills.size(), 1u);
    EXPECT_EQ(given.fills[0].rect, kPaper);
    EXPECT_EQ(given.fills[0].color, QColor(251, 251, 251));
    EXPECT_EQ(given.watermark.at(0).rect, (FaceRect{56, 40, 2791, 2049}));

    // The 5 by 5 rectangle must have no effect: a fill of 1000 by 700 shows that the host was
    // used.
    const Drawn page = Draw(Record(3, {}), {0, 0, 5, 5}, false, QRect(0, 0, 1000, 700));
    EXPECT_EQ(page.fills.at(0).rect, (FaceRect{0, 0, 1000, 700}));
    EXPECT_EQ(page.fills.at(0).color, QColor(250, 250, 250));
    EXPECT_EQ(page.watermark.at(0).rect, (FaceRect{20, 13, 981, 686}));
    for (const FaceOp& line : page.lines) {
        EXPECT_GE(std::min(line.from.x(), line.to.x()), 20);
        EXPECT_LE(std::max(line.from.x(), line.to.x()), 981);
    }
}

TEST(MotorVehicleFace, HeaderLabelsEndWhereTheWiderValueBegins)
{
    const Drawn empty = Draw(Record(3, {}));
    EXPECT_EQ(Find(empty, "发票代码 ")->rect.right, 2791);
    EXPECT_EQ(Find(empty, "发票号码 ")->rect.right, 2791);

    const Drawn shortCode = Draw(Record(3, {{"invoiceCode", "1"}}));
    // A longer code needs more room and pushes its label left. The number's label stops at the
    // same place although its own value is a single digit, so the wider value sets the column for
    // both.
    const Drawn longCode = Draw(Record(3, {{"invoiceCode", "012345678901234567890"}, {"invoiceNumber", "1"}}));
    const int shortEnd = Find(shortCode, "发票代码 ")->rect.right;
    const int longEnd = Find(longCode, "发票代码 ")->rect.right;
    EXPECT_LT(longEnd, shortEnd);
    EXPECT_LT(shortEnd, 2791);
    EXPECT_EQ(Find(longCode, "发票号码 ")->rect.right, longEnd);
    EXPECT_EQ(Find(longCode, "1")->color, QColor(255, 0, 0));
}

TEST(MotorVehicleFace, BandsAreRuledAtTheirTopsAndDividers)
{
    const Drawn drawn = Draw(Record(3, {}));
    const int u = 105;
    const int grid = 40 + 157 + 2 * u;
    std::set<int> horizontal;
    for (const FaceOp& line : drawn.lines)
        if (line.from.y() == line.to.y()) {
            EXPECT_EQ(line.from.x(), 56);
            EXPECT_EQ(line.to.x(), 2791);
            horizontal.insert(line.from.y());
        }
    std::set<int> expectedTops;
    // Gaps in this list are bands taller than one unit: 0 to 3, 3 to 5 and 12 to 14. The lowest
    // line lies at 407 + 15 * 105 = 1982.
    for (int units : {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15})
        expectedTops.insert(grid + units * u);
    EXPECT_EQ(horizontal, expectedTops);

    // Vertical rules of a band: those starting at its top.
    const auto dividersOf = [&](int topUnits) {
        // Only a line's starting point is compared, so this relies on vertical rules being drawn
        // from the top down.
        std::set<int> xs;
        for (const FaceOp& line : drawn.lines)
            if (line.from.x() == line.to.x() && line.from.y() == grid + topUnits * u)
                xs.insert(line.from.x());
        return xs;
    };
    EXPECT_EQ(dividersOf(8), (std::set<int>{56, X(0.12), 2791}));
    EXPECT_EQ(dividersOf(0), (std::set<int>{56, X(0.12), X(0.45), X(0.48), 2791}));
    EXPECT_EQ(dividersOf(14), (std::set<int>{56, X(0.12), X(0.35), X(0.48), X(0.7), X(0.75), X(0.8), X(0.9), 2791}));
    for (const FaceOp& line : drawn.lines)
        EXPECT_EQ(line.pen, (FacePen{kLabel, 1}));
}

TEST(MotorVehicleFace, CellsClipAndTheFooterReachesIntoTheMargin)
{
    const Drawn drawn = Draw(Record(3, {{"engineNo", "ENGINE-NUMBER-THAT-IS-FAR-TOO-LONG-FOR-ITS-CELL"},
                                        {"tonnage", "1.5"},
                                        {"amountTax", "150000.00"},
                                        {"totalTax", "17256.64"}}));
    const FaceOp* engine = Find(drawn, "ENGINE-NUMBER-THAT-IS-FAR-TOO-LONG-FOR-ITS-CELL");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->rect.left, X(0.13));
    // The text is recorded whole; it is the rectangle that ends at the cell's edge, 56 + 957 =
    // 1013.
    EXPECT_EQ(engine->rect.right, X(0.35));
    EXPECT_EQ(Find(drawn, "1.5")->rect.right, X(0.8));
    EXPECT_NE(Find(drawn, "¥ 150000.00"), nullptr);
    EXPECT_NE(Find(drawn, "¥ 17256.64"), nullptr);

    const FaceOp* footer = Find(drawn, "备注：一车一票");
    ASSERT_NE(footer, nullptr);
    // 40 + 157 + 1890 = 2087, which is 38 below the drawing area's bottom of 2049 but still above
    // the paper's edge at 2090.
    EXPECT_EQ(footer->rect.bottom, 40 + 157 + 18 * 105);
    EXPECT_GT(footer->rect.bottom, 2049);
    EXPECT_EQ(footer->color, QColor(Qt::black));
    EXPECT_EQ(Find(drawn, "发  票  联")->font, FaceFont::Cell("黑体", 105));
    EXPECT_EQ(Find(drawn, "机 动 车 销 售 统 一 发 票")->font, FaceFont::Cell("楷体", 115));
    EXPECT_EQ(footer->font, FaceFont::Cell("楷体", 57));
}

TEST(MotorVehicleFace, FieldOrderDoesNotChangeThePicture)
{
    InvoiceFaceRenderer a;
    InvoiceFaceRenderer b;
    a.SetInvoiceInfo(Record(3, {{"salesName", "卖方"}, {"engineNo", "E1"}, {"taxRate", "13%"}}));
    // The same three fields in reverse order; equal pictures show that they are found by name and
    // not by position.
    b.SetInvoiceInfo(Record(3, {{"taxRate", "13%"}, {"engineNo", "E1"}, {"salesName", "卖方"}}));
    EXPECT_TRUE(a.RenderImage({600, 440}) == b.RenderImage({600, 440}));
}

}  // namespace
