// Deleting the chosen invoices under the SMS deletion right, on the offscreen platform against a
// stand-in with written answers: what each request carries and in which order, the dialog's
// warning, code check and countdown, the 600 seconds of the right on the program clock, and what
// a refused deletion leaves.
#include "ManagementPageFixture.h"

#include "foundation/CCommonTool.h"
#include "foundation/UserInfo.h"
#include "invoicemanage/CDlgBillManageGetLevelDelete.h"
#include "invoicemanage/DeleteRight.h"
#include "platform/Clock.h"
#include "shell/SmsCodeCountdown.h"
#include "uikit/ModalDriver.h"
#include "support/Waits.h"

#include "support/GlyphFace.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace managetest;

namespace {

// Expected once a ticked invoice has inputType 2, both in the dialog and in the later confirmation
// box.
const QString kBillWarning = QStringLiteral("存在报销发票,删除将关联报销单中所有发票一并删除,请谨慎操作！");
const QString kPlainWarning = QStringLiteral("请谨慎执行删除操作,发票删除后,难以恢复！");
const std::string kOk = R"({"code":0,"msg":"成功"})";

using Dialog = CDlgBillManageGetLevelDelete;

QWidget* Part(Dialog* dialog, Dialog::Control id)
{
    return dialog->control(id);
}

// The cast is unchecked, so id must name a push button. The click is handled before this returns,
// so a caller can read its effect on the next line.
void Click(Dialog* dialog, Dialog::Control id)
{
    QTest::mouseClick(static_cast<QPushButton*>(dialog->control(id)), Qt::LeftButton);
}

void TypeCode(Dialog* dialog, const QString& code)
{
    static_cast<QLineEdit*>(dialog->control(Dialog::EditCode))->setText(code);
}

// Holds the state the deletion tests share: scripted service answers, the current user, and the
// global right with its code and session. A test sets its answers, ticks rows, registers what to
// do in the dialog and only then calls shiftDelete, because the dialog runs inside that call.
class DeleteInvoicesTest : public ManagementPageTest
{
protected:
    void SetUp() override
    {
        ManagementPageTest::SetUp();
        // The user is global. It is kept here and put back in TearDown; 5 and 77 are the values
        // the request checks look for.
        savedUser = theCurrentUser;
        theCurrentUser.uid = 5;
        theCurrentUser.orgId = 77;
        // The right, the code and the session are globals that outlive a test. A right left open
        // would bring the next test the plain confirmation instead of the dialog.
        theDeleteRightSeconds = 0;
        theDeleteMobileCode.clear();
        theDeleteSession.clear();
        // These four answers make the whole road succeed. A test that needs a refusal sets another
        // answer for the same path.
        server.setAnswer("/invoices/getMobile",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"mobile":"13911112222"}})"));
        server.setAnswer("/invoices/getMobileCode",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"session":"S-1"}})"));
        server.setAnswer("/invoices/checkMobileCode", standin::ScriptedAnswer::Json(kOk));
        server.setAnswer("/invoices/deleteInvoices", standin::ScriptedAnswer::Json(kOk));
    }
    void TearDown() override
    {
        ManagementPageTest::TearDown();
        theCurrentUser = savedUser;
        theDeleteRightSeconds = 0;
        theDeleteMobileCode.clear();
        theDeleteSession.clear();
    }

    // Opens the page with `total` invoices (id 2 belongs to a bill when asked) and ticks rows.
    void openAndTick(int total, std::vector<int> rows, bool secondInBill = false)
    {
        // Set before the page opens, so the list is loaded with it. With secondInBill, id 2 gets
        // inputType 2 and the others get 1; without it all get 1.
        setInvoiceMembers([secondInBill](int id) {
            return "\"inputType\":{\"value\":" + std::to_string(secondInBill && id == 2 ? 2 : 1) + "}";
        });
        open(total);
        // Rows count from 0 and ids from 1: rows 0 and 2 are the invoices 1 and 3.
        for (int row : rows) Peek(*page).list()->SetCheck(row, true);
        // The ticks were set on the list directly, so the page's own selection has to be brought
        // in line before a deletion reads it.
        page->SyncCheckedInvoices();
    }
    // The event is delivered synchronously, so this returns after the dialog, the requests and the
    // boxes are over. Dialog handlers and queued box answers must be in place before the call.
    void shiftDelete()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
        QApplication::sendEvent(Peek(*page).list(), &press);
    }
    // The service paths of the deletion road in the order they were asked.
    std::vector<std::string> deletionPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) {
            // Whatever precedes "/invoices/" is cut off. The page's own reads, such as
            // "/agent/invoice/getCompany", have the singular and so don't match.
            const size_t at = request.path.find("/invoices/");
            if (at != std::string::npos) paths.push_back(request.path.substr(at));
        }
        return paths;
    }
    // index counts the requests to one path from 0. The two markers keep a request that was not
    // sent and a field that was not carried apart from a field sent empty, which gives "".
    std::string field(const std::string& path, const std::string& name, size_t index = 0) const
    {
        const auto requests = server.requestsFor(path);
        return index < requests.size() ? requests[index].text(name).value_or("<none>") : "<no request>";
    }

    UserInfo savedUser;
};

