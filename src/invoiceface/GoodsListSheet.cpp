/*
 * Lays out a goods list as one tall sheet and paints the visible part of it on demand. The
 * constructor runs the layout once on a recording canvas, from top to bottom, each block starting
 * where the one before it ended, because wrapped text makes row heights known only after
 * measuring. The recorded texts and lines are then kept, and painting replays those that touch the
 * exposed band, shifted by the scroll position. A new client size or changed rows therefore need a
 * new sheet object.
 */
#include "invoiceface/GoodsListSheet.h"

#include "invoiceface/FaceFieldTexts.h"
#include "invoiceface/QPainterFaceCanvas.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString kHei = QStringLiteral("黑体");
// Left edges of the nine columns as fractions of the table width, in the order of the headings;
// the wrap widths of the name and model cells repeat the differences 0.3 - 0.05 and 0.4 - 0.3, so
// they must change together.
constexpr double kColumnFractions[] = {0, 0.05, 0.3, 0.4, 0.5, 0.6, 0.7, 0.83, 0.88};

// The sheet is drawn once onto a recording canvas; this carries the drawing steps.
class SheetDrawer
{
public:
    // The drawer keeps references, so the canvas, rows and invoice must outlive it.
    SheetDrawer(RecordingFaceCanvas& canvas, const GoodsRows& rows, const InvoiceInfo& invoice)
        : m_canvas(canvas), m_rows(rows), m_invoice(invoice)
    {
    }

    // Draws the sheet for a client area of size; returns the foot line's top.
    int Draw(QSize size);

private:
    // Index 9 gives the table's right edge, so Column(c + 1) closes the last column like the
    // others. With the table at 50 and 902 wide, Column(1) is 50 + 45 = 95.
    int Column(int index) const
    {
        return index < 9 ? m_area.left + static_cast<int>(kColumnFractions[index] * m_width) : m_area.right;
    }
    void DrawHeaderLine(const QString& text, QPoint topLeft);
    int DrawGoodsRow(int rowNumber, const GoodsRow& row, int top);
    // Wrapped lines of text into [left, right) from top; returns each line's added height.
    std::vector<int> DrawWrapped(const QString& text, int left, int right, int top, double cellWidth, int slack,
                                 Qt::Alignment alignment);
    QStringList WrapLines(const QString& text, double cellWidth, int slack);
    void VerticalRules(int top, int bottom);

    RecordingFaceCanvas& m_canvas;
    const GoodsRows& m_rows;
    const InvoiceInfo& m_invoice;
    FaceRect m_area;
    int m_width = 0;
    int m_unit = 0;
};

