/*
 * Checks which key presses run a command, which are swallowed and which still reach the focused
 * widget. Presses are built by hand and sent straight to a widget, and the registered actions only
 * raise counters, which the expectations read afterwards. One group of tests shares a dialog with
 * a line edit, a text, a button and one filter; the others build a window with a page inside it,
 * to see how far a filter reaches and how two nested filters share a key. The last test asks for
 * membership of the shared key set without sending anything.
 */
#include "uikit/AcceleratorKeyFilter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Delivers a key press the way the window system does: to the focused widget.
bool Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    // The event carries no text, so a press sent from here cannot type a character; a test that
    // needs typing builds its own event.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
    // sendEvent returns only after the filters and the widget have handled the press, so the
    // counters can be checked at once, and it leaves the event on this stack frame.
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
}

class KeyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.setText(QStringLiteral("abcdef"));
        notes.setPlainText(QStringLiteral("只读"));
        dialog.show();
        // Keyboard focus goes only to a widget of the active window, so without this the setFocus
        // calls of the tests would not take effect.
        QApplication::setActiveWindow(&dialog);
        filter.SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), [this] { ++pageDowns; });
        filter.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_S), [this] { ++saves; });
        filter.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [this] { ++enters; });
    }
    // Must stay declared before its children: members are destroyed in reverse order, so each
    // child widget leaves the dialog before the dialog would delete it.
    QDialog dialog;
    QLineEdit edit{&dialog};
    QPlainTextEdit notes{&dialog};
    QPushButton button{QStringLiteral("关闭"), &dialog};
    AcceleratorKeyFilter filter{&dialog};
    int pageDowns = 0;
    int saves = 0;
    int enters = 0;
};

TEST_F(KeyWindow, NamedKeysActOncePerPressAndTheRestOfTheSetIsSwallowed)
{
    button.setFocus();
    Press(&button, Qt::Key_PageDown);
    Press(&button, Qt::Key_PageDown, Qt::NoModifier, true);  // held: repeats are ignored
    Press(&button, Qt::Key_PageDown, Qt::NoModifier, true);
    EXPECT_EQ(pageDowns, 1);
    Press(&button, Qt::Key_S, Qt::ControlModifier);
    Press(&button, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);  // keypad Enter is Enter
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(enters, 1);

    // The rest of the set does nothing, also in the read-only text.
    notes.setReadOnly(true);
    notes.setFocus();
    // Starting from position 0 lets the check after the loop notice any key that moved the cursor.
    notes.moveCursor(QTextCursor::Start);
    // Ctrl+PageDown is among them to show that modifiers count: only plain PageDown has an action,
    // so pageDowns stays at 1.
    for (auto [key, modifiers] : std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
             {Qt::Key_E, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::ControlModifier}}) {
        Press(&notes, key, modifiers);
    }
    EXPECT_EQ(notes.textCursor().position(), 0);
    EXPECT_EQ(pageDowns, 1);
}

TEST_F(KeyWindow, AFocusedTextInputKeepsItsEditingKeys)
{
    edit.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    // From 3 in "abcdef", Left gives 2 and two Rights give 4; Delete then removes the "e" after
    // the cursor, which leaves "abcdf".
    edit.setCursorPosition(3);
    Press(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 2);
    Press(&edit, Qt::Key_Right);
    Press(&edit, Qt::Key_Right);
    EXPECT_EQ(edit.cursorPosition(), 4);
    Press(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("abcdf"));
    Press(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("abcdf"));
    // Command keys still act in the text input, keys outside the set reach it untouched.
    Press(&edit, Qt::Key_PageDown);
    EXPECT_EQ(pageDowns, 1);
    // Moving to the end also drops the selection made by Ctrl+A; otherwise the typed x would
    // replace the whole text instead of following it.
    edit.setCursorPosition(5);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &typed);
    EXPECT_EQ(edit.text(), QStringLiteral("abcdfx"));

    // Another window's keys are not this filter's business.
    QDialog other;
    QLineEdit otherEdit(&other);
    other.show();
    Press(&otherEdit, Qt::Key_PageDown);
    EXPECT_EQ(pageDowns, 1);
}

