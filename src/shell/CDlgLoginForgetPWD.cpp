/*
 * Builds the form for resetting a forgotten password and runs the reset through the web service.
 * The user enters the number and has a code sent through the SMS code row. OnReset then checks the
 * entries locally and passes number, new password, code and the row's session to the service in
 * one call. The row's messages, local refusals and service errors share one status line. The
 * dialog accepts only when the service answers 0.
 */
#include "shell/CDlgLoginForgetPWD.h"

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

namespace {
const QString kPlatform = QStringLiteral("5");
}

CDlgLoginForgetPWD::CDlgLoginForgetPWD(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgLoginForgetPWD"));
    setWindowTitle(QStringLiteral("忘记密码"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    layout->addLayout(form);
    m_mobile = AddLabelledEdit(form, QStringLiteral("手 机 号:"), QStringLiteral("mobile"));
    AcceptDigitsOnly(m_mobile);
    SmsCodeRow::Setup codeRow;
    codeRow.digitsOnly = true;
    codeRow.emptyNumberText = QStringLiteral(" 请输入手机号！");
    codeRow.request = SmsCodeRow::UsersCodeRequest(QStringLiteral("2"));
    m_codeRow = new SmsCodeRow(this, form, m_mobile, std::move(codeRow));
    // The code row creates this edit; the pointer is kept so that OnReset can read the code.
    m_code = m_codeRow->edit();
    m_password = AddLabelledEdit(form, QStringLiteral("密    码:"), QStringLiteral("password"), QLineEdit::Password);
    m_confirmation =
        AddLabelledEdit(form, QStringLiteral("确认密码:"), QStringLiteral("confirmation"), QLineEdit::Password);
    m_status = MakeStatusLine(this);
    layout->addWidget(m_status);
    auto* ok = AddConfirmCancelRow(this, layout, QStringLiteral("确定"), 479, 478);

    // The row's own messages take the same path as this dialog's, so a later text from either
    // replaces the earlier one.
    connect(m_codeRow, &SmsCodeRow::statusChanged, this, &CDlgLoginForgetPWD::showStatus);
    connect(ok, &QAbstractButton::clicked, this, &CDlgLoginForgetPWD::OnReset);
}

QString CDlgLoginForgetPWD::statusText() const
{
    return m_status->text();
}

void CDlgLoginForgetPWD::showStatus(const QString& text)
{
    m_status->setText(text);
}

void CDlgLoginForgetPWD::OnGetCode()
{
    m_codeRow->requestCode();
}

// The first check that fails shows its text and ends the attempt before the service is asked. With
// two different valid passwords and an empty code box the user sees 密码不一致!, as the code is looked
// at last.
void CDlgLoginForgetPWD::OnReset()
{
    const QString mobile = m_mobile->text();
    const QString password = m_password->text();
    const QString confirmation = m_confirmation->text();
    const QString smsCode = m_code->text();
    QString checkMessage;
    if (mobile.isEmpty()) {
        showStatus(QStringLiteral(" 请输入手机号!"));
        return;
    }
    if (!theCommonTool.CheckMobileNumber(mobile, checkMessage)) {
        showStatus(checkMessage);
        return;
    }
    if (password.isEmpty()) {
        showStatus(QStringLiteral("请输入密码!"));
        return;
    }
    if (!AccountInputRules::IsValidPassword(password)) {
        showStatus(QStringLiteral("密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"));
        return;
    }
    if (confirmation != password) {
        showStatus(QStringLiteral("密码不一致!"));
        return;
    }
    if (smsCode.isEmpty()) {
        showStatus(QStringLiteral("请输入验证码!"));
        return;
    }
    // The code goes out as typed: a leading zero is part of it.
    const int code = CallService<int>(this, [&] {
        return theWebClient.ForgetPass(smsCode, mobile, password, m_codeRow->session(), kPlatform);
    });
    // ForgetPass gives back only a number, so the text is looked up from it. The dialog stays open
    // with its entries for another try.
    if (code != 0) {
        showStatus(theCommonTool.GetErrorMessage(code));
        return;
    }
    accept();
}
