/*
 * Paints the reimbursement form from top to bottom: heading, optional lines, fee grid, totals,
 * remarks box and signature line. A running y position carries each part's height to the next, so
 * a part left out moves up all that follows. Inside the grid, positions are counted in row heights
 * from its top and in fractions of the frame width, and the drawing helpers must be given the same
 * row count as the grid lines. The helpers also write in whatever font the canvas has at the time,
 * so the order of font changes matters.
 */
#include "reimburse/GeneralFormRenderer.h"

#include "foundation/AmountToChMoney.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/ReimbFormPaper.h"

#include <algorithm>

namespace {

int Trunc(double value)
{
    return static_cast<int>(value);
}

// The department, one character under the other, centred on the body rows of its column.
void DrawDepartmentDownwards(FaceCanvas& canvas, const ReimbFormFrame& frame, int gridTop, int bodyRows,
                             const QString& department)
{
    // Measured in the font now set on the canvas, so the content font has to be chosen before this
    // call.
    const QSize glyph = canvas.textExtent(QStringLiteral("中"));
    const int R = frame.row;
    // Centres the column in the space below the header row, which is one row taller than the fee
    // rows. With R = 30, six body rows and four glyphs 20 high, (210 - 80) / 2 = 65, so the text
    // starts 95 below gridTop.
    const int firstTop = Trunc(((bodyRows + 1) * R - department.size() * glyph.height()) * 0.5 + gridTop + R);
    const int left = Trunc(frame.left + (0.13 * frame.width - glyph.width()) * 0.5);
    const int right = Trunc(frame.left + (0.13 * frame.width + glyph.width()) * 0.5);
    for (qsizetype i = 0; i < department.size(); ++i) {
        const int top = firstTop + static_cast<int>(i) * glyph.height();
        canvas.drawText({left, top, right, top + glyph.height()}, Qt::AlignHCenter | Qt::AlignTop,
                        QString(department[i]));
    }
}

// The total in figures: with separators for a million or more, else one character per digit box
// under the units 佰 拾 万 仟 佰 拾 元 角 分.
void DrawTotalFigures(FaceCanvas& canvas, const ReimbFormFrame& frame, int gridTop, int n, double total)
{
    const int R = frame.row;
    const int capitalsTop = gridTop + (n + 2) * R;
    const QString fixed = QString::asprintf("%.2f", total);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    // Counted on the rounded text, so 999999.999 becomes "1000000.00" with seven digits and takes
    // the branch with separators.
    const qsizetype integerDigits = point < 0 ? fixed.size() : point;
    if (integerDigits > 6) {
        canvas.drawText({frame.X(0.73), capitalsTop, frame.right, capitalsTop + 2 * R}, kCellCentre,
                        YuanWithSeparators(total));
        return;
    }
    // Boxes are 0.03 of the width each, starting at 0.73; nine of them end exactly at the right
    // edge.
    const auto boxEdge = [&](int k) { return Trunc(frame.left + frame.width * (0.73 + k * 0.03)); };
    canvas.drawLine({frame.X(0.73), gridTop + (n + 3) * R}, {frame.right, gridTop + (n + 3) * R});
    canvas.drawLine({frame.X(0.73), gridTop + (n + 5) * R}, {frame.right, gridTop + (n + 5) * R});
    for (int k = 0; k < GeneralFormRenderer::kDigitBoxes; ++k)
        canvas.drawLine({boxEdge(k + 1), capitalsTop}, {boxEdge(k + 1), gridTop + (n + 6) * R});

    // Indexed by box number below, so kDigitBoxes must not exceed the nine characters here.
    static const QString kUnits = QStringLiteral("佰拾万仟佰拾元角分");
    // Counting in hundredths removes the decimal point, and the last digit falls under 分. For
    // 1234.50 the text is "¥123450", seven characters; with nine boxes it starts at box 2, putting
    // ¥ under 万, 1 under 仟 and 4 under 元.
    const QString digits = QStringLiteral("¥") + QString::asprintf("%.0f", total * 100);
    const int firstBox = GeneralFormRenderer::kDigitBoxes - static_cast<int>(digits.size());
    const auto box = [&](int k, int top) {
        return FaceRect{k == 0 ? frame.X(0.73) : boxEdge(k), top, boxEdge(k + 1), top + R};
    };
    for (int k = 0; k < GeneralFormRenderer::kDigitBoxes; ++k) {
        canvas.drawText(box(k, capitalsTop), kCellCentre, QString(kUnits[k]));
        // The second row of units heads the finance department's figures; the row under it gets no
        // digits.
        canvas.drawText(box(k, gridTop + (n + 4) * R), kCellCentre, QString(kUnits[k]));
    }
    // The digits use a font of their own; the earlier one is put back because the caller goes on
    // writing with it.
    const FaceFont unitsFont = canvas.font();
    canvas.setFont(ReimbDigitBoxFont(frame.unit));
    for (int k = std::max(0, firstBox); k < GeneralFormRenderer::kDigitBoxes; ++k)
        canvas.drawText(box(k, capitalsTop + R), kCellCentre, QString(digits[k - firstBox]));
    canvas.setFont(unitsFont);
}

}  // namespace

