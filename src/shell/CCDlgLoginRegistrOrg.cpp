/*
 * Lays out a company form and a person form side by side, then sends both in a single registration
 * call. The SMS code has its own helper, SmsCodeRow, which requests the code and keeps the session
 * that OnRegister sends along with it. Messages from the code row, the password comparison and the
 * service all end in the same status label through showStatus. The dialog stays open with its
 * input until a registration succeeds or the user cancels.
 */
#include "shell/CCDlgLoginRegistrOrg.h"

#include "foundation/CCommonTool.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "shell/SmsCodeRow.h"
#include "uikit/CGdipButton.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountDialogKit;
using AccountInputRules::WithoutBlanks;

namespace {

// The stars stand right after their edits; the code row's button follows its star.
constexpr int kStarColumn = 2;
// AddLabelledEdit fills columns 0 and 1 and the star takes 2, so the button cannot use the default
// column 2 of AddGetCodeButton.
constexpr int kGetCodeColumn = 3;

// Marks a required field with a red star beside its edit.
void MarkRequired(QGridLayout* form, QWidget* parent)
{
    auto* star = new QLabel(QStringLiteral("*"), parent);
    star->setObjectName(QStringLiteral("requiredMark"));
    AccountDialogKit::ShowInRed(star);
    // Uses the last row of the form, so it must be called right after the row it marks and before
    // the next one is added.
    form->addWidget(star, form->rowCount() - 1, kStarColumn);
}

}  // namespace

CCDlgLoginRegistrOrg::CCDlgLoginRegistrOrg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CCDlgLoginRegistrOrg"));
    setWindowTitle(QStringLiteral("企业账户注册"));
    auto* layout = new QVBoxLayout(this);
    // The two groups side by side scroll where the screen is narrower than they are (a laptop
    // screen scaled to 200 %); the message line and the buttons stay in sight below them.
    auto* body = new QWidget;
    auto* groups = new QHBoxLayout(body);
    // Without this the groups would be indented by a second set of margins inside the dialog's
    // own.
    groups->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new uikit::ScrollingBody(body, this), 1);
    auto* companyGroup = new QGroupBox(QStringLiteral("公司信息"), body);
    auto* companyForm = new QGridLayout(companyGroup);
    groups->addWidget(companyGroup);
    m_orgName = AddLabelledEdit(companyForm, QStringLiteral("公司名称:"), QStringLiteral("orgName"));
    MarkRequired(companyForm, companyGroup);
    m_dutyNo = AddLabelledEdit(companyForm, QStringLiteral("税    号:"), QStringLiteral("dutyNo"));
    MarkRequired(companyForm, companyGroup);
    m_address = AddLabelledEdit(companyForm, QStringLiteral("公司地址:"), QStringLiteral("address"));
    m_orgPhone = AddLabelledEdit(companyForm, QStringLiteral("公司电话:"), QStringLiteral("orgMobile"));
    m_bank = AddLabelledEdit(companyForm, QStringLiteral("开 户 行:"), QStringLiteral("openingBank"));
    m_accountNo = AddLabelledEdit(companyForm, QStringLiteral("银行账号:"), QStringLiteral("accountNo"));

    auto* personGroup = new QGroupBox(QStringLiteral("个人信息"), body);
    auto* personForm = new QGridLayout(personGroup);
    groups->addWidget(personGroup);
    m_userName = AddLabelledEdit(personForm, QStringLiteral("姓   名:"), QStringLiteral("userName"));
    MarkRequired(personForm, personGroup);
    m_email = AddLabelledEdit(personForm, QStringLiteral("邮    箱:"), QStringLiteral("email"));
    m_mobile = AddLabelledEdit(personForm, QStringLiteral("手 机 号:"), QStringLiteral("userPhone"));
    AcceptDigitsOnly(m_mobile);
    MarkRequired(personForm, personGroup);
    SmsCodeRow::Setup codeRow;
    codeRow.label = QStringLiteral("校 验 码:");
    codeRow.objectName = QStringLiteral("mobileCode");
    codeRow.digitsOnly = true;
    codeRow.buttonColumn = kGetCodeColumn;
    codeRow.numberWithoutBlanks = true;
    // Captures nothing, so the call does not depend on the dialog or its widgets; the number comes
    // in as an argument.
    codeRow.request = [](const QString& mobile, QString* session, QString* message) {
        return theWebClient.GetRegisterMobileCode(mobile, session, message);
    };
    // Needs m_mobile to exist already, and has to be built here, between the mobile and password
    // rows: its row must be the last one when the star is added below. codeRow is moved from and
    // must not be read afterwards.
    m_codeRow = new SmsCodeRow(this, personForm, m_mobile, std::move(codeRow));
    m_code = m_codeRow->edit();
    MarkRequired(personForm, personGroup);
    m_password = AddLabelledEdit(personForm, QStringLiteral("密   码:"), QStringLiteral("passwd"), QLineEdit::Password);
    MarkRequired(personForm, personGroup);
    m_confirmation =
        AddLabelledEdit(personForm, QStringLiteral("确认密码:"), QStringLiteral("confirmation"), QLineEdit::Password);
    MarkRequired(personForm, personGroup);

    // Made by hand instead of with MakeStatusLine, so the text keeps the normal colour and the
    // label's default alignment.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    ReserveStatusRows(m_status);
    layout->addWidget(m_status);
    auto* registerButton = AddConfirmCancelRow(this, layout, QStringLiteral("注册"), 498, 497);

    connect(m_codeRow, &SmsCodeRow::statusChanged, this, &CCDlgLoginRegistrOrg::showStatus);
    connect(registerButton, &QAbstractButton::clicked, this, &CCDlgLoginRegistrOrg::OnRegister);
    // Comes last, when the groups, the status label and the buttons are all in the layout.
    uikit::ResizeToScreen(*this);
}

