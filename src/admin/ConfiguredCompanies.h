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

// Rebuilds the department lists, one per company of the configuration's list, in its order; a
// company whose list could not be read keeps the one it had.
void RebuildDepartmentLists(QWidget* busy);
// Reads again the departments of the company with that orgId alone (one request); its list
// stays as it was when the read fails. The answer's code.
int RefreshDepartmentsOf(QWidget* busy, int orgId);

// The departments of companies new to the configuration's list when it is read again.
enum class NewCompanies {
    ReadTheirDepartments,  // read, one request each
    HaveNoDepartments,     // just added by this program: the service holds none for them yet
};
// Reads the configuration's company list again for the signed-in user. The companies it held
// keep their department lists; those of new companies are as newCompanies says. 0 when read; a
// failed read keeps the lists as they were and gives the request's code (AnswerFailureText tells
// it).
int ReloadCompanyList(QWidget* busy, NewCompanies newCompanies = NewCompanies::ReadTheirDepartments);

}  // namespace ConfiguredCompanies
