/*
 * Collects the seven texts of one company, checks them and sends them to the web service, either
 * as a new company or as a change to a stored one. m_company.orgId decides which: it is -1 from
 * the constructor until SetCompany copies another id in. company() joins the stored ids with the
 * texts now in the fields, and OnConfirm uses one such snapshot for both the checks and the
 * request. A problem goes to the message line and leaves the dialog open; code 0 without refusals
 * closes it.
 */
#include "admin/CDlgCompanySetCompanyAdd.h"

#include "admin/CompanyInputRules.h"
#include "foundation/UserInfo.h"
#include "shell/AccountDialogKit.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace AccountDialogKit;

namespace {

// What AddOrg and UpdateOrg hand back.
struct CompanySaveAnswer
{
    // Starts as a failure, since OnConfirm accepts nothing but 0 here.
    int code = -1;
    QString message;
    // Filled by AddOrg only; after UpdateOrg it stays empty and the code alone decides.
    std::vector<QString> refusals;
};

}  // namespace

CDlgCompanySetCompanyAdd::CDlgCompanySetCompanyAdd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgCompanySetCompanyAdd"));
    setWindowTitle(QStringLiteral("新增企业信息"));
    // Marks add mode: OnConfirm calls AddOrg for -1 and UpdateOrg for any other id.
    m_company.orgId = -1;

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_orgName = addField(grid, QStringLiteral("公司名称:"), QStringLiteral("orgName"), QStringLiteral("  请输入公司名称..."));
    m_dutyNo = addField(grid, QStringLiteral("纳税人识别号:"), QStringLiteral("dutyNo"), QStringLiteral("  请输入纳税人识别号..."));
    m_address = addField(grid, QStringLiteral("公司地址:"), QStringLiteral("address"), QStringLiteral("  请输入公司地址..."));
    m_mobile = addField(grid, QStringLiteral("公司电话:"), QStringLiteral("mobile"), QStringLiteral("  请输入公司电话..."));
    m_openingBank = addField(grid, QStringLiteral("开 户 行:"), QStringLiteral("openingBank"), QStringLiteral("  请输入开户行..."));
    m_accountNo = addField(grid, QStringLiteral("开户行账号:"), QStringLiteral("accountNo"), QStringLiteral("  请输入账号..."));
    m_mome = addField(grid, QStringLiteral("备注:"), QStringLiteral("mome"), QStringLiteral("  请输入备注..."));
    m_error = MakeStatusLine(this);
    layout->addWidget(m_error);
    CGdipButton* confirm = AddConfirmCancelRow(this, layout, QStringLiteral("确定"), 479, 478);
    connect(confirm, &QAbstractButton::clicked, this, &CDlgCompanySetCompanyAdd::OnConfirm);
}

QLineEdit* CDlgCompanySetCompanyAdd::addField(QGridLayout* grid, const QString& label, const QString& name,
                                              const QString& cue)
{
    QLineEdit* edit = AddLabelledEdit(grid, label, name);
    edit->setPlaceholderText(cue);
    edit->setMinimumWidth(320);
    return edit;
}

void CDlgCompanySetCompanyAdd::SetCompany(const CompanyInfo& company)
{
    // Kept whole because setId and orgId have no field of their own; company() takes both from
    // here.
    m_company = company;
    m_orgName->setText(company.orgName);
    m_dutyNo->setText(company.dutyNo);
    m_address->setText(company.address);
    m_mobile->setText(company.mobile);
    m_openingBank->setText(company.openingBank);
    m_accountNo->setText(company.accountNo);
    m_mome->setText(company.mome);
    // Only the title depends on the name; which request is sent depends on orgId.
    if (!company.orgName.isEmpty())
        setWindowTitle(QStringLiteral("修改企业信息"));
}

CompanyInfo CDlgCompanySetCompanyAdd::company() const
{
    CompanyInfo company;
    company.setId = m_company.setId;
    company.orgId = m_company.orgId;
    company.orgName = m_orgName->text();
    company.dutyNo = m_dutyNo->text();
    company.address = m_address->text();
    company.mobile = m_mobile->text();
    company.openingBank = m_openingBank->text();
    company.accountNo = m_accountNo->text();
    company.mome = m_mome->text();
    return company;
}

QString CDlgCompanySetCompanyAdd::errorText() const
{
    return m_error->text();
}

void CDlgCompanySetCompanyAdd::OnConfirm()
{
    m_error->clear();
    const CompanyInfo company = this->company();
    QString problem;
    // The chain stops at the first problem, so one message shows at a time. Name and taxpayer
    // number are required, telephone and account number are checked only when filled in, and
    // address, bank and remark are sent as typed.
    if (company.orgName.isEmpty())
        problem = QStringLiteral("请输入公司名称!");
    else if (company.dutyNo.isEmpty())
        problem = QStringLiteral("请输入纳税人识别号!");
    else if (!CompanyInputRules::IsValidTaxpayerNumber(company.dutyNo))
        problem = QStringLiteral("纳税人识别号格式不正确!");
    else if (!company.mobile.isEmpty() && !CompanyInputRules::IsValidTelephone(company.mobile))
        problem = QStringLiteral("联系电话格式不正确！");
    else if (!company.accountNo.isEmpty() && !CompanyInputRules::IsValidAccountNumber(company.accountNo))
        problem = QStringLiteral("账号格式不正确！");
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        return;
    }

    const int uid = theCurrentUser.uid;
    // The request works on copies of the user id and the company, so it reads neither the fields
    // nor theCurrentUser while it runs.
    const CompanySaveAnswer answer = CallService<CompanySaveAnswer>(this, [uid, company] {
        CompanySaveAnswer result;
        if (company.orgId == -1) {
            std::vector<CompanyInfo> refused;
            result.code = theWebClient.AddOrg(uid, {company}, &refused, &result.refusals, &result.message);
        } else {
            result.code = theWebClient.UpdateOrg(uid, company, &result.message);
        }
        return result;
    });
    // Looked at before the code, so a refused company keeps the dialog open even when the code is
    // 0. One company was sent, so the first reason is enough.
    if (!answer.refusals.empty()) {
        m_error->setText(answer.refusals.front());
        return;
    }
    if (answer.code != 0) {
        m_error->setText(answer.message);
        return;
    }
    m_company = company;
    accept();
}
