#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/Restrict_Edit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(RestrictEdit, NumericFilterTakesDigitsAndOnePoint)
{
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
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    QApplication::clipboard()->setText(QStringLiteral(".75"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12.75"));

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
    QTest::keyClick(&picker, Qt::Key_Up);
    EXPECT_FALSE(picker.IsShownEmpty());
    EXPECT_EQ(picker.text(), picker.date().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_NE(picker.date(), QDate(2026, 3, 8));

    picker.SetFormat(QStringLiteral("yyyy/MM/dd"));
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.text(), picker.date().toString(QStringLiteral("yyyy-MM-dd")));
}
