// The generic face: every field of the record as "name:" and value, two fields to a row, for
// the invoice kinds without a paper layout of their own.

#include "invoiceface/InvoiceFaceRenderer.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/FaceInvoiceTypeNames.h"
#include "invoiceface/FittedFaceText.h"

#include <limits>

namespace {
const QColor kGeneralBackground(240, 240, 240);

// Leading digits as the C library reads them; 0 when there are none.
int LeadingInteger(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    qsizetype end = 0;
    if (end < bytes.size() && (bytes[end] == '-' || bytes[end] == '+'))
        ++end;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9' && end < 11)
        ++end;
    bool ok = false;
    const long long value = bytes.left(end).toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}
}  // namespace

void InvoiceFaceRenderer::DrawGeneralInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    FaceCanvasStateKeeper keeper(canvas);
    const FaceRect area = StartRect(rect, useGivenRect);
    const bool inputPage = Variant() == FaceVariant::InputPage;
    // The correction screens show the list over their own window colour, in a 12-point font.
    if (!inputPage)
        canvas.fillRect(area, kGeneralBackground);

    const FaceRect inner = InsetFaceRectByAmounts(area, 0.02, 0.05, 0.02, 0.02);

    canvas.setFont(inputPage ? FaceFont::Point(QStringLiteral("黑体"), 120, theCommonTool.GetDpiScale())
                             : FaceFont::Cell(QStringLiteral("楷体"), static_cast<int>(inner.height() * 0.05 * 0.8)));
    canvas.setTextColor(kLabelColor);
    const int rowHeight = canvas.textExtent(QStringLiteral("中")).height();

    // Cells begin at L + f × W but end at g × W from the device's x = 0, as the paper list was
    // always drawn: names end one left margin before their values begin.
    const int left = inner.left;
    const double width = inner.width();
    const auto at = [width](double fraction) { return static_cast<int>(fraction * width); };

    const std::vector<InvFieldInfo>& fields = m_invoiceInfo.val;
    for (size_t k = 0; k < fields.size(); ++k) {
        const InvFieldInfo& field = fields[k];
        const int row = static_cast<int>(k / 2);
        const int top = inner.top + row * rowHeight;
        const int bottom = top + rowHeight;
        const bool rightPair = k % 2 == 1;
        const double nameFrom = rightPair ? 0.5 : 0.0;
        const double valueFrom = rightPair ? 0.7 : 0.2;
        const double valueTo = rightPair ? 1.0 : 0.5;

        QString value = field.strValue;
        if (field.CloudName == QLatin1String("invoiceType"))
            value = LastDictionaryTypeName(LeadingInteger(value));

        // A long name or value is written narrower, then smaller, to stay whole in its cell.
        DrawFittedText(canvas, {left + at(nameFrom), top, at(valueFrom), bottom}, Qt::AlignRight | Qt::AlignVCenter,
                       field.FieldName + QLatin1Char(':'));
        DrawFittedText(canvas, {left + at(valueFrom), top, at(valueTo), bottom}, Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}
