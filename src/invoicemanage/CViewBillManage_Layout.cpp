// The placement of the management page's controls: every position is a fraction of the page's
// area or a multiple of the label height, so the page fits any window size.
#include "invoicemanage/CViewBillManage.h"

#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/Restrict_Edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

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
    for (int k = 0; k < 5; ++k) {
        const Area c = column(k);
        Place(m_labels[columns[k].firstLabel], c.left, firstRow, labelWidth, rh);
        Place(columns[k].firstField, c.left + labelWidth, firstRow, c.width() - labelWidth, rh);
        Place(m_labels[columns[k].secondLabel], c.left, secondRow, labelWidth, rh);
        Place(columns[k].secondField, c.left + labelWidth, secondRow, c.width() - labelWidth, rh);
    }
    const Area ranges = column(5);
    auto placeRange = [&](int label, QWidget* from, QLabel* dash, QWidget* to, int y) {
        Place(m_labels[label], ranges.left, y, labelWidth, rh);
        const int dashWidth = dash->sizeHint().width();
        const int half = (ranges.width() - labelWidth - dashWidth) / 2;
        const int x = ranges.left + labelWidth;
        Place(from, x, y, half, rh);
        Place(dash, x + half, y, dashWidth, rh);
        Place(to, x + half + dashWidth, y, half, rh);
    };
    placeRange(1326, m_editAmountFrom, m_labels[1327], m_editAmountTo, firstRow);
    placeRange(1324, m_dateFrom, m_labels[1328], m_dateTo, secondRow);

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
