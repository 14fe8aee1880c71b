// The motor-vehicle sales unified invoice (type 3): title, header with code, number and date,
// eleven ruled bands of captions and values, and an unruled footer.

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/InvoiceFaceRenderer.h"

#include <vector>

namespace {

// Which part of its band a text stands in.
enum class BandSpan { Row1, Row2, Row3, Band, ThirdOfTwoRows1, ThirdOfTwoRows2, ThirdOfTwoRows3 };

// One caption or value of a band. Its box runs from `from` to `to` across, both fractions of the
// sheet's inner width, and `span` picks its height. Most values start 0.01 past the right edge of
// their caption's box, so left-aligned text stands clear of the rule there.
struct BandText
{
    // With isValue false this is UTF-8 text drawn as it stands. With isValue true it is a field
    // name looked up in the values, so it has to match a name in the list the draw method gives to
    // FaceFieldTexts.
    const char* textOrKey;
    bool isValue;
    double from;
    double to;
    BandSpan span;
    // Joined on without a test, so it is drawn in front of an empty value too.
    const char* prefix = "";  // put before a value
};

// A horizontal strip of the grid. Heights count in units of u, the row height the draw method
// works out, so the table itself holds no pixels.
struct Band
{
    int topUnits;     // below the grid's top
    int heightUnits;
    // Fractions of the inner width where inner vertical rules stand. The outer left and right
    // rules are drawn for each band and are not listed here.
    std::vector<double> dividers;
    std::vector<BandText> texts;
};

// Built once, on the first call, and shared by later ones. Each band's topUnits equals the
// topUnits plus heightUnits of the band before, which keeps the grid closed: 0 + 3 = 3, 3 + 2 = 5,
// up to 14 + 1 = 15. A taller or added band means moving all bands after it and the footer's 15.
const std::vector<Band>& MotorVehicleBands()
{
    using S = BandSpan;
    static const std::vector<Band> bands = {
        {0, 3, {0.12, 0.45, 0.48},
         {{"机 打 代 码", false, 0, 0.12, S::Row1}, {"机 打 号 码", false, 0, 0.12, S::Row2},
          {"机 器 编 码", false, 0, 0.12, S::Row3}, {"税", false, 0.45, 0.48, S::Row1},
          {"控", false, 0.45, 0.48, S::Row2}, {"码", false, 0.45, 0.48, S::Row3},
          {"invoiceCode", true, 0.13, 0.45, S::Row1}, {"invoiceNumber", true, 0.13, 0.45, S::Row2},
          {"machineCode", true, 0.13, 0.45, S::Row3}}},
        {3, 2, {0.12, 0.48, 0.6},
         {{"购买方名称及", false, 0, 0.12, S::ThirdOfTwoRows1}, {"身份证号码/", false, 0, 0.12, S::ThirdOfTwoRows2},
          {"组织机构代码", false, 0, 0.12, S::ThirdOfTwoRows3}, {"purchaserName", true, 0.13, 0.48, S::Row1},
          {"idCardNo", true, 0.13, 0.48, S::Row2}, {"纳税人识别号", false, 0.48, 0.6, S::Band},
          {"purchaserTaxNo", true, 0.61, 1, S::Band}}},
        {5, 1, {0.12, 0.35, 0.45, 0.75, 0.8},
         {{"车 辆 类 型", false, 0, 0.12, S::Band}, {"厂牌型号", false, 0.35, 0.45, S::Band},
          {"产地", false, 0.75, 0.8, S::Band}, {"vehicleType", true, 0.13, 0.35, S::Band},
          {"brandModel", true, 0.46, 0.75, S::Band}, {"originPlace", true, 0.81, 1, S::Band}}},
        {6, 1, {0.12, 0.35, 0.48, 0.7, 0.8},
         {{"合 格 证 号", false, 0, 0.12, S::Band}, {"进口证明书号", false, 0.35, 0.48, S::Band},
          {"商检单号", false, 0.7, 0.8, S::Band}, {"certificateNo", true, 0.13, 0.35, S::Band},
          {"importCertificateNo", true, 0.49, 0.7, S::Band}, {"inspectionListNo", true, 0.81, 1, S::Band}}},
        {7, 1, {0.12, 0.48, 0.7},
         {{"发动机号码", false, 0, 0.12, S::Band}, {"车辆识别代号/车架号码", false, 0.48, 0.7, S::Band},
          {"engineNo", true, 0.13, 0.35, S::Band}, {"vehicleNo", true, 0.71, 1, S::Band}}},
        {8, 1, {0.12},
         {{"小写", false, 0.6, 0.7, S::Band}, {"价税合计", false, 0, 0.12, S::Band},
          {"amountTax", true, 0.71, 1, S::Band, "¥ "}, {"amountTaxCN", true, 0.13, 0.6, S::Band}}},
        {9, 1, {0.12, 0.7, 0.75},
         {{"销货单位名称", false, 0, 0.12, S::Band}, {"电话", false, 0.7, 0.75, S::Band},
          {"salesName", true, 0.13, 0.7, S::Band}, {"salesPhone", true, 0.76, 1, S::Band}}},
        {10, 1, {0.12, 0.7, 0.75},
         {{"纳税人识别号", false, 0, 0.12, S::Band}, {"账号", false, 0.7, 0.75, S::Band},
          {"salesTaxNo", true, 0.13, 0.7, S::Band}, {"salesBankNo", true, 0.76, 1, S::Band}}},
        {11, 1, {0.12, 0.6, 0.7},
         {{"地   址", false, 0, 0.12, S::Band}, {"开户银行", false, 0.6, 0.7, S::Band},
          {"salesAddress", true, 0.13, 0.6, S::Band}, {"salesBank", true, 0.71, 1, S::Band}}},
        {12, 2, {0.12, 0.2, 0.3, 0.43, 0.55},
         {{"增值税税率", false, 0, 0.12, S::Row1}, {"或 征 收 率", false, 0, 0.12, S::Row2},
          {"增值税", false, 0.2, 0.3, S::Row1}, {"税额", false, 0.2, 0.3, S::Row2},
          {"主 管 税 务", false, 0.43, 0.55, S::Row1}, {"机关及代码", false, 0.43, 0.55, S::Row2},
          {"taxRate", true, 0.13, 0.2, S::Band}, {"totalTax", true, 0.31, 0.43, S::Band, "¥ "},
          {"taxAuthorityName", true, 0.56, 1, S::Row1}, {"taxAuthorityNo", true, 0.56, 1, S::Row2}}},
        {14, 1, {0.12, 0.35, 0.48, 0.7, 0.75, 0.8, 0.9},
         {{"不含税价", false, 0, 0.12, S::Band}, {"完税凭证号码", false, 0.35, 0.48, S::Band},
          {"吨位", false, 0.7, 0.75, S::Band}, {"限乘人数", false, 0.8, 0.9, S::Band},
          {"totalAmount", true, 0.13, 0.35, S::Band}, {"paymentVoucherNo", true, 0.49, 0.7, S::Band},
          {"tonnage", true, 0.76, 0.8, S::Band}, {"passengersLimited", true, 0.9, 1, S::Band}}},
    };
    return bands;
}

}  // namespace

