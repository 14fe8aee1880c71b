/*
 * Covers the roll invoice, type 11: a narrow strip fitted into the target, a header block, a goods
 * list of varying length and a lower block tied to the strip's bottom. Goods arrive as one string
 * in which \"&&\" parts the rows, \"&0_0&\" the cells and the first colon a cell's key from its
 * value. The tests draw such strings into a recording canvas and find the resulting texts by the
 * corner of their box, since the columns have fixed left edges. Most sizes derive from a unit c,
 * about 1/24 of the strip's height.
 */
#include "FaceDrawingFixture.h"
#include "FaceTestRecords.h"

#include "invoiceface/WrappedTextLayout.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

InvoiceInfo Roll(std::initializer_list<std::pair<const char*, QString>> fields)
{
    return facetest::Record(11, fields);
}

class RollFaceTest : public facetest::FaceDrawingTest
{
protected:
    // 760 × 1778 has the roll's proportions exactly: c = 74, the name column 266 wide.
    const RecordingFaceCanvas& Draw(const InvoiceInfo& invoice, FaceRect rect = {0, 0, 760, 1778})
    {
        return DrawInto(invoice, rect);
    }

    // The goods names' boxes, top to bottom.
    std::vector<FaceOp> GoodsNames() const
    {
        // A goods name is known by its box alone, left edge 0 and right edge 266 (0.35 × 760).
        // Rows with an empty name therefore count too, but the helper works only for the default
        // 760-wide strip.
        std::vector<FaceOp> names;
        for (const FaceOp& op : m_canvas.opsOf(FaceOp::Kind::WrappedText))
            if (op.rect.left == 0 && op.rect.right == 266)
                names.push_back(op);
        return names;
    }

    // The text drawn with its box at that corner, or "<none>".
    QString TextAt(int top, int left) const
    {
        for (const FaceOp& op : m_canvas.texts())
            if (op.rect.top == top && op.rect.left == left)
                return op.text;
        return QStringLiteral("<none>");
    }

};

TEST_F(RollFaceTest, StripKeepsTheRollsProportions)
{
    Draw(Roll({}), {0, 0, 1000, 400});
    // The longer direction gives way: 400 high allows 400 × 760 / 1778 = 170.98 across, the
    // surplus is 829.02, and its half, cut to 414, comes off both sides. The narrow target below
    // loses 383 at top and bottom in the same way.
    EXPECT_EQ(m_canvas.opsOf(FaceOp::Kind::Fill).front().rect, (FaceRect{414, 0, 586, 400}));
    Draw(Roll({}), {0, 0, 100, 1000});
    EXPECT_EQ(m_canvas.opsOf(FaceOp::Kind::Fill).front().rect, (FaceRect{0, 383, 100, 617}));
    Draw(Roll({}), {0, 0, 1000, 1000});
    EXPECT_EQ(m_canvas.opsOf(FaceOp::Kind::Fill).front().rect, (FaceRect{286, 0, 714, 1000}));

    m_renderer.SetHostRect(QRect(0, 0, 1000, 1000));
    // Without this, front() would still find the strip of the draw before.
    m_canvas.clear();
    m_renderer.DrawInvoiceFace(m_canvas, FaceRect{}, false);
    // With the given rectangle switched off, the host area less its margins is fitted instead. The
    // height of 981 asks for about 419 across; truncating the half surplus leaves 421.
    EXPECT_EQ(m_canvas.opsOf(FaceOp::Kind::Fill).front().rect, (FaceRect{290, 9, 711, 990}));
}

TEST_F(RollFaceTest, UpperBlockAndTitle)
{
    Draw(Roll({{"invoiceCode", QStringLiteral("044031900111")}, {"machineCode", QStringLiteral("499099")}}));
    // Titled by the city its code was issued in.
    const FaceOp* title = m_canvas.findText(QStringLiteral("深圳增值税普通发票"));
    ASSERT_NE(title, nullptr);
    // Two units high: 2 × 1778 / 24 = 148.17. The font below takes 0.8 of a unit, 59.
    EXPECT_EQ(title->rect, (FaceRect{0, 0, 760, 148}));
    EXPECT_EQ(title->color, QColor(255, 0, 0));
    EXPECT_EQ(title->font, FaceFont::Cell(QStringLiteral("楷体"), 59));
    const FaceOp* code = m_canvas.findText(QStringLiteral("044031900111"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->color, QColor(0, 0, 0));
    EXPECT_EQ(code->rect.top, 222);  // 1.5 c twice
    // The machine code's caption stands at X(0.46) and its value right after it.
    const FaceOp* machine = m_canvas.findText(QStringLiteral("机器编号"));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->rect.left, 349);
    EXPECT_GT(m_canvas.findText(QStringLiteral("499099"))->rect.left, 349);
}

