// The used-car sales unified invoice (type 15): title, copy name, code and number, the
// machine-printed block and a ruled table of thirteen rows closed by the signature line.

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/InvoiceFaceRenderer.h"

#include <vector>

namespace {

// Draws the invoice on a grid of equal row units measured from the top of the face. The ordinary
// table rows are data: each lists its inner rules and its cells as fractions of the width, and a
// cell is either a caption or the key of an invoice value. One loop turns them into lines and text
// through two local helpers, and draws the taller market row with the same helpers when it reaches
// that row's place. Heading, machine-printed block and signature line are placed on the same grid
// by fixed unit offsets.
const QColor kPageGround(250, 250, 250);

// One cell of a table row: a centred caption, or a left-aligned value of a key.
struct UsedCarCell
{
    // UTF-8 in both uses: the caption itself, or the key looked up among the invoice's values when
    // isValue is set.
    const char* textOrKey;
    bool isValue;
    double from;  // fraction of the width; 0 is the left edge
    double to;    // 1 is the right edge
};

struct UsedCarRow
{
    // Inner vertical rules as fractions of the width; the outer edges are added for every row.
    // They are listed apart from the cells because a row may leave two cells without a rule
    // between them, as the auction name and its bank row do.
    std::vector<double> dividers;
    std::vector<UsedCarCell> cells;
};

// Rows 1 to 10, 12 and 13 of the table; row 11, two units high, is drawn apart.
const std::vector<UsedCarRow>& UsedCarRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between drawings.
    static const std::vector<UsedCarRow> rows = {
        {{0.2, 0.55, 0.75},
         {{"买方单位/个人", false, 0, 0.2}, {"purchaserName", true, 0.2, 0.55},
          {"单位代码/身份证号码", false, 0.55, 0.75}, {"purchaserTaxNo", true, 0.75, 1}}},
        {{0.2, 0.75, 0.8},
         {{"买方单位/个人住址", false, 0, 0.2}, {"purchaserAddress", true, 0.2, 0.75},
          {"电话", false, 0.75, 0.8}, {"purchaserPhone", true, 0.8, 1}}},
        {{0.2, 0.55, 0.75},
         {{"卖方单位/个人", false, 0, 0.2}, {"salesName", true, 0.2, 0.55},
          {"单位代码/身份证号码", false, 0.55, 0.75}, {"salesTaxNo", true, 0.75, 1}}},
        {{0.2, 0.75, 0.8},
         {{"卖方单位/个人住址", false, 0, 0.2}, {"salesAddress", true, 0.2, 0.75},
          {"电话", false, 0.75, 0.8}, {"salesPhone", true, 0.8, 1}}},
        {{0.2, 0.4, 0.5, 0.7, 0.8},
         {{"车 牌 照 号", false, 0, 0.2}, {"carNumber", true, 0.2, 0.4}, {"登记证号", false, 0.4, 0.5},
          {"registrationNumber", true, 0.5, 0.7}, {"车辆类型", false, 0.7, 0.8}, {"vehicleType", true, 0.8, 1}}},
        {{0.2, 0.4, 0.5, 0.7, 0.8},
         {{"车架号/车辆识别代码", false, 0, 0.2}, {"vehicleNo", true, 0.2, 0.4}, {"厂牌型号", false, 0.4, 0.5},
          {"brandModel", true, 0.5, 0.7}, {"转入地车辆管理所名称", false, 0.7, 0.8},
          {"vehiclePlaceName", true, 0.8, 1}}},
        {{0.2, 0.75, 0.8},
         {{"车价合计（大写）", false, 0, 0.2}, {"amountTaxCN", true, 0.2, 0.75}, {"小写", false, 0.75, 0.8},
          {"amountTax", true, 0.8, 1}}},
        {{}, {{"经营、拍卖单位", false, 0, 0.2}, {"auctionName", true, 0.2, 1}}},
        {{0.2, 0.7, 0.8},
         {{"经营、拍卖单位地址", false, 0, 0.2}, {"auctionAddress", true, 0.2, 0.7},
          {"纳税人识别号", false, 0.7, 0.8}, {"auctionTaxNo", true, 0.8, 1}}},
        {{}, {{"开户银行、账号", false, 0, 0.2}, {"auctionbank", true, 0.2, 1}}},
        {{0.2, 0.75, 0.8},
         {{"开户银行、账号", false, 0, 0.2}, {"usedCarbank", true, 0.2, 0.75}, {"电话", false, 0.75, 0.8},
          {"usedCarPhone", true, 0.8, 1}}},
        {{0.2}, {{"备注", false, 0, 0.2}, {"remarks", true, 0.2, 1}}},
    };
    return rows;
}

}  // namespace

