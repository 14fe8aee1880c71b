#include "admin/StaffWorkbookImport.h"

#include "admin/ImportSheetRows.h"
#include "admin/ImportWorkbookLayout.h"
#include "admin/UserManageRoles.h"
#include "foundation/CCommonTool.h"
#include "shell/AccountInputRules.h"

namespace StaffWorkbookImport {

using namespace ImportWorkbookLayout;

RowChecker::RowChecker(std::vector<CompanyInfo> companies)
    : m_companies(std::move(companies))
{
}

UserInfo RowChecker::RowUser(const QStringList& texts) const
{
    UserInfo user;
    // As the sheet holds it, so that a row given back is the row read; the name without its
    // blanks is what names the company.
    user.orgName = texts.value(kStaffOrgName);
    user.department = texts.value(kDepartment);
    user.name = texts.value(kUserName);
    user.mobile = texts.value(kMobile);
    user.email = texts.value(kEmail);
    user.userRole = UserManageRoles::kFinance;
    user.orgId = kUnresolvedOrgId;
    return user;
}

QString RowChecker::Check(UserInfo& user)
{
    const QString companyName = AccountInputRules::WithoutBlanks(user.orgName);
    if (companyName.isEmpty() || user.userRole.isEmpty() || user.department.isEmpty() || user.name.isEmpty())
        return QStringLiteral("数据不完整");
    QString reason;
    if (!theCommonTool.CheckMobileNumber(user.mobile, reason))
        return reason;
    if (!m_hasCompany) {
        for (const CompanyInfo& company : m_companies) {
            if (company.orgName != companyName)
                continue;
            user.orgId = company.orgId;
            m_workbookCompany = company.orgName;
            m_workbookOrgId = company.orgId;
            m_hasCompany = true;
        }
    } else if (companyName == m_workbookCompany) {
        user.orgId = m_workbookOrgId;
    }
    if (user.orgId < 0)
        return QStringLiteral("与公司名称不一致");
    return QString();
}

std::optional<ImportRows<UserInfo>> Read(const QString& path, std::vector<CompanyInfo> companies, QString* error, std::stop_token stop)
{
    std::optional<std::vector<ImportSheetRow>> sheet = ReadImportSheet(path, StaffTitles(), error, std::move(stop));
    if (!sheet)
        return std::nullopt;
    RowChecker checker(std::move(companies));
    ImportRows<UserInfo> rows;
    rows.reserve(sheet->size());
    for (ImportSheetRow& read : *sheet) {
        UserInfo user = checker.RowUser(read.texts);
        QString problem = read.problemReason(StaffTitles().value(read.problemColumn));
        // A date where the mobile number goes is refused, not sent as the number it shows.
        if (problem.isEmpty())
            problem = read.dateReason({kMobile}, StaffTitles());
        QString reason = problem.isEmpty() ? checker.Check(user) : problem;
        // A mobile number shown as a sum of money says so, where it fails as malformed.
        if (problem.isEmpty() && reason == QStringLiteral("手机号格式不正确")) {
            if (const QString formatted = read.formattedDigitsReason(kMobile, StaffTitles().value(kMobile)); !formatted.isEmpty())
                reason = formatted;
        }
        rows.add(std::move(user), std::move(reason), std::move(read.written), read.sheetRow);
    }
    return rows;
}

}  // namespace StaffWorkbookImport
