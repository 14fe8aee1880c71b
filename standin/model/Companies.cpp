#include "standin/model/Companies.h"

#include <algorithm>

namespace standin::model {

int CompanyTable::add(Company company)
{
    if (company.orgId == 0) company.orgId = m_nextOrgId;
    m_nextOrgId = std::max(m_nextOrgId, company.orgId + 1);
    const int id = company.orgId;
    m_companies[id] = std::move(company);
    return id;
}

Company* CompanyTable::find(int orgId)
{
    auto it = m_companies.find(orgId);
    return it == m_companies.end() ? nullptr : &it->second;
}

const Company* CompanyTable::find(int orgId) const
{
    auto it = m_companies.find(orgId);
    return it == m_companies.end() ? nullptr : &it->second;
}

const Company* CompanyTable::findByDutyNo(const std::string& dutyNo) const
{
    for (const auto& [id, company] : m_companies)
        if (!dutyNo.empty() && company.dutyNo == dutyNo) return &company;
    return nullptr;
}

bool CompanyTable::remove(int orgId)
{
    if (m_companies.erase(orgId) == 0) return false;
    std::erase_if(m_departments, [orgId](const auto& entry) { return entry.second.orgId == orgId; });
    return true;
}

std::vector<const Company*> CompanyTable::all() const
{
    std::vector<const Company*> list;
    for (const auto& [id, company] : m_companies) list.push_back(&company);
    return list;
}

int CompanyTable::departmentNamed(int orgId, const std::string& name, const std::string& createTime)
{
    for (const auto& [id, department] : m_departments)
        if (department.orgId == orgId && department.name == name) return id;
    const int id = m_nextDepId++;
    m_departments[id] = Department{id, orgId, name, createTime};
    return id;
}

const Department* CompanyTable::department(int depId) const
{
    auto it = m_departments.find(depId);
    return it == m_departments.end() ? nullptr : &it->second;
}

std::vector<Department> CompanyTable::departmentsOf(int orgId) const
{
    std::vector<Department> list;
    for (const auto& [id, department] : m_departments)
        if (department.orgId == orgId) list.push_back(department);
    return list;
}

}  // namespace standin::model
