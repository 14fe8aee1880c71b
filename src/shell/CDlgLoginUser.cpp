#include "shell/CDlgLoginUser.h"

#include "foundation/AnswerFailureText.h"
#include "shell/AccountInputRules.h"
#include "shell/ShellServices.h"
#include "shell/SignInWord.h"
#include "uikit/CGdipButton.h"
#include "uikit/FontSetup.h"
#include "uikit/TextScale.h"
#include "uikit/ProgramResource.h"
#include "uikit/ScreenFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnreadableAnswer = -1;
constexpr int kOfflineAnswer = -100;
const QColor kLinkColour(0x2f, 0x6f, 0xd6);
const QColor kLabelColour(0x33, 0x33, 0x33);
const QString kRoleStaff = QStringLiteral("员工权限");
const QString kRoleAdmin = QStringLiteral("管理员权限");

struct LoginResult
{
    int code = -1;
    UserInfo user;
    QString message;
};

}  // namespace

CDlgLoginUser::CDlgLoginUser(ShellServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("CDlgLoginUser"));
    setWindowTitle(QStringLiteral("Talvorium"));
    setWindowIcon(uikit::LoadResourceIcon(128u));
    m_background = uikit::LoadResourceImage(460);

    // Created in the tab order of the dialog.
    m_signInButton = addPictureButton(QStringLiteral("登录"), 459);
    m_accountEdit = new QLineEdit(this);
    m_passwordEdit = new QLineEdit(this);
    m_accountLabel = new QLabel(QStringLiteral("账号名:"), this);
    // The words on the face are drawn as text at the size they are shown: pictures of them
    // squeezed into the small rectangles would break their strokes.
    m_forgotButton = new SignInWord(QStringLiteral("忘记密码"), kLinkColour, this);
    m_activateButton = new SignInWord(QStringLiteral("员工账号激活"), kLinkColour, this);
    m_status = new QLabel(this);
    m_rememberAccount = new QCheckBox(this);
    m_rememberPassword = new QCheckBox(this);
    m_passwordLabel = new QLabel(QStringLiteral("密  码:"), this);
    m_closeButton = addPictureButton(QStringLiteral("关闭"), 457);
    m_registerButton = new SignInWord(QStringLiteral("企业账号注册"), kLinkColour, this);
    m_rememberAccountLabel = new SignInWord(QStringLiteral("记住账户"), kLabelColour, this);
    m_rememberPasswordLabel = new SignInWord(QStringLiteral("记住密码"), kLabelColour, this);
    m_rememberAccountLabel->setFocusPolicy(Qt::NoFocus);
    m_rememberPasswordLabel->setFocusPolicy(Qt::NoFocus);
    for (SignInWord* link : {m_forgotButton, m_activateButton, m_registerButton})
        link->setCursor(Qt::PointingHandCursor);

    m_status->setAlignment(Qt::AlignCenter);
    QPalette red = m_status->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_status->setPalette(red);
    for (QLabel* label : {m_accountLabel, m_passwordLabel}) {
        QPalette black = label->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(black);
    }
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_accountEdit->setPlaceholderText(QStringLiteral("  请输入手机号..."));
    m_passwordEdit->setPlaceholderText(QStringLiteral("  请输入密码..."));
    for (QCheckBox* box : {m_rememberAccount, m_rememberPassword}) {
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, QColor(229, 230, 241));
        box->setPalette(palette);
    }

    const QScreen* shownOn = QGuiApplication::primaryScreen();
    const QRect screen = shownOn->geometry();
    const QSize size = sizeForScreen(*shownOn);
    setFixedSize(size);
    QRect placed(QPoint(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2),
                 size);
    const QRect workArea = shownOn->availableGeometry();
    placed.moveLeft(std::clamp(placed.left(), workArea.left(), std::max(workArea.left(), workArea.right() + 1 - size.width())));
    placed.moveTop(std::clamp(placed.top(), workArea.top(), std::max(workArea.top(), workArea.bottom() + 1 - size.height())));
    move(placed.topLeft());
    placeControls(size.width(), size.height());

    connect(m_signInButton, &QAbstractButton::clicked, this, &CDlgLoginUser::OnSignIn);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_forgotButton, &QAbstractButton::clicked, this,
            [this] { m_services.runAccountDialog(AccountDialog::ForgottenPassword, nullptr); });
    connect(m_activateButton, &QAbstractButton::clicked, this,
            [this] { m_services.runAccountDialog(AccountDialog::Activation, nullptr); });
    connect(m_registerButton, &QAbstractButton::clicked, this,
            [this] { m_services.runAccountDialog(AccountDialog::CompanyRegistration, nullptr); });

    const RememberedSignIn remembered = m_services.readLoginInfo();
    if (remembered.saveUserName) {
        m_accountEdit->setText(remembered.userName);
        m_rememberAccount->setChecked(true);
    }
    if (remembered.savePassword) {
        m_passwordEdit->setText(remembered.password);
        m_rememberPassword->setChecked(true);
    }
    connect(m_rememberPassword, &QCheckBox::toggled, this, &CDlgLoginUser::onRememberPasswordToggled);
    // The dialog opens ready for typing: the keyboard on the first box still to fill, else on the
    // password (Enter signs in from either box). On 登录 it drew a black focus frame over the face
    // before anyone touched a key.
    (m_accountEdit->text().isEmpty() ? m_accountEdit : m_passwordEdit)->setFocus();
}

