#pragma once
// The clicks of an invoice list with a check box per row. A click on a row's own box is flipped
// by the list and followed at once by the row's click, which must not flip it again; a box
// flipped with the space bar is followed by nothing. A click elsewhere in the first column flips
// the box here, so one click flips it exactly once.

#include <QObject>

#include <functional>

class CListCtrlCl;
class QPoint;

class CheckedListClicks {
public:
    struct Handlers {
        std::function<void()> ticksChanged;  // after any flip of a row's box by the list
        std::function<void(int row, int column)> clicked;
        std::function<void(int row)> doubleClicked;
        std::function<void(int column)> headerClicked;
        std::function<void(const QPoint& position)> headerRightClicked;  // header coordinates
        std::function<void()> columnsReordered;
    };

    // Wires the list's signals and header to the handlers, which run on context and end with it.
    void Connect(CListCtrlCl& list, QObject* context, Handlers handlers);

    // Called first by a row click: whether the list already flipped the row's box for it (the
    // mark is used up either way).
    bool TakeFlippedByList();
    // A row click taken as a tick: in the first column of a row below rowLimit the box is flipped
    // unless the list already did. False when the click was not one on a box.
    bool FlipOnFirstColumnClick(CListCtrlCl& list, int row, int column, int rowLimit);

private:
    bool m_flippedByList = false;
};
