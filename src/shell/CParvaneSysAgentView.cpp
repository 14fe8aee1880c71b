#include "shell/CParvaneSysAgentView.h"

#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "foundation/CCommonTool.h"
#include "uikit/FontSetup.h"
#include "uikit/ReportListSizing.h"
#include "uikit/TextScale.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

CParvaneSysAgentView::CParvaneSysAgentView(ShellServices& services, CParvaneSysAgentDoc& document, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CParvaneSysAgentView"));
    m_toolbar = new CViewToolBar(services, this);
    document.attachToolbar(m_toolbar);
    m_toolbar->show();
}

int CParvaneSysAgentView::ToolbarHeight(int windowHeight)
{
    // An eighth of the window; on a scaled desktop an eighth of the usual screen, as large beside
    // the lists' text as there, held to a fifth of the window so a small scaled screen keeps room
    // for the page.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<QSize> base = screen ? uikit::ScaledDesktopFractionBase(*screen) : std::nullopt;
    // On a desktop at 100 % a low screen's eighth (96 of 768) wrote the page buttons' words smaller
    // than the lists' text: the toolbar grows to where they are as large.
    if (!base)
        return std::max({int(windowHeight / 8.0), MinimumToolbarHeight(), ListTextToolbarHeight()});
    return std::max(std::min(int(base->height() / 8.0), windowHeight / 5), MinimumToolbarHeight());
}

int CParvaneSysAgentView::ListTextToolbarHeight()
{
    // The words on the page buttons' pictures stand about an eighth of the toolbar's height high:
    // eight and a third toolbar pixels for each pixel of the lists' text size.
    const int listPixels = uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize();
    return (listPixels * 25 + 2) / 3 + 2;
}

int CParvaneSysAgentView::MinimumToolbarHeight()
{
    return CViewToolBar::HeightForTextPixels(uikit::ProgramTextPixelSize());
}

void CParvaneSysAgentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToolbar();
}

void CParvaneSysAgentView::placeToolbar()
{
    if (!m_toolbar)
        return;
    // The fraction is taken from the whole window, as the page switcher does.
    m_toolbar->setGeometry(0, 0, width(), ToolbarHeight(window()->height()));
    m_toolbar->show();
}

void CParvaneSysAgentView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
