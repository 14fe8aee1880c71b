// The VAT invoice face (type codes 1, 2, 4, 10 and 14): the paper form of 240 × 140 mm with its
// header codes, title, buyer block, goods table, amount row and seller block. Every position is a
// fraction of the rectangle, computed in floating point and truncated once, so the face keeps the
// paper's look at any size.

#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoiceface/FaceTitleRegion.h"

#include "foundation/CCommonTool.h"
#include "invoiceface/FittedFaceText.h"
#include "invoiceface/LeadingNumber.h"

#include <algorithm>
#include <array>

namespace {

// Draws the invoice in two stages: the rectangle is first turned into a set of shared positions,
// then a painter that lives for one drawing puts rules and text on them. Rules and text boxes are
// computed separately from the same fractions of the form, so a fraction changed for one must be
// changed for the other. The painter's steps share the canvas's font, pen and text colour, and
// several rely on what the step before has left there, so their order matters. The box of the note
// that replaces a long goods list comes from the same positions, both for drawing and for callers
// who ask where it is.
const QColor kVatBackground{250, 250, 250};
const QColor kVatValueColor{50, 97, 238};
// Goods fill table rows 2 to 9, which leaves row 10 blank above the total in row 11. With a limit
// of 10, the last item would land on the total.
constexpr int kGoodsRowsOnFace = 8;
constexpr int kGoodsCellsShown = 8;
// Counted from 0, as the header captions are: the fifth column.
constexpr int kUnitPriceCell = 4;

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kTopLeft = Qt::AlignLeft | Qt::AlignTop;
const Qt::Alignment kTopRight = Qt::AlignRight | Qt::AlignTop;
const Qt::Alignment kTopCentred = Qt::AlignHCenter | Qt::AlignTop;

int Trunc(double value) { return static_cast<int>(value); }

// The form's rectangle after the layout's second inset, and the positions every step shares.
struct VatForm
{
    FaceRect background;  // what the background and the watermark cover
    int L = 0;
    int T0 = 0;
    int Rt = 0;
    int B = 0;
    int W = 0;
    int H0 = 0;
    int T = 0;  // top of the ruled form, below the title band
    int H = 0;

    int x(double fraction) const { return Trunc(L + fraction * W); }
    // Table rows of height r below the buyer block.
    float r() const { return static_cast<float>(0.5 * H / 12); }
    double goodsTop() const { return T + 0.2 * H; }
    int tableRowTop(int row) const { return Trunc(goodsTop() + row * r()); }
    // The same expression as the top of the next row, so neighbouring boxes meet without a gap or
    // an overlap.
    int tableRowBottom(int row) const { return Trunc(goodsTop() + (row + 1) * r()); }

    // The first column of table row 2, where the first item would otherwise stand, starting 5
    // pixels clear of the frame.
    FaceRect noteBox() const { return {L + 5, tableRowTop(2), x(0.35), tableRowBottom(2)}; }
};

// The correction screens lay the form out in the background's rectangle, without the second inset.
VatForm VatFormFor(const FaceRect& start, bool useGivenRect, FaceVariant variant)
{
    VatForm form;
    form.background = useGivenRect ? start : InsetFaceRect(start, 0.02, 0.05, 0.02, 0.02);
    // A given rectangle gets this inset in every variant; only the input page drawing in its own
    // rectangle goes without it.
    const FaceRect inner = variant == FaceVariant::InputPage && !useGivenRect
                               ? form.background
                               : InsetFaceRect(form.background, 0.005, 0.005, 0.005, 0.005);
    form.L = inner.left;
    form.T0 = inner.top;
    form.Rt = inner.right;
    form.B = inner.bottom;
    form.W = inner.width();
    form.H0 = inner.height();
    form.T = Trunc(form.T0 + 0.15 * form.H0);
    // Taken from the edges rather than as 0.85 of H0, so the form ends exactly at B whatever the
    // truncation of T did.
    form.H = form.B - form.T;
    return form;
}

// Every value of key in the record's order: the VAT face draws duplicates over one another.
std::vector<QString> ValuesOf(const InvoiceInfo& invoice, const QString& key)
{
    std::vector<QString> values;
    for (const InvFieldInfo& field : invoice.val)
        if (field.CloudName == key)
            values.push_back(field.strValue);
    return values;
}

// The last entry with the key wins, and the result is empty when there is none. Where duplicates
// are drawn over one another the last also ends on top, so both ways agree.
QString LastValueOf(const InvoiceInfo& invoice, const QString& key)
{
    QString value;
    for (const InvFieldInfo& field : invoice.val)
        if (field.CloudName == key)
            value = field.strValue;
    return value;
}

// Draws one face and keeps only references to canvas, form, invoice and goods, so these must
// outlive it. DrawForm is the single entry and sets the state the private steps count on.
class VatFacePainter
{
public:
    VatFacePainter(FaceCanvas& canvas, const VatForm& form, const InvoiceInfo& invoice, const GoodsRows& goods)
        : m_canvas(canvas), m_form(form), m_invoice(invoice), m_goods(goods), m_scale(theCommonTool.GetDpiScale())
    {
    }

