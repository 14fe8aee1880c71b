// The placement of the management page's controls: every position is a fraction of the page's
// area or a multiple of the label height, so the page fits any window size.
#include "invoicemanage/CViewBillManage.h"

#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FilterStrip.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/WholeNamesTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A rectangle with an exclusive right and bottom edge, as the formulas count.
struct Area
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

void Place(QWidget* widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

}  // namespace

void CViewBillManage::LayoutFilterBlock(int left, int top, int right, int rh, int labelWidth)
{
    // The block's width makes six and a half columns, each led by a tenth of its own width, each
    // with a label and a box on two rows; the last holds the two ranges. Where each label and box
    // has the room its content needs there, that is the layout. Otherwise (a scaled desktop leaves
    // the page few pixels) every column takes what its boxes need and the columns flow into a
    // second band of two rows, so every box shows without scrolling sideways; where two bands do
    // not hold them, the block keeps one band and scrolls sideways.
    const int cw = static_cast<int>((right - left) / 6.5);
    const int lead = static_cast<int>(cw * 0.1);
    const int lastWidth = static_cast<int>(6.5 * cw) - 5 * cw;
    const int lastLead = static_cast<int>(lastWidth * 0.1);
    QLabel* const amountDash = m_labels[1327];
    QLabel* const dateDash = m_labels[1328];
    const int dashWidth = std::max(amountDash->sizeHint().width(), dateDash->sizeHint().width());
    int label = labelWidth;
    for (const auto& [id, text] : m_labels)
        if (text != amountDash && text != dateDash)
            label = std::max(label, uikit::FilterContentWidth(*text));
    auto need = [](const QWidget* first, const QWidget* second) {
        return std::max(uikit::FilterContentWidth(*first), uikit::FilterContentWidth(*second));
    };
    const struct
    {
        int firstLabel;
        QWidget* firstField;
        int secondLabel;
        QWidget* secondField;
    } columns[] = {
        {1317, m_editInvoiceCode, 1318, m_editInvoiceNumber},   {1319, m_comboCollectionType, 1320, m_editInputer},
        {1321, m_comboInvoiceType, 1322, m_editUserName},       {1323, m_editSalesName, 1626, m_editPurchaserName},
        {1325, m_editCommodityName, 1350, m_comboRecheck},
    };
    // The boxes' widths: those of the five columns, then one half of a range.
    std::vector<int> fields;
    bool sharesHold = label <= labelWidth;
    for (const auto& column : columns) {
        fields.push_back(need(column.firstField, column.secondField));
        sharesHold = sharesHold && fields.back() <= cw - lead - labelWidth;
    }
    fields.push_back(std::max(need(m_editAmountFrom, m_editAmountTo), need(m_dateFrom, m_dateTo)));
    const int halfShare = (lastWidth - lastLead - labelWidth - dashWidth) / 2;
    sharesHold = sharesHold && fields.back() <= halfShare;

    // Each column's left edge and the top of its band (body coordinates: the block's left edge is 0).
    std::vector<QPoint> corners;
    int firstRow = static_cast<int>(0.5 * rh);
    int secondRow = static_cast<int>(2.2 * rh);
    if (!sharesHold) {
        // The rows closer together than the columns' spacious two rows, so the second band costs
        // the list few of its rows. Where two bands do not hold the columns either, the block
        // keeps one band and scrolls sideways: more bands would leave the list no rows.
        const int rowGap = std::max(2, rh / 5);
        const int bandStep = 2 * (rh + rowGap);
        std::vector<int> widths;
        for (int k = 0; k < 5; ++k)
            widths.push_back(label + fields[k]);
        widths.push_back(label + 2 * fields.back() + dashWidth);
        const int columnGap = std::max(lead, label / 4);
        corners = uikit::FlowBlocks(widths, 0, right - left, 0, bandStep, columnGap);
        // One band that holds them all keeps the spacious rows.
        if (corners.back().y() != bandStep) {
            corners.clear();
        } else {
            firstRow = rowGap;
            secondRow = firstRow + rh + rowGap;
        }
        // The room a band leaves at its right goes to its boxes, the same to each (a range's two
        // halves count as two), so the band fills the block's width.
        size_t first = 0;
        while (first < corners.size()) {
            size_t end = first;
            int boxes = 0;
            while (end < corners.size() && corners[end].y() == corners[first].y())
                boxes += end++ == 5 ? 2 : 1;
            const int bandRight = corners[end - 1].x() + widths[end - 1];
            const int spare = std::max(0, right - left - bandRight) / boxes;
            int x = corners[first].x();
            for (size_t k = first; k < end; ++k) {
                fields[k] += spare;
                corners[k].setX(x);
                x += widths[k] + (k == 5 ? 2 : 1) * spare + columnGap;
            }
            first = end;
        }
    }
    const bool flowed = !corners.empty();
    if (!flowed) {
        if (sharesHold) {
            std::fill(fields.begin(), fields.end() - 1, cw - lead - labelWidth);
            fields.back() = halfShare;
        } else {
            const int used = 5 * lead + lastLead + 6 * label + dashWidth +
                             std::accumulate(fields.begin(), fields.end(), 0) + fields.back();
            const int spare = std::max(0, 5 * cw + lastWidth - used) / 7;
            for (int& field : fields)
                field += spare;
        }
        int x = 0;
        for (int k = 0; k < 5; ++k) {
            corners.emplace_back(x + lead, 0);
            x += lead + label + fields[k];
        }
        corners.emplace_back(x + lastLead, 0);
    }

    const int lastBandTop = corners.back().y();
    for (int k = 0; k < 5; ++k) {
        const int x = corners[k].x();
        const int y = corners[k].y();
        Place(m_labels[columns[k].firstLabel], x, y + firstRow, label, rh);
        Place(columns[k].firstField, x + label, y + firstRow, fields[k], rh);
        Place(m_labels[columns[k].secondLabel], x, y + secondRow, label, rh);
        Place(columns[k].secondField, x + label, y + secondRow, fields[k], rh);
    }
    const int x = corners.back().x();
    const int half = fields.back();
    auto placeRange = [&](int rangeLabel, QWidget* from, QLabel* dash, QWidget* to, int y) {
        Place(m_labels[rangeLabel], x, y, label, rh);
        Place(from, x + label, y, half, rh);
        Place(dash, x + label + half, y, dashWidth, rh);
        Place(to, x + label + half + dashWidth, y, half, rh);
    };
    placeRange(1326, m_editAmountFrom, amountDash, m_editAmountTo, lastBandTop + firstRow);
    placeRange(1324, m_dateFrom, dateDash, m_dateTo, lastBandTop + secondRow);

    int bodyWidth = 0;
    for (const auto& [id, text] : m_labels)
        bodyWidth = std::max(bodyWidth, text->geometry().right() + 1);
    for (const QWidget* box : {static_cast<QWidget*>(m_editAmountTo), static_cast<QWidget*>(m_dateTo)})
        bodyWidth = std::max(bodyWidth, box->geometry().right() + 1);
    for (int k = 0; k < 5; ++k)
        bodyWidth = std::max(bodyWidth, columns[k].firstField->geometry().right() + 1);
    const int bodyHeight = lastBandTop + secondRow + rh + (flowed ? firstRow : 0);
    m_filterBody->resize(bodyWidth, bodyHeight);
    // Where the block scrolls, its bar takes the room below the second row, or as much more as
    // it needs.
    int height = flowed ? bodyHeight : 4 * rh;
    if (bodyWidth > right - left)
        height = std::max(height, bodyHeight + m_filterBlock->horizontalScrollBar()->sizeHint().height());
    Place(m_filterBlock, left, top, right - left, height);
}

