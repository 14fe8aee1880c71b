/*
 * Exercises the list through its own calls, through mouse, key and wheel events, and through
 * pixels of a grabbed image. MakeList supplies a shown list whose cells hold solid blocks;
 * FillSpot and TextArea turn a row and column into places in the image, where At and CountNear
 * read the colour. Rows and columns are addressed by position, so several tests insert or delete
 * and then check that texts, colours, tips and marks moved along. Where the look depends on focus,
 * events are processed before grabbing.
 */
#include "foundation/CCommonTool.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CellFont.h"

#include "WidgetPixels.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using widgetpixels::At;
using widgetpixels::CountNear;
using widgetpixels::Grab;

namespace {

// Fill of rows 0, 2 and so on; the odd rows are white. The red and green below are text colours
// that differ clearly from both fills and from the default black.
const QColor kEvenRow(224, 244, 255);
const QColor kRed(220, 0, 0);
const QColor kGreen(0, 160, 0);

// A shown list of `rows` rows and three columns; the texts are solid blocks so text colours
// show as whole pixels.
std::unique_ptr<CListCtrlCl> MakeList(int rows, quint32 style = 0x31)
{
    auto list = std::make_unique<CListCtrlCl>();
    // The check box tests pass 0x35, which differs from the default 0x31 only in bit 0x04, the one
    // that gives rows their check boxes.
    list->SetExtendedStyle(style);
    list->SetFontSize(16, 0);
    list->SetRowHeight(24);
    list->InsertColumn(0, QStringLiteral("序号"), CListCtrlCl::kFormatLeft, 90);
    list->InsertColumn(1, QStringLiteral("发票代码"), CListCtrlCl::kFormatLeft, 90);
    list->InsertColumn(2, QStringLiteral("金额"), CListCtrlCl::kFormatLeft, 90);
    for (int row = 0; row < rows; ++row) {
        list->InsertItem(row, QStringLiteral("■■"));
        list->SetItemText(row, 1, QStringLiteral("■■"));
        list->SetItemText(row, 2, QStringLiteral("■■"));
    }
    list->resize(400, 300);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return list;
}

// A spot of the cell's fill, right of its text.
QPoint FillSpot(const CListCtrlCl& list, int row, int column)
{
    // Cell rectangles are in viewport coordinates while the grabbed image covers the whole list,
    // so the point must be mapped or it would be off by the header's height. Six pixels from the
    // right edge is clear of the left-aligned blocks.
    const QRect cell = list.GetSubItemRect(row, column);
    return list.viewport()->mapTo(&list, QPoint(cell.right() - 6, cell.center().y()));
}

// The left half of the cell, in the list's coordinates. It holds the left-aligned text and stays
// clear of the right edge.
QRect TextArea(const CListCtrlCl& list, int row, int column)
{
    const QRect cell = list.GetSubItemRect(row, column);
    return QRect(list.viewport()->mapTo(&list, cell.topLeft()), QSize(cell.width() / 2, cell.height()));
}

}  // namespace

TEST(ListCtrlCl, AlternatesRowFillsAndPaintsCellColourOverRowColour)
{
    auto list = MakeList(4);
    // Colours can be given only to rows and columns that exist; the calls report this by their
    // result, so a row has to be inserted before it is coloured.
    EXPECT_TRUE(list->SetRowTextColor(1, kRed));
    EXPECT_TRUE(list->SetItemTextColor(1, 1, kGreen));
    EXPECT_FALSE(list->SetRowTextColor(4, kRed));          // row does not exist yet
    EXPECT_FALSE(list->SetItemTextColor(0, 3, kGreen));    // column does not exist
    list->viewport()->update();
    const QImage image = Grab(*list);

    EXPECT_EQ(At(image, FillSpot(*list, 0, 1).x(), FillSpot(*list, 0, 1).y()), kEvenRow);
    EXPECT_EQ(At(image, FillSpot(*list, 1, 1).x(), FillSpot(*list, 1, 1).y()), QColor(Qt::white));
    EXPECT_EQ(At(image, FillSpot(*list, 2, 2).x(), FillSpot(*list, 2, 2).y()), kEvenRow);

    // The checks ask for more than 20 pixels, not an exact number, because smoothed glyph edges
    // mix text and fill colours.
    EXPECT_GT(CountNear(image, TextArea(*list, 1, 0), kRed), 20);      // the row's colour
    EXPECT_GT(CountNear(image, TextArea(*list, 1, 1), kGreen), 20);    // the cell's own wins
    EXPECT_EQ(CountNear(image, TextArea(*list, 1, 1), kRed), 0);
    EXPECT_GT(CountNear(image, TextArea(*list, 0, 0), Qt::black), 20); // default black
}

