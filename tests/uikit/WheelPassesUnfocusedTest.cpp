// Drop-downs and number/date boxes, wherever they are (a dialog body that scrolls, a strip that
// scrolls sideways, a plain page): the wheel turns their value only while they have the keyboard,
// and a turn they leave goes on to what lies under them; the wheel never gives them the keyboard.
#include "uikit/ScreenFit.h"

#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// One notch down over the middle of `field`; true when the field took it (one it leaves goes on to
// its parents under a real pointer, as the X server test of the bill page shows).
bool TurnWheelDownOver(QWidget& field)
{
    const QPointF centre = field.rect().center();
    QWheelEvent wheel(centre, field.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&field, &wheel);
    return wheel.isAccepted();
}

}  // namespace

TEST(WheelPassesUnfocused, FieldsTakeTheWheelOnlyWithTheKeyboardWhereverTheyAre)
{
    enum Place { ScrollingDialogBody, SidewaysStrip, PlainPage };
    for (const Place place : {ScrollingDialogBody, SidewaysStrip, PlainPage}) {
        SCOPED_TRACE(place == ScrollingDialogBody ? "a body scrolling up and down"
                     : place == SidewaysStrip     ? "a sideways strip"
                                                  : "a page without scrolling");
        QWidget window;
        auto* body = new QWidget;
        auto* rows = new QVBoxLayout(body);
        auto* list = new QComboBox;
        list->addItems({QStringLiteral("全部"), QStringLiteral("审核失败"), QStringLiteral("人工审核")});
        auto* editable = new QComboBox;
        editable->setEditable(true);
        editable->addItems({QStringLiteral("财务部"), QStringLiteral("行政部")});
        auto* date = new QDateEdit(QDate(2026, 10, 15));
        auto* number = new QSpinBox;
        rows->addWidget(list);
        rows->addWidget(editable);
        rows->addWidget(date);
        rows->addWidget(number);
        QWidget* other = nullptr;
        if (place == PlainPage) {
            (new QVBoxLayout(&window))->addWidget(body);
            other = new QWidget(&window);
            other->setFocusPolicy(Qt::StrongFocus);
        } else {
            rows->addSpacing(2000);
            auto* scrolling = new uikit::ScrollingBody(body, &window);
            if (place == SidewaysStrip)
                scrolling->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            (new QVBoxLayout(&window))->addWidget(scrolling);
            other = scrolling;
        }
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kPatientMs));
        window.activateWindow();
        other->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return other->hasFocus(); }));

        for (QWidget* field : std::initializer_list<QWidget*>{list, editable, date, number}) {
            SCOPED_TRACE(field->metaObject()->className());
            EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus);
            EXPECT_FALSE(TurnWheelDownOver(*field));
            EXPECT_TRUE(other->hasFocus()) << "the wheel gave the field the keyboard";
        }
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(editable->currentIndex(), 0);
        EXPECT_EQ(date->date(), QDate(2026, 10, 15));
        EXPECT_EQ(number->value(), 0);

        // Clicked into, a field takes the wheel as the user means it; so does the line of an
        // editable drop-down.
        list->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list->hasFocus(); }));
        EXPECT_TRUE(TurnWheelDownOver(*list));
        EXPECT_EQ(list->currentIndex(), 1);
        editable->lineEdit()->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return editable->lineEdit()->hasFocus(); }));
        EXPECT_TRUE(TurnWheelDownOver(*editable));
        EXPECT_EQ(editable->currentIndex(), 1);
    }
}