// Sets the area, width and unit that the other methods read, so it has to run before them.
// Positions flow downward: title, header lines, headings, goods rows, two sum rows, remarks, foot.
int SheetDrawer::Draw(QSize size)
{
    const FaceRect client{0, 0, size.width(), size.height()};
    m_canvas.fillRect(client, Qt::white);
    // A 1000 × 800 client gives left 50, bottom 720, right 952 and top 72, since each inset uses
    // the size already reduced.
    m_area = InsetFaceRect(client, 0.05, 0.1, 0.05, 0.1);
    m_width = m_area.width();
    m_canvas.setPen({Qt::black, 1});
    m_canvas.setTextColor(Qt::black);
    // The unit scales the fonts and row heights with the table's width: 902 / 35 gives 25 pixels.
    m_unit = m_width / 35;
    const int u = m_unit;
    const FaceFont titleFont = FaceFont::Cell(kHei, static_cast<int>(1.1 * u), 600);
    const FaceFont dateFont = FaceFont::Cell(kHei, static_cast<int>(0.9 * u));
    const FaceFont listTitleFont = FaceFont::Cell(kHei, static_cast<int>(0.7 * u));
    const FaceFont listContentFont = FaceFont::Cell(kHei, static_cast<int>(0.6 * u));
    const int left = m_area.left;
    const int right = m_area.right;

    m_canvas.setFont(titleFont);
    // The sample characters serve only to measure the line height of the title font.
    const int titleHeight = m_canvas.textExtent(QStringLiteral("中文")).height();
    m_canvas.drawText({left, m_area.top, right, m_area.top + titleHeight}, Qt::AlignCenter,
                      QStringLiteral("销售货物或者提供应税劳务、服务清单"));

    m_canvas.setFont(dateFont);
    const int headerTop = m_area.top + titleHeight;
    int lineHeight = 0;
    int codeWidth = 0;
    // Fields are drawn in record order but placed by key. With 20-pixel lines the purchaser lies
    // 20 below headerTop, the seller 60, and the code and number share a line at 100. The number
    // starts after the code's measured width, so the code has to come earlier in the record.
    for (const InvFieldInfo& field : m_invoice.val) {
        QString text;
        if (field.CloudName == QLatin1String("purchaserName"))
            text = QStringLiteral("购买方名称:") + field.strValue;
        else if (field.CloudName == QLatin1String("salesName"))
            text = QStringLiteral("销售方名称:") + field.strValue;
        else if (field.CloudName == QLatin1String("invoiceCode"))
            text = QStringLiteral("所属增值税专用发票代码:") + field.strValue;
        else if (field.CloudName == QLatin1String("invoiceNumber"))
            text = QStringLiteral("号码:") + field.strValue;
        else
            continue;
        const QSize extent = m_canvas.textExtent(text);
        lineHeight = extent.height();
        QPoint at(left, headerTop + 20);
        if (field.CloudName == QLatin1String("salesName"))
            at.setY(headerTop + 40 + lineHeight);
        else if (field.CloudName == QLatin1String("invoiceCode")) {
            at.setY(headerTop + 60 + 2 * lineHeight);
            codeWidth = extent.width();
        } else if (field.CloudName == QLatin1String("invoiceNumber"))
            at = QPoint(left + codeWidth + 20, headerTop + 60 + 2 * lineHeight);
        m_canvas.drawText({at.x(), at.y(), at.x() + extent.width(), at.y() + extent.height()},
                          Qt::AlignRight | Qt::AlignBottom, text);
    }

    // Room for three header lines and their gaps: 20-pixel lines put the table 140 below
    // headerTop. Without header fields lineHeight stays 0 and the distance is 80.
    const int tableTop = headerTop + 80 + 3 * lineHeight;
    m_canvas.setFont(listTitleFont);
    const int headingHeight = static_cast<int>(1.1 * u);
    const QString headings[] = {QStringLiteral("序号"), QStringLiteral("货物(劳务)名称"), QStringLiteral("规格型号"),
                                QStringLiteral("单位"), QStringLiteral("数量"),           QStringLiteral("单价"),
                                QStringLiteral("金额"), QStringLiteral("税率"),           QStringLiteral("税额")};
    for (int column = 0; column < 9; ++column)
        m_canvas.drawText({Column(column), tableTop, Column(column + 1), tableTop + headingHeight}, Qt::AlignCenter,
                          headings[column]);
    const int bodyTop = tableTop + headingHeight;

    m_canvas.setFont(listContentFont);
    int rowTop = bodyTop;
    // Each row returns its bottom, which is the next row's top; with no rows the sums follow the
    // headings directly.
    for (size_t i = 0; i < m_rows.size(); ++i)
        rowTop = DrawGoodsRow(static_cast<int>(i) + 1, m_rows[i], rowTop);
    const int goodsBottom = rowTop;

    // A key that occurs twice gives its last value here, while the loops over the invoice's fields
    // draw each match.
    const FaceFieldTexts values(m_invoice, {"amountTax", "totalTax", "remarks", "billingDate"});
    m_canvas.setFont(listTitleFont);
    const int subtotalTop = goodsBottom;
    const int totalTop = subtotalTop + u;
    // Both sum rows show the record's own totals; nothing is added up from the goods rows.
    for (const auto& [label, top] : {std::pair{QStringLiteral("小计"), subtotalTop}, {QStringLiteral("总计"), totalTop}}) {
        m_canvas.drawText({Column(0), top, Column(1), top + u}, Qt::AlignCenter, label);
        m_canvas.drawText({Column(6), top, Column(7), top + u}, Qt::AlignRight | Qt::AlignVCenter, values["amountTax"]);
        m_canvas.drawText({Column(8), top, Column(9), top + u}, Qt::AlignRight | Qt::AlignVCenter, values["totalTax"]);
    }

    const int remarksTop = totalTop + u;
    // The text starts 3 pixels right of the second column's edge and may run to the table's right
    // side.
    const std::vector<int> remarkLines =
        DrawWrapped(values["remarks"], left + static_cast<int>(0.05 * m_width) + 3, right, remarksTop,
                    m_width - 0.05 * m_width, 10, Qt::AlignLeft | Qt::AlignVCenter);
    // The first line fits in the row's own unit, so three lines of 20 pixels add 40. Empty remarks
    // give no lines, and the size check keeps back() from being called on an empty vector.
    const int extra = remarkLines.size() > 1 ? static_cast<int>(remarkLines.size() - 1) * remarkLines.back() : 0;
    // Half of the extra height keeps the label centred beside the wrapped remarks.
    m_canvas.drawText({Column(0), remarksTop + extra / 2, Column(1), remarksTop + u + extra / 2}, Qt::AlignCenter,
                      QStringLiteral("备注"));

    // One of the three units is the remarks row itself, which leaves two blank units above the
    // foot line.
    const int footTop = remarksTop + extra + 3 * u;
    m_canvas.drawText({left, footTop, left + static_cast<int>(0.3 * m_width), footTop + u},
                      Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("销售方（章）:"));
    for (const InvFieldInfo& field : m_invoice.val)
        if (field.CloudName == QLatin1String("billingDate"))
            m_canvas.drawText({left + static_cast<int>(0.6 * m_width), footTop, left + static_cast<int>(0.9 * m_width),
                               footTop + u},
                              Qt::AlignRight | Qt::AlignBottom, QStringLiteral("填开日期:") + field.strValue);

    // The rules come last because goodsBottom and extra are known only after the text has been
    // wrapped. Horizontal lines frame the headings and the remarks; the goods and sum rows get
    // vertical ones alone.
    m_canvas.drawLine({left, tableTop}, {right, tableTop});
    m_canvas.drawLine({left, bodyTop}, {right, bodyTop});
    VerticalRules(tableTop, bodyTop);
    if (!m_rows.empty())
        VerticalRules(bodyTop, goodsBottom);
    VerticalRules(subtotalTop, subtotalTop + u);
    VerticalRules(totalTop, totalTop + u);
    m_canvas.drawLine({left, remarksTop}, {right, remarksTop});
    // The remarks row has no inner rules past the first column, as its text spans the remaining
    // ones.
    for (int x : {left, Column(1), right})
        m_canvas.drawLine({x, remarksTop}, {x, remarksTop + u + extra});
    m_canvas.drawLine({left, remarksTop + u + extra}, {right, remarksTop + u + extra});
    return footTop;
}

