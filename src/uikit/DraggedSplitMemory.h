#pragma once
// The split a user dragged on a splitter that a page builds anew (for each bill, each layout):
// kept from the splitter being dragged and given to the next one built in its place, as long as
// it stands in the same direction. A page keeps one per splitter place.

#include <QList>
#include <Qt>

class QSplitter;

class DraggedSplitMemory
{
public:
    // Keeps every drag of the splitter's handles from now on, for as long as the splitter lives.
    void Follow(QSplitter* splitter);
    // Gives the splitter the split last dragged in its direction with as many panes, in its
    // proportions where the splitter's length changed since (where that would leave a pane below
    // its least, the room beyond the panes' leasts in the proportions they had of it); false (the
    // splitter untouched) when there is none.
    bool Restore(QSplitter* splitter) const;

private:
    // length shared out in the proportions of parts, to the last pixel.
    static QList<int> Shared(const QList<int>& parts, int length);
    // The least length along the splitter of its pane at index.
    static int LeastAlong(const QSplitter& splitter, int index);

    Qt::Orientation m_orientation = Qt::Horizontal;
    QList<int> m_sizes;
};