TEST_F(RollFaceTest, EmptyGoodsListDrawsTheHeaderAlone)
{
    Draw(Roll({{"invoiceLists", QString()}}));
    EXPECT_NE(m_canvas.findText(QStringLiteral("项目")), nullptr);
    EXPECT_TRUE(GoodsNames().empty());
}

TEST_F(RollFaceTest, GoodsLinesMoveByTheirNameHeight)
{
    const QString twoLineName(12, QChar(0x6C34));  // 水 × 12: wider than one column, narrower than two
    Draw(Roll({{"invoiceLists", QStringLiteral("commodityName:笔&0_0&quantity:2&0_0&unitPrice:abc&0_0&amount:15.5&&"
                                               "commodityName:%1&0_0&quantity:1&&commodityName:纸")
                                    .arg(twoLineName)}}));
    const auto names = GoodsNames();
    // A fatal check, because the indexes below reach the third name.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].rect.top - names[0].rect.top, 59);   // 0.8 c
    EXPECT_EQ(names[2].rect.top - names[1].rect.top, 118);  // 1.6 c truncated
    EXPECT_EQ(names[1].rect.bottom - names[1].rect.top, 148);
    EXPECT_EQ(names[0].text, QStringLiteral("笔"));
    const int top = names[0].rect.top;
    // Columns start at 0.4, 0.6 and 0.8 of 760: 304 for the unit price, 456 for the quantity, 608
    // for the amount.
    EXPECT_EQ(TextAt(top, 304), QStringLiteral("0.00"));   // unit price that is no number
    EXPECT_EQ(TextAt(top, 456), QStringLiteral("2.00"));   // quantity
    EXPECT_EQ(TextAt(top, 608), QStringLiteral("15.50"));  // amount
}

TEST_F(RollFaceTest, ValueRunsPastFurtherColonsAndALaterCellWins)
{
    Draw(Roll({{"invoiceLists", QStringLiteral("commodityName:型号:X1&0_0&quantity:1&0_0&quantity:3&0_0&amount:2:5")}}));
    const auto names = GoodsNames();
    ASSERT_EQ(names.size(), 1u);
    // Just the first colon parts key and value, so the name keeps its own. The amount \"2:5\" is
    // read as a number only up to its colon and shows 2.00.
    EXPECT_EQ(names[0].text, QStringLiteral("型号:X1"));
    EXPECT_EQ(TextAt(names[0].rect.top, 456), QStringLiteral("3.00"));
    EXPECT_EQ(TextAt(names[0].rect.top, 608), QStringLiteral("2.00"));
}

TEST_F(RollFaceTest, InputPageSkipsCellsWithoutAValue)
{
    // Two ways of having no value: \"quantity:\" ends at its colon, \"amount\" has none. The
    // default variant writes 0.00 for both, the input page leaves them blank, and a filled cell
    // looks the same in both variants.
    const InvoiceInfo invoice = Roll({{"invoiceLists", QStringLiteral("commodityName:笔&0_0&quantity:&0_0&amount&0_0&unitPrice:4")}});
    Draw(invoice);
    const int top = GoodsNames().at(0).rect.top;
    EXPECT_EQ(TextAt(top, 456), QStringLiteral("0.00"));
    EXPECT_EQ(TextAt(top, 608), QStringLiteral("0.00"));

    InvoiceFaceRenderer inputRenderer(FaceVariant::InputPage);
    inputRenderer.SetInvoiceInfo(invoice);
    // The second renderer records into the same canvas, and TextAt returns the first match, so the
    // earlier zeros have to go.
    m_canvas.clear();
    inputRenderer.DrawInvoiceFace(m_canvas, {0, 0, 760, 1778}, true);
    EXPECT_EQ(TextAt(top, 456), QString());
    EXPECT_EQ(TextAt(top, 608), QString());
    EXPECT_EQ(TextAt(top, 304), QStringLiteral("4.00"));
}

