/*
 * The splitter supplies its own handles through createHandle, and these paint themselves and
 * swallow the mouse events that would drag them. Sizes therefore change only through code or
 * layout, not by dragging.
 */
#include "shell/CRichMineSplitter.h"

#include <QMouseEvent>
#include <QPainter>

CRichMineSplitterHandle::CRichMineSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setCursor(Qt::ArrowCursor);
}

std::pair<QRect, QRect> CRichMineSplitterHandle::Halves(const QRect& bar)
{
    // The bar's width decides, not its orientation. An odd pixel goes to the second half: a bar 3
    // wide gives 1 and 2 columns, one 200 wide and 3 high gives 1 and 2 rows.
    if (bar.width() < 10) {
        const int middle = bar.width() / 2;
        return {QRect(bar.left(), bar.top(), middle, bar.height()),
                QRect(bar.left() + middle, bar.top(), bar.width() - middle, bar.height())};
    }
    const int middle = bar.height() / 2;
    return {QRect(bar.left(), bar.top(), bar.width(), middle),
            QRect(bar.left(), bar.top() + middle, bar.width(), bar.height() - middle)};
}

void CRichMineSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto [first, second] = Halves(rect());
    painter.fillRect(first, QColor(200, 200, 205));
    painter.fillRect(second, QColor(100, 100, 200));
}

// The bars stay where the program put them.
void CRichMineSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    // Without the base call QSplitterHandle starts no drag; accepting keeps the press from
    // reaching the parent.
    event->accept();
}

void CRichMineSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void CRichMineSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

CRichMineSplitter::CRichMineSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(kSplitGap);
    setChildrenCollapsible(false);
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
}

QSplitterHandle* CRichMineSplitter::createHandle()
{
    return new CRichMineSplitterHandle(orientation(), this);
}
