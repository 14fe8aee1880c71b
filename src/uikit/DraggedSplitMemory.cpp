#include "uikit/DraggedSplitMemory.h"

#include <QSplitter>

#include <algorithm>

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
    const QList<int> scaled = Shared(m_sizes, length);
    // Where a pane's share would fall below its least, the splitter would hold that pane at its
    // least and give the rest all the loss: the room beyond the leasts is shared instead, in the
    // proportions the panes had of it, so neither jumps to its least unless it was dragged there.
    QList<int> leasts;
    long long leastsTotal = 0;
    bool belowLeast = false;
    for (int i = 0; i < splitter->count(); ++i) {
        const int least = LeastAlong(*splitter, i);
        leasts << least;
        leastsTotal += least;
        belowLeast = belowLeast || scaled[i] < least;
    }
    if (!belowLeast || leastsTotal >= length) {
        splitter->setSizes(scaled);
        return true;
    }
    QList<int> beyond;
    for (qsizetype i = 0; i < m_sizes.size(); ++i)
        beyond << std::max(0, m_sizes[i] - leasts[i]);
    const QList<int> room = Shared(beyond, static_cast<int>(length - leastsTotal));
    QList<int> sizes;
    for (qsizetype i = 0; i < room.size(); ++i)
        sizes << leasts[i] + room[i];
    splitter->setSizes(sizes);
    return true;
}

QList<int> DraggedSplitMemory::Shared(const QList<int>& parts, int length)
{
    long long total = 0;
    for (const int part : parts)
        total += part;
    QList<int> shared;
    long long given = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Without any share at all, the panes share alike.
        const long long part = total > 0 ? parts[i] : 1;
        const long long whole = total > 0 ? total : parts.size();
        const int size = i + 1 < parts.size() ? static_cast<int>(part * length / whole) : static_cast<int>(length - given);
        shared << size;
        given += size;
    }
    return shared;
}

int DraggedSplitMemory::LeastAlong(const QSplitter& splitter, int index)
{
    // As the splitter keeps it: the least size the pane was given, else its least size hint.
    const QWidget& pane = *splitter.widget(index);
    const bool across = splitter.orientation() == Qt::Horizontal;
    const int given = across ? pane.minimumWidth() : pane.minimumHeight();
    const int hinted = across ? pane.minimumSizeHint().width() : pane.minimumSizeHint().height();
    return std::max(0, given > 0 ? given : hinted);
}