    void DrawForm()
    {
        m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
        const FaceFont previousFont = m_canvas.font();
        // The codes come first because the title needs their left edge to know how much room it
        // has.
        const int codesLeft = DrawHeaderCodes();
        DrawTitle(codesLeft);
        m_canvas.setFont(previousFont);
        DrawRules();
        // The size is passed in tenths, hence the factor 10. It is a ninth of a party block's
        // height, the same unit DrawPartyBlock uses: H = 850 at scale 1 gives 18.89, passed as
        // 188.
        m_tableFont = FaceFont::Point(QStringLiteral("黑体"), Trunc(0.2 * m_form.H / 9 * 10 / m_scale), m_scale);
        // Must be set before the party blocks, which measure their captions in the canvas's
        // current font.
        m_canvas.setFont(m_tableFont);
        DrawPartyBlock(m_form.T, {"purchaserName", "purchaserTaxNo", "purchaserAddressPhone", "purchaserBank"},
                       QStringLiteral("购货单位"), m_form.x(0.03), m_form.x(0.6));
        // The divisor follows from the number of characters: each takes two units and one unit
        // stays free above, so three characters need 7, the four of a party label 9 and two 5.
        DrawVerticalLabel(QStringLiteral("密码区"), m_form.T, m_form.x(0.6), m_form.x(0.63),
                          static_cast<float>(0.2 * m_form.H / 7));
        DrawGoodsTable();
        // Has to stand between the goods table and the seller block: the table leaves the value
        // colour set, and this step returns to the label colour in which the seller's captions are
        // drawn.
        DrawAmountRow();
        const double sellerTop = m_form.T + 0.8 * m_form.H;
        // The seller's values end at the 备注 column's line: a long bank line ran on over it.
        DrawPartyBlock(sellerTop, {"salesName", "salesTaxNo", "salesAddressPhone", "salesBankAndNo"},
                       QStringLiteral("销货单位"), m_form.x(0.04), m_form.x(0.7));
        DrawVerticalLabel(QStringLiteral("备注"), sellerTop, m_form.x(0.7), m_form.x(0.73),
                          static_cast<float>(0.2 * m_form.H / 5));
    }

private:
    bool HasFields() const { return !m_invoice.val.empty(); }

    // Each value of the key in its box; a value wider than its box is written narrower, then
    // smaller, so that a long name, bank account or amount stays inside its block instead of
    // being cut at, or running over, the next border.
    void DrawValues(const char* key, const FaceRect& box, Qt::Alignment alignment, const QString& prefix = {})
    {
        if (!HasFields())
            return;
        // A key that is absent draws nothing at all, not even the prefix.
        for (const QString& value : ValuesOf(m_invoice, QString::fromUtf8(key)))
            DrawFittedText(m_canvas, box, alignment, prefix + value);
    }

    // Like DrawValues at the top left.
    void DrawValuesWithin(const char* key, const FaceRect& box) { DrawValues(key, box, kTopLeft); }

    // Returns the left edge of the codes' labels.
    int DrawHeaderCodes()
    {
        // A seventh of the title band. The lines start at 0, 2 and 4 of these: with H0 = 1000 it
        // is 21.43, and they stand 0, 42 and 85 below T0. The font is no larger than this, and
        // smaller on a narrow face, where the width sets the limit.
        const float a = static_cast<float>(0.15 * m_form.H0 / 7);
        const float widthBound = static_cast<float>(0.3 * m_form.W / 16);
        m_canvas.setFont(FaceFont::Point(QStringLiteral("黑体"), Trunc(std::min(a, widthBound) * 10 / m_scale), m_scale));

        const std::array<QString, 3> values = {m_invoice.invoiceTexts[InvoiceText::invoiceCode],
                                               m_invoice.invoiceTexts[InvoiceText::invoiceNumber],
                                               m_invoice.invoiceTexts[InvoiceText::billingDate]};
        const std::array<QString, 3> labels = {QStringLiteral("发票代码:"), QStringLiteral("发票号码:"),
                                               QStringLiteral("开票日期:")};
        // The widest value ends at the right edge and the others start at the same left edge as it
        // does, so labels and values form two straight columns.
        int valueWidth = 0;
        for (const QString& value : values)
            valueWidth = std::max(valueWidth, m_canvas.textExtent(value).width());
        // One label is enough to measure: all three have four Chinese characters and a colon.
        const int labelWidth = m_canvas.textExtent(labels[0]).width();
        const int valueX = m_form.Rt - valueWidth;
        const int labelX = valueX - labelWidth;
        for (int line = 0; line < 3; ++line) {
            const int y = Trunc(m_form.T0 + 2 * line * a);
            m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
            m_canvas.drawTextAt({labelX, y}, labels[line]);
            m_canvas.setTextColor(kVatValueColor);
            m_canvas.drawTextAt({valueX, y}, values[line]);
        }
        // The title sets no colour of its own and is drawn in this one.
        m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
        return labelX;
    }

