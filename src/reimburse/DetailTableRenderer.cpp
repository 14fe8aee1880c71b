#include "reimburse/DetailTableRenderer.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "invoiceface/FittedFaceText.h"
#include "invoiceface/LeadingNumber.h"
#include "reimburse/DeductibleTaxText.h"
#include "reimburse/ReimbFormPaper.h"

#include <algorithm>

namespace {

const QString kTitleFace = QStringLiteral("华文楷体");
constexpr int kTitleWeight = 600;
constexpr double kBoundaries[] = {0, 0.05, 0.2, 0.4, 0.6, 0.7, 0.8, 0.9, 1};
const char* const kColumnTitles[] = {"序号", "开票日期", "发票类型", "事由", "费用类型", "票面金额", "实报金额", "抵扣金额"};
constexpr int kCauseColumn = 3;
// The rows' text is a cell of this share of the unit, as the form's content: the two tabs of a
// bill write alike where they are fitted to the same pane.
constexpr double kRowTextShare = 0.7;

int Trunc(double value)
{
    return static_cast<int>(value);
}

struct Table
{
    FaceCanvas& canvas;
    const ReimbFormFrame& frame;

    FaceRect Cell(int column, int top, int bottom) const
    {
        return {frame.X(kBoundaries[column]), top, frame.X(kBoundaries[column + 1]), bottom};
    }
    void HorizontalLine(int y) const { canvas.drawLine(QPoint(frame.left, y), QPoint(frame.right, y)); }
    void Verticals(std::initializer_list<double> fractions, int top, int bottom) const
    {
        DrawReimbVerticals(canvas, frame, fractions, top, bottom);
    }
    void AllVerticals(int top, int bottom) const
    {
        for (const double fraction : kBoundaries)
            canvas.drawLine(QPoint(frame.X(fraction), top), QPoint(frame.X(fraction), bottom));
    }
};

// Writes the text centred in the cell in the row font, or where it is wider than the cell (a long
// invoice type's name), narrower first, as the faces fit a long value, and only past the
// narrowest smaller: the rows' text keeps its height, which the sheet holds to a readable size.
void DrawFittedCell(FaceCanvas& canvas, const FaceRect& cell, const QString& text)
{
    DrawFittedText(canvas, {cell.left + 1, cell.top, cell.right - 1, cell.bottom}, kCellCentre, text);
}

// The titles' face (楷体) writes smaller than the rows' (宋体) at the same share of the unit: on a
// narrow sheet its header and date fell below the rows' size, which the sheet holds to a readable
// one. They are written no smaller than the rows.
FaceFont NoSmallerThanRows(FaceFont font, int unit)
{
    font.pixelSize = std::max(font.pixelSize, ReimbFontOfCellHeight(QStringLiteral("宋体"), Trunc(kRowTextShare * unit)).pixelSize);
    return font;
}

// The cause split into lines no wider than the cause column: a line ends before the character
// that would make it too wide, which starts the next line.
QStringList CauseLines(FaceCanvas& canvas, const QString& cause, double columnWidth)
{
    QStringList lines;
    QString piece;
    for (const QChar character : cause) {
        piece += character;
        if (canvas.textExtent(piece).width() > columnWidth) {
            lines << piece.left(piece.size() - 1);
            piece = character;
        }
    }
    if (!piece.isEmpty())
        lines << piece;
    return lines;
}

}  // namespace

