/*
 * Drives a filtered line edit and a date field with keys, pastes and clicks, then compares the
 * text and dates they show. In the date tests a format of one space makes the field count as shown
 * empty; the user's own edit brings the date back as yyyy-MM-dd, while SetTime from the program
 * does not. Where today's date matters, a TestClock is set up before the picker and stays alive
 * for the whole test.
 */
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/Restrict_Edit.h"

#include "platform/Clock.h"
#include "support/Waits.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(RestrictEdit, NumericFilterTakesDigitsAndOnePoint)
{
    // With the filter on, a refused key is dropped alone and the later ones still go in: 12a.5
    // loses the a and ends as 12.5, and 1..2 loses its second point. The same keys with the filter
    // off come through whole.
    struct Case { const char* keys; bool numeric; const char* text; };
    for (const Case& c : {Case{"12a.5", true, "12.5"}, Case{"1..2", true, "1.2"}, Case{".5x", true, ".5"},
                          Case{"12a.5", false, "12a.5"}, Case{"1..2", false, "1..2"}}) {
        Restrict_Edit edit;
        edit.SetNumericOnly(c.numeric ? 1 : 0);
        edit.show();
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << c.keys << " numeric " << c.numeric;
    }
}

TEST(RestrictEdit, BackspaceWorksPastedLettersDoNotAndProgramTextIsKept)
{
    Restrict_Edit edit;
    edit.SetNumericOnly(1);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("123"));
    // Backspace arrives as a key press just as the digits do, so a filter that let through nothing
    // but digits and points would block it too.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    // The paste goes in at the cursor, behind 12. The text has no point yet, so the pasted one is
    // allowed and the result is 12.75.
    QApplication::clipboard()->setText(QStringLiteral(".75"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12.75"));

    // The filter is still on here: it holds for what the user enters, not for setText.
    edit.setText(QStringLiteral("备注"));
    EXPECT_EQ(edit.text(), QStringLiteral("备注"));

    edit.SetNumericOnly(0);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("a1"));
    EXPECT_EQ(edit.text(), QStringLiteral("a1"));
}

TEST(DateTimeCtrlEX, ShowsYearMonthDayAndComesBackFromEmptyWhenTheUserPicks)
{
    CDateTimeCtrlEX picker;
    picker.SetTime(QDate(2026, 3, 7));
    picker.show();
    EXPECT_EQ(picker.text(), QStringLiteral("2026-03-07"));

    // A screen shows the field empty; setting a date from the program keeps it empty.
    picker.SetFormat(QStringLiteral(" "));
    EXPECT_TRUE(picker.IsShownEmpty());
    EXPECT_EQ(picker.text().trimmed(), QString());
    picker.SetTime(QDate(2026, 3, 8));
    EXPECT_EQ(picker.text().trimmed(), QString());

    // The user changes the date: year-month-day again, whatever format was set.
    picker.setFocus();
    // Up steps whichever part of the date the cursor is in, so the checks read the new date back
    // from the picker and ask only that it is no longer 8 March.
    QTest::keyClick(&picker, Qt::Key_Up);
    EXPECT_FALSE(picker.IsShownEmpty());
    EXPECT_EQ(picker.text(), picker.date().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_NE(picker.date(), QDate(2026, 3, 8));

    picker.SetFormat(QStringLiteral("yyyy/MM/dd"));
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.text(), picker.date().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(DateTimeCtrlEX, ADateTypedIntoAnEmptyFieldStaysWhenTheFocusLeaves)
{
    // Today differs from the typed date in year, month and day, so a field that fell back to today
    // would be noticed.
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    QWidget window;
    auto* picker = new CDateTimeCtrlEX(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    picker->SetFormat(QStringLiteral(" "));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    picker->setFocus();
    QTest::keyClicks(picker, QStringLiteral("2024-03-15"));
    other->setFocus();
    EXPECT_EQ(picker->text(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(picker->GetTime(), QDate(2024, 3, 15));
    EXPECT_FALSE(picker->IsShownEmpty());

    // Only moving through the empty field leaves it empty.
    picker->SetFormat(QStringLiteral(" "));
    picker->setFocus();
    // Tab is a key press that changes no date, so it must not count as the user's edit.
    QTest::keyClick(picker, Qt::Key_Tab);
    other->setFocus();
    EXPECT_TRUE(picker->IsShownEmpty());
    EXPECT_EQ(picker->text().trimmed(), QString());
}

TEST(DateTimeCtrlEX, TheCalendarOpensOnTheShownDateOrTodayInChinese)
{
    platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    CDateTimeCtrlEX picker;
    picker.resize(160, 24);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QCalendarWidget* calendar = picker.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // The button is found by the object name Qt gives it inside the calendar. If it is not found
    // the text is empty, and the comparison fails instead of reading through null.
    auto monthShown = [&] {
        const auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        return button ? button->text() : QString();
    };
    struct Case {
        bool empty;
        QDate date;
        QDate opensOn;
    };
    // The first case holds January 2000 but shows nothing, so the calendar has to open on the
    // clock's December 2026. The second shows March 2024 and opens there.
    for (const Case& c : {Case{true, QDate(2000, 1, 1), QDate(2026, 12, 12)}, Case{false, QDate(2024, 3, 15), QDate(2024, 3, 15)}}) {
        picker.SetTime(c.date);
        picker.SetFormat(c.empty ? QStringLiteral(" ") : QStringLiteral("yyyy-MM-dd"));
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(picker.width() - 8, picker.height() / 2));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return calendar->isVisible(); })) << c.empty;
        EXPECT_EQ(calendar->yearShown(), c.opensOn.year()) << c.empty;
        EXPECT_EQ(calendar->monthShown(), c.opensOn.month()) << c.empty;
        EXPECT_EQ(monthShown(), QLocale(QLocale::Chinese, QLocale::China).standaloneMonthName(c.opensOn.month())) << c.empty;
        EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
        // The next case waits for the calendar to become visible; a popup left open would meet
        // that wait before the click had any effect.
        calendar->window()->hide();
    }
}
