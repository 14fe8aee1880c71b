/*
 * Asks the service for a text-message code, checks what the user types and opens the deletion
 * right when the check succeeds. The setters only store their values; exec() copies them into the
 * widgets before the modal loop starts, so the opener calls the setters first. A successful
 * request leaves its session in theDeleteSession, which lives outside the dialog, and confirming
 * sends that session together with the typed code. A failed request or check leaves the dialog
 * open for another try.
 */
#include "invoicemanage/CDlgBillManageGetLevelDelete.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "invoicemanage/DeleteRight.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "shell/SmsCodeCountdown.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is built from the control number: ButtonGetCode, 1602, gives button1602.
QPushButton* MakeButton(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // Enter belongs to the dialog (it checks the code), whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_btnGetCode exists when
// m_countdown receives it. Keep m_countdown declared after the button.
CDlgBillManageGetLevelDelete::CDlgBillManageGetLevelDelete(QWidget* parent)
    : QDialog(parent)
    , m_staticWarning(new QLabel(this))
    , m_editAdminMobile(new QLineEdit(this))
    , m_editCode(new QLineEdit(this))
    , m_btnGetCode(MakeButton(this, QStringLiteral("获取校验码"), ButtonGetCode))
    , m_btnOk(MakeButton(this, QStringLiteral("确  定"), ButtonOk))
    , m_btnCancel(MakeButton(this, QStringLiteral("取  消"), ButtonCancel))
    , m_staticMessage(new QLabel(this))
    , m_countdown(new SmsCodeCountdown(m_btnGetCode, QStringLiteral("重新获取(%1s)")))
{
    setObjectName(QStringLiteral("CDlgBillManageGetLevelDelete"));
    m_staticWarning->setObjectName(QStringLiteral("static1597"));
    m_staticWarning->setWordWrap(true);
    m_editAdminMobile->setObjectName(QStringLiteral("edit1599"));
    m_editCode->setObjectName(QStringLiteral("edit1601"));
    m_staticMessage->setObjectName(QStringLiteral("static1605"));
    AccountDialogKit::ShowInRed(m_staticWarning);
    AccountDialogKit::ShowInRed(m_staticMessage);
    // The message line keeps its room while hidden, so the fields and buttons stay where the user
    // is about to click when a message shows; a long message does not widen the dialog either.
    QSizePolicy messageRoom(QSizePolicy::Ignored, QSizePolicy::Fixed);
    messageRoom.setRetainSizeWhenHidden(true);
    m_staticMessage->setSizePolicy(messageRoom);
    // One text line high, measured in the font the label has at this moment, so a change of its
    // font belongs above this line.
    m_staticMessage->setFixedHeight(m_staticMessage->fontMetrics().height());

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("管理员手机号:"), this), 0, 0);
    form->addWidget(m_editAdminMobile, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("校验码:"), this), 1, 0);
    form->addWidget(m_editCode, 1, 1);
    form->addWidget(m_btnGetCode, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_staticWarning);
    layout->addLayout(form);
    layout->addWidget(m_staticMessage);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_btnGetCode, &QPushButton::clicked, this, &CDlgBillManageGetLevelDelete::OnBnClickedGetCode);
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgBillManageGetLevelDelete::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgBillManageGetLevelDelete::OnBnClickedCancel);
    connect(m_countdown, &SmsCodeCountdown::ticked, this, &CDlgBillManageGetLevelDelete::OnTimer);
    // QLineEdit has no signal for gaining the focus, so the dialog watches the field's events to
    // take an old message away.
    m_editCode->installEventFilter(this);
}

CDlgBillManageGetLevelDelete::~CDlgBillManageGetLevelDelete() = default;

void CDlgBillManageGetLevelDelete::SetWarningText(const QString& text)
{
    m_strWarning = text;
}

// The code request sends this stored string, not the text of the field that shows it.
void CDlgBillManageGetLevelDelete::SetAdminMobile(const QString& mobile)
{
    m_strAdminMobile = mobile;
}

void CDlgBillManageGetLevelDelete::SetModeAndTitle(int mode, const QString& title)
{
    m_nMode = mode;
    m_strTitle = title;
}

