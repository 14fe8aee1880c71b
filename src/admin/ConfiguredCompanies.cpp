/*
 * Looks up and refreshes the company and department lists held in theConfig, where
 * m_vecDepartment[i] belongs to m_vecCompany[i]. The functions that call the service give the
 * request its own copies of what it needs and write to theConfig only once the answer is back. As
 * the two lists pair by index alone, each write first brings the department lists to the length of
 * the company list, or replaces both together. A failed read leaves the held lists as they were.
 */
#include "admin/ConfiguredCompanies.h"

#include "admin/PageServiceRead.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/AccountDialogKit.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

#include <unordered_map>
#include <unordered_set>

namespace ConfiguredCompanies {

namespace {

using DepartmentLists = std::vector<std::vector<DepartInfo>>;

// Carries the result of ReloadCompanyList's request back to the caller; departments has one entry
// per company, at the same index.
struct CompaniesAndDepartments
{
    int failureCode = -1;  // of the company list, when it came empty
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

// nullopt tells an unknown id apart from a department whose name is empty.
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

void ReadDepartmentsNamedBy(QWidget* busy, const std::vector<UserInfo>& users)
{
    std::unordered_set<int> knownDepartments;
    for (const std::vector<DepartInfo>& list : theConfig.m_vecDepartment) {
        for (const DepartInfo& department : list)
            knownDepartments.insert(department.depId);
    }
    // With no list holding department 40, a user of company 8 with depId 40 marks company 8 for
    // reading; depId 0 marks nothing. Being a set, it costs one request however many users point
    // to the same company.
    std::unordered_set<int> unread;
    for (const UserInfo& user : users) {
        if (user.depId != 0 && !knownDepartments.count(user.depId))
            unread.insert(user.orgId);
    }
    std::vector<CompanyInfo> companies;
    // A user's orgId that the configuration does not list drops out here, so no request is made
    // for it.
    for (const CompanyInfo& company : theConfig.m_vecCompany) {
        if (unread.count(company.orgId))
            companies.push_back(company);
    }
    if (companies.empty())
        return;
    using ListsRead = std::pair<DepartmentLists, std::vector<char>>;
    const std::optional<ListsRead> answer = ReadForPage<ListsRead>(
        busy, companies.size() > webservice::kDepartmentRequestsAtOnce, QStringLiteral("正在读取部门:"),
        QStringLiteral("%1家公司").arg(companies.size()), [companies] {
            ListsRead result;
            result.first = webservice::FetchDepartmentLists(companies, &result.second);
            return result;
        });
    if (!answer)
        return;
    ListsRead read = std::move(*answer);
    // The configuration's lists may have changed while the requests ran: the lists read go to the
    // companies they were read for.
    std::unordered_map<int, std::size_t> readFor;
    for (std::size_t i = 0; i < companies.size(); ++i) {
        // A company whose flag is zero stays out of the map, so the list it had is kept instead of
        // being overwritten with an empty one.
        if (read.second[i])
            readFor.emplace(companies[i].orgId, i);
    }
    std::vector<std::vector<DepartInfo>>& lists = theConfig.m_vecDepartment;
    // The department lists can be fewer than the companies; the resize adds empty ones so that
    // lists[i] exists for each company.
    lists.resize(theConfig.m_vecCompany.size());
    for (std::size_t i = 0; i < theConfig.m_vecCompany.size(); ++i) {
        const auto found = readFor.find(theConfig.m_vecCompany[i].orgId);
        if (found != readFor.end())
            lists[i] = std::move(read.first[found->second]);
    }
}

int RefreshDepartmentsOf(QWidget* busy, int orgId)
{
    using ListRead = std::pair<int, std::vector<DepartInfo>>;
    ListRead read = AccountDialogKit::CallService<ListRead>(busy, [orgId] {
        ListRead result;
        result.first = theWebClient.ReadDepartments(orgId, result.second);
        return result;
    });
    // Returns before anything in theConfig is touched, which keeps the old list on failure.
    if (read.first != 0)
        return read.first;
    theConfig.m_vecDepartment.resize(theConfig.m_vecCompany.size());
    // Searches by orgId again because the company's position may have changed during the request.
    // The list is copied, not moved, since the loop goes on after a match; if the company is gone,
    // nothing is stored and the result is still 0.
    for (std::size_t i = 0; i < theConfig.m_vecCompany.size(); ++i) {
        if (theConfig.m_vecCompany[i].orgId == orgId)
            theConfig.m_vecDepartment[i] = read.second;
    }
    return 0;
}

int ReloadCompanyList(QWidget* busy, NewCompanies newCompanies)
{
    const int orgId = theCurrentUser.orgId;
    const int uid = theCurrentUser.uid;
    // What the lists held, by company: kept for each company still listed.
    std::unordered_map<int, std::vector<DepartInfo>> known;
    // A company without a department entry is recorded with an empty list. It still counts as
    // known, so the reload does not request its departments.
    for (std::size_t i = 0; i < theConfig.m_vecCompany.size(); ++i) {
        known[theConfig.m_vecCompany[i].orgId] =
            i < theConfig.m_vecDepartment.size() ? theConfig.m_vecDepartment[i] : std::vector<DepartInfo>();
    }
    CompaniesAndDepartments loaded = AccountDialogKit::CallService<CompaniesAndDepartments>(
        busy, [orgId, uid, newCompanies, known = std::move(known)]() mutable {
            CompaniesAndDepartments result;
            result.companies = theWebClient.SelOrgSetups(orgId, uid, &result.failureCode);
            result.departments.resize(result.companies.size());
            // unknown[k] belongs at index unknownAt[k] of the result: for companies 3, 8 and 9
            // with only 3 known, unknownAt is {1, 2}.
            std::vector<CompanyInfo> unknown;
            std::vector<std::size_t> unknownAt;
            for (std::size_t i = 0; i < result.companies.size(); ++i) {
                const auto found = known.find(result.companies[i].orgId);
                if (found != known.end()) {
                    // Moving out of the captured map is possible because the lambda is mutable and
                    // owns it.
                    result.departments[i] = std::move(found->second);
                } else if (newCompanies == NewCompanies::ReadTheirDepartments) {
                    unknown.push_back(result.companies[i]);
                    unknownAt.push_back(i);
                }
            }
            std::vector<std::vector<DepartInfo>> read = webservice::FetchDepartmentLists(unknown);
            // Relies on the lists coming back in the order of unknown, one for each company. With
            // HaveNoDepartments both are empty and the new companies keep their empty lists.
            for (std::size_t i = 0; i < unknownAt.size(); ++i)
                result.departments[unknownAt[i]] = std::move(read[i]);
            return result;
        });
    // The service answers the same empty list for a failure as for no company at all; an agency
    // always has its own company, so an empty answer keeps what the lists held.
    if (loaded.companies.empty())
        return loaded.failureCode != 0 ? loaded.failureCode : -1;
    // Both lists are replaced together, so that no index pairs a company with another one's
    // departments.
    theConfig.m_vecCompany = std::move(loaded.companies);
    theConfig.m_vecDepartment = std::move(loaded.departments);
    return 0;
}

}  // namespace ConfiguredCompanies
