#pragma once
// A person's drag of a splitter's handle: pressed in its middle, moved `by` pixels along the
// splitter, released there.

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

namespace testsupport {

inline void DragSplitterHandle(QSplitter& splitter, int handleIndex, int by)
{
    QSplitterHandle* handle = splitter.handle(handleIndex);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const QPointF to = splitter.orientation() == Qt::Horizontal ? QPointF(grip.x() + by, grip.y())
                                                                : QPointF(grip.x(), grip.y() + by);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    QCoreApplication::processEvents();
}

}  // namespace testsupport
