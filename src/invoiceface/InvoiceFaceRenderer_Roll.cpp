// The VAT ordinary roll invoice face (type code 11): a white strip of 76 × 177.8 with red captions
// and black values running down from the top, the goods lines below them, and the check code and
// totals anchored at the strip's bottom. No rules.

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/FaceTitleRegion.h"

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/GoodsRows.h"
#include "invoiceface/LeadingNumber.h"

#include <algorithm>

namespace {

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

int Trunc(double value) { return static_cast<int>(value); }

// One goods line as the roll prints it; a column whose cell the line lacks stays empty.
struct RollGoodsLine
{
    QString project;
    QString unitPrice;
    QString quantity;
    QString amount;
};

QString TwoDecimals(const QString& text) { return QString::asprintf("%.2f", LeadingNumber(text)); }

// A later cell of the same name wins. The correction screens leave out a cell that has no value;
// elsewhere a named cell without a value counts as an empty value.
std::vector<RollGoodsLine> ParseRollGoods(const QString& invoiceLists, bool skipCellsWithoutValue)
{
    std::vector<RollGoodsLine> lines;
    for (const GoodsRow& row : ParseGoodsRows(invoiceLists, QString())) {
        RollGoodsLine line;
        for (const InvFieldInfo& cell : row) {
            const QString& value = cell.strValue;
            if (skipCellsWithoutValue && value.isEmpty())
                continue;
            const QString& name = cell.FieldName;
            if (name == u"commodityName")
                line.project = value;
            else if (name == u"quantity")
                line.quantity = TwoDecimals(value);
            else if (name == u"unitPrice")
                line.unitPrice = TwoDecimals(value);
            else if (name == u"amount")
                line.amount = TwoDecimals(value);
        }
        lines.push_back(line);
    }
    return lines;
}

// The strip: the given rectangle, or the host's inset by whole-pixel margins, fitted to the
// roll's proportions.
FaceRect RollFaceRect(const FaceRect& start, bool useGivenRect)
{
    const FaceRect face = useGivenRect ? start : InsetFaceRectByAmounts(start, 0.01, 0.01, 0.01, 0.01);
    return FitFaceRectToPaper(face, 76.0, 177.8);
}

}  // namespace