// Nine columns have ten edges, hence the inclusive bound.
void SheetDrawer::VerticalRules(int top, int bottom)
{
    for (int column = 0; column <= 9; ++column)
        m_canvas.drawLine({Column(column), top}, {Column(column), bottom});
}

// Draws one goods row and returns its bottom: one unit plus the extra height of the wrapped cells.
// Cells are matched by FieldName, unlike the invoice's fields, which are matched by CloudName; a
// cell with another key draws nothing.
int SheetDrawer::DrawGoodsRow(int rowNumber, const GoodsRow& row, int top)
{
    const int u = m_unit;
    int extra = 0;
    int lastAdded = 0;
    for (const InvFieldInfo& cell : row) {
        const QString& key = cell.FieldName;
        const QString& value = cell.strValue;
        // Unwrapped values stay in the row's first unit, however tall the name or model makes the
        // row.
        const auto firstLine = [&](int column, bool inset, Qt::Alignment alignment, const QString& text) {
            m_canvas.drawText({Column(column) + (inset ? 3 : 0), top, Column(column + 1), top + u},
                              alignment | Qt::AlignVCenter, text);
        };
        if (key == QLatin1String("commodityName")) {
            const std::vector<int> lines = DrawWrapped(value, Column(1) + 3, Column(2), top, 0.3 * m_width - 0.05 * m_width,
                                                       15, Qt::AlignLeft | Qt::AlignVCenter);
            // Each name line counts, the first included: two lines of 18 pixels make extra 36.
            for (int added : lines) {
                extra += added;
                lastAdded = added;
            }
        } else if (key == QLatin1String("specificationModel")) {
            const std::vector<int> lines = DrawWrapped(value, Column(2) + 3, Column(3), top, 0.4 * m_width - 0.3 * m_width,
                                                       15, Qt::AlignHCenter | Qt::AlignVCenter);
            int running = 0;
            // Only model lines reaching below the height already counted add to it. After a name
            // of 36 pixels, three model lines of 18 run to 18, 36 and 54, so just the third raises
            // extra, to 54. This relies on the name coming before the model in the row.
            for (int added : lines) {
                running += added;
                if (running > extra) {
                    extra += added;
                    lastAdded = added;
                }
            }
        } else if (key == QLatin1String("unit")) {
            firstLine(3, true, Qt::AlignLeft, value);
        } else if (key == QLatin1String("quantity")) {
            firstLine(4, false, Qt::AlignRight, value);
        } else if (key == QLatin1String("unitPrice")) {
            firstLine(5, false, Qt::AlignRight, GoodsListSheet::UnitPriceText(value));
        } else if (key == QLatin1String("amount")) {
            firstLine(6, false, Qt::AlignRight, value);
        } else if (key == QLatin1String("taxRate")) {
            firstLine(7, false, Qt::AlignHCenter, GoodsListSheet::TaxRateText(value));
        } else if (key == QLatin1String("tax")) {
            firstLine(8, false, Qt::AlignRight, value);
        }
    }
    // Centres the row number on the wrapped lines: for two lines of 18 pixels it moves down (36 -
    // 18) / 2 = 9, and for a single line it stays at the top.
    const int numberTop = top + (extra - lastAdded) / 2;
    m_canvas.drawText({Column(0), numberTop, Column(1), numberTop + u}, Qt::AlignCenter, QString::number(rowNumber));
    return top + u + extra;
}

