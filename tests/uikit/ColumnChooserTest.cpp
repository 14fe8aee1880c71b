/*
 * Checks how list columns are chosen, ordered and shown, using the title entries in
 * theConfig.m_vecTitleField as both input and stored result. The usual path is LoadColumnSet,
 * which also reports the highest order in use, then BuildMenu, whose items carry command ids, then
 * ApplyCommand with one of those ids and that highest order. A header drag takes another path,
 * StoreHeaderOrder, which writes the order from the positions on screen. An order text packs three
 * digits per view, so the tests read view 2 for the change and view 1 for stray edits. The entry
 * table is shared by the whole process, so the fixture saves and restores it around each test.
 */
#include "uikit/ColumnChooser.h"

#include "foundation/CGlobalConfig.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// view 2 offered ("x1…"), shown in view 2 (bit 2), order in characters 3 to 5.
TitleFieldInfo Entry(const char* key, const char* title, int category, int bShow, const char* order,
                     const char* offered = "11111")
{
    TitleFieldInfo entry;
    entry.FieldNameEN = QString::fromUtf8(key);
    entry.FieldNameCN = QString::fromUtf8(title);
    entry.CategoryID = category;
    // Category 0 stands for the top level of the menu and so has no name; other categories get a
    // name that becomes the sub-menu's title.
    entry.CategoryCN = category == 0 ? QString() : QStringLiteral("分类%1").arg(category);
    entry.bShow = bShow;
    // All five low bits stay set even when offered holds a 0, so an entry missing from view 2 is
    // missing because of strVisible alone.
    entry.bVisible = 31;
    entry.strVisible = QString::fromUtf8(offered);
    entry.OrderIndex = QString::fromUtf8(order);
    return entry;
}

class ColumnChooserTest : public ::testing::Test {
protected:
    void SetUp() override { saved = theConfig.m_vecTitleField; }
    // Runs after a failed ASSERT too, so an aborted test doesn't leave its entries behind for the
    // next one.
    void TearDown() override { theConfig.m_vecTitleField = saved; }

    static QStringList ViewOrders(int view)
    {
        // Reads the stored table, not a loaded column set, so the list lines up with the entries
        // in the order the test wrote them.
        QStringList orders;
        for (const TitleFieldInfo& entry : theConfig.m_vecTitleField) orders << ColumnChooser::ViewOrder(entry.OrderIndex, view);
        return orders;
    }
    static QStringList Titles(const std::vector<TitleFieldInfo>& columns)
    {
        QStringList titles;
        for (const TitleFieldInfo& column : columns) titles << column.FieldNameCN;
        return titles;
    }
    // The command id of the menu item with that title.
    static int CommandOf(QMenu& menu, const QString& title)
    {
        // Searches depth first and returns the first match. An action that opens a sub-menu is
        // only entered, its own title is not compared, and 0 means not found.
        for (QAction* action : menu.actions()) {
            if (action->menu()) {
                // A 0 from the sub-menu must not end the search, since the title may still follow
                // among the later actions.
                if (const int id = CommandOf(*action->menu(), title)) return id;
            } else if (action->text() == title) {
                return action->data().toInt();
            }
        }
        return 0;
    }

    std::vector<TitleFieldInfo> saved;
};

ColumnChooser::Options ManagementView()
{
    ColumnChooser::Options options;
    options.view = 2;
    options.excludedKeys = {"examineState", "inputType", "reimbursementState", "inputTime", "pushState"};
    // In the drag test, the model keeps an untitled column at this index.
    options.imageColumn = 1;
    return options;
}

