#include "shell/CParvaneSysAgentView.h"

#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "uikit/FontSetup.h"

#include <QContextMenuEvent>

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
    return std::max(int(windowHeight / 8.0), MinimumToolbarHeight());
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
