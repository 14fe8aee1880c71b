#pragma once
// What the two bill pages' work areas share: a white page holding one horizontal splitter, the
// navigator in its column 0 and, in column 1, a vertical splitter of panes that the page builds
// anew for each of its layouts. The page builds itself at its first showing, at the size the
// page switcher gave it; a layout's old panes go once control is back in the event loop.

#include "shell/WorkPage.h"

#include <QRect>
#include <QWidget>

class CParvaneSysAgentDoc;
class QSplitter;

class SplitWorkArea : public QWidget, public WorkPage
{
    Q_OBJECT
public:
    // Builds the splitters and the first layout's panes. Once only; false when it was built
    // already.
    virtual bool OnCreate() = 0;

    int Layout() const { return m_nLayout; }
    CParvaneSysAgentDoc* Document() const { return m_document; }
    bool IsCreated() const { return m_bCreated; }
    QRect PageRect() const { return m_rcArea; }

    QWidget* m_pFrameWnd = nullptr;
    QSplitter* m_pSplitterMain = nullptr;   // navigator | right side
    QSplitter* m_pSplitterRight = nullptr;  // the panes of the layout shown

protected:
    // rcArea: the page rectangle whose width and height size the panes; when empty, the
    // work area's geometry at its first showing is taken.
    SplitWorkArea(QRect rcArea, CParvaneSysAgentDoc* document, QWidget* parent);

    // Starts OnCreate: false when the page is built or being built; else the page rectangle is
    // known and the frame with its empty outer splitter stands.
    bool BeginCreate();
    // Ends OnCreate with the layout shown.
    void EndCreate(int layout);
    static QSplitter* NewSplitter(Qt::Orientation orientation);
    // Widens the navigator's column to namesWidth, the width that shows its companies' names
    // whole, within two fifths of the page; a column already as wide stays.
    void OpenNavigatorForNames(int namesWidth);
    // A new right splitter in column 1 of the outer splitter, replacing the one there.
    QSplitter* NewRightSplitter();
    // Takes the right splitter with its panes out of the page (the focus moves to focusHome when
    // it was inside) and hands it back to be deleted; null when there was none.
    QSplitter* TakeRightSplitter(QWidget* focusHome);

    void showEvent(QShowEvent* event) override;

    CParvaneSysAgentDoc* m_document = nullptr;
    QRect m_rcArea;
    bool m_bCreated = false;
    bool m_bCreating = false;
    int m_nLayout = 0;
};