int DetailTableRenderer::Draw(FaceCanvas& canvas, const ReimbBillInfo& bill, const std::vector<TaxRateItem>& rates,
                              const FaceRect& rect, int scrollPos)
{
    FaceCanvasStateKeeper keeper(canvas);
    canvas.fillRect(rect, Qt::white);
    const ReimbFormFrame frame = MakeReimbFormFrame(rect, 0.1, 1.0, scrollPos);
    const Table table{canvas, frame};
    const int u = frame.unit;
    const int h = u;
    canvas.setPen(ReimbThinPen());
    canvas.setTextColor(Qt::black);

    int top = frame.top;
    canvas.setFont(ReimbFontOfCellHeight(kTitleFace, Trunc(1.1 * u), kTitleWeight));
    const int titleHeight = canvas.textExtent(QStringLiteral("中文")).height();
    const FaceRect titleRect{frame.left, top, frame.right, top + titleHeight};
    canvas.drawText(titleRect, kCellCentre, QStringLiteral("报销明细表"));
    canvas.setFont(NoSmallerThanRows(ReimbFontOfCellHeight(kTitleFace, Trunc(0.7 * u)), u));
    canvas.drawText(titleRect, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("报销日期:") + bill.createTime);
    top += titleHeight + 10;

    const int headerHeight = Trunc(1.1 * u);
    canvas.setFont(NoSmallerThanRows(ReimbFontOfCellHeight(kTitleFace, Trunc(0.8 * u)), u));
    table.HorizontalLine(top);
    table.HorizontalLine(top + headerHeight);
    table.AllVerticals(top, top + headerHeight);
    for (int column = 0; column < 8; ++column)
        canvas.drawText(table.Cell(column, top, top + headerHeight), kCellCentre, QString::fromUtf8(kColumnTitles[column]));
    const int dataTop = top + headerHeight;

    canvas.setFont(ReimbFontOfCellHeight(QStringLiteral("宋体"), Trunc(kRowTextShare * u)));
    const auto lineTop = [&](int line) { return dataTop + line * h; };
    int line = 0;
    double faceTotal = 0;
    double reimbursedTotal = 0;
    double deductibleTotal = 0;
    const double causeWidth = 0.2 * frame.width;
    for (size_t i = 0; i < bill.invoices.size(); ++i) {
        const InvoiceInfo& invoice = bill.invoices[i];
        const QStringList causeLines = CauseLines(canvas, invoice.cause, causeWidth);
        for (qsizetype k = 0; k < causeLines.size(); ++k) {
            canvas.drawText(table.Cell(kCauseColumn, lineTop(line), lineTop(line + 1)), kCellCentre, causeLines[k]);
            if (k + 1 < causeLines.size())
                ++line;
        }
        const QString faceAmount = invoice.invoiceTexts[InvoiceText::amountTax];
        const QString reimbursed = BillAmountText(invoice);
        const QString deductible = DeductibleTaxText(invoice, rates);
        const QString cells[] = {QString::asprintf("%d", static_cast<int>(i + 1)),
                                 invoice.invoiceTexts[InvoiceText::billingDate],
                                 theCommonTool.GetInvoiceTypeName(invoice.invoiceTypeCode),
                                 QString(),
                                 FeeTypeOf(invoice),
                                 faceAmount,
                                 reimbursed,
                                 deductible};
        for (int column = 0; column < 8; ++column) {
            if (column != kCauseColumn)
                DrawFittedCell(canvas, table.Cell(column, lineTop(line), lineTop(line + 1)), cells[column]);
        }
        faceTotal += LeadingNumber(faceAmount);
        reimbursedTotal += LeadingNumber(reimbursed);
        deductibleTotal += LeadingNumber(deductible);
        table.HorizontalLine(lineTop(line + 1));
        table.AllVerticals(dataTop, lineTop(line + 1));
        ++line;
    }

    const int totalsTop = lineTop(line);
    table.HorizontalLine(totalsTop + h);
    table.Verticals({0, 0.7, 0.8, 0.9, 1}, totalsTop, totalsTop + h);
    canvas.drawText({frame.X(0), totalsTop, frame.X(0.7), totalsTop + h}, kCellCentre, QStringLiteral("总          计"));
    const double totals[] = {faceTotal, reimbursedTotal, deductibleTotal};
    for (int k = 0; k < 3; ++k)
        DrawFittedCell(canvas, table.Cell(5 + k, totalsTop, totalsTop + h), QString::asprintf("%.2f", totals[k]));

    const int signatureTop = totalsTop + h;
    struct Signature
    {
        QString text;
        double from;
        double to;
    };
    const Signature signatures[] = {{QStringLiteral("报销部门:") + bill.department, 0, 0.3},
                                    {QStringLiteral("报销人:") + bill.userName, 0.3, 0.6},
                                    {QStringLiteral("部门经理签字:"), 0.5, 0.8},
                                    {QStringLiteral("总经理签字:"), 0.75, 1}};
    for (const Signature& signature : signatures)
        canvas.drawText({frame.X(signature.from), signatureTop, frame.X(signature.to), signatureTop + h}, kCellLeft,
                        signature.text);
    return signatureTop;
}
