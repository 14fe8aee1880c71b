// A dialog body that scrolls up and down: its choice lists and date boxes leave the wheel to it
// unless they have the keyboard, so a value sliding under the pointer while the user scrolls stays
// as it was; a strip that scrolls only sideways keeps its fields' own wheel.
#include "uikit/ScreenFit.h"

#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// One notch down over the middle of `field`; true when the field took it (one it leaves goes on to
// the body under a real pointer).
bool TurnWheelDownOver(QWidget& field)
{
    const QPointF centre = field.rect().center();
    QWheelEvent wheel(centre, field.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&field, &wheel);
    return wheel.isAccepted();
}

}  // namespace

TEST(ScrollingBodyWheel, FieldsWithoutTheKeyboardLeaveTheWheelToAScrollingBodyOnly)
{
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "a sideways strip" : "a body scrolling up and down");
        QWidget dialog;
        auto* body = new QWidget;
        auto* rows = new QVBoxLayout(body);
        auto* list = new QComboBox;
        list->addItems({QStringLiteral("01月"), QStringLiteral("02月"), QStringLiteral("03月")});
        auto* date = new QDateEdit(QDate(2026, 10, 15));
        rows->addWidget(list);
        rows->addWidget(date);
        rows->addSpacing(2000);
        auto* scrolling = new uikit::ScrollingBody(body, &dialog);
        if (sideways)
            scrolling->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (new QVBoxLayout(&dialog))->addWidget(scrolling);
        dialog.resize(300, 200);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        scrolling->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return scrolling->hasFocus(); }));

        EXPECT_EQ(TurnWheelDownOver(*list), sideways);
        EXPECT_EQ(list->currentIndex(), sideways ? 1 : 0);
        EXPECT_EQ(TurnWheelDownOver(*date), sideways);
        EXPECT_EQ(date->date() == QDate(2026, 10, 15), !sideways);

        // Clicked into, a field takes the wheel as the user means it.
        list->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list->hasFocus(); }));
        const int chosen = list->currentIndex();
        EXPECT_TRUE(TurnWheelDownOver(*list));
        EXPECT_EQ(list->currentIndex(), chosen + 1);
    }
}
