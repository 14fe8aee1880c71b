/*
 * Draws a travel expense form from top to bottom: title, applicant row, reason row, grid, trips
 * beside subsidy and fees, subtotals, grand total, remarks box and signature line. Every height
 * follows from the frame's row height and the number of body rows, and every column from a share
 * of the form's width. Pen and font are canvas state that later steps rely on, so the order of
 * drawing matters. The layout collects the editable cells on the way and ends with the form's
 * bottom.
 */
#include "reimburse/TravelFormRenderer.h"

#include "foundation/AmountToChMoney.h"
#include "invoiceface/LeadingNumber.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/ReimbFormPaper.h"

#include <algorithm>

namespace {

// Cuts towards zero, so 6.6 gives 6.
int Trunc(double value)
{
    return static_cast<int>(value);
}

QString Fixed2(double value)
{
    return QString::asprintf("%.2f", value);
}

// A column's edges as shares of the form's width, from 0.0 at the left.
struct Column
{
    double from;
    double to;  // 1.0: the right edge
};

// Each column starts where the one before it ends. DrawGridLines and the merged cells repeat these
// shares as plain numbers, so an edge that moves here must move there too, or the text no longer
// sits between its lines.
constexpr Column kLeaveDate{0.0, 0.06};
constexpr Column kLeavePlace{0.06, 0.16};
constexpr Column kArriveDate{0.16, 0.22};
constexpr Column kArrivePlace{0.22, 0.32};
constexpr Column kVehicle{0.32, 0.41};
constexpr Column kTripCount{0.41, 0.46};
constexpr Column kTripAmount{0.46, 0.56};
constexpr Column kSubsidyLabel{0.56, 0.65};
constexpr Column kSubsidyValue{0.65, 0.75};
constexpr Column kFeeItem{0.75, 0.85};
constexpr Column kFeeCount{0.85, 0.9};
constexpr Column kFeeAmount{0.9, 1.0};

// Places centred text by column and height. It keeps references to the canvas and the frame, so
// both must outlive it.
class TravelGrid
{
public:
    TravelGrid(FaceCanvas& canvas, const ReimbFormFrame& frame) : m_canvas(canvas), m_frame(frame) {}

