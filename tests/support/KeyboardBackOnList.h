#pragma once
// After a dialog opened from a list row has closed: the list has the keyboard again, its current
// and chosen row is the one the dialog showed, and the next Down goes on from there.

#include "support/Waits.h"
#include "uikit/CListCtrlCl.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

inline void ExpectKeyboardBackOnRow(CListCtrlCl& list, int row, QWindow* window)
{
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == &list; }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_EQ(list.currentIndex().row(), row);
    EXPECT_EQ(list.GetSelectedItem(), row);

    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), row + 1);
    EXPECT_EQ(list.GetSelectedItem(), row + 1);
    EXPECT_EQ(QApplication::focusWidget(), &list);
}

}  // namespace testsupport
