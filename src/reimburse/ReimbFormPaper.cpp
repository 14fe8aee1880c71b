/*
 * Turns a rectangle into the frame, fonts and pens a reimbursement form is drawn with, draws its
 * remarks box and writes amounts. MakeReimbFormFrame takes unit and row from the inner width, and
 * the box takes its positions from that frame, so the drawing scales with the width. The box hands
 * its cells to MarkReimbEditCell, which paints them and records them in the caller's layout. The
 * pen is state left on the canvas, so lines must follow the setPen they need.
 */
#include "reimburse/ReimbFormPaper.h"

#include "reimburse/ReimbFormFigures.h"
#include "uikit/CellHeightFont.h"

#include <QFontInfo>

namespace {

constexpr int kNormalWeight = 400;
constexpr int kTitleWeight = 600;

int Trunc(double value)
{
    return static_cast<int>(value);
}

}  // namespace

FaceFont ReimbFontOfCellHeight(const QString& face, int cellHeight, int weight)
{
    FaceFont font;
    font.family = face;
    font.weight = weight;
    // The usual size is read through QFontInfo because a QFont sized in points reports -1 as its
    // pixelSize; a negative height goes this way too.
    font.pixelSize = cellHeight > 0 ? uikit::FontByCellHeight(face, cellHeight, weight).pixelSize()
                                    : QFontInfo(QFont(face)).pixelSize();
    return font;
}

ReimbFormFrame MakeReimbFormFrame(const FaceRect& rect, double verticalMargin, double rowFactor, int scrollPos)
{
    const FaceRect inner = InsetFaceRect(rect, 0.05, verticalMargin, 0.05, verticalMargin);
    ReimbFormFrame frame;
    frame.left = inner.left;
    // Only the top follows the scrolling; bottom stays put, so bottom - top is not the form's
    // height once scrolled.
    frame.top = inner.top - scrollPos;
    frame.right = inner.right;
    frame.bottom = inner.bottom;
    frame.width = frame.right - frame.left;
    // Whole division: a width of 1600 gives unit 45, and a rowFactor of 1.5 then gives row 67. A
    // width below 35 gives 0 for both, and the fonts fall back to the face's usual size.
    frame.unit = frame.width / 35;
    frame.row = Trunc(rowFactor * frame.unit);
    return frame;
}

FaceFont ReimbTitleFont(int unit)
{
    return ReimbFontOfCellHeight(QStringLiteral("华文楷体"), unit, kTitleWeight);
}

FaceFont ReimbContentFont(int unit)
{
    return ReimbFontOfCellHeight(QStringLiteral("宋体"), Trunc(0.7 * unit), kNormalWeight);
}

FaceFont ReimbDigitBoxFont(int unit)
{
    return ReimbFontOfCellHeight(QStringLiteral("宋体"), unit, kNormalWeight);
}

FacePen ReimbThinPen()
{
    return FacePen{Qt::black, 1, Qt::SolidLine};
}

FacePen ReimbThickPen()
{
    return FacePen{Qt::black, 2, Qt::SolidLine};
}

void DrawReimbPolyline(FaceCanvas& canvas, std::initializer_list<QPoint> points)
{
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        // The first point has nothing to join, so fewer than two points draw nothing; a closed
        // outline must repeat its first point at the end.
        if (previous)
            canvas.drawLine(*previous, point);
        previous = &point;
    }
}

void DrawReimbVerticals(FaceCanvas& canvas, const ReimbFormFrame& frame, std::initializer_list<double> fractions,
                        int top, int bottom)
{
    for (const double fraction : fractions)
        canvas.drawLine(QPoint(frame.X(fraction), top), QPoint(frame.X(fraction), bottom));
}

void MarkReimbEditCell(FaceCanvas& canvas, const ReimbFormFigures& figures, ReimbFormLayout& layout,
                       const QString& key, const FaceRect& cell)
{
    if (!figures.IsEditable())
        return;
    // The fill covers what the cell already holds, so callers draw the cell's text after this
    // call.
    canvas.fillRect(cell, kReimbEditCellColor);
    layout.editCells[key] = cell;
}

namespace {
// 备注: stands inside the box's thick frame line, as far in as the form's other captions inside a
// frame, not on it.
constexpr int kRemarksInset = 5;
}  // namespace

