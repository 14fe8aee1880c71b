/*
 * Tests the goods list at two levels. The sheet tests lay out rows and a record for a fixed client
 * area and read the resulting drawing operations back, comparing rectangles with positions worked
 * out here from the same unit and column fractions. The dialog tests show a real window over 200
 * rows and check its scroll range, its wheel steps and that the painted view matches the sheet.
 * Text heights are measured with a recording canvas, as they depend on the font.
 */
#include "FaceTestRecords.h"

#include "invoiceface/CDlgShowVirtualImageSalesList.h"
#include "invoiceface/GoodsListSheet.h"
#include "invoiceface/GoodsListSheetView.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using facetest::Record;

namespace {

// A client area of 1000 × 700 gives the drawing rectangle (50, 63, 952, 630): W = 902, u = 25.
const QSize kClient(1000, 700);
constexpr int kLeft = 50;
constexpr int kTop = 63;
constexpr int kWidth = 902;
constexpr int kUnit = 25;

// The product is cut to a whole pixel before the left edge is added: 0.3 gives 270.6, so 50 + 270
// = 320. Rounding instead would put some expected edges one pixel off.
int Column(double fraction)
{
    return kLeft + static_cast<int>(fraction * kWidth);
}

GoodsRows Rows(std::initializer_list<QString> texts)
{
    QStringList rows;
    for (const QString& text : texts)
        rows << text;
    return ParseGoodsRows(rows.join(QStringLiteral("&&")), QStringLiteral(" "));
}

std::vector<FaceOp> TextsOf(const GoodsListSheet& sheet)
{
    std::vector<FaceOp> texts;
    for (const FaceOp& op : sheet.Ops())
        if (op.kind == FaceOp::Kind::Text)
            texts.push_back(op);
    return texts;
}

// Returns the first text equal to the whole string, or nullptr. The pointer leads into the sheet's
// own operations, so the sheet must outlive it.
const FaceOp* Find(const GoodsListSheet& sheet, const QString& text)
{
    for (const FaceOp& op : sheet.Ops())
        if (op.kind == FaceOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

// Height of the title line, from which the expected tops below are counted. The font must stay the
// same as the sheet's title font, or those positions all shift.
int TitleHeight()
{
    RecordingFaceCanvas canvas;
    canvas.setFont(FaceFont::Cell("黑体", 27, 600));
    return canvas.textExtent("中文").height();
}

TEST(GoodsListSheet, EmptyListAndRecordGiveHeadingsTotalsAndTheirRulesOnly)
{
    const GoodsListSheet sheet(GoodsRows(), InvoiceInfo(), kClient);
    // With no header lines the table starts 80 below the title. The headings take 27 pixels, and
    // with no goods rows the subtotal follows them directly.
    const int tableTop = kTop + TitleHeight() + 80;
    const int bodyTop = tableTop + 27;
    const FaceOp* heading = Find(sheet, "货物(劳务)名称");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->rect, (FaceRect{Column(0.05), tableTop, Column(0.3), bodyTop}));
    EXPECT_EQ(Find(sheet, "小计")->rect, (FaceRect{kLeft, bodyTop, Column(0.05), bodyTop + kUnit}));
    EXPECT_EQ(Find(sheet, "总计")->rect.top, bodyTop + kUnit);
    for (const FaceOp& op : TextsOf(sheet)) {
        EXPECT_FALSE(op.text.startsWith("购买方") || op.text.startsWith("所属") || op.text.startsWith("填开日期"))
            << op.text.toStdString();
    }
    // Remarks box one unit high; verticals only over the headings, the totals and the remarks.
    const int remarksTop = bodyTop + 2 * kUnit;
    // Uprights at different columns share the same top and bottom, so the set keeps one entry for
    // each band of the table rather than one for each line.
    std::set<std::pair<int, int>> spans;
    for (const FaceOp& op : sheet.Ops())
        if (op.kind == FaceOp::Kind::Line && op.from.x() == op.to.x())
            spans.insert({op.from.y(), op.to.y()});
    const std::set<std::pair<int, int>> expected = {{tableTop, bodyTop},
                                                   {bodyTop, bodyTop + kUnit},
                                                   {bodyTop + kUnit, remarksTop},
                                                   {remarksTop, remarksTop + kUnit}};
    EXPECT_EQ(spans, expected);
    const FaceOp* remarks = Find(sheet, "备注");
    EXPECT_EQ(remarks->rect, (FaceRect{kLeft, remarksTop, Column(0.05), remarksTop + kUnit}));
    EXPECT_EQ(Find(sheet, "销售方（章）:")->rect.top, remarksTop + 3 * kUnit);
    // Below the remarks top come three units, then 80 and 140: 75 + 220 = 295 pixels to the end of
    // the sheet.
    EXPECT_EQ(sheet.ContentHeight(), remarksTop + 3 * kUnit + 80 + 140);
}

TEST(GoodsListSheet, HeaderLinesAndNumberAfterTheCode)
{
    const InvoiceInfo invoice = Record(1, {{"purchaserName", "买方"}, {"invoiceCode", "3100"}, {"invoiceNumber", "0001"}});
    const GoodsListSheet sheet(GoodsRows(), invoice, kClient);
    const FaceOp* code = Find(sheet, "所属增值税专用发票代码:3100");
    const FaceOp* number = Find(sheet, "号码:0001");
    ASSERT_TRUE(code && number);
    // The number has no fixed column: it starts 20 pixels after the code's text, on the same line,
    // so a longer code pushes it right.
    EXPECT_EQ(number->rect.left, code->rect.right + 20);
    EXPECT_EQ(number->rect.top, code->rect.top);
    const int lineHeight = code->rect.height();
    EXPECT_EQ(code->rect.top, kTop + TitleHeight() + 60 + 2 * lineHeight);
    // The header takes three line heights here, and the table moves down by as much from its place
    // in the empty sheet.
    EXPECT_EQ(Find(sheet, "货物(劳务)名称")->rect.top, kTop + TitleHeight() + 80 + 3 * lineHeight);

    // Field order in the record matters: with the number first there is no code to follow yet, so
    // it starts 20 from the left edge, at 70.
    const GoodsListSheet numberFirst(GoodsRows(), Record(1, {{"invoiceNumber", "0001"}, {"invoiceCode", "3100"}}),
                                     kClient);
    EXPECT_EQ(Find(numberFirst, "号码:0001")->rect.left, kLeft + 20);
}

TEST(GoodsListSheet, WrappedNamesTakeEveryLineTheyNeed)
{
    const QString longName = QString(60, QChar(u'货'));
    // The quantity is 2 so that the search for "1" below can only meet the first row's number.
    const GoodsListSheet sheet(Rows({"commodityName:" + longName + "&0_0&quantity:2", "commodityName:笔"}),
                               InvoiceInfo(), kClient);
    const int bodyTop = kTop + TitleHeight() + 80 + 27;
    QString shown;
    std::vector<FaceOp> nameLines;
    // Name lines are known by their left edge, 3 pixels inside the column at 95, which leaves out
    // the heading that starts at 95 itself. Joined in drawing order they must give the whole name
    // back, with no character lost at a break.
    for (const FaceOp& op : TextsOf(sheet))
        if (op.rect.left == Column(0.05) + 3 && op.text != "笔") {
            shown += op.text;
            nameLines.push_back(op);
        }
    EXPECT_EQ(shown, longName);
    // Stops here if the name did not wrap, since the step is read from the second line.
    ASSERT_GE(nameLines.size(), 3u);
    // Each line sits (h + 2) below the previous one; the row is u + n(h + 2) high.
    const int step = nameLines[1].rect.top - nameLines[0].rect.top;
    const int n = static_cast<int>(nameLines.size());
    EXPECT_EQ(Find(sheet, "笔")->rect.top, bodyTop + kUnit + n * step);
    // The number is centred over the name's lines: with four lines it sits one and a half steps
    // below the row's top.
    EXPECT_EQ(Find(sheet, "1")->rect.top, bodyTop + ((n - 1) * step) / 2);
}

TEST(GoodsListSheet, ThreeLineNameCentresItsNumberOnTheSecondLine)
{
    // Wide enough for a little over two lines of the name column.
    RecordingFaceCanvas canvas;
    canvas.setFont(FaceFont::Cell("黑体", 15));
    QString name;
    // The name column is 225.5 pixels wide, less 15 for its margins, so the name grows until it
    // passes 2.4 × 210.5 = 505.2 pixels and needs a third line.
    while (canvas.textExtent(name).width() <= 2.4 * (0.25 * kWidth - 15))
        name += QChar(u'名');
    const GoodsListSheet sheet(Rows({"commodityName:" + name, "commodityName:下"}), InvoiceInfo(), kClient);
    const int bodyTop = kTop + TitleHeight() + 80 + 27;
    const int lineStep = canvas.textExtent(name).height() + 2;
    EXPECT_EQ(Find(sheet, "下")->rect.top, bodyTop + kUnit + 3 * lineStep);
    // With three lines the offset is (3 - 1) × step / 2, exactly one step.
    EXPECT_EQ(Find(sheet, "1")->rect.top, bodyTop + lineStep);
}

TEST(GoodsListSheet, UnitPricesAndTaxRates)
{
    // Prices are cut after two decimals, not rounded: 12.3456 would round to 12.35. Shorter ones
    // are not padded, and a blank stays a blank.
    const std::vector<std::pair<QString, QString>> prices = {
        {"12.3456", "12.34"}, {"12.5", "12.5"}, {"100", "100"}, {" ", " "}};
    for (const auto& [value, shown] : prices)
        EXPECT_EQ(GoodsListSheet::UnitPriceText(value), shown) << value.toStdString();
    // A plain number is a fraction of one, so "1" reads 100% and not 1%. A value that already has
    // its percent sign, or is a word, passes unchanged.
    const std::vector<std::pair<QString, QString>> rates = {
        {"0.13", "13%"}, {"0.09", "9%"}, {"0.1", "10%"}, {"0", "0%"},     {"1", "100%"},
        {"0.065", "6.5%"}, {"13%", "13%"}, {"免税", "免税"}, {" ", " "}, {"", ""}};
    for (const auto& [value, shown] : rates)
        EXPECT_EQ(GoodsListSheet::TaxRateText(value), shown) << value.toStdString();

    const GoodsListSheet sheet(Rows({"unitPrice:12.3456&0_0&taxRate:0.13&0_0&tax:1.60"}), InvoiceInfo(), kClient);
    // The price ends at the right edge of its column, 681, the rate starts at 798 and the tax ends
    // at the table's right border.
    EXPECT_EQ(Find(sheet, "12.34")->rect.right, Column(0.7));
    EXPECT_EQ(Find(sheet, "13%")->rect.left, Column(0.83));
    EXPECT_EQ(Find(sheet, "1.60")->rect.right, 952);
}

TEST(GoodsListSheet, TotalsShowTheRecordsAmounts)
{
    const GoodsListSheet sheet(Rows({"commodityName:笔"}),
                               Record(1, {{"amountTax", "113.00"}, {"totalTax", "13.00"}, {"billingDate", "2024-03-01"}}),
                               kClient);
    int amounts = 0;
    // The goods row carries no amounts, so the matches come from the totals: two values in the
    // subtotal row and again in the total row make four.
    for (const FaceOp& op : TextsOf(sheet))
        amounts += op.text == "113.00" || op.text == "13.00";
    EXPECT_EQ(amounts, 4);
    EXPECT_NE(Find(sheet, "填开日期:2024-03-01"), nullptr);
}

TEST(GoodsListSheet, TwentyThousandRowsStayAListOfOperations)
{
    QStringList rows;
    for (int i = 0; i < 20000; ++i)
        rows << QStringLiteral("commodityName:办公用品%1&0_0&quantity:%1&0_0&unitPrice:1.5&0_0&amount:%1.50").arg(i);
    const GoodsListSheet sheet(ParseGoodsRows(rows.join("&&"), " "), InvoiceInfo(), kClient);
    EXPECT_GT(sheet.ContentHeight(), 20000 * kUnit);
    // Five texts a row and a fixed frame: nothing grows with the sheet's height in pixels.
    EXPECT_LE(sheet.Ops().size(), 20000u * 5 + 100);
    // Quantities stop at 19999, so this text can only be the last row's number.
    EXPECT_NE(Find(sheet, "20000"), nullptr);
}

class GoodsListDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStringList rows;
        for (int i = 0; i < 200; ++i)
            rows << QStringLiteral("commodityName:货物%1").arg(i);
        // 200 rows make the sheet longer than the window, which the scroll tests need.
        m_dialog = std::make_unique<CDlgShowVirtualImageSalesList>(ParseGoodsRows(rows.join("&&"), " "),
                                                                   Record(1, {}), nullptr);
        m_dialog->show();
        // The view must have its final size before the tests read the sheet or the scroll range.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_bar = m_dialog->SheetView()->verticalScrollBar();
    }

