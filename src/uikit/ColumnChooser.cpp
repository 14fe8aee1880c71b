/*
 * Turns the shared column dictionary into a menu for one view and writes the user's choices back
 * into it. BuildMenu keeps copies of the offered entries in groups and numbers its items through
 * them; ApplyCommand walks the same groups to find the title behind a number, then changes the
 * dictionary itself. A command id is therefore good only until the next BuildMenu. Entries are
 * matched by title, so those sharing a title change together. Orders are edited as three-digit
 * slots inside a text, leaving the other views' slots alone.
 */
#include "uikit/ColumnChooser.h"

#include "foundation/CGlobalConfig.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"

#include <QHeaderView>
#include <QMenu>

#include <algorithm>

namespace {

constexpr int kDigitsPerView = 3;
// Read for a slot the text lacks, written as padding, and the same digits a hidden column gets.
const QString kUnplaced = QStringLiteral("999");

}  // namespace

ColumnChooser::ColumnChooser(Options options) : m_options(std::move(options)) {}

// View 1 reads character 0. A view below 1, or a flag text too short for the view, offers nothing.
bool ColumnChooser::IsOffered(const TitleFieldInfo& entry) const
{
    const int at = m_options.view - 1;
    return at >= 0 && entry.strVisible.size() > at && entry.strVisible.at(at) == QLatin1Char('1') &&
           !m_options.excludedKeys.contains(entry.FieldNameEN);
}

std::vector<TitleFieldInfo> ColumnChooser::LoadColumnSet(int& maxOrder) const
{
    std::vector<TitleFieldInfo> columns = theConfig.GetVisibleTitleFields(m_options.view, maxOrder);
    std::erase_if(columns, [this](const TitleFieldInfo& column) { return m_options.excludedKeys.contains(column.FieldNameEN); });
    return columns;
}

std::unique_ptr<QMenu> ColumnChooser::BuildMenu(QWidget* parent)
{
    m_menuGroups.clear();
    for (const TitleFieldInfo& entry : theConfig.m_vecTitleField) {
        if (!IsOffered(entry)) continue;
        // A category takes its place where its first offered entry stands in the dictionary; later
        // entries join it, even if other categories lie between.
        const auto group = std::find_if(m_menuGroups.begin(), m_menuGroups.end(), [&entry](const auto& candidate) {
            return candidate.front().CategoryID == entry.CategoryID;
        });
        if (group != m_menuGroups.end())
            group->push_back(entry);
        else
            m_menuGroups.push_back({entry});
    }

    auto menu = std::make_unique<QMenu>(parent);
    int commandId = kFirstCommand;
    for (const std::vector<TitleFieldInfo>& group : m_menuGroups) {
        const bool topLevel = group.front().CategoryID == 0;
        QMenu* target = topLevel ? menu.get() : menu->addMenu(group.front().CategoryCN);
        for (const TitleFieldInfo& entry : group) {
            QAction* item = target->addAction(entry.FieldNameCN);
            // Only column items get data; RunMenu tells them from the sub-menus' own actions by
            // it. Numbers run on across the groups, greyed items included, just as ApplyCommand
            // counts them.
            item->setData(commandId++);
            item->setCheckable(true);
            item->setChecked((entry.bShow & ViewBit()) != 0);
            if (topLevel && m_options.greyedKeys.contains(entry.FieldNameEN)) item->setEnabled(false);
        }
    }
    return menu;
}

int ColumnChooser::ExecMenu(QWidget* parent, const QPoint& globalPosition)
{
    return RunMenu(BuildMenu(parent), globalPosition);
}

int ColumnChooser::RunMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPosition)
{
    // Items of sub-menus count too, however they were triggered.
    int chosen = 0;
    for (QAction* item : menu->findChildren<QAction*>()) {
        if (item->data().isValid())
            QObject::connect(item, &QAction::triggered, menu.get(), [&chosen, item] { chosen = item->data().toInt(); });
    }
    // exec blocks until the menu closes, so the handlers' reference to chosen stays valid; the
    // connections end with the menu.
    menu->exec(globalPosition);
    return chosen;
}

int ColumnChooser::ExecHeaderMenu(QWidget* parent, const CListCtrlCl& list, const QPoint& position)
{
    std::unique_ptr<QMenu> menu = BuildMenu(parent);
    // A menu is a window of its own, which takes no font from the page: it would write the
    // program's smaller text under titles grown with the list's scale.
    if (const auto* header = qobject_cast<const CHeaderCtrlCl*>(list.horizontalHeader())) {
        menu->setFont(header->TitleFont());
        for (QMenu* group : menu->findChildren<QMenu*>())
            group->setFont(header->TitleFont());
    }
    return RunMenu(std::move(menu), list.horizontalHeader()->mapToGlobal(position));
}