TEST_F(ColumnChooserTest, ExcludedAndUnofferedKeysAreNeitherColumnsNorMenuItems)
{
    theConfig.m_vecTitleField = {
        Entry("invoiceCode", "发票代码", 0, 2, "000002"),       Entry("examineState", "查验状态", 0, 2, "000003"),
        Entry("inputType", "录入类型", 0, 2, "000004"),         Entry("reimbursementState", "报销状态", 0, 2, "000005"),
        Entry("inputTime", "录入时间", 0, 2, "000006"),         Entry("pushState", "推送状态", 0, 2, "000007"),
        Entry("salesName", "销方名称", 0, 2, "000008", "10111"), Entry("invoiceNumber", "发票号码", 0, 0, "000999"),
    };
    ColumnChooser chooser(ManagementView());
    int maxOrder = 0;
    // Five entries drop out by key and salesName by the 0 in the second place of "10111". The
    // hidden invoiceNumber stays in the set, because a hidden column must still be available to
    // switch on.
    const std::vector<TitleFieldInfo> columns = chooser.LoadColumnSet(maxOrder);
    EXPECT_EQ(Titles(columns), (QStringList{"发票代码", "发票号码"}));
    // The returned bShow is 1 or 0 for this view, not the stored bit mask, where view 2 is the
    // value 2.
    EXPECT_EQ(columns[0].bShow, 1);
    EXPECT_EQ(columns[1].bShow, 0);
    // The 7 comes from pushState. Neither the 8 of the unoffered salesName nor the 999 of the
    // hidden invoiceNumber counts.
    EXPECT_EQ(maxOrder, 7);  // the excluded columns still count for the highest order
    const std::unique_ptr<QMenu> menu = chooser.BuildMenu(nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text() + (action->isChecked() ? "+" : "-");
    EXPECT_EQ(items, (QStringList{"发票代码+", "发票号码-"}));
}

TEST_F(ColumnChooserTest, HidingClosesTheGapAndShowingPutsTheColumnLast)
{
    // Shown view-2 orders 2 to 7; view 1's digits must never move.
    theConfig.m_vecTitleField = {
        Entry("a", "A", 0, 3, "001002"), Entry("b", "B", 0, 3, "002003"), Entry("c", "C", 0, 3, "003004"),
        Entry("d", "D", 0, 3, "004005"), Entry("e", "E", 0, 3, "005006"), Entry("f", "F", 0, 3, "006007"),
    };
    ColumnChooser chooser(ManagementView());
    int maxOrder = 0;
    chooser.LoadColumnSet(maxOrder);
    std::unique_ptr<QMenu> menu = chooser.BuildMenu(nullptr);
    // C holds order 4. Hiding it gives it 999 and lowers each shown order above 4 by one, so 5, 6
    // and 7 become 4, 5 and 6.
    ASSERT_TRUE(chooser.ApplyCommand(CommandOf(*menu, "C"), maxOrder));
    EXPECT_EQ(ViewOrders(2), (QStringList{"002", "003", "999", "004", "005", "006"}));
    // Only view 2's bit is cleared, 3 to 1, so the column stays shown in view 1.
    EXPECT_EQ(theConfig.m_vecTitleField[2].bShow, 1);
    EXPECT_EQ(ViewOrders(1), (QStringList{"001", "002", "003", "004", "005", "006"}));

    // Loading again also refreshes maxOrder, which the next command needs: with the stale 7, C
    // would come back as 8 and leave a gap. The hidden C is still loaded, but behind the five
    // shown columns.
    EXPECT_EQ(Titles(chooser.LoadColumnSet(maxOrder)).mid(0, 5), (QStringList{"A", "B", "D", "E", "F"}));
    EXPECT_EQ(maxOrder, 6);
    menu = chooser.BuildMenu(nullptr);
    ASSERT_TRUE(chooser.ApplyCommand(CommandOf(*menu, "C"), maxOrder));
    // C returns at maxOrder + 1, 6 + 1 = 7, and not at its former place.
    EXPECT_EQ(ViewOrders(2), (QStringList{"002", "003", "007", "004", "005", "006"}));
    EXPECT_EQ(theConfig.m_vecTitleField[2].bShow, 3);

    // Ids outside the menu change nothing.
    const auto before = ViewOrders(2);
    // Six entries take the offsets 0 to 5, so these two ids lie just outside the range at either
    // end.
    EXPECT_FALSE(chooser.ApplyCommand(ColumnChooser::kFirstCommand + 6, maxOrder));
    EXPECT_FALSE(chooser.ApplyCommand(ColumnChooser::kFirstCommand - 1, maxOrder));
    EXPECT_EQ(ViewOrders(2), before);
}

TEST_F(ColumnChooserTest, CategoriesBecomeSubMenusInTheOrderOfTheirFirstEntry)
{
    theConfig.m_vecTitleField = {
        Entry("a", "A", 0, 2, "000002"), Entry("b", "B", 7, 0, "000999"), Entry("c", "C", 0, 0, "000999"),
        Entry("d", "D", 3, 2, "000003"), Entry("e", "E", 7, 2, "000004"), Entry("examineState", "状态", 0, 2, "000005"),
    };
    ColumnChooser::Options options;
    options.view = 2;
    // A greyed key differs from an excluded one: its item stays in the menu, disabled, and still
    // uses up a command id.
    options.greyedKeys = {"examineState"};
    ColumnChooser chooser(options);
    const std::unique_ptr<QMenu> menu = chooser.BuildMenu(nullptr);
    QStringList top;
    for (QAction* action : menu->actions()) top << action->text();
    // Top-level items come first, even though B precedes C in the table. Category 7 stands before
    // 3 because its first entry, B, is met earlier than D.
    EXPECT_EQ(top, (QStringList{"A", "C", "状态", "分类7", "分类3"}));
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    QMenu* seven = menu->actions()[3]->menu();
    ASSERT_NE(seven, nullptr);
    ASSERT_EQ(seven->actions().size(), 2);
    EXPECT_EQ(seven->actions()[0]->text(), "B");
    EXPECT_FALSE(seven->actions()[0]->isChecked());
    EXPECT_TRUE(seven->actions()[1]->isChecked());
    // Ids follow the walk: the top-level group, then each category.
    EXPECT_EQ(CommandOf(*menu, "A"), 50000);
    // Ids in full: A, C and 状态 take 50000 to 50002, B and E of category 7 take 50003 and 50004,
    // and D of category 3 takes 50005.
    EXPECT_EQ(CommandOf(*menu, "状态"), 50002);
    EXPECT_EQ(CommandOf(*menu, "E"), 50004);
    EXPECT_EQ(CommandOf(*menu, "D"), 50005);
}

// The header's right-click menu writes its items as large as the header's titles, at every list
// scale, in its category sub-menus too: it wrote the program's smaller text under them.
TEST_F(ColumnChooserTest, TheHeaderMenuWritesInTheHeadersFont)
{
    // One entry at the top level and one in a category, so that both the menu and a sub-menu exist
    // to be measured.
    theConfig.m_vecTitleField = {Entry("a", "发票代码", 0, 2, "000001"), Entry("b", "销方名称", 7, 2, "000002")};
    ColumnChooser::Options options;
    options.view = 2;
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "list scale " << scale);
        ColumnChooser chooser(options);
        CListCtrlCl list;
        uikit::ApplyScaledListSizes(list, scale);
        list.InsertColumn(0, QStringLiteral("发票代码"));
        list.resize(400, 200);
        list.show();
        const auto* header = qobject_cast<const CHeaderCtrlCl*>(list.horizontalHeader());
        ASSERT_NE(header, nullptr);
        const int titleHeight = QFontMetrics(header->TitleFont()).height();
        // Both heights start at 0, so a menu or sub-menu that never appears fails the comparisons
        // below.
        int menuHeight = 0;
        int groupHeight = 0;
        // The menu is up once the event loop runs inside its exec.
        QTimer::singleShot(0, &list, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuHeight = QFontMetrics(menu->font()).height();
            for (QAction* action : menu->actions())
                if (action->menu())
                    groupHeight = QFontMetrics(action->menu()->font()).height();
            // Closing without a choice ends the blocking exec, which is why ExecHeaderMenu returns
            // 0.
            menu->close();
        });
        EXPECT_EQ(chooser.ExecHeaderMenu(&list, list, QPoint(5, 5)), 0);
        EXPECT_EQ(menuHeight, titleHeight);
        EXPECT_EQ(groupHeight, titleHeight);
    }
}

