// 创建报销单 on an X server under a real pointer: a click into 报销单名称, 项目名称 or 业务线 gives that
// box the keyboard with the caret where the click landed, so that typing goes on there and
// nowhere else. ctest runs it on a 1366 x 768 laptop screen at 100 % and at 150 %.

#include "ExpenseWorkAreaFixture.h"
#include "support/XdoTool.h"

#include "reimburse/CDlgReimburseBaseInfo.h"
#include "support/Waits.h"
#include "uikit/CGdipButton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

using namespace reimbtest;

namespace {

// The pointer moved to a point of the screen in Qt's coordinates and pressed there: xdotool
// counts the screen's device pixels.
bool ClickAt(QPoint global, const QString& button = QStringLiteral("1"))
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QPoint device(qRound(global.x() * ratio), qRound(global.y() * ratio));
    return testsupport::XdoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(device.x()),
                QString::number(device.y())}) &&
           testsupport::XdoTool({QStringLiteral("click"), button});
}

// Turns the wheel over the left margin of a scrolling body, as a user brings a box into sight,
// until the whole box shows in the body; false when it never does.
bool WheelIntoSight(QScrollArea& body, QWidget& box)
{
    const auto inSight = [&] {
        const QRect shown(box.mapTo(body.viewport(), QPoint(0, 0)), box.size());
        return body.viewport()->rect().contains(shown);
    };
    const QPoint margin = body.viewport()->mapToGlobal(QPoint(4, body.viewport()->height() / 2));
    for (int turn = 0; turn < 20 && !inSight(); ++turn) {
        const bool down = box.mapTo(body.viewport(), QPoint(0, 0)).y() > 0;
        const int before = body.verticalScrollBar()->value();
        if (!ClickAt(margin, down ? QStringLiteral("5") : QStringLiteral("4")))
            return false;
        testsupport::WaitUntil([&] { return body.verticalScrollBar()->value() != before; });
    }
    return inSight();
}

bool TypeKeys(const QString& ascii)
{
    return testsupport::XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), ascii});
}

// The walk's clicks and keys on the dialog once it is up: the name typed into 报销单名称, then a
// click between the third and the fourth letter of each box and a key typed there.
void ClickIntoEachBox(CDlgReimburseBaseInfo& dialog)
{
    dialog.activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.isActiveWindow(); }));
    QScrollArea* body = dialog.findChild<QScrollArea*>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(WheelIntoSight(*body, *dialog.BillNameEdit()));
    ASSERT_TRUE(ClickAt(dialog.BillNameEdit()->mapToGlobal(dialog.BillNameEdit()->rect().center())));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.BillNameEdit()->hasFocus(); }));
    dialog.BillNameEdit()->clear();
    ASSERT_TRUE(TypeKeys(QStringLiteral("name")));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.BillNameEdit()->text() == QStringLiteral("name"); }));

    struct Case {
        const char* what;
        QLineEdit* edit;
    };
    for (const Case& c : {Case{"项目名称", dialog.SubjectEdit()}, Case{"业务线", dialog.BusinessEdit()},
                          Case{"报销单名称", dialog.BillNameEdit()}}) {
        SCOPED_TRACE(c.what);
        c.edit->setText(QStringLiteral("abcdef"));
        const QString name = dialog.BillNameEdit()->text();
        ASSERT_TRUE(WheelIntoSight(*body, *c.edit)) << "the box never came into sight";
        const QFontMetrics metrics(c.edit->font());
        const QRect inside = c.edit->style()->subElementRect(QStyle::SE_LineEditContents, nullptr, c.edit);
        const QPoint point(inside.left() + 2 + metrics.horizontalAdvance(QStringLiteral("abc")), c.edit->height() / 2);
        ASSERT_TRUE(ClickAt(c.edit->mapToGlobal(point)));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return c.edit->hasFocus(); }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        EXPECT_EQ(c.edit->cursorPosition(), 3);
        ASSERT_TRUE(TypeKeys(QStringLiteral("X")));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return c.edit->text() == QStringLiteral("abcXdef"); }))
            << c.edit->text().toStdString();
        if (c.edit != dialog.BillNameEdit()) {
            EXPECT_EQ(dialog.BillNameEdit()->text(), name);
        }
    }
}

// Once the base-information dialog is up (its start reads the companies while it waits), runs
// the clicks on it and closes it; a dialog still open at the suite's bound is closed too.
class WhenTheDialogIsUp
{
public:
    WhenTheDialogIsUp()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<CDlgReimburseBaseInfo*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            m_ran = true;
            QTimer::singleShot(testsupport::kPatientMs, dialog, [dialog] {
                ADD_FAILURE() << "the dialog was still open at the suite's bound";
                dialog->reject();
            });
            ClickIntoEachBox(*dialog);
            dialog->reject();
        });
        m_poll.start();
    }
    bool Ran() const { return m_ran; }

private:
    QTimer m_poll;
    bool m_ran = false;
};

void AnswerCompanies(standin::StandinServer& server)
{
    server.setAnswer("/agent/bill/getCompany",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":{"sumReimbursementState":{},"org":[{"orgId":11,"orgName":"A公司"}]}})"));
    server.setAnswer("/agent/users/getDepartAndUsers",
                     standin::ScriptedAnswer::Json(
                         R"({"code":0,"msg":"成功","data":{"users":[{"id":1005,"username":"赵磊"}],"departs":[{"depId":1,"department":"财务部"}]}})"));
    server.setAnswer("/invoicereim/getMyBill", standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
}

class BaseInfoDialogOnX : public ExpenseWorkAreaTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through tests/support/on-x-screen)";
        ExpenseWorkAreaTest::SetUp();
        theCurrentUser.orgName = QStringLiteral("演示代理记账有限公司");
        theCurrentUser.department = QStringLiteral("财务部");
        theCurrentUser.name = QStringLiteral("李娜");
        AnswerCompanies(server);
    }
};

}  // namespace

TEST_F(BaseInfoDialogOnX, AClickIntoABoxPutsTheCaretWhereItLandedAndTheTypingThere)
{
    CDlgReimburseBaseInfo dialog;
    dialog.m_nOrgId = 11;
    dialog.m_strReimbType = QStringLiteral("费用报销单");
    const WhenTheDialogIsUp clicks;
    dialog.exec();
    EXPECT_TRUE(clicks.Ran());
}

// The same dialog as the page opens it: 新建 pressed on the navigator of a page that fills the
// screen.
TEST_F(BaseInfoDialogOnX, OpenedByNewOnThePageAClickIntoABoxPutsTheCaretThere)
{
    setBills("2024-6", "[" + BillJson(31, "a", 1) + "]");
    open(QGuiApplication::primaryScreen()->availableGeometry().size());
    area->window()->activateWindow();
    const WhenTheDialogIsUp clicks;
    ASSERT_TRUE(ClickAt(nav()->NewButton()->mapToGlobal(nav()->NewButton()->rect().center())));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return clicks.Ran() && !QApplication::activeModalWidget(); }));
}