TEST(ListCtrlCl, SelectedRowTakesHighlightOnlyWhileFocusedOrAlwaysShown)
{
    auto list = MakeList(3);
    list->SetRowTextColor(1, kRed);
    list->SetSelectedItem(1);
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint spot = FillSpot(*list, 1, 2);

    list->setFocus();
    // Lets the focus change and the repaints it causes be handled before the picture is taken.
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    QImage image = Grab(*list);
    EXPECT_EQ(At(image, spot.x(), spot.y()), highlight);
    // The highlight replaces the text colour as well as the fill, so no red is left while the row
    // is drawn selected.
    EXPECT_EQ(CountNear(image, TextArea(*list, 1, 0), kRed), 0);  // row colour not consulted

    list->clearFocus();
    QApplication::processEvents();
    image = Grab(*list);
    // Row 1 is still selected here, but without focus it falls back to the white of an odd row and
    // to its own red text.
    EXPECT_EQ(At(image, spot.x(), spot.y()), QColor(Qt::white));
    EXPECT_GT(CountNear(image, TextArea(*list, 1, 0), kRed), 20);

    list->SetShowSelectionAlways(true);
    image = Grab(*list);
    EXPECT_EQ(At(image, spot.x(), spot.y()), highlight);
}

TEST(ListCtrlCl, DropHighlightedRowLooksSelectedOnlyWhileTheListLacksTheFocus)
{
    auto list = MakeList(3);
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint spot = FillSpot(*list, 2, 2);
    list->SetDropHighlight(2);
    list->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(At(Grab(*list), spot.x(), spot.y()), highlight);

    list->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    // With the focus in the list the mark is not drawn, and row 2 shows its ordinary even fill.
    EXPECT_EQ(At(Grab(*list), spot.x(), spot.y()), kEvenRow);
    list->clearFocus();
    list->DeleteAllItems();
    EXPECT_EQ(list->GetDropHighlight(), -1);
}

// The focus mark is a state of its row: rows put in or taken out above move it along, and when
// its own row goes it goes too, so a row that later comes to stand there is not drawn selected.
TEST(ListCtrlCl, DropHighlightMovesWithItsRowAndGoesWithIt)
{
    // The mark starts on row 1. A row put in at 0 moves it to 2, an appended row leaves it there,
    // deleting row 0 brings it back to 1, and deleting row 2 below it changes nothing.
    auto list = MakeList(3);
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    list->clearFocus();
    list->SetDropHighlight(1);
    list->InsertItem(0, QStringLiteral("■■"));
    EXPECT_EQ(list->GetDropHighlight(), 2);
    list->InsertItem(list->GetItemCount(), QStringLiteral("■■"));
    EXPECT_EQ(list->GetDropHighlight(), 2);
    list->DeleteItem(0);
    EXPECT_EQ(list->GetDropHighlight(), 1);
    list->DeleteItem(2);
    EXPECT_EQ(list->GetDropHighlight(), 1);

    list->DeleteItem(1);
    EXPECT_EQ(list->GetDropHighlight(), -1);
    list->InsertItem(list->GetItemCount(), QStringLiteral("■■"));
    QApplication::processEvents();
    const QImage shown = Grab(*list);
    // Two rows are left after the deletions and one was appended, so row 1 is occupied again by
    // another row. None of the three may show the highlight.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const QPoint spot = FillSpot(*list, row, 2);
        EXPECT_NE(At(shown, spot.x(), spot.y()), highlight) << row;
    }
}

