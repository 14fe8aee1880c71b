#pragma once
// The main window's first child: it creates the toolbar, attached to the document, and holds it
// across the top eighth of the window. The work pages are not its children; the page switcher
// places them below the toolbar.

#include <QPointer>
#include <QWidget>

class CParvaneSysAgentDoc;
class CViewToolBar;
class ShellServices;

class CParvaneSysAgentView : public QWidget
{
    Q_OBJECT
public:
    CParvaneSysAgentView(ShellServices& services, CParvaneSysAgentDoc& document, QWidget* parent);

    CViewToolBar* toolbar() const { return m_toolbar; }
    // Height of the toolbar for a window of the given height: its top eighth (on a scaled desktop
    // an eighth of uikit::ScaledDesktopFractionBase, up to a fifth of the window), and at least the
    // height at which the toolbar's words are as large as the program's text (at 100 %, as the
    // lists' text).
    static int ToolbarHeight(int windowHeight);
    // The least height of the toolbar at the desktop's current scale.
    static int MinimumToolbarHeight();
    // The height at which the page buttons' words are as large as the lists' text.
    static int ListTextToolbarHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeToolbar();

    QPointer<CViewToolBar> m_toolbar;
};