TEST_F(ColumnChooserTest, AHeaderDragStoresTheShownOrderByTitle)
{
    theConfig.m_vecTitleField = {
        Entry("a", "A", 0, 2, "000002"), Entry("b", "B", 0, 2, "000003"), Entry("c", "C", 0, 2, "000004"),
        Entry("a2", "A", 0, 0, "000999", "10000"),  // another entry with the same title follows it
    };
    QTableView view;
    QStandardItemModel model(0, 5);
    model.setHorizontalHeaderLabels({"", "", "A", "B", "C"});
    view.setModel(&model);
    QHeaderView& header = *view.horizontalHeader();
    // StoreHeaderOrder finds its entries by this title, so the second entry titled A gets the same
    // position, though it is hidden and not offered in view 2.
    auto titleOf = [&model](int column) { return model.headerData(column, Qt::Horizontal).toString(); };

    struct Case {
        const char* name;
        bool storesPositionZero;
        bool imageColumnCounts;
        QStringList orders;
    };
    // The third data column dragged in front of the first: shown C, A, B after the two fixed ones.
    for (const Case& c : {Case{"image column counts", false, true, {"003", "004", "002", "003"}},
                          Case{"image column skipped", false, false, {"002", "003", "001", "002"}}}) {
        // Each case starts from zeros, so the orders checked come from this run alone, and view 1
        // must still read 000 afterwards.
        for (auto& entry : theConfig.m_vecTitleField) entry.OrderIndex = QStringLiteral("000000");
        // moveSection takes visual positions. The screen order becomes the two untitled columns,
        // then C, A, B at positions 2, 3 and 4; with the image column skipped they are stored as
        // 1, 2 and 3.
        header.moveSection(4, 2);
        ColumnChooser::Options options = ManagementView();
        options.storesPositionZero = c.storesPositionZero;
        options.imageColumnCounts = c.imageColumnCounts;
        ColumnChooser(options).StoreHeaderOrder(header, titleOf);
        EXPECT_EQ(ViewOrders(2), c.orders) << c.name;
        EXPECT_EQ(ViewOrders(1), (QStringList{"000", "000", "000", "000"})) << c.name;
        // Puts C back at the end, since both cases share one header.
        header.moveSection(2, 4);
    }
}

TEST_F(ColumnChooserTest, OrderTextsKeepOtherViewsAndGrowWhenShort)
{
    // View n owns the three characters from 3 * (n - 1): for view 2 that is 3 to 5, so 002 becomes
    // 017 and its neighbours stay.
    EXPECT_EQ(ColumnChooser::WithViewOrder(QStringLiteral("001002003"), 2, 17), QStringLiteral("001017003"));
    // View 3 starts at character 6, but the text has only three. The gap for view 2 is filled with
    // 999, the order of a hidden column, so it can't pass for a real position.
    EXPECT_EQ(ColumnChooser::WithViewOrder(QStringLiteral("001"), 3, 5), QStringLiteral("001999005"));
    EXPECT_EQ(ColumnChooser::WithViewOrder(QString(), 1, 999), QStringLiteral("999"));
    // Missing digits read as 999 as well, so a short text and a padded one mean the same.
    EXPECT_EQ(ColumnChooser::ViewOrder(QStringLiteral("001"), 2), QStringLiteral("999"));
    EXPECT_EQ(ColumnChooser::ViewOrder(QStringLiteral("001002"), 2), QStringLiteral("002"));
}

}  // namespace
