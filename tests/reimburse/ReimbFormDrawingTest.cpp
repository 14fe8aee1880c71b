// The forms as drawn: what lies where, read from a recording canvas.

#include "ReimburseTestBills.h"

#include "foundation/AmountToChMoney.h"
#include "invoiceface/QPainterFaceCanvas.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/StaticTextFaceCanvas.h"
#include "reimburse/VisibleAreaFaceCanvas.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <map>

using namespace reimbtest;

namespace {

// Drawing area shared by most tests here. The right edge 666 expected in
// GeneralTotalInCapitalsAndDigitBoxes was worked out from the width of 700, so another width needs
// another number there.
const QRect kPaper(0, 0, 700, 1200);

// Draws one bill at a time and keeps the result: the recorded operations in canvas, the editable
// cells in layout. The next Draw replaces both, so a test comparing two drawings copies the number
// or rectangle it needs before drawing again.
class FormDrawingTest : public ReimburseFixture
{
protected:
    RecordingFaceCanvas& Draw(const ReimbBillInfo& bill, const QRect& rect = kPaper)
    {
        page.SetBill(bill);
        // The figures come in after SetBill has returned, so the drawing waits for them. EXPECT
        // rather than ASSERT, because a fatal assertion needs a void function and this one returns
        // a reference.
        EXPECT_TRUE(FiguresIn(page));
        // Without this, findText could meet a text left over from the bill drawn before.
        canvas.clear();
        layout = bill.reimbursementTypeCode == 1 ? page.DrawTravelForm(canvas, rect) : page.DrawGeneralForm(canvas, rect);
        return canvas;
    }
    FaceRect RectOf(const QString& text) const
    {
        const FaceOp* op = canvas.findText(text);
        // A missing text fails with its wording and yields a zero rectangle, so the test runs on
        // to its other checks instead of reading through a null pointer.
        EXPECT_NE(op, nullptr) << text.toStdString();
        return op ? op->rect : FaceRect{};
    }
    bool Drawn(const QString& text) const { return canvas.findText(text) != nullptr; }
    // The texts drawn exactly in the band from top to bottom, by their left edge.
    std::map<int, QString> TextsInBand(int top, int bottom) const
    {
        // The map sorts by left edge, so walking it reads the row from left to right. Two texts
        // with the same left edge in one band would leave only the one drawn later.
        std::map<int, QString> found;
        for (const FaceOp& op : canvas.texts())
            if (op.rect.top == top && op.rect.bottom == bottom)
                found[op.rect.left] = op.text;
        return found;
    }

    CPageBillinputReimMain page;
    RecordingFaceCanvas canvas;
    ReimbFormLayout layout;
};

// Gives each invoice a fee type of its own and lists that type in the settings, so the form gets
// one row per invoice. The types are appended to the shared settings, so callers clear
// m_vecFeeType first.
ReimbBillInfo GeneralBillOf(int rows, double perRow)
{
    ReimbBillInfo bill = Bill(2);
    for (int i = 0; i < rows; ++i) {
        const QString feeType = QStringLiteral("费用%1").arg(i);
        theConfig.m_vecFeeType.push_back(FeeTypeInfo{feeType, {}});
        bill.invoices.push_back(Invoice(feeType, QString::number(perRow, 'f', 2), i + 1));
    }
    return bill;
}

}  // namespace

TEST_F(FormDrawingTest, GeneralGridHasAtLeastSixFeeRows)
{
    // Rows filled and rows expected: three fee types are padded to six rows, nine are drawn as
    // nine.
    for (const auto& [rows, n] : {std::pair{3, 6}, std::pair{9, 9}}) {
        SCOPED_TRACE(rows);
        theConfig.m_vecFeeType.clear();
        Draw(GeneralBillOf(rows, 1));
        const FaceRect feeHeader = RectOf(QStringLiteral("费用类型"));
        const FaceRect countHeader = RectOf(QStringLiteral("张数"));
        // The header's height serves as the row height; the positions below are counted in it,
        // from the top of the header.
        const int R = feeHeader.height();
        int rowLines = 0;
        // Only horizontal lines running from the left of the fee type column to the right of the
        // count column are row lines. Each comparison adds 0 or 1.
        for (const FaceOp& op : canvas.opsOf(FaceOp::Kind::Line))
            rowLines += op.from.x() == feeHeader.left && op.to.x() == countHeader.right && op.from.y() == op.to.y();
        EXPECT_EQ(rowLines, n);
        // The capitals band starts below n + 1 body rows.
        EXPECT_EQ(RectOf(QStringLiteral("金额小写")).top, feeHeader.top + (n + 2) * R);
        // The header takes row 0, so the last fee type lies at row number rows: 费用2 at 3 * R with
        // three types, while the capitals band then starts at 8 * R.
        EXPECT_EQ(RectOf(QStringLiteral("费用%1").arg(rows - 1)).top, feeHeader.top + rows * R);
    }
}

