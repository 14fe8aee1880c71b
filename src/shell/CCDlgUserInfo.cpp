/*
 * Fills its edits from theCurrentUser once, when it is built, and sends the e-mail address back
 * together with the hidden payee fields. OnSave validates the address, runs the request on a
 * worker, copies accepted values into the user record, and then calls the saved handler and
 * closes. Widgets and the user record are read before the worker starts, so the request itself
 * works on copies only.
 */
#include "shell/CCDlgUserInfo.h"

#include "foundation/UserInfo.h"
#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace AccountDialogKit;

CCDlgUserInfo::CCDlgUserInfo(std::function<void()> savedHandler, QWidget* parent)
    : QDialog(parent)
    , m_savedHandler(std::move(savedHandler))
{
    setObjectName(QStringLiteral("CCDlgUserInfo"));
    setWindowTitle(QStringLiteral("个人信息"));
    auto* layout = new QVBoxLayout(this);
    auto* accountGroup = new QGroupBox(QStringLiteral("账户信息"), this);
    auto* accountForm = new QGridLayout(accountGroup);
    layout->addWidget(accountGroup);
    QLineEdit* userName = AddLabelledEdit(accountForm, QStringLiteral("用 户 名:"), QStringLiteral("userName"));
    m_email = AddLabelledEdit(accountForm, QStringLiteral("邮    箱:"), QStringLiteral("email"));
    QLineEdit* company = AddLabelledEdit(accountForm, QStringLiteral("所属公司:"), QStringLiteral("company"));
    QLineEdit* department = AddLabelledEdit(accountForm, QStringLiteral("所属部门:"), QStringLiteral("department"));
    // The payee's account is part of the record the service takes back, but never shown here.
    auto* payeeGroup = new QGroupBox(QStringLiteral("报销人账户信息"), this);
    auto* payeeForm = new QGridLayout(payeeGroup);
    layout->addWidget(payeeGroup);
    m_payee = AddLabelledEdit(payeeForm, QStringLiteral("收 款 人:"), QStringLiteral("payee"));
    m_bank = AddLabelledEdit(payeeForm, QStringLiteral("开 户 行:"), QStringLiteral("bank"));
    m_accountNo = AddLabelledEdit(payeeForm, QStringLiteral("银行账号:"), QStringLiteral("accountNo"));
    // Hiding the group hides its edits as well, but their text can still be read, and OnSave sends
    // it back unchanged.
    payeeGroup->setVisible(false);
    m_status = MakeStatusLine(this);
    layout->addWidget(m_status);
    auto* ok = AddConfirmCancelRow(this, layout, QStringLiteral("确定"), 479, 478);

    // Read-only instead of disabled, so the text can still be selected and copied.
    for (QLineEdit* readOnly : {userName, company, department})
        readOnly->setReadOnly(true);
    userName->setText(theCurrentUser.name);
    m_email->setText(theCurrentUser.email);
    company->setText(theCurrentUser.orgName);
    department->setText(theCurrentUser.department);
    m_payee->setText(theCurrentUser.payee);
    m_bank->setText(theCurrentUser.openingBank);
    m_accountNo->setText(theCurrentUser.accountNo);

    connect(ok, &QAbstractButton::clicked, this, &CCDlgUserInfo::OnSave);
}

QString CCDlgUserInfo::statusText() const
{
    return m_status->text();
}

void CCDlgUserInfo::OnSave()
{
    const QString payee = m_payee->text();
    const QString bank = m_bank->text();
    const QString accountNo = m_accountNo->text();
    const QString email = m_email->text();
    // Tested apart from the format so that an empty field gets its own message; IsValidEmail would
    // refuse it too.
    if (email.isEmpty()) {
        m_status->setText(QStringLiteral("请完善邮箱信息!"));
        return;
    }
    if (!AccountInputRules::IsValidEmail(email)) {
        m_status->setText(QStringLiteral("邮箱格式不正确!"));
        return;
    }
    const QString uid = QString::number(theCurrentUser.uid);
    struct SaveAnswer
    {
        // Starts as a failure, so an answer that was never filled in cannot pass for success.
        int code = -1;
        bool accepted = false;
        QString message;
    };
    // The request runs on a worker; the accepted values reach the signed-in user's record here.
    const SaveAnswer answer = CallService<SaveAnswer>(this, [uid, bank, accountNo, payee, email] {
        SaveAnswer result;
        result.code =
            theWebClient.RequestUpdateOneInfo(uid, bank, accountNo, payee, email, &result.message, &result.accepted);
        return result;
    });
    // Acceptance is judged apart from the code: accepted values are stored even if the code then
    // reports an error and keeps the dialog open. The arguments follow the same order as in the
    // request.
    if (answer.accepted)
        CWebServiceClient::StoreOneInfo(bank, accountNo, payee, email);
    if (answer.code != 0) {
        m_status->setText(answer.message);
        return;
    }
    // The handler is empty by default, and calling an empty std::function throws. It runs after
    // the values are stored, so pages that redraw from the record see the new address.
    if (m_savedHandler)
        m_savedHandler();
    accept();
}