// Paints from back to front: background, watermark, heading, then the table's bands and the
// footer. Vertical positions derive from u. With an area 950 high, u is 50, the heading starts 75
// below the area's top, the grid 175 below it and the footer 925 below it.
void InvoiceFaceRenderer::DrawMotorVehicleInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    FaceCanvasStateKeeper keeper(canvas);
    const FaceRect chosen = StartRect(rect, useGivenRect);
    // Fills the whole chosen rectangle, margin included, and comes before the watermark, which it
    // would otherwise paint over.
    canvas.fillRect(chosen, useGivenRect ? QColor(251, 251, 251) : QColor(250, 250, 250));
    const FaceRect area = InsetFaceRectByAmounts(chosen, 0.02, 0.02, 0.02, 0.02);
    DrawWatermark(canvas, area);

    canvas.setPen({kLabelColor, 1});
    // Integer division, so up to 18 pixels of height are left over. A height under 19 gives u = 0
    // and collapses all the rows.
    const int u = area.height() / 19;
    const FaceFont contentFont = FaceFont::Cell(QStringLiteral("楷体"), static_cast<int>(0.55 * u));
    // Holds the name of each value in the band table. billingDate stands in no band, but the same
    // object also goes to the heading.
    const FaceFieldTexts values(
        m_invoiceInfo,
        {"invoiceCode", "invoiceNumber", "billingDate", "totalAmount", "machineCode", "purchaserName", "idCardNo",
         "purchaserTaxNo", "vehicleType", "brandModel", "originPlace", "certificateNo", "importCertificateNo",
         "inspectionListNo", "engineNo", "vehicleNo", "amountTax", "amountTaxCN", "salesName", "salesPhone",
         "salesTaxNo", "salesBankNo", "salesAddress", "salesBank", "taxRate", "totalTax", "taxAuthorityName",
         "taxAuthorityNo", "paymentVoucherNo", "tonnage", "passengersLimited"});

    const int L = area.left;
    const int R = area.right;
    const int T0 = area.top;
    const int W = area.width();
    // Rules and text boxes share this rounding, so equal fractions land on the same pixel. With L
    // = 20 and W = 905, 0.12 gives 20 + 108 = 128.
    const auto X = [L, W](double fraction) { return L + static_cast<int>(fraction * W); };
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

    const int h1 = T0 + static_cast<int>(1.5 * u);
    // The bands and footer below set no font themselves, so they are written in whichever one the
    // canvas holds after this call.
    DrawVehicleSheetHeading(canvas, area, u, FaceFont::Cell(QStringLiteral("楷体"), static_cast<int>(1.1 * u)),
                            QStringLiteral("机 动 车 销 售 统 一 发 票"), contentFont, values);

    const int grid = h1 + 2 * u;
    // A third of a two-unit band, rounded down: u = 50 gives 33, so three lines fill 99 of the 100
    // pixels.
    const int third = 2 * u / 3;
    for (const Band& band : MotorVehicleBands()) {
        const int top = grid + band.topUnits * u;
        const int bottom = top + band.heightUnits * u;
        canvas.drawLine({L, top}, {R, top});
        // Neighbouring bands draw their common edge twice, at the same y, because each band closes
        // its own box.
        canvas.drawLine({L, bottom}, {R, bottom});
        canvas.drawLine({L, top}, {L, bottom});
        for (double divider : band.dividers)
            canvas.drawLine({X(divider), top}, {X(divider), bottom});
        canvas.drawLine({R, top}, {R, bottom});

        for (const BandText& text : band.texts) {
            int from = top;
            int to = bottom;
            // Row and third spans count from the band's top and ignore its height, so Row3 fits
            // only a band of three units and the thirds one of two. Band keeps the full height set
            // above, which centres a single text vertically in a taller band.
            switch (text.span) {
            case BandSpan::Row1: from = top; to = top + u; break;
            case BandSpan::Row2: from = top + u; to = top + 2 * u; break;
            case BandSpan::Row3: from = top + 2 * u; to = top + 3 * u; break;
            case BandSpan::Band: break;
            case BandSpan::ThirdOfTwoRows1: from = top; to = top + third; break;
            case BandSpan::ThirdOfTwoRows2: from = top + third; to = top + 2 * third; break;
            case BandSpan::ThirdOfTwoRows3: from = top + 2 * third; to = top + 3 * third; break;
            }
            const FaceRect box{X(text.from), from, X(text.to), to};
            // The colour is set for each text, since captions and values share one list and may
            // come in any order.
            if (text.isValue) {
                canvas.setTextColor(kValueColor);
                canvas.drawText(box, leftAligned, QString::fromUtf8(text.prefix) + values[text.textOrKey]);
            } else {
                canvas.setTextColor(kLabelColor);
                canvas.drawText(box, centred, QString::fromUtf8(text.textOrKey));
            }
        }
    }

    // 15 is where the last band ends (14 + 1), so the footer starts on the grid's bottom rule.
    const int footer = grid + 15 * u;
    canvas.setTextColor(kValueColor);
    canvas.drawText({L, footer, R, footer + u}, leftAligned, QStringLiteral("销货单位盖章"));
    // The three footer boxes overlap, as each runs to R. Left alignment means only their left
    // edges place the text, at 0, 0.5 and 0.8 of the width.
    canvas.drawText({X(0.5), footer, R, footer + u}, leftAligned, QStringLiteral("开票人"));
    canvas.drawText({X(0.8), footer, R, footer + u}, leftAligned, QStringLiteral("备注：一车一票"));
}