// Splits text by measured width, without regard to words. A line ends with the character that
// crosses the limit, and slack leaves room for it: with cellWidth 115, slack 15 and 12-pixel
// characters, eight measure 96 and still fit 100, so the line takes a ninth and is 108 wide.
QStringList SheetDrawer::WrapLines(const QString& text, double cellWidth, int slack)
{
    QStringList lines;
    // Text that measures nothing gives no lines and so adds no height to its row.
    if (m_canvas.textExtent(text).width() == 0)
        return lines;
    const double limit = cellWidth - slack;
    qsizetype start = 0;
    // A line takes at least one character, so the loop ends even when the limit is zero or
    // negative.
    while (start < text.size()) {
        // The shortest run wider than the limit, or the whole rest when it fits.
        qsizetype end = start + 1;
        while (end < text.size() && m_canvas.textExtent(text.mid(start, end - start)).width() <= limit)
            ++end;
        // A character outside the basic plane takes two QChars; the second is pulled in so that a
        // break never splits the pair.
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            ++end;
        lines << text.mid(start, end - start);
        start = end;
    }
    return lines;
}

// Lines advance by their measured height plus 2 pixels, not by the unit that sizes each line's
// box. The returned steps let the caller grow its row by what was really used.
std::vector<int> SheetDrawer::DrawWrapped(const QString& text, int left, int right, int top, double cellWidth,
                                          int slack, Qt::Alignment alignment)
{
    std::vector<int> added;
    int lineTop = top;
    for (const QString& line : WrapLines(text, cellWidth, slack)) {
        const int height = m_canvas.textExtent(line).height();
        m_canvas.drawText({left, lineTop, right, lineTop + m_unit}, alignment, line);
        lineTop += height + 2;
        added.push_back(height + 2);
    }
    return added;
}

}  // namespace

