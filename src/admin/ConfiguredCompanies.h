#pragma once
// The configuration's company list and its department lists as the users page and its dialogs
// use them: name lookups, and reloading them from the service after a change. Reloads run the
// requests off the GUI thread with the given window disabled and store the answers on the GUI
// thread.

#include <QString>
#include <optional>

class QWidget;

namespace ConfiguredCompanies {

// The orgName of the configuration's company with that orgId; empty when there is none.
QString NameOf(int orgId);
// The name of the department with that depId in the configuration's department lists.
std::optional<QString> DepartmentNameOf(int depId);
// Whether any of the configuration's department lists holds a department of that name.
bool HasDepartmentNamed(const QString& name);
// The configuration's company ids, each followed by a comma ("3,8,"); empty without companies.
QString IdList();

// Rebuilds the department lists, one per company of the configuration's list, in its order.
void RebuildDepartmentLists(QWidget* busy);
// Reads the configuration's company list again for the signed-in user, then its departments.
void ReloadCompanyList(QWidget* busy);

}  // namespace ConfiguredCompanies