TEST(NestedAcceleratorKeys, APageTakesItsKeysAndLeavesTheRestToItsWindowWhicheverFilterCameFirst)
{
    // Qt runs the event filters of one object latest first, so creation order could decide which
    // filter sees a key first. Both orders must give the same counts.
    for (const bool pageFilterFirst : {true, false}) {
        QWidget window;
        QWidget page(&window);
        QLineEdit inPage(&page);
        QPushButton beside(QStringLiteral("提交"), &window);
        int windowEnters = 0, windowPrints = 0, pageEnters = 0, newBills = 0;
        // Each filter is owned by its widget.
        auto* first = new AcceleratorKeyFilter(pageFilterFirst ? &page : &window);
        auto* second = new AcceleratorKeyFilter(pageFilterFirst ? &window : &page);
        // From here on the filters are named by their role, so the checks below are the same for
        // both orders.
        AcceleratorKeyFilter& pageKeys = pageFilterFirst ? *first : *second;
        AcceleratorKeyFilter& windowKeys = pageFilterFirst ? *second : *first;
        pageKeys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [&] { ++pageEnters; });
        windowKeys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [&] { ++windowEnters; });
        windowKeys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_N), [&] { ++newBills; });
        window.show();
        QApplication::setActiveWindow(&window);
        inPage.setFocus();

        // Both filters have an action for Ctrl+Return; inside the page only the page's may run.
        Press(&inPage, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(pageEnters, 1);
        EXPECT_EQ(windowEnters, 0);
        // Not the page's key: its window decides.
        Press(&inPage, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(newBills, 1);
        // Outside the page the window's own action runs.
        Press(&beside, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(windowEnters, 1);
        EXPECT_EQ(pageEnters, 1);
        // The page has no action for Ctrl+P either, yet unlike Ctrl+N the key does not get through
        // to the window, because it belongs to the shared set.
        windowKeys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [&] { ++windowPrints; });
        Press(&inPage, Qt::Key_P, Qt::ControlModifier);  // a shared key the page swallows
        EXPECT_EQ(windowPrints, 0);
    }
}

TEST(AcceleratorKeyPage, APageWatchesOnlyItsOwnWidgets)
{
    QWidget window;
    QWidget page(&window);
    QPushButton inPage(QStringLiteral("页内"), &page);
    QPushButton besidePage(QStringLiteral("页外"), &window);
    QDialog pageDialog(&page);  // a window of its own, though its parent is the page
    QPushButton inDialog(&pageDialog);
    window.show();
    AcceleratorKeyFilter filter(&page);
    int prints = 0;
    filter.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [&] { ++prints; });

    Press(&inPage, Qt::Key_P, Qt::ControlModifier);
    // The page counts as one of its own widgets, so this press and the one on its button make 2.
    Press(&page, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 2);
    Press(&besidePage, Qt::Key_P, Qt::ControlModifier);
    Press(&inDialog, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 2);
}

TEST(AcceleratorKeySet, TheSharedKeys)
{
    EXPECT_TRUE(AcceleratorKeyFilter::IsSharedKey(QKeyCombination(Qt::ControlModifier, Qt::Key_P)));
    EXPECT_TRUE(AcceleratorKeyFilter::IsSharedKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete)));
    // Key and modifiers are matched together: Shift does not keep Delete out of the set, but it
    // does keep PageDown out.
    EXPECT_FALSE(AcceleratorKeyFilter::IsSharedKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_PageDown)));
    EXPECT_FALSE(AcceleratorKeyFilter::IsSharedKey(QKeyCombination(Qt::NoModifier, Qt::Key_Up)));
}

}  // namespace
