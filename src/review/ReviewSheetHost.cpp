#include "review/ReviewSheetHost.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "reimburse/ReimbSheetPage.h"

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
    m_sheet->show();
    LayoutPage();
}

int ReviewSheetHost::WholeSheetWidth() const
{
    return m_sheet ? m_sheet->WholeSheetPageWidth() + 2 * kMargin : 0;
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
    if (!m_sheet)
        return;
    m_sheet->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    AfterLayout();
    m_sheet->update();
}
