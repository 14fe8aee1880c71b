/*
 * Drives the sign-in dialog through its own edits, boxes and button against a fake service, with
 * no server involved. The behaviour tests fill the boxes, press the button, then compare the
 * status line, the dialog's result, the program-wide current user and what the fake was asked to
 * write. The layout tests recompute places from a 700 x 450 plan, x scaled by the dialog's width
 * and y by its height, both in whole pixels. Focus and keyring tests check what the user sees
 * before and after one action. A sign-in writes the global user, so the fixture blanks it after
 * each test.
 */
#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "shell/CDlgLoginUser.h"
#include "support/TextFit.h"
#include "shell/SignInWord.h"
#include "uikit/CGdipButton.h"
#include "uikit/FontSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// googletest builds a new fixture for each test, so the fake starts unused every time. The dialogs
// report into it while they live, and as a member it outlives the dialogs declared in the test
// bodies.
class SignInDialogTest : public ::testing::Test
{
protected:
    // Even a refused sign-in leaves its user in the global, so without this reset the next test
    // would start with somebody signed in.
    void TearDown() override { theCurrentUser = UserInfo(); }
    FakeShellServices services;
};

// A failed attempt must leave the dialog open with the typed account kept, whether the input was
// refused locally or the service said no.
TEST_F(SignInDialogTest, InputAndServiceFailuresStayInTheStatusLine)
{
    struct Case
    {
        QString account;
        QString password;
        int code;
        QString message;
        QString status;
        // False where the input check ends the attempt before any request goes out.
        bool asksService;
    };
    // "1380000000" has ten digits, one short of a mobile number's eleven. The row after it uses
    // full-width digits, which must not pass as ASCII ones. For code -1 the dialog has no message
    // to show and supplies the network text itself.
    const std::vector<Case> cases = {
        {QStringLiteral("   "), QStringLiteral("pw"), 0, {}, QStringLiteral("用户名不能为空！"), false},
        {QStringLiteral("1380000000"), QStringLiteral("pw"), 0, {}, QStringLiteral("手机号格式不正确"), false},
        {QStringLiteral("１３８００００００００"), QStringLiteral("pw"), 0, {}, QStringLiteral("手机号格式不正确"), false},
        {QStringLiteral("13800000001"), QStringLiteral("  "), 0, {}, QStringLiteral("密码不能为空!"), false},
        {QStringLiteral("13800000001"), QStringLiteral("pw"), 1001, QStringLiteral("密码错误"), QStringLiteral("密码错误"), true},
        {QStringLiteral("13800000001"), QStringLiteral("pw"), -100, QStringLiteral("网络异常,请检查当前网络！"),
         QStringLiteral("网络异常,请检查当前网络！"), true},
        // The service could not be reached: no answer, no message.
        {QStringLiteral("13800000001"), QStringLiteral("pw"), -1, QString(), QStringLiteral("网络异常,请检查当前网络！"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // The call counts add up over a fake's life, so each row gets its own; a shared one would
        // carry the logins of earlier rows into the count below.
        FakeShellServices fresh;
        fresh.loginCode = c.code;
        fresh.loginMessage = c.message;
        CDlgLoginUser dialog(fresh);
        dialog.show();
        dialog.accountEdit()->setText(c.account);
        dialog.passwordEdit()->setText(c.password);
        dialog.signInButton()->click();
        EXPECT_EQ(dialog.statusText(), c.status);
        EXPECT_EQ(fresh.count(QStringLiteral("login")), c.asksService ? 1 : 0);
        // A QDialog's result is Rejected from the start, so this alone would also hold for a
        // dialog that closed itself; the visibility check after it tells the two apart.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.accountEdit()->text(), c.account);
        // A failed sign-in must not overwrite what was remembered from an earlier good one.
        EXPECT_EQ(fresh.count(QStringLiteral("writeLoginInfo")), 0);
    }
}

// The service accepts all five accounts here; it is the dialog that turns two of the roles away
// afterwards.
TEST_F(SignInDialogTest, RefusedRolesStayInTheDialogAndAdmittedOnesEndIt)
{
    for (const QString& role : {QStringLiteral("员工权限"), QStringLiteral("管理员权限"), QStringLiteral("财务权限"),
                                QStringLiteral("超级管理员权限"), QStringLiteral("出纳权限")}) {
        SCOPED_TRACE(role.toStdString());
        FakeShellServices fresh;
        fresh.loginUser = shelltest::UserWithRole(role);
        CDlgLoginUser dialog(fresh);
        dialog.show();
        // The blanks show the clean-up before sending: "138 0000 0001" goes out as "13800000001",
        // and " se cret " as "secret", so blanks inside the password are dropped too, not just
        // those at its ends.
        dialog.accountEdit()->setText(QStringLiteral("138 0000 0001"));
        dialog.passwordEdit()->setText(QStringLiteral(" se cret "));
        dialog.signInButton()->click();
        const bool refused = role == QStringLiteral("员工权限") || role == QStringLiteral("管理员权限");
        EXPECT_EQ(theCurrentUser.userRole, role);  // also for a refused account
        // An admitted user leaves the status line empty; QString compares null and empty as equal,
        // so either passes.
        EXPECT_EQ(dialog.statusText(), refused ? QStringLiteral("该账户没有登录权限!") : QString());
        EXPECT_EQ(dialog.result(), refused ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(fresh.lastLoginMobile, QStringLiteral("13800000001"));
        EXPECT_EQ(fresh.lastLoginPassword, QStringLiteral("secret"));
        // The write belongs to admission, not to the service's yes: a refused account must not be
        // offered again at the next start.
        EXPECT_EQ(fresh.count(QStringLiteral("writeLoginInfo")), refused ? 0 : 1);
    }
}

// Covers both directions: the stored sign-in fills the boxes, and what is written back follows the
// boxes at the moment of signing in.
TEST_F(SignInDialogTest, TheRememberedSignInIsShownAndWrittenAsTheBoxesSay)
{
    services.remembered = {QStringLiteral("13800000001"), QStringLiteral("secret"), true, true};
    services.loginUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
    {
        CDlgLoginUser dialog(services);
        EXPECT_EQ(dialog.accountEdit()->text(), QStringLiteral("13800000001"));
        EXPECT_EQ(dialog.passwordEdit()->text(), QStringLiteral("secret"));
        EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog.rememberAccountBox()->isChecked());
        EXPECT_TRUE(dialog.rememberPasswordBox()->isChecked());
        // Only the storing changes. The password edit still holds "secret" for the sign-in, but
        // the record written afterwards has an empty password and a cleared flag.
        dialog.rememberPasswordBox()->setChecked(false);
        dialog.OnSignIn();
        EXPECT_EQ(services.written.userName, QStringLiteral("13800000001"));
        EXPECT_TRUE(services.written.saveUserName);
        EXPECT_EQ(services.written.password, QString());
        EXPECT_FALSE(services.written.savePassword);
    }
    // With nothing remembered the edits must be truly empty, since a placeholder is drawn only in
    // an empty edit. The two leading blanks belong to the placeholder text.
    services.remembered = {};
    CDlgLoginUser empty(services);
    EXPECT_EQ(empty.accountEdit()->text(), QString());
    EXPECT_EQ(empty.accountEdit()->placeholderText(), QStringLiteral("  请输入手机号..."));
    EXPECT_EQ(empty.passwordEdit()->placeholderText(), QStringLiteral("  请输入密码..."));
    EXPECT_FALSE(empty.rememberAccountBox()->isChecked());
}

TEST_F(SignInDialogTest, WithoutAKeyringChoosingToRememberThePasswordIsAnsweredOnce)
{
    const QString noKeyring = QStringLiteral("未能保存密码：系统密钥环不可用");
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "keyring" : "no keyring");
        FakeShellServices fresh;
        fresh.keyringAvailable = available;
        CDlgLoginUser dialog(fresh);
        // click() acts as the user would and emits clicked(), which setChecked() does not.
        dialog.rememberPasswordBox()->click();
        EXPECT_EQ(dialog.statusText(), available ? QString() : noKeyring);
        // Two digits are too short for a mobile number, so the attempt fails on input and puts a
        // different text in the status line. A second keyring note would have to replace that text
        // and would be noticed.
        dialog.accountEdit()->setText(QStringLiteral("12"));
        dialog.OnSignIn();  // a later failure replaces the note, and unticking and ticking again keeps quiet
        // Two clicks untick the box and tick it again, so it ends ticked as before.
        dialog.rememberPasswordBox()->click();
        dialog.rememberPasswordBox()->click();
        EXPECT_EQ(dialog.statusText(), QStringLiteral("手机号格式不正确"));
        // The missing keyring is only reported; the user's choice stays as it was made.
        EXPECT_TRUE(dialog.rememberPasswordBox()->isChecked());
    }
}