TEST(ListCtrlCl, CellTipsAnswerTheToolTipRoleAndMoveWithTheirRows)
{
    auto list = MakeList(3);
    EXPECT_TRUE(list->SetItemToolTip(1, 2, QStringLiteral("查无此票")));
    EXPECT_FALSE(list->SetItemToolTip(1, 5, QStringLiteral("x")));  // no such column
    EXPECT_EQ(list->model()->index(1, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("查无此票"));
    // A cell without a tip answers with an invalid value, not with an empty string. Setting an
    // empty tip further down leads back to this state.
    EXPECT_FALSE(list->model()->index(1, 1).data(Qt::ToolTipRole).isValid());
    list->DeleteItem(0);
    EXPECT_EQ(list->GetItemToolTip(0, 2), QStringLiteral("查无此票"));
    list->SetItemToolTip(0, 2, QString());
    EXPECT_FALSE(list->model()->index(0, 2).data(Qt::ToolTipRole).isValid());
}

TEST(ListCtrlCl, ColoursStayWithTheirRowsAndGoWithDeleteAllItems)
{
    auto list = MakeList(3);
    list->SetRowTextColor(1, kRed);
    // Row 1 was the red one, so deleting the row above it makes it row 0.
    ASSERT_TRUE(list->DeleteItem(0));
    QImage image = Grab(*list);
    // The red invoice is now row 0; row 1 must not inherit its colour.
    EXPECT_GT(CountNear(image, TextArea(*list, 0, 0), kRed), 20);
    EXPECT_EQ(CountNear(image, TextArea(*list, 1, 0), kRed), 0);

    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    list->InsertItem(0, QStringLiteral("■■"));
    image = Grab(*list);
    // A row inserted after the list was emptied must start black; a colour kept by row number
    // would show up here.
    EXPECT_EQ(CountNear(image, TextArea(*list, 0, 0), kRed), 0);
    EXPECT_GT(CountNear(image, TextArea(*list, 0, 0), Qt::black), 20);
}

TEST(ListCtrlCl, KeepsTextsPerCellThroughColumnChanges)
{
    // The list is never shown, since texts, titles and column numbers need no painting.
    CListCtrlCl list;
    list.InsertColumn(0, QStringLiteral("A"));
    list.InsertColumn(1, QStringLiteral("B"));
    ASSERT_EQ(list.InsertItem(0, QStringLiteral("a0")), 0);
    EXPECT_TRUE(list.SetItemText(0, 1, QStringLiteral("b0")));
    EXPECT_EQ(list.InsertItem(7, QStringLiteral("a1")), 1);  // past the end appends
    EXPECT_FALSE(list.SetItemText(0, 2, QStringLiteral("x")));
    // The length 8 counts the null character in the middle, so the whole string reaches the list.
    // The text is kept only up to that null, as the next check shows.
    EXPECT_TRUE(list.SetItemText(1, 1, QString::fromUtf16(u"cut\0here", 8)));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("cut"));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("a1"));

    list.InsertColumn(1, QStringLiteral("mid"));
    EXPECT_EQ(list.GetColumnTitle(1), QStringLiteral("mid"));
    // The new column takes position 1 with empty cells, and "b0" moves on to position 2. Deleting
    // column 0 then brings it back to 1.
    EXPECT_EQ(list.GetItemText(0, 1), QString());
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("b0"));

    list.DeleteColumn(0);
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("b0"));
    // Deleting column 0 until none is left, as the screens do before rebuilding.
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    // Asking for the title of a column that is gone gives an empty string.
    EXPECT_EQ(list.GetColumnTitle(0), QString());
    EXPECT_EQ(list.GetHeaderCtrl()->m_titles.size(), 0);
    // Alignment codes only grow: the leading "1" and one per insertion.
    EXPECT_EQ(list.GetHeaderCtrl()->m_alignCodes, QStringLiteral("1000"));
}