QSize CDlgLoginUser::sizeForScreen(const QScreen& screen) const
{
    // Half the screen's width with the picture's aspect (on a scaled desktop half the usual
    // screen's, so its words keep their proportion to the lists' text); but at least as wide as
    // makes the dialog's words (width x 14 / 700) as large as the program's text; and never more
    // than the work area holds, the aspect kept. The small words (the remember boxes' and the
    // links', 12 / 450 of the height) are then as large as the program's text too: at half a
    // 1366 pixel screen they stood at 10 pixels.
    const int textPixels = uikit::ProgramTextPixelSize();
    const int wordsWidth = std::max((textPixels * 700 + 13) / 14, static_cast<int>(std::ceil(textPixels * 450 / (12 * 0.64))));
    const int screenWidth = uikit::ScaledDesktopFractionBase(screen).value_or(screen.geometry().size()).width();
    QSize size(int(0.5 * screenWidth), int(0.5 * 0.64 * screenWidth));
    if (size.width() < wordsWidth)
        size = QSize(wordsWidth, int(0.64 * wordsWidth));
    const QSize room = uikit::SizeOnScreen(*this, size);
    if (room != size) {
        const int width = std::min(room.width(), int(room.height() / 0.64));
        size = QSize(width, int(0.64 * width));
    }
    return size;
}

CGdipButton* CDlgLoginUser::addPictureButton(const QString& text, unsigned resourceId)
{
    auto* button = new CGdipButton(this);
    button->setAccessibleName(text);
    button->setToolTip(text);
    button->LoadNormalImage(resourceId);
    return button;
}

void CDlgLoginUser::placeControls(int width, int height)
{
    auto gx = [width](int x) { return x * width / 700; };
    auto gy = [height](int y) { return y * height / 450; };

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(qMax(1, width * 14 / 700));
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_accountEdit, m_passwordEdit, m_accountLabel, m_passwordLabel, m_status})
        widget->setFont(font);
    // The remember boxes are drawn as large as the words beside them: the style grows a box with
    // its font, and the style's own box stood half as high as the words of a large dialog.
    m_rememberAccountLabel->resize(gx(48), gy(12));
    m_rememberPasswordLabel->resize(gx(48), gy(12));
    m_rememberAccount->setFont(m_rememberAccountLabel->fittedFont());
    m_rememberPassword->setFont(m_rememberPasswordLabel->fittedFont());
    const QFontMetrics metrics(font);
    const int h1 = metrics.boundingRect(QStringLiteral("用户名:")).height();
    const int h2 = metrics.boundingRect(QStringLiteral("密码:")).height();

    m_signInButton->setGeometry(gx(411), gy(290), gx(219), gy(35));
    m_status->setGeometry(gx(425), gy(90), gx(200), int(h1 * 1.2));
    m_accountLabel->setGeometry(gx(411), gy(112), gx(60), int(h1 * 1.2));
    m_accountEdit->setGeometry(gx(411), gy(130), gx(219), int(h1 * 1.5));
    m_passwordLabel->setGeometry(gx(411), gy(172), gx(60), int(h2 * 1.2));
    m_passwordEdit->setGeometry(gx(411), gy(190), gx(219), int(h1 * 1.5));
    // A box is at least as wide and high as its mark needs, so the mark is never cut.
    const QSize boxSize(qMax(gx(12), m_rememberAccount->sizeHint().width()), qMax(gy(20), m_rememberAccount->sizeHint().height()));
    m_rememberAccount->setGeometry(QRect(QPoint(gx(411), gy(229)), boxSize));
    // The words stand off their box by the style's own spacing: their ink fills their rectangle.
    const int labelSpacing = m_rememberAccount->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_rememberAccount);
    m_rememberAccountLabel->setGeometry(m_rememberAccount->x() + m_rememberAccount->width() + labelSpacing, gy(232), gx(48), gy(12));
    const int gap = (m_passwordEdit->width() - 2 * m_rememberAccount->width() - 3 * m_rememberAccountLabel->width()) / 3;
    m_rememberPassword->setGeometry(QRect(QPoint(m_rememberAccountLabel->x() + m_rememberAccountLabel->width() + gap
                                                     + m_rememberAccount->width() / 2,
                                                 gy(229)),
                                          boxSize));
    m_rememberPasswordLabel->setGeometry(m_rememberPassword->x() + m_rememberPassword->width() + labelSpacing, gy(232), gx(48),
                                         gy(12));
    m_forgotButton->setGeometry(gx(579), gy(232), gx(48), gy(12));
    m_registerButton->setGeometry(gx(411), gy(349), gx(72), gy(12));
    m_activateButton->setGeometry(m_signInButton->x() + m_signInButton->width() - gx(72), gy(349), gx(72), gy(12));
    m_closeButton->setGeometry(gx(650), 0, gx(50), gy(30));
}