    // The title is centred over the face; a long one shrinks until it stays clear of the codes at
    // the top right (codesLeft), with a gap of one of its characters.
    void DrawTitle(int codesLeft)
    {
        const FaceRect titleBox{m_form.L, m_form.T0, m_form.Rt, Trunc(m_form.T0 + 0.12 * m_form.H0)};
        // A record without fields is titled by its type name alone.
        const QString region = HasFields() ? FaceTitleRegion(m_invoice.invoiceTexts[InvoiceText::invoiceCode],
                                                             LastValueOf(m_invoice, QStringLiteral("administrativeDivisionName")))
                                           : QString();
        const QString title = region + theCommonTool.GetInvoiceTypeName(m_invoice.invoiceTypeCode);
        const float widthBound = static_cast<float>(0.3 * m_form.W);
        const float heightBound = static_cast<float>(4 * titleBox.height());
        // Both bounds are already in tenths, so 4 times the box height means 0.4 of it. With W =
        // 1600 and H0 = 1000 both come to 480.
        int tenths = Trunc(std::min(widthBound, heightBound) / m_scale);
        m_canvas.setFont(FaceFont::Point(QStringLiteral("宋体"), tenths, m_scale));
        int width = m_canvas.textExtent(title).width();
        // The average width of a character at the first size; it is not measured again as the
        // title shrinks. An empty title has no characters to divide by.
        const int gap = title.isEmpty() ? 0 : width / int(title.size());
        // The title is centred, so only the distance from the centre to the codes counts, and it
        // counts twice. With the centre at 800, the codes at 1100 and a gap of 48, the room is 2 *
        // 252 = 504.
        const int room = 2 * (codesLeft - gap - (titleBox.left + titleBox.right) / 2);
        // Without room right of the centre the title keeps its first size, as no size would fit.
        while (room > 0 && tenths > 1 && width > room) {
            // Scales by the ratio of room to width: 480 tenths at a width of 768 in a room of 504
            // become 315. Text width need not follow the size exactly, so the result is measured
            // again, and each pass takes off at least one tenth so that the loop ends. The product
            // is formed in 64 bits to keep it from overflowing.
            tenths = std::max(1, std::min(tenths - 1, int(int64_t(tenths) * room / width)));
            m_canvas.setFont(FaceFont::Point(QStringLiteral("宋体"), tenths, m_scale));
            width = m_canvas.textExtent(title).width();
        }
        m_canvas.drawText(titleBox, kCentred, title);
    }

    void DrawRules()
    {
        const int left = m_form.x(0.3);
        const int right = m_form.x(0.7);
        const int firstRule = Trunc(m_form.T0 + 0.1 * m_form.H0);
        // The second rule under the title stays 5 pixels below the first at any size of the face.
        const int secondRule = Trunc(m_form.T0 + 0.1 * m_form.H0 + 5);
        m_canvas.drawLine({left, firstRule}, {right, firstRule});
        m_canvas.drawLine({left, secondRule}, {right, secondRule});

        const int L = m_form.L;
        const int Rt = m_form.Rt;
        const int T = m_form.T;
        const int B = m_form.B;
        m_canvas.drawLine({L, T}, {Rt, T});
        m_canvas.drawLine({Rt, T}, {Rt, B});
        m_canvas.drawLine({Rt, B}, {L, B});
        m_canvas.drawLine({L, B}, {L, T});

        const int buyerBottom = Trunc(T + 0.2 * m_form.H);
        const int goodsBottom = Trunc(T + 0.7 * m_form.H);
        const int amountBottom = Trunc(T + 0.8 * m_form.H);
        for (int y : {buyerBottom, goodsBottom, amountBottom})
            m_canvas.drawLine({L, y}, {Rt, y});

        for (double f : {0.03, 0.6, 0.63})
            m_canvas.drawLine({m_form.x(f), T}, {m_form.x(f), buyerBottom});
        // These are the inner column edges of DrawGoodsTable; they must agree with its columns
        // array.
        for (double f : {0.35, 0.45, 0.5, 0.6, 0.75, 0.85, 0.9})
            m_canvas.drawLine({m_form.x(f), buyerBottom}, {m_form.x(f), goodsBottom});
        m_canvas.drawLine({m_form.x(0.35), goodsBottom}, {m_form.x(0.35), amountBottom});
        for (double f : {0.03, 0.7, 0.73})
            m_canvas.drawLine({m_form.x(f), B}, {m_form.x(f), amountBottom});
    }