TEST_F(FormDrawingTest, GeneralTotalInCapitalsAndDigitBoxes)
{
    struct Case
    {
        double total;
        QString capitals;
        QString boxes;  // the nine digit boxes, blank where empty; empty when no boxes are drawn
        QString figures;
    };
    // The yuan sign takes a box as well. 1234.50 has six digits, so with the sign seven of nine
    // boxes are filled and two stay blank on the left. 999999.99 fills all nine. 1234567.80 would
    // need ten, so it is written as one text instead.
    const std::vector<Case> cases = {
        {1234.5, "申请金额（大写）:壹仟贰佰叁拾肆圆伍角", "  ¥123450", ""},
        {0, "申请金额（大写）:", "       ¥0", ""},
        {999999.99, "申请金额（大写）:" + AmountToChMoney(999999.99), "¥99999999", ""},
        {1234567.8, "申请金额（大写）:" + AmountToChMoney(1234567.8), "", "¥1,234,567.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        theConfig.m_vecFeeType.clear();
        // The zero total comes from a bill without invoices, not from an invoice over 0.
        Draw(c.total == 0 ? Bill(2) : GeneralBillOf(1, c.total));
        EXPECT_TRUE(Drawn(c.capitals)) << c.capitals.toStdString();
        const FaceRect upperFiguresLabel = RectOf(QStringLiteral("金额小写"));
        if (c.boxes.isEmpty()) {
            // The unit heading 万 stands for the whole grid of boxes: where it is absent, no boxes
            // were drawn, and the figures fill the band right of the label.
            EXPECT_FALSE(Drawn(QStringLiteral("万")));
            EXPECT_EQ(RectOf(c.figures), (FaceRect{upperFiguresLabel.right, upperFiguresLabel.top, 666 /* 700 less 5 % of 665 */,
                                                   upperFiguresLabel.bottom}));
            continue;
        }
        const FaceRect firstUnit = RectOf(QStringLiteral("佰"));
        const std::map<int, QString> units = TextsInBand(firstUnit.top, firstUnit.bottom);
        // The digits lie in the band directly below the units and have the same height.
        const std::map<int, QString> digits = TextsInBand(firstUnit.bottom, firstUnit.bottom + firstUnit.height());
        QString unitRow, boxRow;
        for (const auto& [left, unit] : units) {
            unitRow += unit;
            // A digit is matched to its unit by an equal left edge, so a digit even one pixel off
            // counts as a blank box and fails the comparison.
            boxRow += digits.count(left) ? digits.at(left) : QStringLiteral(" ");
        }
        EXPECT_EQ(unitRow, QStringLiteral("佰拾万仟佰拾元角分"));
        EXPECT_EQ(boxRow, c.boxes);
        EXPECT_EQ(units.begin()->first, upperFiguresLabel.right);
    }
}

TEST_F(FormDrawingTest, GeneralHeadingLinesOnlyWhenFilled)
{
    ReimbBillInfo bill = Bill(2);
    Draw(bill);
    EXPECT_TRUE(Drawn(QStringLiteral("杭州青禾贸易有限公司")));
    EXPECT_FALSE(Drawn(QStringLiteral("项目名称:  ")));
    // Taken from the bill without the optional lines, as the base from which the shift is measured
    // after the second drawing.
    const int withoutLines = RectOf(QStringLiteral("报销部门")).top;

    bill.billName = QStringLiteral("三月报销");
    bill.subject = QStringLiteral("客户拜访");
    bill.business = QStringLiteral("华东");
    Draw(bill);
    const FaceRect project = RectOf(QStringLiteral("项目名称:客户拜访  "));
    EXPECT_TRUE(Drawn(QStringLiteral("业务线:华东  ")));
    // Bill name, subject and business add one line each, which moves the grid down by three line
    // heights.
    EXPECT_EQ(RectOf(QStringLiteral("报销部门")).top, withoutLines + 3 * project.height());
    // The department runs downwards, one character a line.
    const FaceRect first = RectOf(QStringLiteral("财"));
    const FaceRect last = RectOf(QStringLiteral("部"));
    EXPECT_EQ(first.left, last.left);
    // First and last character are two lines apart, so exactly one character stands between them.
    EXPECT_EQ(last.top - first.top, 2 * first.height());
}

TEST_F(FormDrawingTest, TravelGridGrowsWithTripsAndFees)
{
    ReimbBillInfo bill = Bill(1);
    std::vector<TravelAllopatry> trips;
    // Stops at nine, because the day is written as a 0 followed by one digit.
    for (int i = 0; i < 9; ++i)
        trips.push_back(Trip(QStringLiteral("2024-03-0%1").arg(i + 1), QStringLiteral("2024-03-0%1").arg(i + 1), "10"));
    bill.invoices = {TripInvoice(trips), Invoice("住宿费", "1", 2), Invoice("餐费", "2", 3), Invoice("会务费", "3", 4)};
    Draw(bill);
    const FaceRect purpose = RectOf(QStringLiteral("出差事由:"));
    const int y0 = purpose.top;
    const int R = purpose.height();
    // Three rows stand above the body, and the nine trips decide its length, so the subtotal comes
    // at row 12. Trips and fees start side by side at row 3: the third fee is at row 5, the ninth
    // trip at row 11.
    EXPECT_EQ(RectOf(QStringLiteral("小        计")).top, y0 + (9 + 3) * R);
    EXPECT_EQ(RectOf(QStringLiteral("住宿费")).top, y0 + 3 * R);
    EXPECT_EQ(RectOf(QStringLiteral("会务费")).top, y0 + 5 * R);
    EXPECT_EQ(RectOf(QStringLiteral("03-09")).top, y0 + 11 * R);
    EXPECT_EQ(RectOf(QStringLiteral("补贴天数")).top, y0 + 3 * R);
    EXPECT_TRUE(Drawn(QStringLiteral("出 发")));

    bill.invoices = {};
    Draw(bill);
    // Without trips or fees the body still has six rows, which puts the subtotal at row 9.
    EXPECT_EQ(RectOf(QStringLiteral("小        计")).top, RectOf(QStringLiteral("出差事由:")).top + (6 + 3) * R);
}

TEST_F(FormDrawingTest, TravelCellsOfServiceFigures)
{
    ReimbBillInfo bill = Bill(1, 4);
    // Odd values on purpose: an arrival day without a year, a zero, an empty and a negative
    // amount, and a count of 0. The bill has no invoices, so what is drawn comes from billInfo as
    // set here.
    bill.billInfo.allopatry = {Trip("2024-03-05", "3-6", "0", 0), Trip("2024-03-07", "2024-03-08", "", 1),
                               Trip("2024-03-09", "2024-03-09", "-5", 2)};
    TravelFee fee;
    fee.feeType = QStringLiteral("空费用");
    fee.amount = QStringLiteral("0");
    fee.invCount = 0;
    bill.billInfo.fee = {fee};
    bill.billInfo.allopatryAmount = QStringLiteral("1000");
    bill.billInfo.subsidyAmount = QStringLiteral("234.5");
    // An amount that is no number counts as zero in the total: 1000 + 234.5 + 0 gives the 1,234.50
    // expected below.
    bill.billInfo.feeAmount = QStringLiteral("x");
    Draw(bill);

    const FaceRect purpose = RectOf(QStringLiteral("出差事由:"));
    const int R = purpose.height();
    const std::map<int, QString> firstRow = TextsInBand(purpose.top + 3 * R, purpose.top + 4 * R);
    QStringList cells;
    for (const auto& [left, text] : firstRow)
        cells << text;
    // The trip's count and amount of zero leave their cells empty, whereas the fee's are written
    // as 0 and 0.00. The arrival day 3-6 lacks a year and is shown unshortened.
    EXPECT_EQ(cells, (QStringList{"03-05", "杭州", "3-6", "北京", "火车", "", "", "补贴天数", "0.0", "空费用", "0", "0.00"}));
    const std::map<int, QString> thirdRow = TextsInBand(purpose.top + 5 * R, purpose.top + 6 * R);
    EXPECT_TRUE(std::any_of(thirdRow.begin(), thirdRow.end(), [](const auto& cell) { return cell.second == "2"; }));
    // The negative amount appears neither as -5.00 nor as 5.00, though the count of 2 beside it is
    // still shown.
    EXPECT_FALSE(std::any_of(thirdRow.begin(), thirdRow.end(), [](const auto& cell) { return cell.second.contains("5.00"); }));
    EXPECT_TRUE(Drawn(QStringLiteral("¥1,234.50")));
    EXPECT_TRUE(Drawn(AmountToChMoney(1234.5)));
    EXPECT_EQ(page.GetBill().totalAcount, QStringLiteral("1234.50"));
    EXPECT_TRUE(layout.editCells.empty());
}

TEST_F(FormDrawingTest, EditableCellsByFormAndPayeeSwitch)
{
    const QStringList payeeKeys{"其他信息", "开户银行", "收款人姓名/账号名称", "账号"};
    struct Case
    {
        int type;
        int state;
        int payeeSwitch;
        QStringList keys;
    };
    // State 1 makes cells editable, and the travel form has three more than the general one. With
    // the payee switch off only 其他信息 remains of the payee keys; in states 2 and 3 no cell is left.
    const std::vector<Case> cases = {
        {2, 1, 1, payeeKeys},
        {2, 1, 0, {"其他信息"}},
        {1, 1, 1, payeeKeys + QStringList{"days", "subsidyAmount", "出差事由"}},
        {1, 1, 0, {"其他信息", "days", "subsidyAmount", "出差事由"}},
        {1, 2, 1, {}},
        {2, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.state << " switch " << c.payeeSwitch);
        theConfig.m_InvoiceSetups.payeeSwitch = c.payeeSwitch;
        Draw(Bill(c.type, c.state));
        QStringList keys;
        for (const auto& [key, cell] : layout.editCells)
            keys << key;
        QStringList expected = c.keys;
        std::sort(expected.begin(), expected.end());
        // Both lists are sorted, since only the set of keys matters and the layout has an order of
        // its own.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, expected);
        const auto fills = canvas.opsOf(FaceOp::Kind::Fill);
        // As many fills in the tint colour as editable cells, so no other field looks as if it
        // could be edited.
        EXPECT_EQ(std::count_if(fills.begin(), fills.end(), [](const FaceOp& op) { return op.color == QColor(200, 255, 255); }),
                  c.keys.size());
    }
}

TEST_F(FormDrawingTest, RemarksShowStoredBankDataWithoutBlanks)
{
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    ReimbBillInfo bill = Bill(2);
    bill.openingBank = QStringLiteral("中国 银行");
    bill.accountNo = QStringLiteral("6222 0000");
    bill.payee = QStringLiteral("赵 磊");
    Draw(bill);
    // The text's rectangle equals the edit cell, so an editor placed on that cell covers the text
    // exactly. Bank and account are drawn without blanks, the payee with them, and the stored
    // account keeps its blank.
    EXPECT_EQ(RectOf(QStringLiteral("中国银行")), layout.editCells.at(QStringLiteral("开户银行")));
    EXPECT_EQ(RectOf(QStringLiteral("62220000")), layout.editCells.at(QStringLiteral("账号")));
    EXPECT_TRUE(Drawn(QStringLiteral("赵 磊")));
    EXPECT_EQ(page.GetBill().accountNo, QStringLiteral("6222 0000"));
}

TEST_F(FormDrawingTest, NarrowPaperDrawsWithoutFault)
{
    for (const int type : {1, 2}) {
        Draw(Bill(type), QRect(0, 0, 30, 40));
        EXPECT_FALSE(canvas.texts().empty());
        // On paper this small the rows shrink to height 0, never below it, and the texts are still
        // issued.
        EXPECT_EQ(RectOf(QStringLiteral("审核:")).height(), 0);
    }
}

TEST_F(FormDrawingTest, EditCellIsTintedOnThePaintedPage)
{
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    page.SetBill(Bill(1));
    ASSERT_TRUE(FiguresIn(page));
    QImage image(kPaper.size(), QImage::Format_RGB32);
    // Black to begin with, so the white found near the corner proves that the form paints its own
    // paper.
    image.fill(Qt::black);
    QPainter painter(&image);
    FaceFontResolver fonts;
    QPainterFaceCanvas painted(painter, fonts);
    const ReimbFormLayout drawn = page.DrawTravelForm(painted, kPaper);
    painter.end();
    const FaceRect days = drawn.editCells.at(QStringLiteral("days"));
    // Two pixels inside the corner, to miss the border line.
    EXPECT_EQ(image.pixelColor(days.left + 2, days.top + 2), QColor(200, 255, 255));
    EXPECT_EQ(image.pixelColor(kPaper.width() - 2, 2), QColor(Qt::white));
}

TEST_F(FormDrawingTest, OnlyWhatShowsIsPassedOnAtAScrollPosition)
{
    ReimbBillInfo bill = Bill(1);
    std::vector<TravelAllopatry> trips;
    // Enough trips that a band of 200 pixels holds only a small part of the texts.
    for (int i = 0; i < 60; ++i)
        trips.push_back(Trip("2024-03-01", "2024-03-01", QString::number(i + 1)));
    bill.invoices = {TripInvoice(trips)};
    Draw(bill);
    const std::vector<FaceOp> everything = canvas.texts();

    const QRect visible(0, 300, 700, 200);
    RecordingFaceCanvas shown;
    VisibleAreaFaceCanvas culling(shown, visible);
    const ReimbFormLayout culledLayout = page.DrawTravelForm(culling, kPaper);
    // Culling may drop drawing operations but not cells: the layout has to match the full drawing,
    // including cells outside the visible band.
    EXPECT_EQ(culledLayout.editCells, layout.editCells);
    size_t expected = 0;
    // The band runs from 300 to 499, as QRect::bottom() is top + height - 1. With the two pixels
    // of margin, a text counts if it reaches 298 or starts by 501.
    for (const FaceOp& op : everything)
        expected += op.rect.bottom >= visible.top() - 2 && op.rect.top <= visible.bottom() + 2;
    EXPECT_EQ(shown.texts().size(), expected);
    // Keeps the test from passing when nothing is culled.
    EXPECT_LT(expected, everything.size() / 4);
    EXPECT_TRUE(shown.findText(QStringLiteral("20.00")) || shown.findText(QStringLiteral("10.00")));
}

TEST_F(FormDrawingTest, ThePageShowsTheFormWhereItIsScrolledTo)
{
    theConfig.m_InvoiceSetups.payeeSwitch = 1;
    // Lower than the form, so that the scroll bar has a range; setValue would otherwise be held
    // below 40.
    page.resize(720, 500);
    page.show();
    page.SetBill(Bill(1));
    ASSERT_TRUE(FiguresIn(page));
    page.verticalScrollBar()->setValue(40);
    const FaceRect days = page.EditCells().at(QStringLiteral("days"));
    const QImage shot = page.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(days.left + 3, days.top + 3), QColor(200, 255, 255));
    // EditCells has to allow for the scrolling. If it gave positions on the unscrolled form, the
    // tint would lie 40 pixels higher, where white is expected.
    EXPECT_EQ(shot.pixelColor(days.left + 3, days.top - 40 + 3), QColor(Qt::white));
}