    // Sends the event straight to the viewport and returns once it is handled, so the bar can be
    // read at once. A negative angle scrolls down; 120 is one notch.
    void Wheel(int angle)
    {
        QWidget* viewport = m_dialog->SheetView()->viewport();
        QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }

    std::unique_ptr<CDlgShowVirtualImageSalesList> m_dialog;
    // Belongs to the view inside the dialog and is valid only as long as the dialog is.
    QScrollBar* m_bar = nullptr;
};

TEST_F(GoodsListDialog, FixedSizeCaptionAndOneLayout)
{
    EXPECT_EQ(m_dialog->windowTitle(), "货物清单");
    EXPECT_EQ(m_dialog->minimumSize(), m_dialog->maximumSize());
    EXPECT_EQ(CDlgShowVirtualImageSalesList::PreferredSize(1.0, {1920, 1080}), QSize(1128, 752));
    // At scale 1.5 the width is 1128 × 1.5 = 1692, but the height would be 1128 and is held to the
    // screen's 1080.
    EXPECT_EQ(CDlgShowVirtualImageSalesList::PreferredSize(1.5, {1920, 1080}), QSize(1692, 1080));
    const GoodsListSheet* sheet = m_dialog->SheetView()->Sheet();
    ASSERT_NE(sheet, nullptr);
    // The layout uses the viewport's width, not the dialog's, so the scroll bar covers no column.
    EXPECT_EQ(sheet->Width(), m_dialog->SheetView()->viewport()->width());
    EXPECT_EQ(m_bar->maximum(), sheet->ContentHeight() - m_dialog->SheetView()->viewport()->height());
}

