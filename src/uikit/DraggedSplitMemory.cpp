#include "uikit/DraggedSplitMemory.h"

#include <QSplitter>

void DraggedSplitMemory::Follow(QSplitter* splitter)
{
    // The splitter is the connection's context: the memory outlives every splitter it follows.
    QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [this, splitter] {
        m_orientation = splitter->orientation();
        m_sizes = splitter->sizes();
    });
}

bool DraggedSplitMemory::Restore(QSplitter* splitter) const
{
    if (m_sizes.isEmpty() || m_sizes.size() != splitter->count() || m_orientation != splitter->orientation())
        return false;
    splitter->setSizes(m_sizes);
    return true;
}