void InvoiceFaceRenderer::DrawRollInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    const FaceCanvasStateKeeper keeper(canvas);
    const FaceRect face = RollFaceRect(StartRect(rect, useGivenRect), useGivenRect);
    const int c = Trunc(face.height() / 24.0);
    canvas.fillRect(face, Qt::white);
    DrawWatermark(canvas, face);

    const FaceFieldTexts fields(m_invoiceInfo,
                                {"administrativeDivisionName", "invoiceCode", "invoiceNumber", "machineCode",
                                 "salesName", "salesTaxNo", "billingDate", "receivingClerk", "purchaserName",
                                 "purchaserTaxNo", "invoiceLists", "checkCode", "amountTaxCN", "amountTax"});

    const int L = face.left;
    const int R = face.right;
    const int W = face.width();
    auto X = [&](double fraction) { return Trunc(L + fraction * W); };
    const QString kai = QStringLiteral("楷体");
    const FaceFont fontTitle = FaceFont::Cell(kai, Trunc(0.8 * c));
    const FaceFont fontFPL = FaceFont::Cell(QStringLiteral("黑体"), Trunc(0.9 * c));
    const FaceFont fontInvCode = FaceFont::Cell(kai, Trunc(0.65 * c));
    const FaceFont fontContent = FaceFont::Cell(kai, Trunc(0.55 * c));

    int T = face.top;
    // A red caption at x and its black value right after it, on one line.
    auto captionAt = [&](double x, int top, const QString& caption, const QString& value) {
        const int captionWidth = canvas.textExtent(caption).width();
        canvas.setTextColor(kNumberColor);
        canvas.drawText({Trunc(x), top, R, top + c}, kLeft, caption);
        canvas.setTextColor(kValueColor);
        canvas.drawText({Trunc(x + captionWidth), top, R, top + c}, kLeft, value);
    };
    // A caption with its value wrapped below and beside it; the cursor moves 1.3 c whatever it needs.
    auto wrappedAt = [&](const QString& caption, const QString& value) {
        const int x = L + canvas.textExtent(caption).width();
        canvas.setTextColor(kNumberColor);
        canvas.drawText({L, T, R, T + c}, kLeft, caption);
        const int lines = R - x > 0 ? Trunc(static_cast<double>(canvas.textExtent(value).width()) / (R - x)) + 1 : 1;
        canvas.setTextColor(kValueColor);
        canvas.drawWrappedText({x, Trunc(T + 0.175 * c), R, T + lines * c}, value);
    };

    canvas.setTextColor(kNumberColor);
    canvas.setFont(fontTitle);
    canvas.drawText({L, T, R, T + 2 * c}, kCentred, FaceTitleRegion(fields["invoiceCode"], fields["administrativeDivisionName"]) + QStringLiteral("增值税普通发票"));
    T += Trunc(1.5 * c);
    canvas.setFont(fontFPL);
    canvas.drawText({L, T, R, T + 2 * c}, kCentred, QStringLiteral("发  票  联"));
    T += Trunc(1.5 * c);

    canvas.setFont(fontInvCode);
    captionAt(L, T, QStringLiteral("发票代码："), fields["invoiceCode"]);
    T += Trunc(0.8 * c);
    {
        // The number lines up under the code.
        const int valueX = L + canvas.textExtent(QStringLiteral("发票代码：")).width();
        canvas.setTextColor(kNumberColor);
        canvas.drawText({L, T, R, T + c}, kLeft, QStringLiteral("发票号码："));
        canvas.setTextColor(kValueColor);
        canvas.drawText({valueX, T, R, T + c}, kLeft, fields["invoiceNumber"]);
    }
    T += Trunc(0.65 * c);

    canvas.setFont(fontContent);
    captionAt(L, T, QStringLiteral("机打号码"), fields["invoiceNumber"]);
    captionAt(L + 0.46 * W, T, QStringLiteral("机器编号"), fields["machineCode"]);
    T += Trunc(0.65 * c);
    wrappedAt(QStringLiteral("销售方名称 "), fields["salesName"]);
    T += Trunc(1.3 * c);
    captionAt(L, T, QStringLiteral("纳税人识别号 "), fields["salesTaxNo"]);
    T += Trunc(0.65 * c);
    captionAt(L, T, QStringLiteral("开票日期 "), fields["billingDate"]);
    captionAt(L + 0.6 * W, T, QStringLiteral("收款员 "), fields["receivingClerk"]);
    T += Trunc(0.65 * c);
    wrappedAt(QStringLiteral("购买方名称 "), fields["purchaserName"]);
    T += Trunc(1.3 * c);
    captionAt(L, T, QStringLiteral("纳税人识别号 "), fields["purchaserTaxNo"]);
    T += c;

    canvas.setTextColor(kNumberColor);
    canvas.drawText({X(0), T, X(0.4), T + c}, kLeft, QStringLiteral("项目"));
    canvas.drawText({X(0.4), T, X(0.6), T + c}, kLeft, QStringLiteral("单价"));
    canvas.drawText({X(0.6), T, X(0.8), T + c}, kLeft, QStringLiteral("数量"));
    canvas.drawText({X(0.8), T, X(1), T + c}, kLeft, QStringLiteral("金额"));
    T += c;

    // Goods lines run on downwards however many there are; the lower block stays at the bottom.
    canvas.setTextColor(kValueColor);
    const int nameRight = X(0.35);
    // A wrapped name starts at its box's top while a figure stood centred in its line: the name's
    // first line sat above its figures. Both stand on the line's centre, one line high, so a name
    // and its figures share one baseline.
    const int lineHeight = std::min(c, canvas.textExtent(QStringLiteral("0")).height());
    for (const RollGoodsLine& line : ParseRollGoods(fields["invoiceLists"], Variant() == FaceVariant::InputPage)) {
        const int nameWidth = nameRight - L;
        const int k = nameWidth > 0 ? Trunc(static_cast<double>(canvas.textExtent(line.project).width()) / nameWidth) + 1 : 1;
        const int top = T + (c - lineHeight) / 2;
        canvas.drawWrappedText({L, top, nameRight, top + k * c}, line.project);
        canvas.drawText({X(0.4), top, X(0.6), top + lineHeight}, kLeft, line.unitPrice);
        canvas.drawText({X(0.6), top, X(0.8), top + lineHeight}, kLeft, line.quantity);
        canvas.drawText({X(0.8), top, R, top + lineHeight}, kLeft, line.amount);
        T += Trunc(k * c * 0.8);
    }

    int D = Trunc(face.bottom - 0.5 * c);
    for (const auto& [caption, key] : {std::pair{QStringLiteral("校验码 "), "checkCode"},
                                       std::pair{QStringLiteral("合计金额(大写) "), "amountTaxCN"},
                                       std::pair{QStringLiteral("合计金额(小写) "), "amountTax"}}) {
        captionAt(L, D - c, caption, fields[key]);
        D -= Trunc(0.65 * c);
    }
}
