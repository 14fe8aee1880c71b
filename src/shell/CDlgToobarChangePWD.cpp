/*
 * Collects an old and a new password and asks the web service to change the account's password.
 * The constructor builds the form and connects the confirm button to OnChange. That method checks
 * the texts in turn, stops at the first one refused and puts the reason on the status line. The
 * dialog accepts itself when the service answers 0; otherwise it stays open with the typed texts
 * kept, so the user can try again.
 */
#include "shell/CDlgToobarChangePWD.h"

#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace AccountDialogKit;

CDlgToobarChangePWD::CDlgToobarChangePWD(const QString& account, QWidget* parent)
    : QDialog(parent)
    , m_account(account)
{
    setObjectName(QStringLiteral("CDlgToobarChangePWD"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    layout->addLayout(form);
    QLineEdit* accountEdit = AddLabelledEdit(form, QStringLiteral("账    号:"), QStringLiteral("account"));
    // Display only: the request takes the account from m_account.
    accountEdit->setText(account);
    accountEdit->setReadOnly(true);
    m_oldPassword =
        AddLabelledEdit(form, QStringLiteral("旧 密 码:"), QStringLiteral("oldPassword"), QLineEdit::Password);
    m_newPassword =
        AddLabelledEdit(form, QStringLiteral("新 密 码:"), QStringLiteral("newPassword"), QLineEdit::Password);
    m_confirmation =
        AddLabelledEdit(form, QStringLiteral("确认密码:"), QStringLiteral("confirmation"), QLineEdit::Password);
    m_status = MakeStatusLine(this);
    layout->addWidget(m_status);
    auto* ok = AddConfirmCancelRow(this, layout, QStringLiteral("确定"), 479, 478);

    connect(ok, &QAbstractButton::clicked, this, &CDlgToobarChangePWD::OnChange);
}

QString CDlgToobarChangePWD::statusText() const
{
    return m_status->text();
}

void CDlgToobarChangePWD::showStatus(const QString& text)
{
    m_status->setText(text);
}

void CDlgToobarChangePWD::OnChange()
{
    const QString oldPassword = m_oldPassword->text();
    const QString newPassword = m_newPassword->text();
    if (oldPassword.isEmpty()) {
        showStatus(QStringLiteral("请输入旧密码!"));
        return;
    }
    // The old password is left to the service: an account made before the rule existed must
    // still be able to change to a password that keeps it.
    if (newPassword.isEmpty()) {
        showStatus(QStringLiteral("请输入新密码!"));
        return;
    }
    if (!AccountInputRules::IsValidPassword(newPassword)) {
        showStatus(QStringLiteral("新密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"));
        return;
    }
    // The comparison is exact and case-sensitive: "Abc123" after "abc123" counts as a new password
    // here.
    if (newPassword == oldPassword) {
        showStatus(QStringLiteral("新密码不能与旧密码一致!"));
        return;
    }
    // newPassword is not empty by now, so an empty confirmation is refused here too.
    if (m_confirmation->text() != newPassword) {
        showStatus(QStringLiteral("新密码不一致!"));
        return;
    }
    QString message;
    // The lambda holds references to these locals and fills message, so message is read only after
    // CallService has returned the code.
    const int code = CallService<int>(this, [&] {
        return theWebClient.ChangePwd(m_account, oldPassword, newPassword, QStringLiteral("5"), &message);
    });
    if (code != 0) {
        showStatus(message);
        return;
    }
    accept();
}