TEST_F(GoodsListDialog, ScrollsByLinesPagesAndWheelTurns)
{
    // One notch moves 500 pixels and other angles move in proportion, so 60 gives 250. The values
    // run on from each other: 500, 1500, 1000, 1250, then 1260 after a single step of 10.
    Wheel(-120);
    EXPECT_EQ(m_bar->value(), 500);
    Wheel(-240);
    EXPECT_EQ(m_bar->value(), 1500);
    Wheel(120);
    EXPECT_EQ(m_bar->value(), 1000);
    Wheel(-60);
    EXPECT_EQ(m_bar->value(), 1250);
    m_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_bar->value(), 1260);
    m_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(m_bar->value(), 1260 - m_dialog->SheetView()->viewport()->height());
    // A hundred notches would go far above the top; the bar stops at 0, and below at its maximum.
    Wheel(120 * 100);
    EXPECT_EQ(m_bar->value(), 0);
    Wheel(-120 * 1000);
    EXPECT_EQ(m_bar->value(), m_bar->maximum());
}

TEST_F(GoodsListDialog, PaintsTheSheetAtTheScrolledPosition)
{
    m_bar->setValue(0);
    const QImage top = m_dialog->SheetView()->viewport()->grab().toImage();
    m_bar->setValue(m_bar->maximum());
    const QImage bottom = m_dialog->SheetView()->viewport()->grab().toImage();
    EXPECT_FALSE(top == bottom);
    EXPECT_EQ(top.pixelColor(2, 2), QColor(Qt::white));
}

