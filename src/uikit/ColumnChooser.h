#pragma once
// The column choice of one view of the invoice lists' column dictionary ("TitleField.xml",
// theConfig.m_vecTitleField): which offered columns a list shows and in what order. A right
// click on a list's header opens a menu of the offered columns, grouped by category (category 0
// at the top level, every other category as a sub-menu), ticked while shown; choosing one shows
// or hides it in the dictionary at once. A header drag stores the new order. The dictionary is
// written to its file when the program closes, so the choice holds for the next start.
//
// View k uses bit k-1 of bShow and bVisible, character k-1 of strVisible ("1": offered) and
// characters 3(k-1) to 3(k-1)+2 of OrderIndex (the column's position).

#include "foundation/TitleFieldInfo.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CListCtrlCl;
class QHeaderView;
class QMenu;
class QObject;
class QPoint;
class QWidget;

class ColumnChooser {
public:
    struct Options {
        int view = 1;
        // Keys that are never columns nor menu items of this view.
        QStringList excludedKeys;
        // Keys whose top-level (category 0) menu item is greyed: the column cannot be hidden.
        QStringList greyedKeys;
        // Whether the header's display position 0 is stored after a drag (else numbering of
        // stored positions starts at 1).
        bool storesPositionZero = false;
        // Added to a display position to give the order stored for it.
        int positionOffset = 0;
        // The logical column of the list's picture column (-1: none) and whether it takes a
        // position in the numbering after a drag.
        int imageColumn = -1;
        bool imageColumnCounts = true;
    };

    // Command ids of the menu items: kFirstCommand + the item's place in menu order.
    static constexpr int kFirstCommand = 50000;
    static constexpr int kLastCommand = 50500;

    explicit ColumnChooser(Options options);

    const Options& options() const { return m_options; }

    // The view's column set: the offered entries in their view order without the excluded keys,
    // each a copy whose bShow is 1 when shown and whose OrderIndex is the view's three digits.
    // maxOrder becomes the highest view order among the shown entries (excluded ones included).
    std::vector<TitleFieldInfo> LoadColumnSet(int& maxOrder) const;

    // Regroups the offered entries in dictionary order and builds the menu (owned by the caller,
    // a child of parent). Each item carries its command id as data.
    std::unique_ptr<QMenu> BuildMenu(QWidget* parent);
    // Builds the menu, runs it at the screen position and returns the command id of the item
    // chosen, 0 when the menu closed without a choice.
    int ExecMenu(QWidget* parent, const QPoint& globalPosition);
    // ExecMenu for a right click at position (header coordinates) on the list's header, its items
    // written in the header's font.
    int ExecHeaderMenu(QWidget* parent, const CListCtrlCl& list, const QPoint& position);
    // The groups of the last menu, in menu order.
    const std::vector<std::vector<TitleFieldInfo>>& MenuGroups() const { return m_menuGroups; }

    // Shows or hides the column of the menu item with that command id: hiding stores "999" and
    // closes the gap among the shown columns; showing puts it after maxOrder. Every dictionary
    // entry with the item's title changes. False when the id names no item of the last menu.
    bool ApplyCommand(int commandId, int maxOrder);

    // Wires a list's header to its page: a right click on the header calls onRightClick with the
    // position in header coordinates; after a drag, onReordered runs once the header has finished
    // moving the section. Both run on context and end with it.
    static void ConnectHeader(QHeaderView& header, QObject* context, std::function<void(const QPoint&)> onRightClick,
                              std::function<void()> onReordered);

    // Stores the order the header shows: each column displayed at a position gets that number in
    // every dictionary entry carrying its title (titleOf gives the title of a logical column).
    void StoreHeaderOrder(const QHeaderView& header, const std::function<QString(int logicalColumn)>& titleOf);
    // StoreHeaderOrder for the list's header, each column known by its title.
    void StoreListOrder(const CListCtrlCl& list);

    // The three digits of the view in an order text, "999" where the text is too short.
    static QString ViewOrder(const QString& orderIndex, int view);
    // The order text with the view's three digits replaced by the number (padded with "999"
    // groups where the text is too short).
    static QString WithViewOrder(QString orderIndex, int view, int order);

private:
    // Runs the menu at the screen position: the command id chosen, 0 for none.
    int RunMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPosition);
    int ViewBit() const { return 1 << (m_options.view - 1); }
    bool IsOffered(const TitleFieldInfo& entry) const;

    Options m_options;
    std::vector<std::vector<TitleFieldInfo>> m_menuGroups;
};
