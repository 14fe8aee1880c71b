#pragma once
// Users and companies as the service writes them into its answers.

#include "standin/model/Companies.h"
#include "standin/model/Users.h"

#include <QJsonObject>

namespace standin::model {

// A user as the user lists and the single-user answers carry it (quota as a JSON text).
QJsonObject UserObject(const User& user);
// A company as the company lists carry it; operators by id with their names when users is given.
QJsonObject CompanyObject(const Company& company, const UserTable* users);
QJsonObject DepartmentObject(const Department& department);

}  // namespace standin::model