// The red warning draws its 删 from the face the message boxes draw it from, strokes on whole
// pixels; the desktop's sans would take it from a fallback face that smears it.
TEST(DeleteRightDialogLook, TheWarningDrawsItsChineseFromTheMessageBoxesFace)
{
    Dialog dialog(nullptr);
    dialog.SetWarningText(kPlainWarning);
    const auto* warning = static_cast<QLabel*>(dialog.control(Dialog::StaticWarning));
    const testsupport::GlyphFace boxFace = testsupport::MessageBoxFaceOf(QStringLiteral("删"));
    EXPECT_EQ(testsupport::FaceOfGlyph(warning->font(), QStringLiteral("删")), boxFace);
    EXPECT_EQ(testsupport::FaceOfGlyph(dialog.control(Dialog::ButtonOk)->font(), QStringLiteral("确")), boxFace);
}

TEST_F(DeleteInvoicesTest, NothingChosenSendsNothing)
{
    open(5);
    shiftDelete();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择删除数据!")});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    // The empty selection is noticed before the first service call, so not even the mobile number
    // is asked for.
    EXPECT_TRUE(deletionPaths().empty());
}

TEST_F(DeleteInvoicesTest, TheCodeFromTheSmsOpensTheRightAndTheChosenInvoicesGo)
{
    // Log writing is switched on so that the search for the code and session at the end has a log
    // to look through.
    theConfig.m_nIsWriteLog = 1;
    openAndTick(5, {0, 2});
    // Opening the page has already read the companies, so only reads beyond this count show that
    // the trees were read again.
    const size_t companyReads = server.requestsFor("/agent/invoice/getCompany").size();
    QString warning;
    QString mobile;
    // Starts as true, so the check after the deletion also fails if the dialog never came up.
    bool mobileEditable = true;
    QString emptyCodeMessage;
    QString waitText;
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("获得删除权限界面"));
        warning = static_cast<QLabel*>(Part(dialog, Dialog::StaticWarning))->text();
        mobile = static_cast<QLineEdit*>(Part(dialog, Dialog::EditAdminMobile))->text();
        mobileEditable = Part(dialog, Dialog::EditAdminMobile)->isEnabled();
        EXPECT_FALSE(Part(dialog, Dialog::StaticMessage)->isVisible());
        // Confirmed with no code: told so, nothing sent.
        Click(dialog, Dialog::ButtonOk);
        emptyCodeMessage = Part(dialog, Dialog::StaticMessage)->isVisible()
                               ? static_cast<QLabel*>(Part(dialog, Dialog::StaticMessage))->text()
                               : QString();
        Click(dialog, Dialog::ButtonGetCode);
        waitText = static_cast<QPushButton*>(Part(dialog, Dialog::ButtonGetCode))->text();
        TypeCode(dialog, QStringLiteral("012345"));
        // Return in the code field has to confirm just as the OK button does.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Part(dialog, Dialog::EditCode), &enter);
    });
    shiftDelete();

    EXPECT_EQ(warning, kPlainWarning);
    EXPECT_EQ(mobile, QStringLiteral("13911112222"));
    EXPECT_FALSE(mobileEditable);
    EXPECT_EQ(emptyCodeMessage, QStringLiteral("请输入验证码"));
    EXPECT_EQ(waitText, QStringLiteral("重新获取(120s)"));
    // One checkMobileCode only: the first click on OK, made with an empty code, left no request.
    EXPECT_EQ(deletionPaths(), (std::vector<std::string>{"/invoices/getMobile", "/invoices/getMobileCode",
                                                          "/invoices/checkMobileCode", "/invoices/deleteInvoices"}));
    EXPECT_EQ(field("/invoices/getMobile", "orgId"), "77");
    EXPECT_EQ(field("/invoices/getMobileCode", "uid"), "5");
    EXPECT_EQ(field("/invoices/getMobileCode", "mobile"), "13911112222");
    EXPECT_EQ(field("/invoices/checkMobileCode", "session"), "S-1");
    // The code travels as text; as a number it would lose its leading zero.
    EXPECT_EQ(field("/invoices/checkMobileCode", "mobileCode"), "012345");
    EXPECT_EQ(field("/invoices/deleteInvoices", "uid"), "5");
    // Rows 0 and 2 give the ids 1 and 3, joined by a comma.
    EXPECT_EQ(field("/invoices/deleteInvoices", "invIds"), "1,3");
    EXPECT_EQ(field("/invoices/deleteInvoices", "mobileCode"), "012345");
    EXPECT_EQ(field("/invoices/deleteInvoices", "session"), "S-1");
    // Done: the trees are read again, the selection is gone.
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("删除完毕!"));
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconInformation);
    EXPECT_GT(server.requestsFor("/agent/invoice/getCompany").size(), companyReads);
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
    EXPECT_EQ(theDeleteRightSeconds, kDeleteRightSeconds);

    // The code and the session stay in memory: nothing of them in the log.
    QFile log(theCommonTool.GetLogFilePath());
    // The log is searched only when it can be opened; reading it as bytes avoids any decoding
    // before the comparison.
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        EXPECT_FALSE(text.contains("012345"));
        EXPECT_FALSE(text.contains("S-1"));
    }
    // The setting is global, so it goes back to off once the log has been checked.
    theConfig.m_nIsWriteLog = 0;
}

