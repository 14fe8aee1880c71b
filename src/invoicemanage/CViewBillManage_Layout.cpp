// The placement of the management page's controls: every position is a fraction of the page's
// area or a multiple of the label height, so the page fits any window size.
#include "invoicemanage/CViewBillManage.h"

#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FilterStrip.h"
#include "uikit/Restrict_Edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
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

    const int cw = static_cast<int>(query.width() / 6.5);
    const int firstRow = static_cast<int>(query.top + 0.5 * rh);
    const int secondRow = static_cast<int>(query.top + 2.2 * rh);
    auto column = [&](int k) {
        const int left = query.left + k * cw;
        const int right = k < 5 ? query.left + (k + 1) * cw : static_cast<int>(query.left + 6.5 * cw);
        return Area{left + static_cast<int>((right - left) * 0.1), 0, right, 0};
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
    QLabel* const amountDash = m_labels[1327];
    QLabel* const dateDash = m_labels[1328];

    // Each label and box at least what its content needs: where the page's share of a column is
    // less, the columns take their own widths and wrap into further pairs of rows.
    int labelNeed = labelWidth;
    for (const auto& [id, label] : m_labels)
        if (label != amountDash && label != dateDash)
            labelNeed = std::max(labelNeed, uikit::FilterContentWidth(*label));
    auto need = [](const QWidget* first, const QWidget* second) {
        return std::max(uikit::FilterContentWidth(*first), uikit::FilterContentWidth(*second));
    };
    const int dashWidth = std::max(amountDash->sizeHint().width(), dateDash->sizeHint().width());
    const int rangeNeed = std::max(need(m_editAmountFrom, m_editAmountTo), need(m_dateFrom, m_dateTo));
    std::vector<int> fieldWidths;  // of the five columns, then one half of the ranges
    bool shareFits = labelNeed <= labelWidth;
    for (int k = 0; k < 5; ++k) {
        const int fieldNeed = need(columns[k].firstField, columns[k].secondField);
        const int share = column(k).width() - labelWidth;
        shareFits = shareFits && share >= fieldNeed;
        fieldWidths.push_back(std::max(share, fieldNeed));
    }
    const int rangeShare = (column(5).width() - labelWidth - dashWidth) / 2;
    shareFits = shareFits && rangeShare >= rangeNeed;
    fieldWidths.push_back(std::max(rangeShare, rangeNeed));

    std::vector<QPoint> corners;
    const int columnLead = static_cast<int>(cw * 0.1);
    int blockLabel = labelWidth;
    if (shareFits) {
        for (int k = 0; k < 6; ++k)
            corners.emplace_back(column(k).left, firstRow);
    } else {
        blockLabel = labelNeed;
        std::vector<int> blocks;
        for (int k = 0; k < 5; ++k)
            blocks.push_back(blockLabel + fieldWidths[k]);
        blocks.push_back(blockLabel + 2 * fieldWidths[5] + dashWidth);
        corners = uikit::FlowBlocks(blocks, query.left + columnLead, query.right, firstRow,
                                    static_cast<int>(3.4 * rh), columnLead);
        query.bottom = std::max(query.bottom, static_cast<int>(corners.back().y() - firstRow + query.top + 4 * rh));
    }
    const int rowGap = secondRow - firstRow;
    for (int k = 0; k < 5; ++k) {
        const QPoint at = corners[k];
        Place(m_labels[columns[k].firstLabel], at.x(), at.y(), blockLabel, rh);
        Place(columns[k].firstField, at.x() + blockLabel, at.y(), fieldWidths[k], rh);
        Place(m_labels[columns[k].secondLabel], at.x(), at.y() + rowGap, blockLabel, rh);
        Place(columns[k].secondField, at.x() + blockLabel, at.y() + rowGap, fieldWidths[k], rh);
    }
    auto placeRange = [&](int label, QWidget* from, QLabel* dash, QWidget* to, int y) {
        const int half = fieldWidths[5];
        const int x = corners[5].x() + blockLabel;
        Place(m_labels[label], corners[5].x(), y, blockLabel, rh);
        Place(from, x, y, half, rh);
        Place(dash, x + half, y, dashWidth, rh);
        Place(to, x + half + dashWidth, y, half, rh);
    };
    placeRange(1326, m_editAmountFrom, amountDash, m_editAmountTo, corners[5].y());
    placeRange(1324, m_dateFrom, dateDash, m_dateTo, corners[5].y() + rowGap);

    // The trees on the left, the list beside them.
    r.top += query.height();
    const int treeWidth = static_cast<int>(r.width() * 0.124);
    Place(m_editCompanySearch, r.left, r.top, treeWidth, rh);
    Place(m_treeCompany, r.left, static_cast<int>(r.top + 1.25 * rh), treeWidth, static_cast<int>(r.height() - 1.25 * rh));
    Place(m_treeTime, static_cast<int>(r.width() * 0.126 + r.left), r.top, treeWidth, r.height());
    r.left += static_cast<int>(r.width() * 0.25);
    Place(m_listInvoice, r.left, r.top, r.width(), r.height() - 3 * rh);

    // The bottom band: commands from the left, paging from the right, all on its middle third.
    Area band{r.left + 10, r.bottom - 3 * rh, r.right - 10, r.bottom};
    auto middleY = [&](int controlHeight) { return band.top + rh + (rh - controlHeight) / 2; };
    const QSize boxSize = m_checkAllPages->sizeHint();
    Place(m_checkAllPages, band.left, middleY(boxSize.height()), boxSize.width(), boxSize.height());
    band.left += boxSize.width() + 10;
    for (CGdipButton* button : {m_btnReverify, m_btnExport, m_btnPrint, m_btnDelete}) {
        Place(button, band.left, middleY(bh), bw, bh);
        band.left += bw + gap;
    }
    Place(m_staticBandText, band.left, middleY(bh), 3 * bw, bh);

    for (CGdipButton* button : {m_btnLast, m_btnNext}) {
        Place(button, band.right - bw, middleY(bh), bw, bh);
        band.right -= bw + gap;
    }
    Place(m_editPage, band.right - bw / 2, band.top + rh, bw / 2, rh);
    band.right -= bw / 2 + gap;
    for (CGdipButton* button : {m_btnPrev, m_btnFirst}) {
        Place(button, band.right - bw, middleY(bh), bw, bh);
        band.right -= bw + gap;
    }
    const int summaryWidth = metrics.horizontalAdvance(QStringLiteral("共99999页  9999999条")) + 6;
    Place(m_staticPageSummary, band.right - summaryWidth, band.top + rh, summaryWidth, rh);
}