TEST(ListCtrlCl, SetColumnWidthFitsTextsTitlesAndFillsWithTheLastColumn)
{
    auto list = MakeList(0);
    list->SetFontSize(12, 0);
    list->InsertItem(0, QStringLiteral("短"));
    list->InsertItem(1, QStringLiteral("很长的一段发票文字"));
    // Built by the same call and size as the cells' font, so the expected widths follow whatever
    // font the machine provides.
    const QFontMetrics metrics(uikit::MakeCellFont(12, 0));

    // Width -1 fits the widest cell text and -2 the title, each with 10 pixels added.
    ASSERT_TRUE(list->SetColumnWidth(0, -1));
    EXPECT_EQ(list->GetColumnWidth(0), metrics.horizontalAdvance(QStringLiteral("很长的一段发票文字")) + 10);
    ASSERT_TRUE(list->SetColumnWidth(1, -2));
    EXPECT_EQ(list->GetColumnWidth(1), metrics.horizontalAdvance(QStringLiteral("发票代码")) + 10);

    // Not the last column: exactly as given.
    list->SetColumnWidth(0, 40);
    EXPECT_EQ(list->GetColumnWidth(0), 40);
    // The last column: stretched to the right edge by what the fitted widths leave.
    const int fitted0 = std::max(90, metrics.horizontalAdvance(QStringLiteral("很长的一段发票文字")) + 10);
    const int fitted1 = std::max(90, metrics.horizontalAdvance(QStringLiteral("发票代码")) + 10);
    const int room = list->viewport()->width() - (fitted0 + fitted1 + 90);
    // Without room to spare the last column would simply get its 90 pixels, and the check below
    // would not show any stretching.
    ASSERT_GT(room, 0);
    list->SetColumnWidth(2, 90);
    EXPECT_EQ(list->GetColumnWidth(2), 90 + room);

    // No room left: the last column too gets what was given.
    list->InsertColumn(3, QStringLiteral("备注"), CListCtrlCl::kFormatLeft, 400);
    // A further 400 pixels on top of the other columns exceed the viewport, so nothing is left to
    // stretch into.
    list->SetColumnWidth(3, 50);
    EXPECT_EQ(list->GetColumnWidth(3), 50);
    EXPECT_FALSE(list->SetColumnWidth(9, 50));
}

TEST(ListCtrlCl, VisibleRowCountFollowsHeightHeaderAndRowHeight)
{
    CListCtrlCl list;
    list.resize(400, 300);
    // (300 - 19 - 20) / 20 with no rows at all.
    EXPECT_EQ(list.GetVisibleRowCount(), 13);
    // (300 - 19 - 20) / 25 is 10.44, and only whole rows count.
    list.SetRowHeight(25);
    EXPECT_EQ(list.GetVisibleRowCount(), 10);
    // The header height loses its fraction, so 30 is subtracted here and not 30.7.
    list.SetHeaderHeight(30.7f);
    EXPECT_EQ(list.GetVisibleRowCount(), 10);  // (300 - 19 - 30) / 25 = 10.04
    list.SetRowHeight(0);                       // the font's own measure, never a division by 0
    EXPECT_EQ(list.GetVisibleRowCount(), (300 - 19 - 30) / list.GetRowHeight());
    list.resize(400, 30);
    // 30 - 19 - 30 is below zero; the count stops at 0 and does not turn negative.
    EXPECT_EQ(list.GetVisibleRowCount(), 0);

    // The 19-pixel allowance grows with the display scale.
    list.resize(400, 300);
    list.SetRowHeight(20);
    list.SetHeaderHeight(20);
    theCommonTool.SetDpiScale(1.5);
    EXPECT_EQ(list.GetVisibleRowCount(), 12);  // (300 - 28.5 - 20) / 20 = 12.6
    // The scale belongs to an object shared by the whole program, so it must go back to 1.0 or
    // later tests would measure with 1.5. The check before it is an EXPECT, which lets this line
    // run even when that check fails.
    theCommonTool.SetDpiScale(1.0);
    EXPECT_EQ(list.GetVisibleRowCount(), 13);
}

