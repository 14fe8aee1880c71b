#pragma once
// The rows of a staff import workbook. A workbook holds the users of one company: the first
// checked row whose company name is in the configuration's company list fixes it, and every
// other name then fails.

#include "admin/ImportRows.h"
#include "foundation/CompanyInfo.h"
#include "foundation/UserInfo.h"

#include <optional>
#include <stop_token>

namespace StaffWorkbookImport {

// The orgId of a user whose company is not resolved yet.
inline constexpr int kUnresolvedOrgId = -1111;

// Checks the rows in order against the companies (the configuration's list). Each user gets
// the role "财务权限"; his company name is compared without its blanks, and kept as written.
class RowChecker
{
public:
    explicit RowChecker(std::vector<CompanyInfo> companies);
    // The user of one row of texts by column; orgId resolved when his row passes.
    UserInfo RowUser(const QStringList& texts) const;
    // Why the user cannot be sent (empty when he can); resolves his orgId on the way.
    QString Check(UserInfo& user);

private:
    std::vector<CompanyInfo> m_companies;
    QString m_workbookCompany;
    int m_workbookOrgId = kUnresolvedOrgId;
    bool m_hasCompany = false;
};

// Reads and checks every data row of the workbook; nothing when it cannot be read, with the
// reader's reason (naming the file) in error, or when stop ended the read.
std::optional<ImportRows<UserInfo>> Read(const QString& path, std::vector<CompanyInfo> companies,
                                         QString* error = nullptr, std::stop_token stop = {});

}  // namespace StaffWorkbookImport
