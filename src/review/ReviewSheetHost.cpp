/*
 * Keeps one sheet page inside a margin and works out what width or height the host needs for it.
 * Host adopts the page and connects its signals, each resize lays it out again, and TakeBill shows
 * or hides it. Shown whole, the sheet sets the host's minimum size; otherwise that minimum is
 * dropped.
 */
#include "review/ReviewSheetHost.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "reimburse/ReimbSheetPage.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

ReviewSheetHost::ReviewSheetHost(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    CDlgExpenseMgrWorkArea::InstallPaneKeys(this);
}

void ReviewSheetHost::Host(ReimbSheetPage* sheet)
{
    m_sheet = sheet;
    m_sheet->setParent(this);
    connect(m_sheet, &ReimbSheetPage::HotkeyRelayed, this, &ReviewSheetHost::OnHotKeyRelay);
    connect(m_sheet, &ReimbSheetPage::WholeSheetSizeChanged, this, &ReviewSheetHost::WantWholeSheet);
    m_sheet->show();
    LayoutPage();
}

int ReviewSheetHost::WholeSheetWidth() const
{
    return m_sheet ? m_sheet->WholeSheetPageWidth() + 2 * kMargin : 0;
}

int ReviewSheetHost::FittedSheetWidth() const
{
    return m_sheet ? m_sheet->LeastFittedPageWidth() + 2 * kMargin : 0;
}

void ReviewSheetHost::ShowWhole(bool whole, int hostWidth)
{
    if (!m_sheet)
        return;
    // Set before the page is told, so a size signal arriving during that call is already judged by
    // the new mode.
    m_whole = whole;
    // The page gets the width inside margins and frame: a host of 800 with a frame of 1 leaves 800
    // - 10 - 2 = 788.
    m_sheet->ShowWhole(whole, hostWidth - 2 * kMargin - 2 * m_sheet->frameWidth());
    if (whole)
        WantWholeSheet();
    else
        setMinimumSize(0, 0);
}

void ReviewSheetHost::WantWholeSheet()
{
    // The size signal stays connected in both modes, so it must not force a minimum size while the
    // page scrolls.
    if (!m_whole)
        return;
    const QSize sheet = m_sheet->WholeSheetSize() + QSize(2 * m_sheet->frameWidth(), 2 * m_sheet->frameWidth());
    setMinimumSize(sheet + QSize(2 * kMargin, 2 * kMargin));
}

int ReviewSheetHost::LeastUsefulHeight(int hostWidth) const
{
    if (!m_sheet)
        return 0;
    const int frame = 2 * m_sheet->frameWidth();
    const int viewportWidth = hostWidth - 2 * kMargin - frame - m_sheet->verticalScrollBar()->sizeHint().width();
    const double sheetWidth = m_sheet->FittedSheetWidthIn(viewportWidth) * m_sheet->Zoom();
    // The sheets draw in units of a 35th of their width less a twentieth on either side, and leave
    // a tenth of the page's height above their titles.
    const double unit = 0.9 * sheetWidth / 35;
    // Dividing by 0.9 adds the tenth above the titles. A sheet 700 wide has a unit of 18; 10 units
    // and 5 pixels make 185, so 206 after rounding up.
    const int sheetHeight = static_cast<int>(std::ceil((UsefulSheetUnits() * unit + UsefulSheetPixels()) / 0.9));
    const int sideways = sheetWidth > viewportWidth ? m_sheet->horizontalScrollBar()->sizeHint().height() : 0;
    return sheetHeight + sideways + frame + 2 * kMargin;
}

int ReviewSheetHost::SheetUnitAt(int hostWidth) const
{
    // A 35th of the sheet's width less a twentieth on either side.
    return m_sheet ? static_cast<int>(0.9 * SheetWidthAt(hostWidth) / 35) : 0;
}

int ReviewSheetHost::RoomBesideBarAt(int hostWidth) const
{
    return hostWidth - 2 * kMargin - 2 * m_sheet->frameWidth() - m_sheet->verticalScrollBar()->sizeHint().width();
}

int ReviewSheetHost::SheetWidthAt(int hostWidth) const
{
    // The page fits its sheet beside the room of its vertical bar, within its least and the lists' text size.
    return static_cast<int>(std::lround(m_sheet->FittedSheetWidthIn(RoomBesideBarAt(hostWidth)) * m_sheet->Zoom()));
}

int ReviewSheetHost::ChromeHeightAt(int hostWidth) const
{
    // Adds the vertical bar's room back, because a host tall enough for the last line shows no
    // such bar; LeastUsefulHeight, which expects scrolling, compares with the narrower width.
    const int sideways = SheetWidthAt(hostWidth) > RoomBesideBarAt(hostWidth) + m_sheet->verticalScrollBar()->sizeHint().width()
                             ? m_sheet->horizontalScrollBar()->sizeHint().height()
                             : 0;
    return 2 * kMargin + 2 * m_sheet->frameWidth() + sideways;
}

void ReviewSheetHost::OnHotKeyRelay(int wParam, int lParam)
{
    if (wParam != CDlgExpenseMgrWorkArea::kRelayModifier || lParam != CDlgExpenseMgrWorkArea::kRelayEnter)
        return;
    if (CDlgExpenseMgrWorkArea* area = CDlgExpenseMgrWorkArea::Of(this))
        area->PostHotKeyRelay(wParam, lParam);
}

bool ReviewSheetHost::TakeBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    // An empty claimant means no bill to show; the page must have been hosted before this runs.
    const bool shown = !m_bill.userName.isEmpty();
    m_sheet->setVisible(shown);
    return shown;
}

void ReviewSheetHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPage();
}

void ReviewSheetHost::LayoutPage()
{
    // A resize can arrive before Host has supplied a page.
    if (!m_sheet)
        return;
    m_sheet->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    AfterLayout();
    m_sheet->update();
}