QString CCDlgLoginRegistrOrg::statusText() const
{
    return m_status->text();
}

void CCDlgLoginRegistrOrg::showStatus(const QString& text)
{
    m_status->setText(text);
}

// Leaves the whole request to the code row, whose reports come back through statusChanged.
void CCDlgLoginRegistrOrg::OnGetCode()
{
    m_codeRow->requestCode();
}

// Checks the input in two steps, empty fields first and then the password pair, before the service
// is called. Each early return leaves the dialog open with what was typed.
void CCDlgLoginRegistrOrg::OnRegister()
{
    // Blanks go before the test, so a field holding only spaces counts as empty. The stripped
    // texts are also the ones that are sent.
    const QString smsCode = WithoutBlanks(m_code->text());
    const QString userName = WithoutBlanks(m_userName->text());
    const QString password = WithoutBlanks(m_password->text());
    const QString confirmation = WithoutBlanks(m_confirmation->text());
    if (smsCode.isEmpty() || userName.isEmpty() || password.isEmpty() || confirmation.isEmpty()) {
        platform::ShowMessage(QStringLiteral("必填项不能为空!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    const QString orgName = WithoutBlanks(m_orgName->text());
    const QString dutyNo = WithoutBlanks(m_dutyNo->text());
    const QString mobile = WithoutBlanks(m_mobile->text());
    // These four and the e-mail address are sent as typed, so spaces inside an address survive.
    const QString address = m_address->text();
    const QString orgPhone = m_orgPhone->text();
    const QString bank = m_bank->text();
    const QString accountNo = m_accountNo->text();
    const QString email = m_email->text();
    // Both sides are already stripped, so "abc 123" and "abc123" count as the same password.
    if (password != confirmation) {
        showStatus(QStringLiteral("密码不一致,请重新填写!"));
        return;
    }
    // The request writes the service's message through a pointer to this local, which is read only
    // after CallService has returned the code.
    QString message;
    const int code = CallService<int>(this, [&] {
        return theWebClient.AdminRegister(orgName, dutyNo, address, orgPhone, bank, accountNo, email, mobile, smsCode,
                                          m_codeRow->session(), userName, password, &message);
    });
    // Any code other than 0 is a failure, explained to the user by the service's own message.
    if (code != 0) {
        showStatus(message);
        return;
    }
    // The box is answered first and the dialog closes after it, with the accepted result the
    // caller can test.
    platform::ShowMessage(QStringLiteral("注册成功!"), platform::MsgOk);
    accept();
}
