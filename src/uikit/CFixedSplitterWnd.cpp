/*
 * QSplitter gets its bars from createHandle, and the handle returned here accepts mouse events
 * without passing them to QSplitterHandle, whose handlers would move the bar. Sizes set by the
 * program still take effect, since only the mouse route is cut. The handle also paints itself,
 * without the style's look.
 */
#include "uikit/CFixedSplitterWnd.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// A bar that keeps the mouse to itself and paints itself in the splitter's blue.
class FixedSplitterHandle final : public QSplitterHandle {
public:
    FixedSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent)
    {
        // Replaces the split cursor that the base constructor sets for the orientation.
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

    void paintEvent(QPaintEvent*) override
    {
        // Drawn in two halves, across the longer side, as the bars always were.
        QPainter painter(this);
        const QRect bar = rect();
        const QColor blue(0, 0, 255);
        // The width alone picks the branch, and the second half takes the odd pixel so that no gap
        // is left: a bar 400 by 5 fills 2 rows, then 3.
        if (bar.width() > 9) {
            const int half = bar.height() / 2;
            painter.fillRect(QRect(bar.left(), bar.top(), bar.width(), half), blue);
            painter.fillRect(QRect(bar.left(), bar.top() + half, bar.width(), bar.height() - half), blue);
        } else {
            const int half = bar.width() / 2;
            painter.fillRect(QRect(bar.left(), bar.top(), half, bar.height()), blue);
            painter.fillRect(QRect(bar.left() + half, bar.top(), bar.width() - half, bar.height()), blue);
        }
    }
};
}  // namespace

CFixedSplitterWnd::CFixedSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(false);
}

CFixedSplitterWnd::~CFixedSplitterWnd() = default;

QSplitterHandle* CFixedSplitterWnd::createHandle()
{
    return new FixedSplitterHandle(orientation(), this);
}
