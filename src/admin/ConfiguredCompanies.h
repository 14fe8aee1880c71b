#pragma once
// The configuration's company list and its department lists as the users page and its dialogs
// use them: name lookups, and reloading them from the service after a change. A company's
// department list is read when a user of it is shown or changed, never all at sign-in. Reloads
// run the requests off the GUI thread with the given window disabled and store the answers on the
// GUI thread.

#include "foundation/UserInfo.h"

#include <QString>
#include <optional>
#include <vector>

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

// Reads the department lists of the companies of the configuration's list whose users name a
// department none of the lists holds (one request per such company, side by side), so that the
// users can be shown with their departments; a company whose list could not be read keeps the
// one it had. Many companies are read with a progress box whose 取消 stops the reads; nothing of
// them is kept then.
void ReadDepartmentsNamedBy(QWidget* busy, const std::vector<UserInfo>& users);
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