TEST(StaticTextFaceCanvasTest, CachedTextLandsWhereDrawnTextLands)
{
    // The bounding box of the dark pixels of one text drawn into a cell.
    const auto inkOf = [](bool cached, Qt::Alignment alignment, const QString& text) {
        QImage image(300, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in an inner block, so it has finished before the pixels are read.
            QPainter painter(&image);
            FaceFontResolver fonts;
            StaticTextCache cache;
            StaticTextFaceCanvas staticCanvas(painter, fonts, cache);
            QPainterFaceCanvas plainCanvas(painter, fonts);
            // The cast gives both branches the common base type; two different derived canvases
            // have no type in common for the conditional.
            FaceCanvas& canvas = cached ? static_cast<FaceCanvas&>(staticCanvas) : plainCanvas;
            canvas.setFont(FaceFont::Cell(QStringLiteral("宋体"), 20));
            canvas.drawText({10, 10, 290, 50}, alignment, text);
        }
        // Starts as a null rectangle, which a union ignores, so it grows from the first dark pixel
        // and stays empty if there is none.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    for (const Qt::Alignment alignment : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter,
                                          Qt::AlignRight | Qt::AlignVCenter}) {
        const QRect plain = inkOf(false, alignment, QStringLiteral("补贴天数 12.50"));
        const QRect cached = inkOf(true, alignment, QStringLiteral("补贴天数 12.50"));
        // Two empty boxes would agree with each other, so a font that draws nothing has to fail
        // here.
        ASSERT_FALSE(plain.isEmpty());
        // One pixel of tolerance, as the two ways of drawing may round a position differently.
        EXPECT_LE(std::abs(plain.left() - cached.left()), 1) << alignment;
        EXPECT_LE(std::abs(plain.top() - cached.top()), 1) << alignment;
        EXPECT_LE(std::abs(plain.width() - cached.width()), 1) << alignment;
    }
    // Too wide for its cell: clipped like drawn text.
    const QString wide = QString(40, QChar(0x4E2D));
    EXPECT_EQ(inkOf(true, Qt::AlignLeft | Qt::AlignVCenter, wide), inkOf(false, Qt::AlignLeft | Qt::AlignVCenter, wide));
}