GoodsListSheet::GoodsListSheet(const GoodsRows& rows, const InvoiceInfo& invoice, QSize clientSize)
{
    RecordingFaceCanvas canvas;
    SheetDrawer drawer(canvas, rows, invoice);
    const int footTop = drawer.Draw(clientSize);
    // Adds blank space under the foot line: a client 800 high gets 80 + 160 pixels.
    m_contentHeight = footTop + 80 + static_cast<int>(0.2 * clientSize.height());
    m_pageHeight = clientSize.height();
    m_width = clientSize.width();

    // Only what paints is kept; each operation carries its own font, colour and pen.
    std::vector<FaceOp> ops = canvas.takeOps();
    // Paint whitens the exposed area itself, so the sheet's background fill need not stay in the
    // list.
    ops.erase(std::remove_if(ops.begin(), ops.end(),
                             [](const FaceOp& op) {
                                 return op.kind != FaceOp::Kind::Text && op.kind != FaceOp::Kind::Line;
                             }),
              ops.end());
    ops.shrink_to_fit();
    m_ops = std::move(ops);
}

void GoodsListSheet::Paint(QPainter& painter, int scrollY, const QRect& exposed) const
{
    // Filled before the translation, because exposed is in the painter's coordinates and not the
    // sheet's.
    painter.fillRect(exposed, Qt::white);
    const int top = exposed.top() + scrollY;
    // QRect::bottom() is the last row inside, so 1 is added: rows 100 to 199 at scroll 500 become
    // the band 600 to 700.
    const int bottom = exposed.bottom() + 1 + scrollY;
    FaceFontResolver fonts;
    painter.save();
    painter.translate(0, -scrollY);
    {
        // The inner block destroys the canvas before restore() brings back the painter's state.
        QPainterFaceCanvas canvas(painter, fonts);
        for (const FaceOp& op : m_ops) {
            if (op.kind == FaceOp::Kind::Text) {
                // Operations that merely touch the band are still drawn, so nothing is lost at its
                // borders.
                if (op.rect.bottom < top || op.rect.top > bottom)
                    continue;
                canvas.setFont(op.font);
                canvas.setTextColor(op.color);
                canvas.drawText(op.rect, op.alignment, op.text);
            } else if (op.kind == FaceOp::Kind::Line) {
                // A line may run in either direction, so its upper and lower ends are worked out
                // here.
                if (std::max(op.from.y(), op.to.y()) < top || std::min(op.from.y(), op.to.y()) > bottom)
                    continue;
                canvas.setPen(op.pen);
                canvas.drawLine(op.from, op.to);
            }
        }
    }
    painter.restore();
}

// Cuts after two decimals without rounding: "12.3456" gives "12.34", while "7.5" and "5" come back
// whole.
QString GoodsListSheet::UnitPriceText(const QString& value)
{
    const qsizetype point = value.indexOf(QLatin1Char('.'));
    if (point < 0)
        return value;
    return value.left(point + 3);
}

// Writes a fraction as a percentage with at most two decimals: "0.13" gives "13%" and "0.015"
// gives "1.5%". Text that is no finite number, such as a word in place of a rate, comes back
// unchanged.
QString GoodsListSheet::TaxRateText(const QString& value)
{
    bool ok = false;
    const double rate = value.trimmed().toDouble(&ok);  // QString::toDouble reads the C locale
    if (!ok || value.trimmed().isEmpty() || !std::isfinite(rate))
        return value;
    QString percent = QString::number(rate * 100, 'f', 2);
    // The two fixed decimals guarantee a point that stops the loop, so "10.00" becomes "10." and
    // keeps the zero of its ten.
    while (percent.endsWith(QLatin1Char('0')))
        percent.chop(1);
    if (percent.endsWith(QLatin1Char('.')))
        percent.chop(1);
    // A tiny negative rate rounds to "-0.00", which would otherwise show as "-0%".
    if (percent == QLatin1String("-0"))
        percent = QStringLiteral("0");
    return percent + QLatin1Char('%');
}