QString CDlgLoginUser::statusText() const
{
    return m_status->text();
}

void CDlgLoginUser::showStatus(const QString& text)
{
    m_status->setText(text);
    update(m_status->geometry());
}

void CDlgLoginUser::OnSignIn()
{
    const QString account = AccountInputRules::WithoutBlanks(m_accountEdit->text());
    const QString password = AccountInputRules::WithoutBlanks(m_passwordEdit->text());
    if (account.isEmpty()) {
        showStatus(QStringLiteral("用户名不能为空！"));
        return;
    }
    QString mobileError;
    if (!m_services.checkMobileNumber(account, mobileError)) {
        showStatus(mobileError);
        return;
    }
    if (password.isEmpty()) {
        showStatus(QStringLiteral("密码不能为空!"));
        return;
    }

    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The service call keeps the window painting and stores the token on this thread.
    LoginResult result;
    result.code = m_services.login(account, password, result.user, result.message);
    QApplication::restoreOverrideCursor();
    setEnabled(true);

    if (result.code != 0) {
        // No readable answer at all means the service could not be reached: said as off line.
        const bool unreachable = result.code == kUnreadableAnswer && result.message.isEmpty();
        showStatus(AnswerFailureText(unreachable ? kOfflineAnswer : result.code, result.message));
        return;
    }
    theCurrentUser = result.user;
    if (theCurrentUser.userRole == kRoleStaff || theCurrentUser.userRole == kRoleAdmin) {
        showStatus(QStringLiteral("该账户没有登录权限!"));
        return;
    }
    rememberSignIn(account, password);
    accept();
}

void CDlgLoginUser::onRememberPasswordToggled(bool checked)
{
    // Without a keyring only the account is remembered; the user hears it once, when choosing.
    if (!checked || m_toldNoKeyring || m_services.canRememberPasswords())
        return;
    m_toldNoKeyring = true;
    showStatus(QStringLiteral("未能保存密码：系统密钥环不可用"));
}

void CDlgLoginUser::rememberSignIn(const QString& account, const QString& password)
{
    RememberedSignIn remembered;
    remembered.saveUserName = m_rememberAccount->isChecked();
    remembered.userName = remembered.saveUserName ? account : QString();
    remembered.savePassword = m_rememberPassword->isChecked();
    remembered.password = remembered.savePassword ? password : QString();
    m_services.writeLoginInfo(remembered);
}

void CDlgLoginUser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_background.isNull())
        painter.drawImage(rect(), m_background);
    else
        painter.fillRect(rect(), QColor(236, 240, 248));
}

void CDlgLoginUser::mousePressEvent(QMouseEvent* event)
{
    // The dialog has no caption: it is dragged by its face.
    m_dragMove.press(*event);
    QDialog::mousePressEvent(event);
}

void CDlgLoginUser::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragMove.move(*event))
        QDialog::mouseMoveEvent(event);
}

void CDlgLoginUser::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragMove.release(*event);
    QDialog::mouseReleaseEvent(event);
}

void CDlgLoginUser::keyPressEvent(QKeyEvent* event)
{
    // 登录 is the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnSignIn();
        return;
    }
    QDialog::keyPressEvent(event);
}
