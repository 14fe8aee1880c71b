#include "shell/CParvaneSysAgentView.h"

#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "uikit/FontSetup.h"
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
    // The eighth is of the window as a 100 % desktop shows it: on a scaled desktop Qt gives the
    // program a smaller window in its own pixels, and an eighth of that kept the toolbar at its
    // unscaled size on the screen while every word around it grew. Grown like the text, it is held
    // to a fifth of the window, so a small scaled screen keeps room for the page.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? uikit::TextScaleOn(*screen) : 1.0;
    const int grown = std::min(int(windowHeight * scale / 8.0), windowHeight / 5);
    return std::max({int(windowHeight / 8.0), grown, MinimumToolbarHeight()});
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