TEST_F(DeleteInvoicesTest, TheListHasTheKeyboardAgainAfterTheRightsDialogTheDeletionAndItsBox)
{
    openAndTick(5, {0});
    page->activateWindow();
    // Qt gives the keyboard focus to a widget only in an active window, and activation arrives
    // through the event loop, hence the wait before setFocus.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    QWidget* list = Peek(*page).list();
    list->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->hasFocus(); }));
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        Click(dialog, Dialog::ButtonGetCode);
        TypeCode(dialog, QStringLiteral("012345"));
        Click(dialog, Dialog::ButtonOk);
    });
    shiftDelete();
    // Makes sure that the dialog, the deletion and the box really took place; otherwise the list
    // would simply have kept the focus it had.
    ASSERT_EQ(server.requestsFor("/invoices/deleteInvoices").size(), 1u);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("删除完毕!"));
    // The desktop activates the page's window again once the dialog has gone.
    page->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->isActiveWindow(); }));
    // Focus may come back some events later, so it is waited for; on failure the message names the
    // class of the widget that has it.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return list->hasFocus(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

TEST_F(DeleteInvoicesTest, AfterTheDeletionThePageStaysOnTheCompanyItShowed)
{
    // Nothing is ticked yet, because moving to another company comes first and the tick belongs to
    // that company's list.
    openAndTick(5, {});
    // The tree lists C, B, A; the user goes down to B and deletes one of its invoices.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(page->companyTree(), &down);
    ASSERT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("B公司"));
    Peek(*page).list()->SetCheck(0, true);
    page->SyncCheckedInvoices();
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        Click(dialog, Dialog::ButtonGetCode);
        TypeCode(dialog, QStringLiteral("012345"));
        Click(dialog, Dialog::ButtonOk);
    });
    shiftDelete();
    ASSERT_EQ(boxes.texts().back(), QStringLiteral("删除完毕!"));
    EXPECT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("B公司"));
    // 12 is the orgId the page sends for B公司. The last reads after the deletion must carry it, not
    // just the tree's highlighted row.
    EXPECT_EQ(sent("/agent/invoice/getTimeNode", "orgId").back(), "12");
    EXPECT_EQ(lastSent("orgId"), "12");
}

