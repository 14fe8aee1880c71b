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
    // The splitter shares its length by its panes' stretch, not by what they had: the dragged
    // sizes are scaled to its length now, so each pane keeps its share of it.
    const int length = (m_orientation == Qt::Horizontal ? splitter->width() : splitter->height()) -
                       splitter->handleWidth() * (splitter->count() - 1);
    long long dragged = 0;
    for (const int size : m_sizes)
        dragged += size;
    if (length <= 0 || dragged <= 0) {
        splitter->setSizes(m_sizes);
        return true;
    }
    QList<int> scaled;
    long long given = 0;
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        const int size = i + 1 < m_sizes.size() ? static_cast<int>(m_sizes[i] * static_cast<long long>(length) / dragged)
                                                : static_cast<int>(length - given);
        scaled << size;
        given += size;
    }
    splitter->setSizes(scaled);
    return true;
}
