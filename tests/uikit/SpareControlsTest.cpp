// The coloured edit, the bar list, the plain report list with its header and the print dialog
// without a selection choice.
#include "uikit/AutoListBoxDelegate.h"
#include "uikit/CAutoListBox.h"
#include "uikit/CCustomHeaderCtrl.h"
#include "uikit/CCustomList.h"
#include "uikit/CCustomPrintDialog.h"
#include "uikit/CEditEx.h"

#include "WidgetPixels.h"

#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using widgetpixels::At;
using widgetpixels::CountNear;
using widgetpixels::Grab;

namespace {

// Large bold strokes leave many pixels in the plain text colour, so counting pixels does not hang
// on blended edges. The size is in pixels and so does not change with the screen's resolution.
QFont BigFont()
{
    QFont font;
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

TEST(EditEx, StartsInThePaletteColoursAndShowsTheColoursItIsGiven)
{
    CEditEx edit;
    EXPECT_EQ(edit.GetTextColor(), edit.palette().color(QPalette::Text));
    EXPECT_EQ(edit.GetBkColor(), edit.palette().color(QPalette::Base));

    const QColor text(200, 0, 0), background(250, 240, 120);
    edit.SetTextColor(text);
    edit.SetBkColor(background);
    edit.setFont(BigFont());
    // Without a frame the background reaches the edge, so the pixel read at (235, 3) of the 240 by
    // 40 field is background, clear of the border.
    edit.setFrame(false);
    edit.setText(QStringLiteral("WWWWWW"));
    edit.resize(240, 40);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QImage image = Grab(edit);
    EXPECT_EQ(At(image, 235, 3), background);
    EXPECT_GT(CountNear(image, image.rect(), text, 30), 50);
    EXPECT_EQ(edit.GetTextColor(), text);
    EXPECT_EQ(edit.GetBkColor(), background);
}

// Three entries of 30 pixels take 90 of the list's 150, so all of them are in sight and nothing
// scrolls. If the window is not exposed in time, the fatal failure in SetUp keeps the test body
// from running.
class AutoListBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setFont(BigFont());
        list.SetItemHeight(30);
        for (const char* text : {"AAAA", "BBBB", "CCCC"})
            list.addItem(QString::fromLatin1(text));
        list.resize(200, 150);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    CAutoListBox list;
};

TEST_F(AutoListBox, SelectedEntryIsABlueBarOthersTheBackgroundAndNoneShowsText)
{
    list.setCurrentRow(1);
    const QRect first = list.visualItemRect(list.item(0));
    const QRect selected = list.visualItemRect(list.item(1));
    EXPECT_EQ(first.height(), 30);
    // QRect's bottom is its last row of pixels: an entry 30 high from 0 ends at 29 and the next
    // starts at 30, with no gap.
    EXPECT_EQ(selected.top(), first.bottom() + 1);

    // visualItemRect counts from the viewport, so the viewport is grabbed; in a picture of the
    // whole list the frame would shift the rectangles.
    const QImage image = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = list.palette().color(QPalette::Base);
    // With no tolerance, the count equals the full area only if each pixel has the fill colour.
    // One stroke of the large text would break it, here and in the unselected entry below.
    EXPECT_EQ(CountNear(image, selected, AutoListBoxDelegate::kSelectedFill, 0), selected.width() * selected.height());
    EXPECT_EQ(CountNear(image, first, base, 0), first.width() * first.height());
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("AAAA"));
    // The grab painted the entries, and the third was the last of them.
    EXPECT_EQ(list.LastDrawnItemRect(), list.visualItemRect(list.item(2)));
}

TEST_F(AutoListBox, ReportsClicksOnEntriesAndKeysWithTheCurrentRow)
{
    QSignalSpy clicks(&list, &QListWidget::itemClicked);
    QSignalSpy keys(&list, &CAutoListBox::KeyToItem);
    // The click also makes entry 2 the current one, which the key checks below start from.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<QListWidgetItem*>(), list.item(2));

    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_A);
    ASSERT_EQ(keys.count(), 2);
    // A key is reported with the row that was current when it arrived: Up reports 2 and then moves
    // to 1, which is what the A after it reports.
    EXPECT_EQ(keys.at(0), (QVariantList{int(Qt::Key_Up), 2}));
    EXPECT_EQ(keys.at(1), (QVariantList{int(Qt::Key_A), 1}));
}

TEST(CustomList, PlainReportListUnderAHeaderThatKeepsNoPointers)
{
    CCustomList list;
    auto* header = new CCustomHeaderCtrl(Qt::Horizontal, &list);
    // The header is put in before the labels, so the count of 2 further down shows that it follows
    // the list's own columns.
    list.setHeader(header);
    list.setHeaderLabels({QStringLiteral("名称"), QStringLiteral("金额")});
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("办公用品"), QStringLiteral("12.50")}));
    list.resize(300, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_FALSE(list.rootIsDecorated());
    EXPECT_EQ(list.header(), header);
    EXPECT_EQ(header->count(), 2);
    EXPECT_TRUE(header->PointerList().isEmpty());
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("12.50"));
}

TEST(CustomPrintDialog, NeverOffersToPrintTheSelection)
{
    QPrinter printer;
    CCustomPrintDialog dialog(&printer);
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));

    // Even a caller that turns the choice on does not get it: opening the dialog clears it again.
    // open() is used because it returns at once, where exec() would wait for the user.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.open();
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    dialog.reject();
}

}  // namespace