TEST_F(GoodsListDialog, DrawSalesListDrawsTheWholeSheetFromTheRectanglesCorner)
{
    QWidget* viewport = m_dialog->SheetView()->viewport();
    const GoodsListSheet* sheet = m_dialog->SheetView()->Sheet();
    ASSERT_NE(sheet, nullptr);
    const QPoint corner(5, 7);
    // The image has room for the whole sheet plus the corner's offset, and the red fill shows
    // where nothing was drawn.
    QImage drawn(viewport->width() + corner.x(), sheet->ContentHeight() + corner.y(), QImage::Format_RGB32);
    drawn.fill(Qt::red);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&drawn);
        m_dialog->DrawSalesList(painter, QRect(corner, viewport->size()));
    }
    EXPECT_EQ(m_dialog->m_nContentHeight, sheet->ContentHeight());
    EXPECT_EQ(m_dialog->m_nPageHeight, viewport->height());
    EXPECT_EQ(drawn.pixelColor(corner.x() - 1, corner.y() - 1), QColor(Qt::red));

    // The view scrolled to either end shows the same pixels.
    for (const int position : {0, m_bar->maximum()}) {
        m_bar->setValue(position);
        // Images of different formats never compare equal, so the grab is brought to the format of
        // the drawn image.
        const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // At the maximum position the copied part ends exactly at the sheet's last line, because
        // the maximum is the content height less the viewport's.
        EXPECT_EQ(drawn.copy(QRect(corner + QPoint(0, position), viewport->size())), shown) << position;
    }
}

}  // namespace