    // The cell of a column between two heights.
    FaceRect Cell(Column column, int top, int bottom) const
    {
        // The last column ends on frame.right itself, the same edge the outline is drawn on,
        // instead of a position worked out from the share.
        return {m_frame.X(column.from), top, column.to >= 1.0 ? m_frame.right : m_frame.X(column.to), bottom};
    }
    void Text(Column column, int top, int bottom, const QString& text)
    {
        m_canvas.drawText(Cell(column, top, bottom), kCellCentre, text);
    }

private:
    FaceCanvas& m_canvas;
    const ReimbFormFrame& m_frame;
};

// Draws the lines of the grid below the reason row, which starts at y0: two header rows, N body
// rows, subtotal and total. With y0 = 100, R = 30 and N = 6, h1 is 130, h2 160, body 190, subtotal
// 370, total 400 and end 430. Thick lines at 0.56 and 0.75 part trips, subsidy and fees.
void DrawGridLines(FaceCanvas& canvas, const ReimbFormFrame& frame, int y0, int N)
{
    const int L = frame.left;
    const int Rt = frame.right;
    const int R = frame.row;
    const int h1 = y0 + R, h2 = y0 + 2 * R, body = y0 + 3 * R, subtotal = y0 + (N + 3) * R;
    const int total = y0 + (N + 4) * R, end = y0 + (N + 5) * R;

    canvas.setPen(ReimbThickPen());
    DrawReimbPolyline(canvas, {QPoint(L - 1, h1), QPoint(Rt, h1), QPoint(Rt, end), QPoint(L, end), QPoint(L, h1 - 1)});
    DrawReimbVerticals(canvas, frame, {0.56, 0.75}, h1, h2);
    canvas.setPen(ReimbThinPen());
    // Only the departure and arrival headings are split from their date and place below; the line
    // stops at 0.32 because the headings further right run over both header rows.
    canvas.drawLine({L, h2}, {frame.X(0.32), h2});
    // 0.06 and 0.22 are missing here because the departure and arrival headings each span a date
    // and a place column.
    DrawReimbVerticals(canvas, frame, {0.16, 0.32, 0.41, 0.46, 0.85, 0.9}, h1, h2);

    canvas.setPen(ReimbThickPen());
    DrawReimbVerticals(canvas, frame, {0.56, 0.75}, h2, body);
    canvas.setPen(ReimbThinPen());
    canvas.drawLine({L, body}, {Rt, body});
    DrawReimbVerticals(canvas, frame, {0.06, 0.16, 0.22, 0.32, 0.41, 0.46, 0.85, 0.9}, h2, body);

    canvas.setPen(ReimbThickPen());
    DrawReimbVerticals(canvas, frame, {0.56, 0.75}, body, subtotal);
    canvas.setPen(ReimbThinPen());
    // 0.65 first appears in the body: the subsidy heading spans label and value, which part only
    // below it.
    DrawReimbVerticals(canvas, frame, {0.06, 0.16, 0.22, 0.32, 0.41, 0.46, 0.65, 0.85, 0.9}, body, subtotal);
    // Line i closes body row i. The last one falls on the subtotal's top edge, which is drawn
    // again afterwards with the thick pen.
    for (int i = 1; i <= N; ++i)
        canvas.drawLine({L, y0 + (i + 3) * R}, {Rt, y0 + (i + 3) * R});
    canvas.setPen(ReimbThickPen());
    canvas.drawLine({L, subtotal}, {Rt, subtotal});

    canvas.setPen(ReimbThinPen());
    canvas.drawLine({L, total}, {Rt, total});
    // Nothing is drawn left of 0.41, since the subtotal's label takes that whole stretch.
    DrawReimbVerticals(canvas, frame, {0.41, 0.46, 0.56, 0.65, 0.75, 0.85, 0.9}, subtotal, total);
    DrawReimbVerticals(canvas, frame, {0.16, 0.56, 0.75}, total, end);
}

// Labels that run from h1 to body are centred over both header rows; the others sit in one of
// them. The cells given as plain numbers span two columns.
void DrawHeaderLabels(TravelGrid& grid, int y0, int R)
{
    const int h1 = y0 + R, h2 = y0 + 2 * R, body = y0 + 3 * R;
    // The paper's labels hold a tab between the two characters; it shows as one blank.
    grid.Text({0.0, 0.16}, h1, h2, QStringLiteral("出 发"));
    grid.Text({0.16, 0.32}, h1, h2, QStringLiteral("到 达"));
    grid.Text(kTripCount, h1, h2, QStringLiteral("单据"));
    grid.Text(kFeeCount, h1, h2, QStringLiteral("单据"));
    grid.Text(kLeaveDate, h2, body, QStringLiteral("日期"));
    grid.Text(kLeavePlace, h2, body, QStringLiteral("地点"));
    grid.Text(kArriveDate, h2, body, QStringLiteral("日期"));
    grid.Text(kArrivePlace, h2, body, QStringLiteral("地点"));
    grid.Text(kVehicle, h1, body, QStringLiteral("交通工具"));
    grid.Text(kTripCount, h2, body, QStringLiteral("张数"));
    grid.Text(kTripAmount, h1, body, QStringLiteral("金额"));
    grid.Text({0.56, 0.75}, h1, body, QStringLiteral("出差补贴"));
    grid.Text(kFeeItem, h1, body, QStringLiteral("项目"));
    grid.Text(kFeeCount, h2, body, QStringLiteral("张数"));
    grid.Text(kFeeAmount, h1, body, QStringLiteral("金额"));
}

// Spreads five labels over one row, with the reviewer's name after the third and the applicant's
// after the fifth. The labels are measured in the font set on the canvas, so the content font must
// be set before the call.
void DrawSignatureLine(FaceCanvas& canvas, const ReimbFormFrame& frame, int top, const ReimbBillInfo& bill)
{
    const QString labels[] = {QStringLiteral("总裁:"), QStringLiteral("部门经理/总监:"), QStringLiteral("审核:"),
                              QStringLiteral("出纳:"), QStringLiteral("领款人:")};
    int widths[5];
    int labelWidths = 0;
    for (int i = 0; i < 5; ++i) {
        widths[i] = canvas.textExtent(labels[i]).width();
        labelWidths += widths[i];
    }
    // The gaps come from the bare labels: a long reviewer name runs on towards "出纳:".
    const int gap = (frame.width - labelWidths) / 7;
    const int L = frame.left;
    const int Rt = frame.right;
    const int bottom = top + frame.row;
    int x = 0;
    canvas.drawText({L, top, L + widths[0], bottom}, kCellLeft, labels[0]);
    x = widths[0] + 2 * gap;
    // From here on the cells reach to the right edge, so that a name after its label has room.
    canvas.drawText({L + x, top, Rt, bottom}, kCellLeft, labels[1]);
    x += widths[1] + 2 * gap;
    canvas.drawText({L + x, top, Rt, bottom}, kCellLeft, labels[2] + bill.operatorName);
    x += widths[2] + gap;
    canvas.drawText({L + x, top, Rt, bottom}, kCellLeft, labels[3]);
    x += widths[3] + gap;
    canvas.drawText({L + x, top, Rt, bottom}, kCellLeft, labels[4] + bill.userName);
}

}  // namespace