void InvoiceFaceRenderer::DrawUsedCarInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    FaceCanvasStateKeeper keeper(canvas);
    FaceRect face = rect;
    // With a given rectangle the page ground is not painted and the face fills that rectangle
    // exactly; otherwise the ground covers the whole host rectangle and the face is set inside it.
    if (!useGivenRect) {
        canvas.fillRect(m_hostRect, kPageGround);
        face = InsetFaceRectByAmounts(m_hostRect, 0.02, 0.02, 0.02, 0.02);
    }
    DrawWatermark(canvas, face);

    canvas.setPen({kLabelColor, 1});
    // The keys named by the table cells and by the market row below all stand in this list too, so
    // a new value cell needs its key added here. The heading receives the same object.
    const FaceFieldTexts values(
        m_invoiceInfo,
        {"invoiceCode", "invoiceNumber", "billingDate", "machineCode", "purchaserName", "purchaserTaxNo",
         "purchaserPhone", "purchaserAddress", "salesName", "salesTaxNo", "salesPhone", "salesAddress",
         "amountTaxCN", "amountTax", "remarks", "vehicleType", "brandModel", "vehicleNo", "carNumber",
         "registrationNumber", "vehiclePlaceName", "auctionAddress", "auctionName", "auctionTaxNo", "auctionbank",
         "usedCarName", "usedCarAddress", "usedCarPhone", "usedCarTaxNo", "usedCarbank"});

    const int L = face.left;
    const int T = face.top;
    const int R = face.right;
    const int W = face.width();
    // Rules and text boxes both get their positions from here, so a cell's edge falls on the same
    // pixel as its rule. With L = 20 and W = 903, x(0.2) is 20 + 180 = 200, the fraction of 180.6
    // being dropped.
    const auto x = [L, W](double fraction) { return L + static_cast<int>(fraction * W); };
    // The layout takes 21.5 of the 22 units: 1.5 down to y0, then 20 from there to the foot of the
    // signature line.
    const int u = face.height() / 22;
    const int y0 = T + static_cast<int>(1.5 * u);
    const FaceFont contentFont = FaceFont::Cell(QStringLiteral("楷体"), static_cast<int>(0.55 * u));
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;

    // No font is set in this method after the heading, so the text below is drawn in whatever font
    // this call leaves on the canvas.
    DrawVehicleSheetHeading(canvas, face, u, FaceFont::Cell(QStringLiteral("黑体"), static_cast<int>(1.1 * u)),
                            QStringLiteral("二 手 车 销售 统 一 发 票"), contentFont, values);

    // Machine-printed block: three rows without rules between them.
    const int blockTop = y0 + 2 * u;
    const int blockBottom = y0 + 5 * u;
    canvas.drawLine({L, blockTop}, {R, blockTop});
    canvas.drawLine({L, blockBottom}, {R, blockBottom});
    // The space between the last two rules, right of the tax control caption, stays blank.
    for (int edge : {L, x(0.12), x(0.45), x(0.48), R})
        canvas.drawLine({edge, blockTop}, {edge, blockBottom});
    const QString machineLabels[] = {QStringLiteral("机 打 代 码"), QStringLiteral("机 打 号 码"),
                                     QStringLiteral("机 器 编 码")};
    const QString taxControl = QStringLiteral("税控码");
    const QString machineValues[] = {values["invoiceCode"], values["invoiceNumber"], values["machineCode"]};
    for (int row = 0; row < 3; ++row) {
        const int top = blockTop + row * u;
        canvas.setTextColor(kLabelColor);
        canvas.drawText({L, top, x(0.12), top + u}, centred, machineLabels[row]);
        // The caption has as many characters as the block has rows, so row 0 takes the first, row
        // 1 the second and row 2 the third, which makes it read downwards.
        canvas.drawText({x(0.45), top, x(0.48), top + u}, centred, taxControl.mid(row, 1));
        canvas.setTextColor(kValueColor);
        canvas.drawText({x(0.13), top, x(0.45), top + u}, leftAligned, machineValues[row]);
    }

    // Draws a closed box with its inner rules. Neighbouring rows draw their common edge twice, at
    // the same height, so rows can be drawn singly and in any order.
    const auto drawRules = [&](int top, int bottom, const std::vector<double>& dividers) {
        canvas.drawLine({L, top}, {R, top});
        canvas.drawLine({L, bottom}, {R, bottom});
        canvas.drawLine({L, top}, {L, bottom});
        for (double divider : dividers)
            canvas.drawLine({x(divider), top}, {x(divider), bottom});
        canvas.drawLine({R, top}, {R, bottom});
    };
    const auto drawCell = [&](const UsedCarCell& cell, int top, int bottom) {
        const FaceRect box{x(cell.from), top, x(cell.to), bottom};
        if (cell.isValue) {
            canvas.setTextColor(kValueColor);
            canvas.drawText(box, leftAligned, values[cell.textOrKey]);
        } else {
            canvas.setTextColor(kLabelColor);
            canvas.drawText(box, centred, QString::fromUtf8(cell.textOrKey));
        }
    };

    const std::vector<UsedCarRow>& rows = UsedCarRows();
    for (size_t index = 0; index < rows.size(); ++index) {
        // The list has no entry for row 11, so the numbering jumps: index 9 is row 10 and index 10
        // is row 12.
        const int number = static_cast<int>(index) + (index < 10 ? 1 : 2);
        // Row 1 starts 5 units below y0, at the foot of the machine block. Rows after 11 move down
        // one more unit because row 11 takes two: row 10 starts at 14, row 11 at 15 and row 12 at
        // 4 + 12 + 1 = 17.
        const int top = y0 + (4 + number + (number > 11 ? 1 : 0)) * u;
        drawRules(top, top + u, rows[index].dividers);
        for (const UsedCarCell& cell : rows[index].cells)
            drawCell(cell, top, top + u);

        if (number == 10) {
            // Row 11: the used-car market, two units high with its right part halved.
            const int marketTop = y0 + 15 * u;
            const int middle = marketTop + u;
            const int marketBottom = marketTop + 2 * u;
            drawRules(marketTop, marketBottom, {0.2, 0.55, 0.65});
            canvas.drawLine({x(0.55), middle}, {R, middle});
            drawCell({"二手车市场", false, 0, 0.2}, marketTop, marketBottom);
            drawCell({"usedCarName", true, 0.2, 0.55}, marketTop, marketBottom);
            drawCell({"纳税人识别号", false, 0.55, 0.65}, marketTop, middle);
            drawCell({"usedCarTaxNo", true, 0.65, 1}, marketTop, middle);
            drawCell({"地址", false, 0.55, 0.65}, middle, marketBottom);
            drawCell({"usedCarAddress", true, 0.65, 1}, middle, marketBottom);
        }
    }

    // Row 13 starts at unit 18, so unit 19 is the foot of the table. The three texts share this
    // line and are kept apart only by their left edges.
    const int signTop = y0 + 19 * u;
    canvas.setTextColor(kLabelColor);
    canvas.drawText({L, signTop, R, signTop + u}, leftAligned, QStringLiteral("开票单位（盖章）"));
    canvas.drawText({x(0.5), signTop, R, signTop + u}, leftAligned, QStringLiteral("开票人"));
    canvas.drawText({x(0.8), signTop, R, signTop + u}, leftAligned, QStringLiteral("手写无效"));
}