TEST(ListCtrlCl, RowCheckBoxesToggleByClickAndSpaceAndLeaveTheHeaderToTheOwner)
{
    auto list = MakeList(2, 0x35);
    EXPECT_TRUE(list->GetHeaderCtrl()->m_checkBoxShown);
    // The spies record the signals from here on: the first those of ticked or unticked rows, the
    // second those of clicked header columns.
    QSignalSpy checks(list.get(), &CListCtrlCl::checkChanged);
    QSignalSpy columns(list.get(), &CListCtrlCl::columnClicked);

    const QRect cell = list->GetSubItemRect(1, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_TRUE(list->GetCheck(1));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.at(0).at(0).toInt(), 1);

    list->setFocus();
    // The click above left row 1 current, so the space bar unticks the same row and sends a second
    // signal.
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_FALSE(list->GetCheck(1));
    EXPECT_EQ(checks.size(), 2);

    // A click on the header's box tells the owner and changes nothing by itself.
    CHeaderCtrlCl* header = list->GetHeaderCtrl();
    const QImage before = header->grab().toImage();
    // (45, 10) is the middle of the 90-pixel column 0 in the header. The click goes to the
    // viewport, the widget of a scroll area that receives mouse events.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(45, 10));
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(list->GetHeaderCheck());
    EXPECT_EQ(header->grab().toImage(), before);

    // The owner's answer: tick every row, then the header box.
    for (int row = 0; row < list->GetItemCount(); ++row)
        list->SetCheck(row, true);
    list->SetHeaderCheck(true);
    EXPECT_TRUE(list->GetHeaderCheck());
    // Comparing whole pictures with the one taken before the click shows that the box is really
    // painted, not just stored, and that unticking restores exactly the old look.
    EXPECT_NE(header->grab().toImage(), before);
    list->SetHeaderCheck(false);
    EXPECT_EQ(header->grab().toImage(), before);
}

TEST(ListCtrlCl, HeaderBoxFollowsTheRowsAndFlipsThemAllWithoutTellingTheOwner)
{
    struct Case {
        int rows;
        std::vector<int> ticked;
        bool header;
    };
    // A list without rows must give an unticked header, although "all rows ticked" would be true
    // of it in a formal sense.
    const Case cases[] = {{0, {}, false}, {2, {0, 1}, true}, {2, {1}, false}, {2, {}, false}};
    for (const Case& c : cases) {
        auto list = MakeList(c.rows, 0x35);
        // The header starts in the opposite state of the expected one, so a call that changes
        // nothing fails in every case.
        list->SetHeaderCheck(!c.header);
        for (int row : c.ticked)
            list->SetCheck(row, true);
        list->SetHeaderCheckFromRows();
        EXPECT_EQ(list->GetHeaderCheck(), c.header) << c.rows << " rows, " << c.ticked.size() << " ticked";
    }

    auto list = MakeList(3, 0x35);
    list->SetCheck(1, true);
    // Created after row 1 was ticked, so it counts only what the two flips send, which must be
    // nothing.
    QSignalSpy checks(list.get(), &CListCtrlCl::checkChanged);
    for (const bool expected : {true, false}) {
        // With one row of three ticked the first flip ticks them all, and the second, starting
        // from all ticked, clears them. The result is the new common state.
        EXPECT_EQ(list->FlipAllChecks(), expected);
        EXPECT_EQ(list->GetHeaderCheck(), expected);
        for (int row = 0; row < list->GetItemCount(); ++row)
            EXPECT_EQ(list->GetCheck(row), expected) << row;
        // Repainting must be on again after each flip, or the list would stay frozen on the
        // screen.
        EXPECT_TRUE(list->updatesEnabled());
    }
    EXPECT_EQ(checks.size(), 0);
}

TEST(ListCtrlCl, PictureCellsShowGreyClipNormallyAndWhiteClipWhenSelected)
{
    // The pictures are read from files beside the test program. Without them the later pixel
    // counts would fail for a misleading reason, so the test stops here.
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/Images/Resources/546.png"))
        << "build talvorium_resources first";
    auto list = MakeList(2);
    list->AddImage(546, QStringLiteral("PNG"));
    list->AddImage(547, QStringLiteral("PNG"));
    list->SetRowHeight(40);
    // Pictures are numbered from 1 in the order they were added: row 0, column 1 gets the first
    // for its normal look and the second for when it is selected. The call also empties the cell's
    // text.
    list->SetItemImage(0, 1, 1, 2);
    EXPECT_EQ(list->GetItemText(0, 1), QString());
    const QRect cell = list->GetSubItemRect(0, 1);
    const QRect area(list->viewport()->mapTo(list.get(), cell.topLeft()), cell.size());
    const QColor grey(0x8c, 0x8c, 0x8c);

    // Image mode off: the cell shows its (empty) text only.
    QImage image = Grab(*list);
    EXPECT_EQ(CountNear(image, area, grey, 12), 0);

    list->SetImageMode(1);
    image = Grab(*list);
    EXPECT_GT(CountNear(image, area, grey, 12), 30);
    // The even row's fill has red 224, 31 below white, so a tolerance of 8 does not take the fill
    // for the white picture.
    EXPECT_EQ(CountNear(image, area, Qt::white, 8), 0);

    list->setFocus();
    list->SetSelectedItem(0);
    QApplication::processEvents();
    image = Grab(*list);
    EXPECT_EQ(CountNear(image, area, grey, 12), 0);
    EXPECT_GT(CountNear(image, area, Qt::white, 8), 30);

    // A number past the pictures shows the text instead.
    list->SetItemImage(1, 1, 5, 5);
    // The text has to be set after the picture numbers, because SetItemImage clears it.
    list->SetItemText(1, 1, QStringLiteral("■■"));
    image = Grab(*list);
    EXPECT_GT(CountNear(image, TextArea(*list, 1, 1), Qt::black), 20);
}