void CViewBillManage::LayoutControls()
{
    const QFontMetrics metrics(font());
    // The first filter label's own size: its text and a small margin.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("发票代码:")) + 6;
    const int labelHeight = metrics.height() + 4;

    Area r{5, 5, width() - 5, height() - 5};
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int rh = static_cast<int>(labelHeight * 1.5);
    const int bw = static_cast<int>(labelHeight * 2 * 80 / 35.0);
    const int bh = labelHeight * 2;
    const int gap = static_cast<int>(bw * 0.2);

    // The filter block across the top with 查询 and 重置 at its right.
    Area query{r.left, r.top, r.right, r.top + 4 * rh};
    const int buttonY = static_cast<int>(query.top + 0.5 * rh);
    Place(m_btnReset, query.right - bw - gap, buttonY, bw, bh);
    Place(m_btnQuery, query.right - 2 * (bw + gap), buttonY, bw, bh);
    query.right -= 3 * gap + 2 * bw;
    LayoutFilterBlock(query.left, query.top, query.right, rh, labelWidth);
    query.bottom = std::max(query.bottom, m_filterBlock->geometry().bottom() + 1);

    // The trees on the left, the list beside them.
    r.top += query.height();
    // Each tree takes an eighth of the page, or as much more as its names need (a company's, a
    // period's) up to a quarter; the list gives up that room.
    const int treeShare = static_cast<int>(r.width() * 0.124);
    const int treeMost = r.width() / 4;
    const int companyWidth = uikit::PaneWidthForNames(*m_treeCompany, 0, treeShare, treeMost);
    const int timeWidth = uikit::PaneWidthForNames(*m_treeTime, 1, treeShare, treeMost);
    const int timeLeft = static_cast<int>(r.width() * 0.126 + r.left) + companyWidth - treeShare;
    Place(m_editCompanySearch, r.left, r.top, companyWidth, rh);
    Place(m_treeCompany, r.left, static_cast<int>(r.top + 1.25 * rh), companyWidth, static_cast<int>(r.height() - 1.25 * rh));
    Place(m_treeTime, timeLeft, r.top, timeWidth, r.height());
    r.left += static_cast<int>(r.width() * 0.25) + companyWidth - treeShare + timeWidth - treeShare;
    Place(m_listInvoice, r.left, r.top, r.width(), r.height() - 3 * rh);

    // The bottom band: commands from the left, paging from the right, all on its middle third.
    // Where one row does not hold them (a scaled desktop leaves the page few pixels), the commands
    // take the band's upper half and the paging its lower half; a row still too narrow gives way
    // first in its buttons' widths and gaps, never below what a button's caption needs, then in the
    // export note's words, so no control ever lies over another and the page count shows whole.
    const Area band{r.left + 10, r.bottom - 3 * rh, r.right - 10, r.bottom};
    const QSize boxSize = m_checkAllPages->sizeHint();
    const std::vector<CGdipButton*> commands = {m_btnReverify, m_btnExport, m_btnPrint, m_btnDelete};
    const std::vector<CGdipButton*> paging = {m_btnFirst, m_btnPrev, m_btnNext, m_btnLast};
    const int summaryWidth = metrics.horizontalAdvance(QStringLiteral("共99999页  9999999条")) + 6;
    const int pageBoxWidth = bw / 2;
    const int commandsWidth = boxSize.width() + 10 + 4 * (bw + gap);
    const int pagingWidth = 4 * bw + pageBoxWidth + 5 * gap;
    // The export note, the page's message line, keeps at least the room its count needs on one
    // line: a row that holds the buttons but not that gives it a row of its own.
    const int noteLeast = metrics.horizontalAdvance(QStringLiteral("共导出 99999 条数据！")) + 6;
    const bool oneRow = commandsWidth + summaryWidth + pagingWidth + noteLeast <= band.width();
    const int bandRowGap = std::max(0, (band.height() - 2 * bh) / 3);
    // The top of a control `controlHeight` high on the commands' row (0) or the paging row (1).
    auto rowY = [&](int row, int controlHeight) {
        if (oneRow)
            return band.top + rh + (rh - controlHeight) / 2;
        const int rowTop = row == 0 ? band.top + bandRowGap : band.bottom - bandRowGap - bh;
        return rowTop + (bh - controlHeight) / 2;
    };
    // The width each button of a row takes where the row holds `fixedWidth` besides them.
    auto buttonWidth = [&](const std::vector<CGdipButton*>& row, int fixedWidth) {
        const int count = static_cast<int>(row.size());
        int width = std::min(bw, (band.width() - fixedWidth - count * gap) / count);
        for (const CGdipButton* button : row)
            width = std::max(width, button->ReadableSize().width());
        return width;
    };

    int left = band.left;
    Place(m_checkAllPages, left, rowY(0, boxSize.height()), boxSize.width(), boxSize.height());
    left += boxSize.width() + 10;
    const int commandWidth = buttonWidth(commands, boxSize.width() + 10);
    const int commandGap = std::max(2, std::min(gap, (band.width() - boxSize.width() - 10 - 4 * commandWidth) / 4));
    for (CGdipButton* button : commands) {
        Place(button, left, rowY(0, bh), commandWidth, bh);
        left += commandWidth + commandGap;
    }

    int right = band.right;
    // On a row of their own the paging buttons and their gaps give way to the page count's words,
    // down to what their captions need.
    const int pagingFixed = pageBoxWidth + (oneRow ? 0 : summaryWidth);
    const int pagingButtonWidth = buttonWidth(paging, pagingFixed + gap);
    const int pagingGap = std::max(2, std::min(gap, (band.width() - pagingFixed - 4 * pagingButtonWidth) / 5));
    for (CGdipButton* button : {m_btnLast, m_btnNext}) {
        Place(button, right - pagingButtonWidth, rowY(1, bh), pagingButtonWidth, bh);
        right -= pagingButtonWidth + pagingGap;
    }
    Place(m_editPage, right - pageBoxWidth, rowY(1, rh), pageBoxWidth, rh);
    right -= pageBoxWidth + pagingGap;
    for (CGdipButton* button : {m_btnPrev, m_btnFirst}) {
        Place(button, right - pagingButtonWidth, rowY(1, bh), pagingButtonWidth, bh);
        right -= pagingButtonWidth + pagingGap;
    }
    const int summaryLeft = std::max(oneRow ? left : band.left, right - summaryWidth);
    Place(m_staticPageSummary, summaryLeft, rowY(1, rh), right - summaryLeft, rh);
    // The export note takes the room a row leaves free, not only three buttons' width: its words
    // say how many invoices were left out and where the workbook names them, and held to that
    // width they kept only the count. On two rows it takes the wider room, beside the commands or
    // before the page count.
    if (oneRow) {
        Place(m_staticBandText, left, rowY(0, bh), std::max(0, summaryLeft - left), bh);
    } else if (band.right - left >= summaryLeft - band.left) {
        Place(m_staticBandText, left, rowY(0, bh), std::max(0, band.right - left), bh);
    } else {
        Place(m_staticBandText, band.left, rowY(1, bh), std::max(0, summaryLeft - band.left), bh);
    }
}
