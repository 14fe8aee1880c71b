/*
 * Builds the form for activating an account and runs it in two service calls: one checks number
 * and code, the other registers the password. A code text of six characters starts the check at
 * once, which fills company, name and e-mail address and moves the focus to the password.
 * OnActivate repeats that check before it looks at the password and registers. Both calls use the
 * number stripped by WithoutBlanks, and the dialog accepts only when registration answers 0.
 */
#include "shell/CDlgLoginRegisterUser.h"

#include "foundation/CCommonTool.h"
#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "shell/SmsCodeRow.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountDialogKit;
using AccountInputRules::WithoutBlanks;

namespace {
const QString kPlatform = QStringLiteral("5");
const QString kPasswordRuleText = QStringLiteral("密码需由6-16位数字,字母,符号(._!@#$&*-)组成!");
}

CDlgLoginRegisterUser::CDlgLoginRegisterUser(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgLoginRegisterUser"));
    setWindowTitle(QStringLiteral("激活账号"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    layout->addLayout(form);
    m_mobile = AddLabelledEdit(form, QStringLiteral("手 机 号:"), QStringLiteral("mobile"));
    AcceptDigitsOnly(m_mobile);
    SmsCodeRow::Setup codeRow;
    codeRow.numberWithoutBlanks = true;
    codeRow.emptyNumberText = QStringLiteral("请输入手机号！");
    codeRow.malformedNumberText = QStringLiteral("手机号格式不正确!");
    codeRow.request = SmsCodeRow::UsersCodeRequest(QStringLiteral("1"));
    m_codeRow = new SmsCodeRow(this, form, m_mobile, std::move(codeRow));
    m_code = m_codeRow->edit();
    m_company = AddLabelledEdit(form, QStringLiteral("公司名称: "), QStringLiteral("company"));
    m_name = AddLabelledEdit(form, QStringLiteral("姓    名:"), QStringLiteral("name"));
    m_email = AddLabelledEdit(form, QStringLiteral("邮    箱:"), QStringLiteral("email"));
    m_password = AddLabelledEdit(form, QStringLiteral("密    码:"), QStringLiteral("password"), QLineEdit::Password);
    m_confirmation =
        AddLabelledEdit(form, QStringLiteral("确认密码:"), QStringLiteral("confirmation"), QLineEdit::Password);
    // Company and name are for display only: checkCode fills them, and RegisterUser is not given
    // them.
    m_company->setEnabled(false);
    m_name->setEnabled(false);
    m_status = MakeStatusLine(this);
    layout->addWidget(m_status);
    auto* activate = AddConfirmCancelRow(this, layout, QStringLiteral("激活"), 496, 497);

    connect(m_codeRow, &SmsCodeRow::statusChanged, this, &CDlgLoginRegisterUser::showStatus);
    // textChanged also fires for pasted text, so a pasted code of six characters is checked
    // without further typing.
    connect(m_code, &QLineEdit::textChanged, this, &CDlgLoginRegisterUser::onCodeEdited);
    connect(activate, &QAbstractButton::clicked, this, &CDlgLoginRegisterUser::OnActivate);
}

QString CDlgLoginRegisterUser::statusText() const
{
    return m_status->text();
}

void CDlgLoginRegisterUser::showStatus(const QString& text)
{
    m_status->setText(text);
}

void CDlgLoginRegisterUser::OnGetCode()
{
    m_codeRow->requestCode();
}

// Shared by onCodeEdited and OnActivate. On false a status text has been set and the three fields
// keep what they held, for instance the values of an earlier successful check; on true they hold
// the service's current answer.
bool CDlgLoginRegisterUser::checkCode()
{
    const QString mobile = WithoutBlanks(m_mobile->text());
    const QString smsCode = WithoutBlanks(m_code->text());
    if (mobile.isEmpty() || smsCode.isEmpty()) {
        showStatus(QStringLiteral("请输入手机号或验证码!"));
        return false;
    }
    // The service call fills these; they reach the form only after a 0 answer.
    QString company, name, email, message;
    const int code = CallService<int>(this, [&] {
        return theWebClient.CheckCode(mobile, smsCode, m_codeRow->session(), kPlatform, &company, &name, &email, &message);
    });
    if (code != 0) {
        showStatus(message);
        return false;
    }
    // A value the service does not hold is shown (and later sent) empty.
    m_company->setText(company);
    m_name->setText(name);
    m_email->setText(email);
    return true;
}

// Five characters do nothing and the sixth triggers the service call. The focus moves on only
// after a successful check, so a refused code can be corrected in place.
void CDlgLoginRegisterUser::onCodeEdited(const QString& code)
{
    if (code.size() == 6 && checkCode())
        m_password->setFocus();
}

// The order differs from a purely local check: number first, then the code with the service, then
// the password. A press with a wrongly formed password therefore still costs a CheckCode call.
void CDlgLoginRegisterUser::OnActivate()
{
    const QString mobile = WithoutBlanks(m_mobile->text());
    const QString password = WithoutBlanks(m_password->text());
    const QString confirmation = WithoutBlanks(m_confirmation->text());
    if (mobile.isEmpty()) {
        showStatus(QStringLiteral("请输入手机号!"));
        return;
    }
    QString checkMessage;
    if (!theCommonTool.CheckMobileNumber(mobile, checkMessage)) {
        showStatus(checkMessage);
        return;
    }
    // This text replaces the one checkCode has just put in the status line.
    if (!checkCode()) {
        showStatus(QStringLiteral("请输入有效验证码"));
        return;
    }
    if (password.isEmpty()) {
        showStatus(QStringLiteral("请输入密码信息!"));
        return;
    }
    if (!AccountInputRules::IsValidPassword(password)) {
        showStatus(kPasswordRuleText);
        return;
    }
    // Both sides were stripped by WithoutBlanks above, so a difference that it removes does not
    // count as a mismatch.
    if (confirmation != password) {
        showStatus(QStringLiteral("密码不一致!"));
        return;
    }
    // Read after checkCode has filled the field, so the address sent is the one the service
    // returned, possibly empty.
    const QString email = m_email->text();
    QString message;
    const int code = CallService<int>(
        this, [&] { return theWebClient.RegisterUser(mobile, password, email, kPlatform, &message); });
    // Here the service supplies the error text itself. The dialog stays open, and another press
    // runs all checks again, the code check included.
    if (code != 0) {
        showStatus(message);
        return;
    }
    accept();
}