TEST(ListCtrlCl, WheelScrollsInProportionToTheAngle)
{
    auto list = MakeList(200);
    // A positive delta scrolls down: the angle is negated because Qt reports turning the wheel
    // towards the user as negative. 120 is one notch of an ordinary wheel.
    auto wheel = [&](int delta) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
    };
    wheel(120);
    const int oneNotch = list->GetTopIndex();
    // If the first notch moved nothing, the multiples below would compare 0 with 0 and pass.
    ASSERT_GT(oneNotch, 0);
    wheel(240);
    EXPECT_EQ(list->GetTopIndex(), 3 * oneNotch);
    // Three turns of 40 make one notch together, so the list must carry over what each part
    // leaves; rounding each part by itself could lose rows.
    wheel(40);
    wheel(40);
    wheel(40);
    EXPECT_EQ(list->GetTopIndex(), 4 * oneNotch);
}

TEST(ListCtrlCl, UsingAScrollBarTakesTheFocusFromAnEditorFirst)
{
    QWidget host;
    auto* list = new CListCtrlCl(&host);
    auto* editor = new QLineEdit(&host);
    list->InsertColumn(0, QStringLiteral("A"), CListCtrlCl::kFormatLeft, 80);
    // 100 rows in a list 200 pixels high give the scroll bar a range to move in.
    for (int row = 0; row < 100; ++row)
        list->InsertItem(row, QString::number(row));
    list->setGeometry(0, 0, 200, 200);
    editor->setGeometry(0, 210, 200, 20);
    host.resize(200, 240);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());

    // Works the scroll bar by program, without a mouse press that could move the focus by itself.
    // The step itself must still happen, hence top row 1.
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->GetTopIndex(), 1);
}

TEST(ListCtrlCl, RowsAppendedInOneGoAreThereForEveryCallAtOnce)
{
    auto list = MakeList(0);
    for (int row = 0; row < 50; ++row) {
        ASSERT_EQ(list->InsertItem(row, QString::number(row)), row);
        // Each row is used straight after its insertion, with no return to the event loop in
        // between.
        list->SetItemText(row, 2, QStringLiteral("■■"));
    }
    list->SetRowTextColor(49, kRed);
    EXPECT_EQ(list->GetItemCount(), 50);
    EXPECT_EQ(list->GetItemText(49, 0), QStringLiteral("49"));

    // No event loop ran in between: the view still places, scrolls to and paints the last row.
    ASSERT_TRUE(list->EnsureVisible(49));
    // About 11 rows of 24 pixels fit into the 300-pixel list, so row 49 can be seen only when the
    // top row is well past 30.
    EXPECT_GT(list->GetTopIndex(), 30);
    // The model the view reads must agree with GetItemCount at once, or the view would work with
    // fewer rows than the list reports.
    EXPECT_EQ(list->model()->rowCount(), 50);
    const QImage image = Grab(*list);
    EXPECT_GT(CountNear(image, TextArea(*list, 49, 2), kRed), 20);

    // A row inserted in the middle after more appends keeps every row in its place.
    list->InsertItem(50, QStringLiteral("50"));
    // There are 51 rows before this insertion at the top. It moves "50" from row 50 to row 51 and
    // makes the count 52; deleting row 0 puts "0" back at the top.
    list->InsertItem(0, QStringLiteral("first"));
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("first"));
    EXPECT_EQ(list->GetItemText(51, 0), QStringLiteral("50"));
    EXPECT_EQ(list->model()->rowCount(), 52);
    ASSERT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(list->model()->rowCount(), 51);
}
