// The placement of the purchase page's controls: a capture band of a twelfth of the height across
// the top, the list with its filters and paging in the left half, the check results and the
// picture tabs in the right half. Every measure follows the page's size.
#include "invoicecapture/CViewBillInputPurchase.h"

#include "invoicecapture/BarCodeEdit.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

namespace {

void Place(QWidget* widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

}  // namespace

void CViewBillInputPurchase::LayoutControls()
{
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    const int b = H / 12;
    const int halfW = int(W * 0.5);

    // The capture buttons, 20 pixels apart, in the middle of the band; the bar-code button's
    // place is kept for the edit the gun types into.
    const int planned = int(b * 0.6f);
    const QSize captureSize = CGdipButton::SizeForRow({m_btnScanner, m_btnExcel, m_btnManual, m_btnImages, m_btnBarCode},
                                                      QSize(int(planned * 2.173913f), planned));
    const int h = captureSize.height();
    const int w = captureSize.width();
    int x = 15;
    for (CGdipButton* button : {m_btnScanner, m_btnExcel, m_btnManual, m_btnImages}) {
        Place(button, x, (b - h) / 2, w, h);
        x += w + 20;
    }
    Place(m_btnBarCode, x, (b - h) / 2, w, h);
    if (!m_editBarCode->isVisible())
        m_editBarCode->setGeometry(m_btnBarCode->geometry());

    // The filter row.
    const int y0 = (3 * b - 25) / 2;
    const QSize boxSize = m_checkAllPages->sizeHint();
    Place(m_checkAllPages, 5, y0, boxSize.width(), boxSize.height());
    const QSize labelSize = m_staticExamineState->sizeHint();
    const int comboWidth = int(W * 0.1);
    x = 5 + boxSize.width() + 40;
    Place(m_staticExamineState, x, y0 + 2, labelSize.width(), labelSize.height());
    x += labelSize.width() + 3;
    Place(m_comboExamineState, x, y0, comboWidth, 25);
    x += comboWidth + 40;
    Place(m_staticCollectionType, x, y0 + 2, labelSize.width(), labelSize.height());
    x += labelSize.width() + 3;
    Place(m_comboCollectionType, x, y0, comboWidth, 25);

    // The list.
    const int listHeight = ((H - 2 * b) / 11) * 10;
    Place(m_listInvoice, 5, 2 * b, halfW - 10, listHeight);

    // Paging from the left and the actions from the right, in the space below the list.
    const int rest = H - 2 * b - listHeight;
    const int bh = int(rest * 0.4);
    const int bw = int(bh * 2.2857144f);
    const int y = (H + 2 * b + listHeight - bh) / 2;
    const int step = bw / 8 + bw;
    x = 10;
    for (CGdipButton* button : {m_btnFirst, m_btnPrev}) {
        Place(button, x, y, bw, bh);
        x += step;
    }
    const int editHeight = bh / 3 * 2;
    const int editWidth = int(bh / 3 * 2 * 2.2857144);
    Place(m_editPage, x, y + 3, editWidth, editHeight);
    x += bw / 8 + editWidth;
    for (CGdipButton* button : {m_btnNext, m_btnLast}) {
        Place(button, x, y, bw, bh);
        x += step;
    }
    const QSize textSize = m_staticPageText->sizeHint();
    Place(m_staticPageText, x, y + 5, textSize.width(), textSize.height());
    x = halfW - bw - bw / 8;
    for (CGdipButton* button : {m_btnPutIn, m_btnAutoBind, m_btnDelete, m_btnReverify}) {
        Place(button, x, y, bw, bh);
        x -= step;
    }

    // The check results and the picture tabs.
    Place(m_groupResults, halfW + 5, b + 5, halfW - 10, int(H * 0.23) - 10);
    Place(m_tab, halfW + 5, int(H * 0.23) + b + 5, halfW - 10, int(H * 0.77) - b - 15);
}
