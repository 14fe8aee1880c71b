/*
 * Tab sizes come from tabSizeHint through QTabBar's own layout, and paintEvent then draws each tab
 * inside fillRect without calling the base painting.
 */
#include "shell/CTabCtrlEx.h"

#include <QPainter>
#include <QStyleOptionButton>

CTabCtrlEx::CTabCtrlEx(QWidget* parent)
    : QTabBar(parent)
{
    // Otherwise the bar could stretch tabs beyond their common width.
    setExpanding(false);
    setDrawBase(false);
}

QSize CTabCtrlEx::tabSizeHint(int index) const
{
    // Fixed width: every tab as wide as the widest one.
    QSize size = QTabBar::tabSizeHint(index);
    // The base version is named explicitly, as the override would recurse. Base widths of 60, 90
    // and 75 make every tab 90 wide.
    for (int other = 0; other < count(); ++other)
        size.setWidth(qMax(size.width(), QTabBar::tabSizeHint(other).width()));
    return size;
}

QRect CTabCtrlEx::fillRect(int index) const
{
    const QRect tab = tabRect(index);
    return index == currentIndex() ? tab.adjusted(0, 0, 0, -1) : tab.adjusted(0, 0, 0, 2);
}

void CTabCtrlEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int index = 0; index < count(); ++index) {
        const QRect area = fillRect(index);
        painter.fillRect(area, index == currentIndex() ? QColor(255, 0, 0) : QColor(255, 255, 0));
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tabText(index).left(99));
        QStyleOptionButton face;
        face.initFrom(this);
        // right() is inclusive, so starting 9 before it makes the 10 pixel face end on the edge.
        face.rect = QRect(area.right() - 9, area.top(), 10, 10);
        face.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
    }
}