// A value that is not one of the listed controls leaves the switch and gives null.
QWidget* CDlgBillManageGetLevelDelete::control(Control id) const
{
    switch (id) {
    case StaticWarning: return m_staticWarning;
    case EditAdminMobile: return m_editAdminMobile;
    case EditCode: return m_editCode;
    case ButtonGetCode: return m_btnGetCode;
    case ButtonOk: return m_btnOk;
    case ButtonCancel: return m_btnCancel;
    case StaticMessage: return m_staticMessage;
    }
    return nullptr;
}

// The widgets are filled on each call, before the window appears, so a dialog that is run again
// shows the texts set last.
int CDlgBillManageGetLevelDelete::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The number is shown for information only and its field is disabled, which leaves the code as the
// one thing to type.
void CDlgBillManageGetLevelDelete::OnInitDialog()
{
    m_staticWarning->setText(m_strWarning);
    m_editAdminMobile->setText(m_strAdminMobile);
    m_editAdminMobile->setEnabled(false);
    m_staticMessage->hide();
    setWindowTitle(m_strTitle);
    m_editCode->setFocus();
}

// The wait starts before the request goes out, so it also covers the time the service takes to
// answer. The user and the number are copied first; the request then reads these locals, and the
// session and message it fills in are read only after CallService() has returned.
void CDlgBillManageGetLevelDelete::OnBnClickedGetCode()
{
    m_nCountdown = SmsCodeCountdown::kSeconds;
    m_countdown->start();
    const int uid = theCurrentUser.uid;
    const QString mobile = m_strAdminMobile;
    QString session;
    QString message;
    const int code = AccountDialogKit::CallService<int>(
        this, [&] { return theWebClient.GetInvoicesMobileCode(uid, mobile, session, message); });
    // The button waits now; the code is typed next.
    m_editCode->setFocus();
    // Only a successful answer replaces the session. After a failure theDeleteSession keeps its
    // former value, so a code received earlier is still checked against the session it belongs to.
    if (code == 0) {
        theDeleteSession = session;
        return;
    }
    // The wait runs on: no new code before it ended.
    platform::ShowMessage(AnswerFailureText(code, message), platform::MsgOk | platform::MsgIconError);
}

// Reached from the button and from Enter. An empty field is answered on the message line without a
// call to the service; a refusal shows the service's reason there and keeps the dialog open.
void CDlgBillManageGetLevelDelete::OnBnClickedOk()
{
    // Sent as typed: a code may begin with zeros.
    const QString typed = m_editCode->text();
    if (typed.isEmpty()) {
        ShowMessageLine(QStringLiteral("请输入验证码"));
        return;
    }
    // Copied before the call, so the check uses the session as it stood when the user confirmed.
    const QString session = theDeleteSession;
    QString message;
    const int code = AccountDialogKit::CallService<int>(
        this, [&] { return theWebClient.CheckMobileCode(session, typed, message); });
    if (code != 0) {
        ShowMessageLine(AnswerFailureText(code, message));
        return;
    }
    // The right is opened before accept() ends the modal loop, so the opener finds it in place
    // when exec() returns Accepted.
    OpenDeleteRight(typed);
    accept();
}

void CDlgBillManageGetLevelDelete::OnBnClickedCancel()
{
    reject();
}

void CDlgBillManageGetLevelDelete::OnEnSetfocusCode()
{
    m_staticMessage->hide();
}

// Keeps the number countdown() reports in step with the running wait.
void CDlgBillManageGetLevelDelete::OnTimer(int secondsLeft)
{
    m_nCountdown = secondsLeft;
}

void CDlgBillManageGetLevelDelete::ShowMessageLine(const QString& text)
{
    m_staticMessage->setText(text);
    m_staticMessage->show();
}

// Qt names the main key Return and the one on the number pad Enter, so both are tested. The line
// edits pass the key on to the dialog, which handles it here; other keys go to QDialog, where
// Escape rejects the dialog.
void CDlgBillManageGetLevelDelete::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnBnClickedOk();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The focus event is only observed: the base class's result is returned, so the field still
// receives it and shows its cursor.
bool CDlgBillManageGetLevelDelete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editCode && event->type() == QEvent::FocusIn)
        OnEnSetfocusCode();
    return QDialog::eventFilter(watched, event);
}