    // One character above the other, each in a box two units high, from one unit below top.
    void DrawVerticalLabel(const QString& label, double top, int left, int right, float unit)
    {
        // Character i covers units 2i + 1 to 2i + 3. With a unit of 10 the first box runs from 10
        // to 30 below top and the second from 30 to 50.
        for (qsizetype i = 0; i < label.size(); ++i) {
            const FaceRect box{left, Trunc(top + (2 * i + 1) * unit), right, Trunc(top + (2 * i + 3) * unit)};
            m_canvas.drawText(box, kTopCentred, label.mid(i, 1));
        }
    }

    // The buyer or seller block: its vertical label, four captions and four values.
    void DrawPartyBlock(double top, const std::array<const char*, 4>& keys, const QString& label, int firstCaptionLeft,
                        int valueRight)
    {
        // Four rows of two units each, with one unit free above them, make nine.
        const float u = static_cast<float>(0.2 * m_form.H / 9);
        DrawVerticalLabel(label, top, m_form.L, m_form.x(0.03), u);

        const int captionWidth = m_canvas.textExtent(QStringLiteral("纳税人识别号:")).width();
        // Captions end here and values begin here. The measured caption starts at 0.04 of the
        // width and fills the space exactly; the others are aligned to the same right edge.
        const int captionRight = Trunc(m_form.L + 0.04 * m_form.W + captionWidth);
        const std::array<QString, 4> captions = {QStringLiteral("名      称:"), QStringLiteral("纳税人识别号:"),
                                                 QStringLiteral("地 址、电 话:"), QStringLiteral("开户行及账号:")};
        for (int k = 0; k < 4; ++k) {
            const int captionLeft = k == 0 ? firstCaptionLeft : m_form.x(0.04);
            const int rowTop = Trunc(top + (2 * k + 1) * u);
            const int rowBottom = Trunc(top + (2 * k + 3) * u);
            m_canvas.drawText({captionLeft, rowTop, captionRight, rowBottom}, kTopRight, captions[k]);
        }
        m_canvas.setTextColor(kVatValueColor);
        for (int k = 0; k < 4; ++k) {
            const FaceRect box{captionRight, Trunc(top + (2 * k + 1) * u), valueRight, Trunc(top + (2 * k + 3) * u)};
            DrawValuesWithin(keys[k], box);
        }
        // The steps that follow draw their captions without setting a colour first.
        m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
    }

    void DrawGoodsTable()
    {
        // Nine edges for eight columns: a cell reads its own edge and the next one, so the last
        // entry serves only as the right side of column 7.
        const std::array<int, 9> columns = {m_form.L,       m_form.x(0.35), m_form.x(0.45), m_form.x(0.5), m_form.x(0.6),
                                            m_form.x(0.75), m_form.x(0.85), m_form.x(0.9),  m_form.Rt};
        auto cellBox = [&](int tableRow, int column) {
            return FaceRect{columns[column], m_form.tableRowTop(tableRow), columns[column + 1],
                            m_form.tableRowBottom(tableRow)};
        };

        const std::array<QString, 8> header = {QStringLiteral("货物或应税劳务名称"), QStringLiteral("规格型号"),
                                               QStringLiteral("单位"),           QStringLiteral("数量"),
                                               QStringLiteral("单价"),           QStringLiteral("金额"),
                                               QStringLiteral("税率"),           QStringLiteral("税额")};
        for (int column = 0; column < 8; ++column)
            m_canvas.drawText(cellBox(0, column), kCentred, header[column]);
        m_canvas.drawText(cellBox(11, 0), kCentred, QStringLiteral("合             计"));

        m_canvas.setTextColor(kVatValueColor);
        // The face shows either all the goods or none: eight items are listed, nine are replaced
        // by the note that refers to the separate sales list.
        if (m_goods.size() <= static_cast<size_t>(kGoodsRowsOnFace)) {
            for (size_t i = 0; i < m_goods.size(); ++i)
                DrawGoodsRow(m_goods[i], static_cast<int>(i) + 2, cellBox);
        } else {
            FaceFont noteFont = FaceFont::Cell(QStringLiteral("楷体"), Trunc(m_form.r()), 700);
            noteFont.italic = true;
            noteFont.underline = true;
            m_canvas.setFont(noteFont);
            m_canvas.drawText(m_form.noteBox(), kLeft, QStringLiteral("(详见销货清单)"));
            // The totals below, the amount row and the seller block are all written in the table
            // font, so the note's font must not stay set.
            m_canvas.setFont(m_tableFont);
        }

        const QString yuan = QStringLiteral("\u00a5 ");
        // The amount is written even when its text is empty, leaving the currency sign alone,
        // whereas the tax in the next line appears only if the invoice has that field.
        DrawFittedText(m_canvas, cellBox(11, 5), kCentred, yuan + m_invoice.invoiceTexts[InvoiceText::totalAmount]);
        DrawValues("totalTax", cellBox(11, 7), kCentred, yuan);
    }

