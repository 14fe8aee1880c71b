// The taxi receipt (type 25): a narrow white strip like a meter's printout, 44 wide to 127 high,
// with the region's title, code and number and seventeen bilingual rows.

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/FaceTitleRegion.h"
#include "invoiceface/FittedFaceText.h"

namespace {

// Draws the receipt as a single column, with a running top that moves down after each line. The
// drawing method first cuts the rectangle to the strip's proportions, then derives one unit from
// its height; the fonts and line steps are fractions of that unit, so the layout scales as a
// whole. The headings and the code and number come first, then a loop over the caption table,
// whose entries are matched by index with two local arrays: the texts and the flags saying which
// rows show one.
struct TaxiRow
{
    const char* chinese;
    const char* english;
};

// Captions as the printed receipts carry them, misspellings included.
const TaxiRow kTaxiRows[] = {
    {"单位", "Company"},          {"电话", "Tel"},
    {"车号", "Taxl No."},         {"证号", "Certiflcate No."},
    {"日期", "Date"},             {"时间", "Time"},
    {"单价", "Price per km"},     {"里程", "Distance"},
    {"等候", "Waiting time"},     {"状态", "State"},
    {"金额", "Fare"},             {"燃油附加费", "Fuel oil surcharge"},
    {"预约叫车服务费", "Call service"}, {"实收金额", "Total"},
    {"卡号", "Card No."},         {"卡原额", "Previous Card Balance"},
    {"卡余额", "Card Balance"},
};

// The strip of the receipt's proportions centred in rect; the excess is halved in single
// precision and truncated.
FaceRect FitTaxiProportions(FaceRect rect)
{
    // The side with pixels to spare is the one trimmed. A rectangle 200 wide and 254 high has
    // 254/127 = 2 below 200/44 = 4.5, so the width gives way: the excess is 200 - 88 = 112, and 56
    // comes off each side. With 201 the excess of 113 still halves to 56, leaving the strip a
    // pixel wider.
    if (rect.height() / 127.0 < rect.width() / 44.0) {
        const float excess = static_cast<float>(rect.width()) - static_cast<float>(rect.height()) * 44.0f / 127.0f;
        const int half = static_cast<int>(excess / 2.0f);
        rect.left += half;
        rect.right -= half;
    } else {
        const float excess = static_cast<float>(rect.height()) - static_cast<float>(rect.width()) * 127.0f / 44.0f;
        const int half = static_cast<int>(excess / 2.0f);
        rect.top += half;
        rect.bottom -= half;
    }
    return rect;
}

}  // namespace

void InvoiceFaceRenderer::DrawTaxiInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    FaceCanvasStateKeeper keeper(canvas);
    const FaceRect start = useGivenRect ? rect : InsetFaceRect(m_hostRect, 0.01, 0.01, 0.01, 0.01);
    const FaceRect face = FitTaxiProportions(start);
    // The steps below add up to these 22 units: 1.5 for the title, 1.5 for the copy name, 2 for
    // code and number, and 17 rows. Truncation only shortens them: a height of 508 gives a unit of
    // 23 and uses 34 + 34 + 46 + 391 = 505 pixels. Another row needs a larger divisor.
    const int unit = face.height() / 22;

    // The fill has to come before the watermark, which it would otherwise cover.
    canvas.fillRect(face, Qt::white);
    DrawWatermark(canvas, face);

    const FaceFieldTexts values(m_invoiceInfo, {"administrativeDivisionName", "invoiceCode", "invoiceNumber",
                                                "billingDate", "amountTax", "timeGeton", "timeGetoff", "mileage",
                                                "licensePlate"});

    int left = face.left;
    int right = face.right;
    int top = face.top;
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

    const FaceFont titleFont = FaceFont::Cell(QStringLiteral("宋体"), static_cast<int>(0.75 * unit), 700);
    canvas.setFont(titleFont);
    canvas.setTextColor(kLabelColor);
    canvas.drawText({left, top, right, top + 2 * unit}, centred,
                    FaceTitleRegion(values["invoiceCode"], values["administrativeDivisionName"]) + QStringLiteral("出租车专用发票"));

    top += static_cast<int>(1.5 * unit);
    canvas.setFont(FaceFont::Cell(QStringLiteral("黑体"), static_cast<int>(0.8 * unit)));
    canvas.drawText({left, top, right, top + 2 * unit}, centred, QStringLiteral("发  票  联"));

    // From here on the text keeps a margin of 5% at both sides; a strip 176 wide loses 8 pixels
    // left and right.
    const int narrowing = static_cast<int>(0.05 * (right - left));
    left += narrowing;
    right -= narrowing;
    top += static_cast<int>(1.5 * unit);

    canvas.setFont(FaceFont::Cell(QStringLiteral("楷体"), static_cast<int>(0.8 * unit)));
    canvas.setTextColor(kValueColor);
    // A 20-digit number of a fully digital receipt is written narrower rather than cut at the edge.
    DrawFittedText(canvas, {left, top, right, top + unit}, leftAligned, values["invoiceCode"]);
    top += unit;
    DrawFittedText(canvas, {left, top, right, top + unit}, leftAligned, values["invoiceNumber"]);
    top += unit;

    const FaceFont captionFont = FaceFont::Cell(QStringLiteral("黑体"), static_cast<int>(0.5 * unit));
    const FaceFont valueFont = FaceFont::Cell(QStringLiteral("黑体"), static_cast<int>(0.8 * unit));
    const QString dashes = QStringLiteral("------");
    // Entry n belongs to row n of kTaxiRows. The loop takes its bound from that table alone, so a
    // row added there needs an entry here and in rowHasValue, or the loop reads past their ends.
    const QString rowValues[] = {
        {}, {}, values["licensePlate"], {}, values["billingDate"],
        values["timeGeton"] + QLatin1Char('-') + values["timeGetoff"], {}, values["mileage"], {}, {}, {}, {}, {},
        QStringLiteral("¥") + values["amountTax"], dashes, dashes, dashes};
    // The flag decides, not the text: the time row still shows its hyphen when both times are
    // empty.
    const bool rowHasValue[] = {false, false, true, false, true, true, false, true, false,
                                false, false, false, false, true,  true, true,  true};

    for (size_t row = 0; row < std::size(kTaxiRows); ++row) {
        const int middle = top + unit / 2;
        canvas.setFont(captionFont);
        canvas.setTextColor(kLabelColor);
        canvas.drawText({left, top, right, middle}, leftAligned, QString::fromUtf8(kTaxiRows[row].chinese));
        canvas.drawText({left, middle, right, top + unit}, leftAligned, QString::fromUtf8(kTaxiRows[row].english));
        if (rowHasValue[row]) {
            canvas.setFont(valueFont);
            canvas.setTextColor(kValueColor);
            canvas.drawText({left, top, right, top + unit}, Qt::AlignRight | Qt::AlignVCenter, rowValues[row]);
        }
        top += unit;
    }
}
