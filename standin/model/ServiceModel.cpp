/*
 * Gives the model a single-level undo and decides which companies a user works on. Users and
 * companies roll back through their own undo records, the other tables from a full copy.
 */
#include "standin/model/ServiceModel.h"

#include "standin/model/Roles.h"

#include <QDateTime>

#include <utility>

namespace standin::model {

std::string ServiceModel::Timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void ServiceModel::startUndo()
{
    std::unique_lock lock(m_mutex);
    m_data.users.startUndo();
    m_data.companies.startUndo();
    // Both tables are moved out so the copy below skips their rows; they must return before the
    // lock is released.
    UserTable users = std::exchange(m_data.users, UserTable());
    CompanyTable companies = std::exchange(m_data.companies, CompanyTable());
    m_undoCopy = m_data;
    m_data.users = std::move(users);
    m_data.companies = std::move(companies);
}

void ServiceModel::undo()
{
    std::unique_lock lock(m_mutex);
    if (!m_undoCopy) return;
    ++m_writes;
    UserTable users = std::exchange(m_data.users, UserTable());
    CompanyTable companies = std::exchange(m_data.companies, CompanyTable());
    // Sessions are set aside so that undoing a change does not restore older sign-ins.
    Sessions sessions = std::exchange(m_data.sessions, Sessions());
    m_data = *std::exchange(m_undoCopy, std::nullopt);
    m_data.users = std::move(users);
    m_data.companies = std::move(companies);
    m_data.sessions = std::move(sessions);
    m_data.users.undo();
    m_data.companies.undo();
}

void ServiceModel::stopUndo()
{
    std::unique_lock lock(m_mutex);
    m_undoCopy.reset();
    m_data.users.stopUndo();
    m_data.companies.stopUndo();
}

}  // namespace standin::model

namespace standin::model {

// An agency's super administrator also reaches its clients: orgId 5 matches a company with
// parentId 5. A parentId of 0 means no agency.
bool WorksOn(const Company& company, const User& user)
{
    const bool own = company.orgId == user.orgId;
    const bool clientOfAgency = company.parentId != 0 && company.parentId == user.orgId;
    return own || (user.userRole == kRoleSuperAdmin && clientOfAgency) || company.operators.count(user.uid) != 0;
}

// The pointers refer into data and must not outlive its company rows.
std::vector<const Company*> CompaniesOf(const ModelData& data, const User& user)
{
    std::vector<const Company*> list;
    for (const Company* company : data.companies.all()) {
        if (WorksOn(*company, user)) list.push_back(company);
    }
    return list;
}

}  // namespace standin::model
