/*
 * Checks a combo box whose items can be ticked: the caption it builds from the ticks, toggling by
 * mouse and by keyboard, and how a long caption is drawn. Each test makes its own shown combo,
 * changes ticks through the calls or through events sent to the open list, then reads back the
 * ticks, the caption and the itemToggled signals. The list must be open and exposed before it gets
 * clicks or keys.
 */
#include "uikit/CCheckCombox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A failed wait is reported with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::unique_ptr<CCheckCombox> MakeCombo(const QStringList& items)
{
    auto combo = std::make_unique<CCheckCombox>();
    for (const QString& item : items)
        combo->AddString(item);
    combo->resize(160, 26);
    combo->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    return combo;
}

// The point is in the coordinates of the list's viewport, so clicks that use it must be sent to
// the viewport and not to the list.
QPoint ItemCentre(CCheckCombox& combo, int index)
{
    QAbstractItemView* list = combo.view();
    return list->visualRect(list->model()->index(index, 0)).center();
}

}  // namespace

TEST(CheckCombox, CaptionJoinsCheckedItemsOrSaysAll)
{
    auto combo = MakeCombo({QStringLiteral("全部"), QStringLiteral("增值税专用发票"), QStringLiteral("火车票"),
                            QStringLiteral("出租车票")});
    EXPECT_EQ(combo->GetCurSel(), -1);  // the closed field shows the caption, not the first item
    EXPECT_EQ(combo->GetWindowText(), QString());

    EXPECT_EQ(combo->SetCheck(1, true), 0);
    EXPECT_EQ(combo->SetCheck(3, true), 0);
    // The names follow the order of the items, joined by a comma and a space.
    EXPECT_EQ(combo->GetWindowText(), QStringLiteral("增值税专用发票, 出租车票"));
    EXPECT_NE(combo->GetCheck(1), 0);
    EXPECT_EQ(combo->GetCheck(2), 0);

    // Once item 0 is ticked its name alone is the caption, in place of the joined names.
    EXPECT_EQ(combo->SetCheck(0, true), 0);
    EXPECT_EQ(combo->GetWindowText(), QStringLiteral("全部"));

    // Out of range: refused, nothing changes.
    EXPECT_EQ(combo->SetCheck(9, false), -1);
    EXPECT_EQ(combo->GetCheck(-1), -1);
    EXPECT_EQ(combo->GetWindowText(), QStringLiteral("全部"));

    combo->CheckAll(false);
    EXPECT_EQ(combo->GetWindowText(), QString());
    // Only item 2 shows now, so clearing left nothing behind of items 1 and 3 ticked earlier.
    combo->SetCheck(2, true);
    EXPECT_EQ(combo->GetWindowText(), QStringLiteral("火车票"));
}

TEST(CheckCombox, ClicksToggleItemsAndTheListStaysOpen)
{
    auto combo = MakeCombo({QStringLiteral("全部"), QStringLiteral("A"), QStringLiteral("B")});
    QSignalSpy toggles(combo.get(), &CCheckCombox::itemToggled);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // The list may be wider than its field, which was made 160 wide.
    EXPECT_GE(list->width(), 180);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(*combo, 1));
    EXPECT_TRUE(list->isVisible());
    EXPECT_NE(combo->GetCheck(1), 0);
    EXPECT_EQ(combo->GetClickedIndex(), 1);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(*combo, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(*combo, 2));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(combo->GetCheck(2), 0);  // two clicks leave it as it was
    // One click on item 1 and two on item 2 make three signals, so the second click on an item is
    // reported too; the last carries index 2.
    ASSERT_EQ(toggles.size(), 3);
    EXPECT_EQ(toggles.at(2).at(0).toInt(), 2);
    EXPECT_EQ(combo->GetWindowText(), QStringLiteral("A"));

    EXPECT_EQ(combo->GetCurSel(), -1);
    // Closing with Enter keeps the caption: the item under the cursor does not become current.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST(CheckCombox, SpaceTogglesTheItemUnderTheListCursor)
{
    auto combo = MakeCombo({QStringLiteral("全部"), QStringLiteral("A"), QStringLiteral("B")});
    QSignalSpy toggles(combo.get(), &CCheckCombox::itemToggled);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Space acts on the list's current item, so the cursor is put on row 2 first.
    list->setCurrentIndex(list->model()->index(2, 0));

    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_NE(combo->GetCheck(2), 0);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(toggles.size(), 1);
    // The owner learns which item changed also when the keyboard toggled it.
    EXPECT_EQ(combo->GetClickedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(combo->GetCheck(2), 0);
    combo->hidePopup();
}

TEST(CheckCombox, LongCaptionEndsInAnEllipsis)
{
    auto combo = MakeCombo({QStringLiteral("增值税电子普通发票"), QStringLiteral("机动车销售统一发票"),
                            QStringLiteral("二手车销售统一发票")});
    // Taken before anything is ticked, as the picture to compare the filled field with.
    const QImage empty = combo->grab().toImage();
    combo->CheckAll(true);
    EXPECT_EQ(combo->GetWindowText(),
              QStringLiteral("增值税电子普通发票, 机动车销售统一发票, 二手车销售统一发票"));
    // The field is far narrower than the caption: it is drawn (the field changed) without
    // running past the drop-down arrow, which stays as it was.
    const QImage full = combo->grab().toImage();
    EXPECT_NE(full, empty);
    // The rightmost 18 pixels hold the arrow: in a field 160 wide the strip starts at 142, and it
    // must be the same in both pictures.
    const int arrowLeft = combo->width() - 18;
    EXPECT_EQ(full.copy(arrowLeft, 0, 18, combo->height()), empty.copy(arrowLeft, 0, 18, combo->height()));
}
