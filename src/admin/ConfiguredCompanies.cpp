#include "admin/ConfiguredCompanies.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/AccountDialogKit.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

namespace ConfiguredCompanies {

namespace {

using DepartmentLists = std::vector<std::vector<DepartInfo>>;

struct CompaniesAndDepartments
{
    std::vector<CompanyInfo> companies;
    DepartmentLists departments;
};

}  // namespace

QString NameOf(int orgId)
{
    for (const CompanyInfo& company : theConfig.m_vecCompany) {
        if (company.orgId == orgId)
            return company.orgName;
    }
    return {};
}

std::optional<QString> DepartmentNameOf(int depId)
{
    for (const std::vector<DepartInfo>& list : theConfig.m_vecDepartment) {
        for (const DepartInfo& department : list) {
            if (department.depId == depId)
                return department.department;
        }
    }
    return std::nullopt;
}

bool HasDepartmentNamed(const QString& name)
{
    for (const std::vector<DepartInfo>& list : theConfig.m_vecDepartment) {
        for (const DepartInfo& department : list) {
            if (department.department == name)
                return true;
        }
    }
    return false;
}

QString IdList()
{
    QString ids;
    for (const CompanyInfo& company : theConfig.m_vecCompany)
        ids += QString::number(company.orgId) + QLatin1Char(',');
    return ids;
}

void RebuildDepartmentLists(QWidget* busy)
{
    const std::vector<CompanyInfo> companies = theConfig.m_vecCompany;
    theConfig.m_vecDepartment = AccountDialogKit::CallService<DepartmentLists>(
        busy, [companies] { return webservice::FetchDepartmentLists(companies); });
}

void ReloadCompanyList(QWidget* busy)
{
    const int orgId = theCurrentUser.orgId;
    const int uid = theCurrentUser.uid;
    CompaniesAndDepartments loaded = AccountDialogKit::CallService<CompaniesAndDepartments>(busy, [orgId, uid] {
        CompaniesAndDepartments result;
        result.companies = theWebClient.SelOrgSetups(orgId, uid);
        result.departments = webservice::FetchDepartmentLists(result.companies);
        return result;
    });
    // The service answers the same empty list for a failure as for no company at all; an agency
    // always has its own company, so an empty answer keeps what the lists held.
    if (loaded.companies.empty())
        return;
    theConfig.m_vecCompany = std::move(loaded.companies);
    theConfig.m_vecDepartment = std::move(loaded.departments);
}

}  // namespace ConfiguredCompanies
