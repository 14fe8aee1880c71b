/*
 * Turns user, company and department records into the JSON objects of the service's answers, field
 * by field, with Q converting the text fields. The functions only read their arguments and keep no
 * state, so the key names written here are what a client has to look for.
 */
#include "standin/model/UserJson.h"
#include "standin/model/RecordText.h"

namespace standin::model {

QJsonObject UserObject(const User& user)
{
    // The password, payee and bank fields are not written. The quota goes out as one string, so a
    // reader has to parse it again.
    return QJsonObject{{"uid", user.uid},
                       {"name", Q(user.name)},
                       {"mobile", Q(user.mobile)},
                       {"email", Q(user.email)},
                       {"depId", user.depId},
                       {"orgId", user.orgId},
                       {"userRole", Q(user.userRole)},
                       {"createTime", Q(user.createTime)},
                       {"quota", Q(user.quota)}};
}

QJsonObject CompanyObject(const Company& company, const UserTable* users)
{
    QJsonObject operators;
    for (int uid : company.operators) {
        // An operator whose name can't be looked up, for want of a table or of the user, is still
        // listed, with an empty name.
        const User* user = users ? users->find(uid) : nullptr;
        // JSON keys are strings, so operator 1001 named "Li" becomes "1001": "Li".
        operators.insert(QString::number(uid), user ? Q(user->name) : QString());
    }
    return QJsonObject{{"orgId", company.orgId},
                       {"setId", company.setId},
                       {"orgName", Q(company.orgName)},
                       {"dutyNo", Q(company.dutyNo)},
                       {"address", Q(company.address)},
                       {"mobile", Q(company.mobile)},
                       {"openingBank", Q(company.openingBank)},
                       {"accountNo", Q(company.accountNo)},
                       {"mome", Q(company.mome)},
                       {"createTime", Q(company.createTime)},
                       {"operator", operators}};
}

QJsonObject DepartmentObject(const Department& department)
{
    // The department's name goes out under the key "department", not "name".
    return QJsonObject{{"depId", department.depId},
                       {"orgId", department.orgId},
                       {"department", Q(department.name)},
                       {"createTime", Q(department.createTime)}};
}

}  // namespace standin::model