// The dialog has no title bar and is moved by its face: only while the button is held and the
// pointer travelled; a short click or a tap leaves it where it is.
TEST_F(SignInDialogTest, TheFaceMovesTheDialogOnlyWhileDragged)
{
    CDlgLoginUser dialog(services);
    dialog.show();
    dialog.move(100, 100);
    const QPoint start = dialog.pos();
    const QPoint spot(dialog.width() / 2, 8);  // the picture, no control
    // Events are sent straight to the dialog below, past Qt's search for the widget under the
    // pointer. This makes sure a real press at that spot would reach the dialog as well.
    ASSERT_EQ(dialog.childAt(spot), nullptr);
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        // The global position is worked out from where the dialog stands at each call, so the same
        // local point means another place on the screen once the dialog has moved.
        QMouseEvent event(type, QPointF(local), QPointF(dialog.mapToGlobal(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };

    send(QEvent::MouseButtonPress, spot, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, spot, Qt::LeftButton, Qt::NoButton);
    // Moving afterwards with no button held moves nothing.
    send(QEvent::MouseMove, spot + QPoint(60, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start);
    // A wobble within the drag distance is still a click.
    send(QEvent::MouseButtonPress, spot, Qt::LeftButton, Qt::LeftButton);
    // One pixel each way is a Manhattan length of 2, well under Qt's default drag distance of 10.
    send(QEvent::MouseMove, spot + QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, spot + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), start);

    // A drag with the button held moves it by the pointer's way.
    send(QEvent::MouseButtonPress, spot, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, spot + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    // The whole way from the press counts, with the drag distance not taken off: from (100, 100)
    // the dialog goes to (130, 120).
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
    // The dialog followed the pointer, so the pointer is over the same local spot again, and the
    // release happens where the move ended.
    send(QEvent::MouseButtonRelease, dialog.mapFromGlobal(dialog.mapToGlobal(spot)), Qt::LeftButton, Qt::NoButton);
    const QPoint dropped = dialog.pos();
    // The release must end the drag; a press point still remembered would let this move pull the
    // dialog along.
    send(QEvent::MouseMove, spot + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), dropped);
}

TEST_F(SignInDialogTest, TheDialogIsHalfTheScreenWideWithThePicturesAspect)
{
    CDlgLoginUser dialog(services);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On the suite's 800 pixel screen half its width would write the words smaller than the
    // program's text: the dialog is as wide as makes them that large (width x 14 / 700), its
    // small words (the links', 12 / 450 of the height) too.
    const int textPixels = uikit::ProgramTextPixelSize();
    // The first term rounds up in whole numbers, the second through ceil. For a text of 16 pixels
    // they give 800 and 938 (937.5 rounded up), so 938 wins; the height is then int(600.32) = 600,
    // and the small words get 12 x 600 / 450 = 16 pixels.
    const int wordsWidth = std::max((textPixels * 700 + 13) / 14, static_cast<int>(std::ceil(textPixels * 450 / (12 * 0.64))));
    // Should the screen be wide enough for half of it to win, the expected width below would be
    // the wrong one, so the test stops here.
    ASSERT_GT(wordsWidth, screen.width() / 2);
    EXPECT_EQ(dialog.width(), wordsWidth);
    EXPECT_EQ(dialog.height(), int(0.64 * wordsWidth));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The products come before the divisions because these are whole numbers: 411 / 700 alone is
    // 0. At 938 x 600 the button lies at (550, 386) and measures 293 x 46.
    EXPECT_EQ(dialog.signInButton()->geometry(),
              QRect(411 * dialog.width() / 700, 290 * dialog.height() / 450, 219 * dialog.width() / 700,
                    35 * dialog.height() / 450));
    EXPECT_EQ(dialog.accountEdit()->font().pixelSize(), dialog.width() * 14 / 700);
}

TEST_F(SignInDialogTest, TheWordsAndBoxesShowWholeAtTheirPlaces)
{
    CDlgLoginUser dialog(services);
    dialog.show();
    const int width = dialog.width();
    const int height = dialog.height();
    const QList<SignInWord*> words = dialog.findChildren<SignInWord*>();
    // Keeps the loop from passing on an empty list, and notices a word added or lost.
    ASSERT_EQ(words.size(), 5);
    for (const SignInWord* word : words) {
        SCOPED_TRACE(word->text().toStdString());
        const QFont font = word->fittedFont();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(word->text()), word->width());
        EXPECT_LE(font.pixelSize(), word->height());
        // The size has a lower bound too: a tiny font would fit every rectangle but be hard to
        // read. For a word 16 pixels high, 14 to 16 pass.
        EXPECT_GE(font.pixelSize(), word->height() - 2) << "the word does not use its rectangle";
        if (word->text() == QStringLiteral("忘记密码")) {
            EXPECT_EQ(word->geometry(), QRect(579 * width / 700, 232 * height / 450, 48 * width / 700, 12 * height / 450));
        }
    }
    for (const QCheckBox* box : {dialog.rememberAccountBox(), dialog.rememberPasswordBox()}) {
        // Smaller than its size hint, a box could have its mark cut off.
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_GE(box->height(), box->sizeHint().height());
        EXPECT_EQ(box->y(), 229 * height / 450);
    }
    EXPECT_EQ(dialog.rememberAccountBox()->x(), 411 * width / 700);
    // Each box's words start a few pixels right of its mark: they touched it.
    const std::pair<const QCheckBox*, QString> pairs[] = {{dialog.rememberAccountBox(), QStringLiteral("记住账户")},
                                                           {dialog.rememberPasswordBox(), QStringLiteral("记住密码")}};
    for (const auto& [box, text] : pairs) {
        SCOPED_TRACE(text.toStdString());
        const SignInWord* word = nullptr;
        for (const SignInWord* candidate : words)
            if (candidate->text() == text)
                word = candidate;
        ASSERT_NE(word, nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        // The style answers in the box's own coordinates. Adding the box's position brings the
        // mark into those of the word, which is placed in the dialog.
        const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
        const QFontMetrics metrics(word->fittedFont());
        // Takes the text as centred in its rectangle and adds the first glyph's bearing, since ink
        // may start right of the glyph's origin. With x 100, width 64, advance 60 and bearing 1
        // the ink starts at 103.
        const int inkLeft = word->x() + (word->width() - metrics.horizontalAdvance(text)) / 2 + metrics.leftBearing(text.front());
        // QRect::right() is the last column inside, hence the + 1. A mark ending at 99 with ink at
        // 103 leaves 103 - 100 = 3, just enough.
        EXPECT_GE(inkLeft - (mark.right() + 1), 3) << "the mark ends at " << mark.right() << ", the words start at " << inkLeft;
    }
}

// The dialog opened with the keyboard on 登录, whose face then carried a black dotted frame before
// anyone pressed a key. It opens on the first box left to fill, and 登录 looks as it does unfocused.
TEST_F(SignInDialogTest, ItOpensOnTheFirstEmptyBoxWithTheSignInButtonUnframed)
{
    struct Case
    {
        RememberedSignIn remembered;
        bool onAccount;
    };
    // In the last row no box is empty, and the focus then goes to the password.
    const Case cases[] = {
        {{}, true},
        {{QStringLiteral("13800000001"), QString(), true, false}, false},
        {{QStringLiteral("13800000001"), QStringLiteral("secret"), true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered.userName.toStdString() + "/" + c.remembered.password.toStdString());
        services.remembered = c.remembered;
        CDlgLoginUser dialog(services);
        dialog.show();
        // Qt reports a focus widget only while one of the application's windows is active.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(QApplication::focusWidget() == (c.onAccount ? dialog.accountEdit() : dialog.passwordEdit()));
        CGdipButton* signIn = dialog.signInButton();
        // Taken before anything touches the focus, so it holds the button just as the dialog
        // opened it.
        const QImage shown = signIn->grab().toImage();
        // The frame shows once the keyboard moves the focus in the window, as a Tab does.
        dialog.setAttribute(Qt::WA_KeyboardFocusChange);
        signIn->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(signIn->hasFocus());
        const QImage focused = signIn->grab().toImage();
        signIn->clearFocus();
        const QImage unfocused = signIn->grab().toImage();
        // Guards the comparison after it: if focus changed nothing in the picture, the opening
        // picture would match whatever the button showed.
        ASSERT_NE(focused, unfocused) << "the focus frame is no longer drawn at all";
        EXPECT_TRUE(shown == unfocused) << "登录 shows a focus frame before any key was pressed";
    }
}

TEST_F(SignInDialogTest, EveryOtherTextOfTheDialogFitsItsControl)
{
    CDlgLoginUser dialog(services);
    dialog.show();
    // Gathers each text that does not fit, so one failure names them all, a line apiece.
    const QStringList cut = testsupport::CutTexts(&dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