TEST_F(RollFaceTest, MissingAndValuelessCells)
{
    // A key without a value still makes a row. The quantity that is named but valueless shows
    // 0.00, while the price that is not named at all is drawn as an empty text.
    Draw(Roll({{"invoiceLists", QStringLiteral("commodityName&0_0&quantity")}}));
    const auto names = GoodsNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, QString());
    // Counted instead of looked up, to prove that one text stands in the cell and not several on
    // top of each other.
    int quantities = 0;
    int prices = 0;
    for (const FaceOp& op : m_canvas.texts()) {
        if (op.rect.top == names[0].rect.top && op.rect.left == 456)
            quantities += op.text == u"0.00";
        if (op.rect.top == names[0].rect.top && op.rect.left == 304)
            prices += op.text.isEmpty();
    }
    EXPECT_EQ(quantities, 1);
    EXPECT_EQ(prices, 1);
}

TEST_F(RollFaceTest, EmptyRowsBetweenSeparators)
{
    Draw(Roll({{"invoiceLists", QStringLiteral("commodityName:A&&")}}));
    // A separator at the end opens no further row, but two in succession enclose an empty one.
    // That row takes a full line of height, which puts B two steps of 59 below A.
    EXPECT_EQ(GoodsNames().size(), 1u);
    Draw(Roll({{"invoiceLists", QStringLiteral("commodityName:A&&&&commodityName:B")}}));
    const auto names = GoodsNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2].rect.top - names[0].rect.top, 118);
}

TEST_F(RollFaceTest, LowerBlockStaysAtTheBottom)
{
    Draw(Roll({{"checkCode", QStringLiteral("12345")}}));
    // Copied out of the recording, so that it can be compared after the next draw.
    const FaceRect alone = m_canvas.findText(QStringLiteral("校验码 "))->rect;
    EXPECT_EQ(alone, (FaceRect{0, 1667, 760, 1741}));
    QStringList many;
    // Sixty rows of 59 come to 3540, about twice the strip's height, so the list must run through
    // the lower block without pushing it down.
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("commodityName:货物%1").arg(i);
    Draw(Roll({{"checkCode", QStringLiteral("12345")}, {"invoiceLists", many.join(QStringLiteral("&&"))}}));
    EXPECT_EQ(m_canvas.findText(QStringLiteral("校验码 "))->rect, alone);
    EXPECT_EQ(m_canvas.findText(QStringLiteral("合计金额(大写) "))->rect.bottom, 1741 - 48);
    EXPECT_GT(GoodsNames().back().rect.top, 1778);  // past the strip, as the paper would run on
}

TEST_F(RollFaceTest, WrappedNameLeavesOutALastLineThatDoesNotFit)
{
    // Words a little wider than the box break inside and leave a short remainder on a line of its
    // own, so the name needs nearly twice the lines its width suggests and the box, sized from the
    // width, cannot hold them all.
    Draw(Roll({{"salesName", QStringLiteral("W")}}));
    const FaceOp* probe = m_canvas.findText(QStringLiteral("W"));
    ASSERT_NE(probe, nullptr);
    FaceFontResolver fonts;
    const QFont font = fonts.resolve(probe->font);
    const QFontMetrics metrics(font);
    QString word = QStringLiteral("W");
    // Ends with the shortest run of W that is wider than the box. A word of that length cannot
    // stand on one line, so the forty words make the eighty lines expected below.
    while (metrics.horizontalAdvance(word) <= probe->rect.width())
        word += QLatin1Char('W');
    const QString name = QStringList(40, word).join(QLatin1Char(' '));

    Draw(Roll({{"salesName", name}}));
    const FaceOp* box = m_canvas.findText(name);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->kind, FaceOp::Kind::WrappedText);
    // The height limit is far beyond what eighty lines need, so this layout leaves none out and
    // serves as the measure for the drawn one.
    const auto all = LayOutWrappedText(font, name, box->rect.width(), 1 << 20);
    ASSERT_EQ(all.size(), 80u);
    ASSERT_LT(box->lines.size(), all.size());
    ASSERT_FALSE(box->lines.empty());
    for (size_t i = 0; i < box->lines.size(); ++i)
        EXPECT_EQ(box->lines[i], all[i].text);
    // The first line left out really would have crossed the lower edge. The check above that fewer
    // lines were drawn keeps this index valid.
    EXPECT_GT(all[box->lines.size()].top + all[box->lines.size()].height, box->rect.height());
}

TEST_F(RollFaceTest, TooWideTargetLeavesTheSidesUnpainted)
{
    m_renderer.SetInvoiceInfo(Roll({}));
    const QImage image = PaintWithoutWatermark({1000, 400}, Qt::red, QRect(0, 0, 1000, 400));
    // The strip covers 414 to 586 here, so x = 100 lies beside it and x = 420 just inside.
    EXPECT_EQ(image.pixelColor(100, 200), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(420, 395), QColor(Qt::white));
}

}  // namespace