    template <typename CellBox>
    void DrawGoodsRow(const GoodsRow& row, int tableRow, const CellBox& cellBox)
    {
        // Cells by position; a short row simply has nothing in its missing columns.
        const size_t cells = std::min(row.size(), static_cast<size_t>(kGoodsCellsShown));
        for (size_t c = 0; c < cells; ++c) {
            const int column = static_cast<int>(c);
            QString text = row[c].strValue;
            if (column == kUnitPriceCell)
                text = QString::asprintf("%.6f", LeadingNumber(text));
            if (column == 0) {
                const FaceRect box = cellBox(tableRow, 0);
                // Names start 5 pixels clear of the frame, in line with the note that can stand in
                // their place.
                DrawFittedText(m_canvas, {m_form.L + 5, box.top, box.right, box.bottom}, kLeft, text);
            } else {
                DrawFittedText(m_canvas, cellBox(tableRow, column), kCentred, text);
            }
        }
    }

    void DrawAmountRow()
    {
        // The same expressions as the rules above and below this row, so the text is centred
        // between the lines.
        const int top = Trunc(m_form.T + 0.7 * m_form.H);
        const int bottom = Trunc(m_form.T + 0.8 * m_form.H);
        m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
        m_canvas.drawText({m_form.L, top, m_form.x(0.35), bottom}, kCentred, QStringLiteral("价税合计(大写)"));
        m_canvas.drawText({m_form.x(0.8), top, m_form.x(0.85), bottom}, kCentred, QStringLiteral("(小写)"));
        m_canvas.setTextColor(kVatValueColor);
        // Both values start 0.03 of the width after their captions' boxes end, at 0.35 and 0.85.
        DrawValues("amountTaxCN", {m_form.x(0.38), top, m_form.x(0.8), bottom}, kLeft);
        DrawValues("amountTax", {m_form.x(0.88), top, m_form.Rt, bottom}, kLeft);
        m_canvas.setTextColor(InvoiceFaceRenderer::kLabelColor);
    }

    FaceCanvas& m_canvas;
    const VatForm& m_form;
    const InvoiceInfo& m_invoice;
    const GoodsRows& m_goods;
    const double m_scale;
    // Set in DrawForm and kept so that the goods table can return to it after the note.
    FaceFont m_tableFont;
};

}  // namespace

void InvoiceFaceRenderer::DrawVatInvoice(FaceCanvas& canvas, FaceRect rect, bool useGivenRect)
{
    const FaceCanvasStateKeeper keeper(canvas);
    const VatForm form = VatFormFor(StartRect(rect, useGivenRect), useGivenRect, Variant());
    // The painter never sets a pen, so its rules are drawn with this one.
    canvas.setPen({kLabelColor, 1});
    // Background, watermark and form go down in this order because each is drawn over the one
    // before.
    canvas.fillRect(form.background, kVatBackground);
    DrawWatermark(canvas, form.background);
    VatFacePainter(canvas, form, m_invoiceInfo, m_vecGoodsRows).DrawForm();
}

// Repeats the layout with the arguments of a drawing, so the same rectangle and flag give the box
// that drawing uses. It does not look at the goods: the box is returned even when they fit and no
// note is drawn.
FaceRect InvoiceFaceRenderer::VatGoodsNoteBox(const FaceRect& rect, bool useGivenRect) const
{
    return VatFormFor(StartRect(rect, useGivenRect), useGivenRect, Variant()).noteBox();
}