int DrawReimbRemarksBox(FaceCanvas& canvas, const ReimbFormFrame& frame, int yB, const ReimbFormFigures& figures,
                        ReimbFormLayout& layout)
{
    const ReimbBillInfo& bill = figures.Bill();
    const int L = frame.left;
    const int Rt = frame.right;
    const int R = frame.row;
    // Each height is cut from yB afresh, so lost fractions do not add up: with yB 100 and R 45,
    // at(1.9) is 185 and at(2.9) is 230.
    const auto at = [&](double rows) { return Trunc(yB + rows * R); };
    const bool payee = figures.ShowsPayee();
    // Leaves about 0.4 row under the lowest rule, which lies at 3.9 or 1.9 rows.
    const int height = Trunc((payee ? 4.3 : 2.3) * R);

    canvas.setPen(ReimbThickPen());
    DrawReimbPolyline(canvas, {QPoint(L, yB), QPoint(Rt, yB), QPoint(Rt, yB + height), QPoint(L, yB + height),
                               QPoint(L, yB)});
    canvas.setPen(ReimbThinPen());

    if (payee) {
        canvas.drawText({L + kRemarksInset, yB, Rt, yB + R}, kCellLeft, QStringLiteral("备注:"));
        canvas.drawText({frame.X(0.06), at(0.9), Rt, at(1.9)}, kCellLeft, QStringLiteral("1、开户银行及账号:"));
        canvas.drawText({frame.X(0.06), at(1.9), Rt, at(2.9)}, kCellLeft, QStringLiteral("2、收款人姓名/账号名称:"));
        canvas.drawText({frame.X(0.06), at(2.9), Rt, at(3.9)}, kCellLeft, QStringLiteral("3、其他信息:"));
        canvas.drawLine({frame.X(0.3), at(1.9)}, {frame.X(0.58), at(1.9)});
        canvas.drawLine({frame.X(0.6), at(1.9)}, {frame.X(0.9), at(1.9)});
        canvas.drawLine({frame.X(0.3), at(2.9)}, {frame.X(0.9), at(2.9)});
        canvas.drawLine({frame.X(0.3), at(3.9)}, {frame.X(0.9), at(3.9)});

        // The cells keep a pixel off the rules, or their fill would paint over lines already
        // drawn: with yB 100 and R 45, bank runs from 141 to 184 and its rule lies at 185.
        const FaceRect bank{frame.X(0.3), Trunc(yB + 0.9 * R + 1), frame.X(0.58), Trunc(yB + 1.9 * R - 1)};
        const FaceRect account{frame.X(0.6), bank.top, frame.X(0.9), bank.bottom};
        const FaceRect payeeCell{frame.X(0.3), Trunc(yB + 1.9 * R + 1), frame.X(0.9), Trunc(yB + 2.9 * R - 1)};
        const FaceRect other{frame.X(0.3), Trunc(yB + 2.9 * R + 1), frame.X(0.9), Trunc(yB + 3.9 * R - 1)};
        MarkReimbEditCell(canvas, figures, layout, QStringLiteral("开户银行"), bank);
        MarkReimbEditCell(canvas, figures, layout, QStringLiteral("账号"), account);
        MarkReimbEditCell(canvas, figures, layout, QStringLiteral("收款人姓名/账号名称"), payeeCell);
        MarkReimbEditCell(canvas, figures, layout, QStringLiteral("其他信息"), other);
        canvas.drawText(bank, kCellLeft, WithoutBlanks(bill.openingBank));
        canvas.drawText(account, kCellLeft, WithoutBlanks(bill.accountNo));
        canvas.drawText(payeeCell, kCellLeft, bill.payee);
        canvas.drawText(other, kCellLeft, bill.otherInfo);
    } else {
        canvas.drawText({L + kRemarksInset, yB, Rt, at(0.9)}, kCellLeft, QStringLiteral("备注:"));
        canvas.drawText({frame.X(0.06), at(0.9), Rt, at(1.9)}, kCellLeft, QStringLiteral("其他信息:"));
        canvas.drawLine({frame.X(0.3), at(1.9)}, {frame.X(0.9), at(1.9)});
        const FaceRect other{frame.X(0.3), Trunc(yB + 0.9 * R + 1), frame.X(0.9), Trunc(yB + 1.9 * R - 1)};
        // The same key as in the payee's box, so a lookup in editCells works for either form.
        MarkReimbEditCell(canvas, figures, layout, QStringLiteral("其他信息"), other);
        canvas.drawText(other, kCellLeft, bill.otherInfo);
    }
    return height;
}

QString YuanWithSeparators(double amount)
{
    const QString fixed = QString::asprintf("%.2f", amount);
    // An infinite amount or NaN prints without a point; the whole text then counts as integer.
    qsizetype point = fixed.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = fixed.size();
    QString integer = fixed.left(point);
    // Taken off before grouping, or -123456 would become "-,123,456".
    const QString sign = integer.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString();
    integer.remove(0, sign.size());
    QString grouped;
    // A comma precedes a digit when the digits left, itself included, are a multiple of three:
    // 1234567 gets one at i = 1 and i = 4.
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += integer[i];
    }
    return QStringLiteral("¥") + sign + grouped + fixed.mid(point);
}