TEST_F(DeleteInvoicesTest, WithinSixHundredSecondsOnlyAConfirmationIsAsked)
{
    // The right is measured on the program clock, so ten minutes can pass here without waiting.
    // The clock must exist before the right is opened.
    platform::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // Row 1 is id 2, the invoice given inputType 2, which calls for the bill warning.
    openAndTick(5, {1}, true);
    QString dialogWarning;
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        dialogWarning = static_cast<QLabel*>(Part(dialog, Dialog::StaticWarning))->text();
        Click(dialog, Dialog::ButtonGetCode);
        TypeCode(dialog, QStringLiteral("012345"));
        Click(dialog, Dialog::ButtonOk);
    });
    shiftDelete();
    EXPECT_EQ(dialogWarning, kBillWarning);
    ASSERT_EQ(server.requestsFor("/invoices/deleteInvoices").size(), 1u);

    // Within the right, another company: OK/Cancel with the warning, the stored code and session.
    server.setAnswer("/invoices/getMobileCode",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"session":"S-2"}})"));
    // 599 of the 600 seconds are gone, so one second of the right is left.
    clock.advanceMSecs(599 * 1000);
    openAndTick(5, {1, 3}, true);
    // Cancel comes first: the count of deletions stays at 1. The ticks survive it, since the next
    // call deletes the same rows without ticking again.
    boxes.queueAnswer(platform::AnswerCancel);
    shiftDelete();
    EXPECT_EQ(boxes.texts().back(), kBillWarning);
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOkCancel | platform::MsgIconInformation);
    EXPECT_EQ(server.requestsFor("/invoices/deleteInvoices").size(), 1u);
    boxes.queueAnswer(platform::AnswerOk);
    shiftDelete();
    ASSERT_EQ(server.requestsFor("/invoices/deleteInvoices").size(), 2u);
    // Index 1 is the second deletion; its rows 1 and 3 are the ids 2 and 4.
    EXPECT_EQ(field("/invoices/deleteInvoices", "invIds", 1), "2,4");
    EXPECT_EQ(field("/invoices/deleteInvoices", "mobileCode", 1), "012345");
    EXPECT_EQ(field("/invoices/deleteInvoices", "session", 1), "S-1");
    // Still the one request from the first dialog, so the dialog's road was not started again.
    EXPECT_EQ(server.requestsFor("/invoices/getMobile").size(), 1u);

    // Once the 600 seconds passed, the dialog comes again.
    clock.advanceMSecs(1000);
    openAndTick(5, {0});
    bool dialogShown = false;
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        dialogShown = true;
        Click(dialog, Dialog::ButtonCancel);
    });
    shiftDelete();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(server.requestsFor("/invoices/getMobile").size(), 2u);
    EXPECT_EQ(server.requestsFor("/invoices/deleteInvoices").size(), 2u);
}