ReimbFormLayout TravelFormRenderer::Draw(FaceCanvas& canvas, const ReimbFormFigures& figures, const FaceRect& rect,
                                         int scrollPos)
{
    FaceCanvasStateKeeper keeper(canvas);
    ReimbFormLayout layout;
    const ReimbBillInfo& bill = figures.Bill();
    const BillInfo& info = bill.billInfo;
    // Trips and fees share the body rows, so the longer list decides: 8 trips and 3 fees give 8
    // rows. The least of 6 also keeps room for the four subsidy rows.
    const int N = std::max({6, static_cast<int>(info.allopatry.size()), static_cast<int>(info.fee.size())});

    canvas.fillRect(rect, Qt::white);
    const ReimbFormFrame frame = MakeReimbFormFrame(rect, kTopShare, 1.3, scrollPos);
    const int L = frame.left;
    const int Rt = frame.right;
    const int R = frame.row;
    int T = frame.top;
    canvas.setPen(ReimbThinPen());
    canvas.setTextColor(Qt::black);
    TravelGrid grid(canvas, frame);

    canvas.setFont(ReimbTitleFont(frame.unit));
    // Measured on a fixed sample, so the title's height does not depend on the company's name.
    const int titleHeight = canvas.textExtent(QStringLiteral("中文")).height();
    canvas.drawText({L, T, Rt, T + titleHeight}, kCellCentre, figures.CompanyName() + QStringLiteral(" 差旅费报销单"));
    T += R;

    canvas.setFont(ReimbContentFont(frame.unit));
    // The three texts of this row have overlapping cells and are kept apart only by where each
    // starts or is aligned.
    canvas.drawText({L, T, Rt, T + R}, kCellLeft, QStringLiteral("出差人: ") + bill.userName);
    canvas.drawText({frame.X(0.3), T, Rt, T + R}, kCellLeft, QStringLiteral("部门: ") + bill.department);
    canvas.drawText({L, T, Rt, T + R}, kCellRight, QStringLiteral("报销日期: ") + bill.createTime.left(10));
    T += R;
    const int y0 = T;

    // Measured with a trailing blank that the drawn label lacks, which leaves a small space before
    // the reason.
    const int labelWidth = canvas.textExtent(QStringLiteral("出差事由: ")).width();
    MarkReimbEditCell(canvas, figures, layout, QStringLiteral("出差事由"), {L + labelWidth + 1, y0 + 1, Rt, y0 + R});
    canvas.drawText({L, y0, L + labelWidth, y0 + R}, kCellLeft, QStringLiteral("出差事由:"));
    canvas.drawText({L + labelWidth, y0, Rt, y0 + R}, kCellLeft, bill.subsidy);

    DrawGridLines(canvas, frame, y0, N);
    DrawHeaderLabels(grid, y0, R);

    // Body row 0 lies below the reason row and the two header rows. rowTop(N) is the top of the
    // subtotal row.
    const auto rowTop = [&](int i) { return y0 + (3 + i) * R; };
    for (size_t k = 0; k < info.allopatry.size(); ++k) {
        const TravelAllopatry& trip = info.allopatry[k];
        const int top = rowTop(static_cast<int>(k));
        // Rows out of view cost no text drawing. Positions come from the index, so a skipped row
        // shifts none of the others.
        if (!canvas.shows({L, top, Rt, top + R}))
            continue;
        const double amount = LeadingNumber(trip.amount);
        // The last five characters turn 2024-03-15 into 03-15; a shorter text stays whole.
        grid.Text(kLeaveDate, top, top + R, trip.leaveDate.right(5));
        grid.Text(kLeavePlace, top, top + R, trip.from);
        grid.Text(kArriveDate, top, top + R, trip.arriveDate.right(5));
        grid.Text(kArrivePlace, top, top + R, trip.to);
        grid.Text(kVehicle, top, top + R, trip.vehicle);
        // A trip without vouchers or without a positive amount shows blank cells, whereas the fee
        // rows print their zeros.
        grid.Text(kTripCount, top, top + R, trip.invCount != 0 ? QString::number(trip.invCount) : QString());
        grid.Text(kTripAmount, top, top + R, amount > 0.000001 ? Fixed2(amount) : QString());
    }

    // Two pixels in on each side keep the editable cells off the grid lines. With a left edge of
    // 20 and a width of 1000 the cell runs from 672 to 768.
    const FaceRect daysCell{Trunc(L + 0.65 * frame.width + 2), rowTop(0) + 2, Trunc(L + 0.75 * frame.width - 2),
                            rowTop(1) - 2};
    const FaceRect amountCell{daysCell.left, rowTop(1) + 2, daysCell.right, rowTop(2) - 2};
    MarkReimbEditCell(canvas, figures, layout, QStringLiteral("days"), daysCell);
    MarkReimbEditCell(canvas, figures, layout, QStringLiteral("subsidyAmount"), amountCell);
    const QString subsidyLabels[] = {QStringLiteral("补贴天数"), QStringLiteral("补贴金额"), QStringLiteral("发票张数"),
                                     QStringLiteral("发票金额")};
    const QString subsidyValues[] = {QString::asprintf("%.1f", info.subsidyDays), Fixed2(info.subsidyMoney),
                                     QString::asprintf("%d", info.subsidyInvCount), Fixed2(info.subsidyInvAmount)};
    for (int i = 0; i < 4; ++i) {
        grid.Text(kSubsidyLabel, rowTop(i), rowTop(i + 1), subsidyLabels[i]);
        grid.Text(kSubsidyValue, rowTop(i), rowTop(i + 1), subsidyValues[i]);
    }

    // Fees fill their rows from the top on their own; a fee and a trip in the same row have
    // nothing to do with each other.
    for (size_t j = 0; j < info.fee.size(); ++j) {
        const TravelFee& fee = info.fee[j];
        const int top = rowTop(static_cast<int>(j));
        if (!canvas.shows({L, top, Rt, top + R}))
            continue;
        grid.Text(kFeeItem, top, top + R, fee.feeType);
        grid.Text(kFeeCount, top, top + R, QString::asprintf("%d", fee.invCount));
        grid.Text(kFeeAmount, top, top + R, Fixed2(LeadingNumber(fee.amount)));
    }

    // The subtotals are the bill's own stored figures, not sums of the rows drawn above.
    const int subtotal = rowTop(N);
    grid.Text({0.0, 0.41}, subtotal, subtotal + R, QStringLiteral("小        计"));
    grid.Text(kTripCount, subtotal, subtotal + R, QString::asprintf("%d", info.allopatryCount));
    grid.Text(kTripAmount, subtotal, subtotal + R, Fixed2(LeadingNumber(info.allopatryAmount)));
    grid.Text(kSubsidyLabel, subtotal, subtotal + R, QStringLiteral("-"));
    grid.Text(kSubsidyValue, subtotal, subtotal + R, Fixed2(LeadingNumber(info.subsidyAmount)));
    grid.Text(kFeeCount, subtotal, subtotal + R, QString::asprintf("%d", info.feeCount));
    grid.Text(kFeeAmount, subtotal, subtotal + R, Fixed2(LeadingNumber(info.feeAmount)));

    const int totalTop = subtotal + R;
    // Fetched once, so the amount in words and the one in digits come from the same value.
    const double grandTotal = figures.TravelGrandTotal();
    grid.Text({0.0, 0.16}, totalTop, totalTop + R, QStringLiteral("金额大写:"));
    grid.Text({0.16, 0.56}, totalTop, totalTop + R, AmountToChMoney(grandTotal));
    grid.Text({0.56, 0.75}, totalTop, totalTop + R, QStringLiteral("合计:"));
    grid.Text({0.75, 1.0}, totalTop, totalTop + R, YuanWithSeparators(grandTotal));

    const int yB = totalTop + R;
    // The remarks box returns the height it took, and the signature line moves down with it.
    T = yB + DrawReimbRemarksBox(canvas, frame, yB, figures, layout);
    T += Trunc(0.2 * R);
    DrawSignatureLine(canvas, frame, T, bill);
    // The bottom edge of the signature row, the last thing drawn.
    layout.bottom = T + R;
    return layout;
}