ReimbFormLayout GeneralFormRenderer::Draw(FaceCanvas& canvas, const ReimbFormFigures& figures, const FaceRect& rect,
                                          int scrollPos)
{
    FaceCanvasStateKeeper keeper(canvas);
    ReimbFormLayout layout;
    const ReimbBillInfo& bill = figures.Bill();
    const std::vector<ReimAmountItem>& rows = figures.FeeRows();
    // At least six fee rows are ruled, so two fee types leave four blank; more than six make the
    // grid grow. Since n is never below the number of fees, each one has a row.
    const int n = std::max(6, static_cast<int>(rows.size()));

    canvas.fillRect(rect, Qt::white);
    const ReimbFormFrame frame = MakeReimbFormFrame(rect, kTopShare, 1.1, scrollPos);
    const int L = frame.left;
    const int Rt = frame.right;
    const int R = frame.row;
    const auto X = [&](double f) { return frame.X(f); };
    int T = frame.top;
    canvas.setPen(ReimbThinPen());
    canvas.setTextColor(Qt::black);

    // Heading, in the title font.
    canvas.setFont(ReimbTitleFont(frame.unit));
    // Measured on a sample text, so the heading keeps its height even when the company name is
    // empty.
    const int titleHeight = canvas.textExtent(QStringLiteral("中文")).height();
    canvas.drawText({L, T, Rt, T + titleHeight}, kCellCentre, figures.CompanyName());
    T += titleHeight;
    if (!bill.billName.isEmpty()) {
        canvas.drawText({L, T, Rt, T + R}, kCellCentre, bill.billName);
        T += R;
    }

    canvas.setFont(ReimbContentFont(frame.unit));
    if (!bill.subject.isEmpty()) {
        canvas.drawText({L, T, Rt, T + R}, kCellLeft, QStringLiteral("项目名称:%1  ").arg(bill.subject));
        T += R;
    }
    if (!bill.business.isEmpty()) {
        canvas.drawText({L, T, Rt, T + R}, kCellLeft, QStringLiteral("业务线:%1  ").arg(bill.business));
        T += R;
    }
    canvas.drawText({L, T, Rt, T + R}, kCellLeft, QStringLiteral("报销人员:%1").arg(bill.userName));
    // Shares the row with the name on the left, so T advances only after both. Ten characters keep
    // just the date of a text like "2024-03-05 10:20:30".
    canvas.drawText({L, T, Rt, T + R}, kCellRight, QStringLiteral("报销日期:%1").arg(bill.createTime.left(10)));
    T += R;

    // The grid.
    const int G = T;
    // The body is the header row, n fee rows and one blank row; four more rows below hold the
    // totals. With n = 6 that is 8 rows of 12.
    const int bodyBottom = G + (n + 2) * R;
    const int gridBottom = G + (n + 6) * R;
    // The three signature cells split the body evenly and need not meet the row lines: with n = 6
    // and R = 30 they are 80 high.
    const int firstThird = Trunc(G + (n + 2) * R / 3.0);
    const int secondThird = Trunc(G + 2.0 * (n + 2) * R / 3.0);
    canvas.setPen(ReimbThickPen());
    // The outline starts and ends one pixel past the top left corner, so its two ends cross there.
    DrawReimbPolyline(canvas, {QPoint(L - 1, G), QPoint(Rt, G), QPoint(Rt, gridBottom), QPoint(L, gridBottom),
                               QPoint(L, G - 1)});
    canvas.setPen(ReimbThinPen());
    // The header and fee row lines stop at 0.58, since the signature cells to the right have their
    // own divisions.
    canvas.drawLine({L, G + R}, {X(0.58), G + R});
    for (int i = 0; i < n; ++i)
        canvas.drawLine({X(0.13), G + (i + 2) * R}, {X(0.58), G + (i + 2) * R});
    canvas.drawLine({L, bodyBottom}, {Rt, bodyBottom});
    canvas.drawLine({L, G + (n + 4) * R}, {Rt, G + (n + 4) * R});
    canvas.drawLine({X(0.58), firstThird}, {Rt, firstThird});
    canvas.drawLine({X(0.58), secondThird}, {Rt, secondThird});
    DrawReimbVerticals(canvas, frame, {0.13, 0.28, 0.48}, G, bodyBottom);
    // These two run on through the totals rows, where they frame the small-figures label.
    DrawReimbVerticals(canvas, frame, {0.58, 0.73}, G, gridBottom);

    canvas.drawText({L, G, X(0.13), G + R}, kCellCentre, QStringLiteral("报销部门"));
    canvas.drawText({X(0.13), G, X(0.28), G + R}, kCellCentre, QStringLiteral("费用类型"));
    canvas.drawText({X(0.28), G, X(0.48), G + R}, kCellCentre, QStringLiteral("金额"));
    canvas.drawText({X(0.48), G, X(0.58), G + R}, kCellCentre, QStringLiteral("张数"));
    DrawDepartmentDownwards(canvas, frame, G, n, bill.department);

    double total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = G + (static_cast<int>(i) + 1) * R;
        canvas.drawText({X(0.13), top, X(0.28), top + R}, kCellCentre, rows[i].feeType);
        canvas.drawText({X(0.28), top, X(0.48), top + R}, kCellCentre, QString::asprintf("%.2f", rows[i].amount));
        canvas.drawText({X(0.48), top, X(0.58), top + R}, kCellCentre, QString::asprintf("%d", rows[i].invCount));
        // Adds the amounts before rounding; this one sum feeds both the capitals and the digit
        // boxes.
        total += rows[i].amount;
    }

    canvas.drawText({X(0.58), G, X(0.73), firstThird}, kCellCentre, QStringLiteral("负责人签字"));
    canvas.drawText({X(0.58), firstThird, X(0.73), secondThird}, kCellCentre, QStringLiteral("部门经理"));
    canvas.drawText({X(0.58), secondThird, X(0.73), bodyBottom}, kCellCentre, QStringLiteral("经手人"));
    canvas.drawText({L + 5, bodyBottom, X(0.58), G + (n + 4) * R}, kCellLeft,
                    QStringLiteral("申请金额（大写）:") + AmountToChMoney(total));
    // Only the label is written here, leaving the audited amount blank.
    canvas.drawText({L + 5, G + (n + 4) * R, X(0.58), gridBottom}, kCellLeft, QStringLiteral("财务审核金额（大写）:"));
    canvas.drawText({X(0.58), bodyBottom, X(0.73), G + (n + 4) * R}, kCellCentre, QStringLiteral("金额小写"));
    canvas.drawText({X(0.58), G + (n + 4) * R, X(0.73), gridBottom}, kCellCentre, QStringLiteral("金额小写"));
    DrawTotalFigures(canvas, frame, G, n, total);

    // The call's result is used as the height of the remarks box, which places the signature line
    // under it.
    T = gridBottom + DrawReimbRemarksBox(canvas, frame, gridBottom, figures, layout);

    T += Trunc(0.2 * R);
    canvas.drawText({L, T, Rt, T + R}, kCellLeft, QStringLiteral("审核:%1").arg(bill.operatorName));
    // The three texts share one row and start at thirds of the width, at 0, 300 and 600 for a
    // width of 900. Each rectangle reaches the right edge, so a long name is not confined to its
    // third.
    canvas.drawText({L + frame.width / 3, T, Rt, T + R}, kCellLeft, QStringLiteral("出纳:"));
    canvas.drawText({L + 2 * frame.width / 3, T, Rt, T + R}, kCellLeft, QStringLiteral("领款人:%1").arg(bill.userName));
    // The end of the signature row in drawn coordinates, as T began at the top of the frame built
    // with scrollPos.
    layout.bottom = T + R;
    return layout;
}