TEST_F(DeleteInvoicesTest, ARefusedCodeOrDeletionKeepsWhatTheUserHad)
{
    server.setAnswer("/invoices/checkMobileCode", standin::ScriptedAnswer::Json(R"({"code":-10001,"msg":"验证码错误"})"));
    openAndTick(5, {0});
    QString refusal;
    // Starts as true, so a dialog that never appeared fails the check below.
    bool closedAfterRefusal = true;
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        // The message line has its room before it shows: nothing the user is about to click moves.
        const auto places = [dialog] {
            // The dialog's own rectangle is included, so growing the window to make room for the
            // message would be noticed too.
            std::vector<QRect> rects{dialog->rect()};
            for (auto id : {Dialog::EditCode, Dialog::ButtonGetCode, Dialog::ButtonOk, Dialog::ButtonCancel})
                rects.push_back(Part(dialog, id)->geometry());
            return rects;
        };
        // Layout work still pending is finished first; otherwise the first measurement could
        // differ from the later ones for reasons that have nothing to do with the message.
        QCoreApplication::processEvents();
        const std::vector<QRect> before = places();
        // Checked before any code was asked for: the session goes empty.
        TypeCode(dialog, QStringLiteral("999999"));
        Click(dialog, Dialog::ButtonOk);
        refusal = static_cast<QLabel*>(Part(dialog, Dialog::StaticMessage))->text();
        closedAfterRefusal = !dialog->isVisible();
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), before);
        const QWidget* line = Part(dialog, Dialog::StaticMessage);
        // The line must have the height of one row of text and the width of the whole refusal, so
        // that the message isn't cut.
        EXPECT_GE(line->height(), line->fontMetrics().height());
        EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(refusal));
        // Back in the code field, the message goes.
        Part(dialog, Dialog::EditCode)->setFocus();
        // setFocus brings a focus-in event only when the field gains focus in an active window, so
        // the event is also sent by hand.
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(Part(dialog, Dialog::EditCode), &focusIn);
        EXPECT_FALSE(Part(dialog, Dialog::StaticMessage)->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), before);
        Click(dialog, Dialog::ButtonCancel);
    });
    shiftDelete();
    EXPECT_EQ(refusal, QStringLiteral("验证码错误"));
    EXPECT_FALSE(closedAfterRefusal);
    EXPECT_EQ(field("/invoices/checkMobileCode", "session"), "");
    EXPECT_TRUE(server.requestsFor("/invoices/deleteInvoices").empty());
    EXPECT_EQ(theDeleteRightSeconds, 0);

    // Accepted code, refused deletion: the message, the selection stays, the right stays open.
    server.setAnswer("/invoices/checkMobileCode", standin::ScriptedAnswer::Json(kOk));
    server.setAnswer("/invoices/deleteInvoices", standin::ScriptedAnswer::Json(R"({"code":1004,"msg":"发票不存在"})"));
    // The page wasn't opened again, so this second attempt works on the tick that the cancelled
    // one left in place.
    modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
        Click(dialog, Dialog::ButtonGetCode);
        TypeCode(dialog, QStringLiteral("012345"));
        Click(dialog, Dialog::ButtonOk);
    });
    shiftDelete();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("发票不存在"));
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    // A successful deletion empties the selection; a refused one keeps the single ticked invoice
    // so that the user can try again.
    EXPECT_EQ(Peek(*page).checkedInvoices().size(), 1u);
    EXPECT_GT(CountDeleteRight(), 0);
}

TEST_F(DeleteInvoicesTest, TheCodeButtonCountsTwoMinutesOnTheProgramClock)
{
    platform::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // A refused code request: its message, and the wait runs on all the same.
    server.setAnswer("/invoices/getMobileCode", standin::ScriptedAnswer::Json(R"({"code":1001,"msg":"手机号不能为空"})"));
    // The dialog is run without the page here, so the number and the title are set by hand before
    // exec.
    Dialog dialog(nullptr);
    dialog.SetAdminMobile(QString());
    dialog.SetModeAndTitle(0, QStringLiteral("获得删除权限界面"));
    auto* button = static_cast<QPushButton*>(dialog.control(Dialog::ButtonGetCode));
    QStringList texts;
    modaldriver::WhenShown<Dialog>([&](Dialog* shown) {
        Click(shown, Dialog::ButtonGetCode);
        auto* countdown = button->findChild<SmsCodeCountdown*>();
        texts << button->text();
        // The steps add up to the full wait: 120 - 1 = 119, - 1 = 118, - 117 = 1, - 1 = 0, where
        // the button gets its first text back. Calling tick after each advance spares waiting for
        // a real timer.
        for (int second : {1, 1, 117, 1}) {
            clock.advanceMSecs(second * 1000);
            countdown->tick();
            // The suffix records whether the button can be clicked; in the expected list only the
            // last text has it, so the button stays disabled while it counts.
            texts << button->text() + (button->isEnabled() ? QStringLiteral(" on") : QString());
        }
        // Ends the exec below, which would otherwise not return.
        shown->reject();
    });
    dialog.exec();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("重新获取(120s)"), QStringLiteral("重新获取(119s)"),
                                  QStringLiteral("重新获取(118s)"), QStringLiteral("重新获取(1s)"),
                                  QStringLiteral("点击获取 on")}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("手机号不能为空")});
    // With no number set the request still goes out, with an empty mobile, and the refusal's own
    // message reaches the user.
    EXPECT_EQ(field("/invoices/getMobileCode", "mobile"), "");
    EXPECT_TRUE(theDeleteSession.isEmpty());
}

}  // namespace
