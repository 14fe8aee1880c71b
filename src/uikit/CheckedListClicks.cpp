/*
 * Connects a list's signals to optional handlers and keeps one click from flipping a tick twice.
 * When the list reports a changed tick, a flag is raised; FlipOnFirstColumnClick takes that flag
 * and flips the row itself only if it was not set.
 */
#include "uikit/CheckedListClicks.h"

#include "uikit/CListCtrlCl.h"
#include "uikit/ColumnChooser.h"

#include <QHeaderView>
#include <QTimer>

void CheckedListClicks::Connect(CListCtrlCl& list, QObject* context, Handlers handlers)
{
    // The lambdas hold this, so the object must live as long as the connections to context.
    QObject::connect(&list, &CListCtrlCl::checkChanged, context, [this, context, ticksChanged = handlers.ticksChanged] {
        m_flippedByList = true;
        // Lowers the flag once control is back in the event loop, so a change that no click
        // follows is not charged to a later click.
        QTimer::singleShot(0, context, [this] { m_flippedByList = false; });
        if (ticksChanged)
            ticksChanged();
    });
    if (handlers.clicked)
        QObject::connect(&list, &CListCtrlCl::itemClicked, context, handlers.clicked);
    if (handlers.doubleClicked)
        QObject::connect(&list, &CListCtrlCl::itemDoubleClicked, context,
                         [doubleClicked = handlers.doubleClicked](int row, int) { doubleClicked(row); });
    if (handlers.headerClicked)
        QObject::connect(&list, &CListCtrlCl::columnClicked, context, handlers.headerClicked);
    ColumnChooser::ConnectHeader(*list.horizontalHeader(), context, std::move(handlers.headerRightClicked),
                                 std::move(handlers.columnsReordered));
}

bool CheckedListClicks::TakeFlippedByList()
{
    const bool flipped = m_flippedByList;
    m_flippedByList = false;
    return flipped;
}

bool CheckedListClicks::FlipOnFirstColumnClick(CListCtrlCl& list, int row, int column, int rowLimit)
{
    // Taken before the range check, so a click that is turned down also uses up the flag.
    const bool flippedByList = TakeFlippedByList();
    if (row < 0 || column != 0 || row >= rowLimit)
        return false;
    if (!flippedByList)
        list.SetCheck(row, !list.GetCheck(row));
    // True for a click on a row that counts, whoever flipped it; with rowLimit 5 those are rows 0
    // to 4.
    return true;
}