bool ColumnChooser::ApplyCommand(int commandId, int maxOrder)
{
    if (commandId < kFirstCommand || commandId > kLastCommand) return false;
    // With groups of 2 and 3 items, id 50003 leaves 3, passes the first group, and with 1 left
    // names the second item of the second group.
    int remaining = commandId - kFirstCommand;
    QString title;
    bool found = false;
    for (const auto& group : m_menuGroups) {
        if (remaining < static_cast<int>(group.size())) {
            title = group[static_cast<size_t>(remaining)].FieldNameCN;
            found = true;
            break;
        }
        remaining -= static_cast<int>(group.size());
    }
    if (!found) return false;

    const int bit = ViewBit();
    const int view = m_options.view;
    std::vector<TitleFieldInfo>& dictionary = theConfig.m_vecTitleField;
    for (TitleFieldInfo& entry : dictionary) {
        if (entry.FieldNameCN != title) continue;
        entry.bShow ^= bit;
        if ((entry.bShow & bit) != 0) {
            entry.OrderIndex = WithViewOrder(entry.OrderIndex, view, maxOrder + 1);
            continue;
        }
        // The old position is needed to close the gap and must be read before 999 overwrites it.
        const int oldOrder = ViewOrder(entry.OrderIndex, view).toInt();
        entry.OrderIndex = WithViewOrder(entry.OrderIndex, view, 999);
        // This entry's show bit is already clear, so the loop passes over it. Hiding order 2 of 1,
        // 2, 3, 4 turns 3 into 2 and 4 into 3.
        for (TitleFieldInfo& other : dictionary) {
            if ((other.bShow & bit) == 0 || (other.bVisible & bit) == 0) continue;
            const int order = ViewOrder(other.OrderIndex, view).toInt();
            if (order > oldOrder) other.OrderIndex = WithViewOrder(other.OrderIndex, view, order - 1);
        }
    }
    return true;
}

void ColumnChooser::ConnectHeader(QHeaderView& header, QObject* context, std::function<void(const QPoint&)> onRightClick,
                                  std::function<void()> onReordered)
{
    // Without this policy the header would not emit the signal connected next.
    header.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&header, &QWidget::customContextMenuRequested, context, std::move(onRightClick));
    // The order is read once the header has finished moving the section.
    QObject::connect(&header, &QHeaderView::sectionMoved, context, [context, onReordered = std::move(onReordered)] {
        QMetaObject::invokeMethod(context, onReordered, Qt::QueuedConnection);
    });
}

void ColumnChooser::StoreHeaderOrder(const QHeaderView& header, const std::function<QString(int logicalColumn)>& titleOf)
{
    const int imageAt = m_options.imageColumn >= 0 ? header.visualIndex(m_options.imageColumn) : -1;
    for (int position = m_options.storesPositionZero ? 0 : 1; position < header.count(); ++position) {
        const int logical = header.logicalIndex(position);
        if (logical < 0) continue;
        int order = position + m_options.positionOffset;
        // Where the picture column takes no number, columns displayed after it move up by one:
        // with it at position 2 and no offset, positions 1, 3 and 4 store 1, 2 and 3.
        if (!m_options.imageColumnCounts && imageAt >= 0) {
            if (logical == m_options.imageColumn) continue;
            if (imageAt < position) --order;
        }
        const QString title = titleOf(logical);
        for (TitleFieldInfo& entry : theConfig.m_vecTitleField)
            if (entry.FieldNameCN == title) entry.OrderIndex = WithViewOrder(entry.OrderIndex, m_options.view, order);
    }
}

QString ColumnChooser::ViewOrder(const QString& orderIndex, int view)
{
    // For view 2 the slot starts at character 3, so "001002999" gives "002".
    const int at = kDigitsPerView * (view - 1);
    if (at < 0 || orderIndex.size() < at + kDigitsPerView) return kUnplaced;
    return orderIndex.mid(at, kDigitsPerView);
}

// Setting view 3 of "001" to 12 pads the text to "001999999" and gives "001999012". The order must
// lie in 0 to 999, or its slot cannot hold it.
QString ColumnChooser::WithViewOrder(QString orderIndex, int view, int order)
{
    const int at = kDigitsPerView * (view - 1);
    if (at < 0) return orderIndex;
    while (orderIndex.size() < at + kDigitsPerView) orderIndex += kUnplaced.left(at + kDigitsPerView - orderIndex.size());
    const QString digits = QStringLiteral("%1%2%3").arg(order / 100 % 10).arg(order % 100 / 10).arg(order % 10);
    orderIndex.replace(at, kDigitsPerView, digits);
    return orderIndex;
}

void ColumnChooser::StoreListOrder(const CListCtrlCl& list)
{
    StoreHeaderOrder(*list.horizontalHeader(), [&list](int column) { return list.GetColumnTitle(column); });
}
