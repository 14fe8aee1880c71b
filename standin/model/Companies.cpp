/*
 * Companies and departments are kept by id, each with an index beside it: company ids by taxpayer
 * number, and department ids by company and name. Changes go through the table so that rows and
 * indexes move together. Before a row is added, changed or removed, its present state is handed to
 * a journal, and undo() uses those states to restore rows, indexes and id counters. The const
 * lookups note nothing, so reading code should prefer them to the mutable find().
 */
#include "standin/model/Companies.h"

#include <algorithm>
#include <utility>

namespace standin::model {

int CompanyTable::add(Company company)
{
    if (company.orgId == 0) company.orgId = m_nextOrgId;
    m_nextOrgId = std::max(m_nextOrgId, company.orgId + 1);
    const int id = company.orgId;
    // The const find() is used because the mutable one would itself note the row as changed. For a
    // new id it yields null, which tells the journal that the company did not exist.
    m_companyJournal.remember(id, std::as_const(*this).find(id));
    if (const auto old = m_companies.find(id); old != m_companies.end()) m_orgIdsByDutyNo[old->second.dutyNo].erase(id);
    m_orgIdsByDutyNo[company.dutyNo].insert(id);
    m_companies[id] = std::move(company);
    return id;
}

Company* CompanyTable::find(int orgId)
{
    auto it = m_companies.find(orgId);
    if (it == m_companies.end()) return nullptr;
    // The caller may write through the returned pointer at any later time, so the row has to be
    // noted now, while it is still unchanged.
    m_companyJournal.remember(orgId, &it->second);
    return &it->second;
}

const Company* CompanyTable::find(int orgId) const
{
    auto it = m_companies.find(orgId);
    return it == m_companies.end() ? nullptr : &it->second;
}

const Company* CompanyTable::findByDutyNo(const std::string& dutyNo) const
{
    if (dutyNo.empty()) return nullptr;
    const auto holders = m_orgIdsByDutyNo.find(dutyNo);
    // Erasing the last holder of a number leaves an empty set behind, so finding the key doesn't
    // prove that a company has it.
    if (holders == m_orgIdsByDutyNo.end() || holders->second.empty()) return nullptr;
    // The set is ordered, so its first element is the lowest id.
    return find(*holders->second.begin());
}

void CompanyTable::setDutyNo(int orgId, const std::string& dutyNo)
{
    // This lookup also notes the company for undo(), with its old number still in place.
    Company* company = find(orgId);
    if (!company || company->dutyNo == dutyNo) return;
    // The index entry must go while the company still carries the old number, since that number is
    // the key.
    m_orgIdsByDutyNo[company->dutyNo].erase(orgId);
    m_orgIdsByDutyNo[dutyNo].insert(orgId);
    company->dutyNo = dutyNo;
}

bool CompanyTable::remove(int orgId)
{
    const auto it = m_companies.find(orgId);
    if (it == m_companies.end()) return false;
    // Must come before the erase, which destroys the row that the pointer refers to.
    m_companyJournal.remember(orgId, &it->second);
    m_orgIdsByDutyNo[it->second.dutyNo].erase(orgId);
    m_companies.erase(it);
    // The departments go with their company, each noted separately so that undo() can bring them
    // back.
    if (const auto named = m_departmentsByCompany.find(orgId); named != m_departmentsByCompany.end()) {
        for (const auto& [name, depId] : named->second) {
            m_departmentJournal.remember(depId, department(depId));
            m_departments.erase(depId);
        }
        m_departmentsByCompany.erase(named);
    }
    return true;
}

std::vector<const Company*> CompanyTable::all() const
{
    std::vector<const Company*> list;
    list.reserve(m_companies.size());
    for (const auto& [id, company] : m_companies) list.push_back(&company);
    return list;
}

int CompanyTable::departmentNamed(int orgId, const std::string& name, const std::string& createTime)
{
    std::map<std::string, int>& named = m_departmentsByCompany[orgId];
    if (const auto found = named.find(name); found != named.end()) return found->second;
    // The first department gets 501, the next 502; asking again for a known name returns above and
    // uses up no id.
    const int id = m_nextDepId++;
    m_departmentJournal.remember(id, nullptr);
    m_departments[id] = Department{id, orgId, name, createTime};
    named.emplace(name, id);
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
    const auto named = m_departmentsByCompany.find(orgId);
    if (named == m_departmentsByCompany.end()) return list;
    // This walk is in name order, hence the sort below.
    for (const auto& [name, depId] : named->second) list.push_back(m_departments.at(depId));
    // In id order, as they were made.
    std::sort(list.begin(), list.end(), [](const Department& a, const Department& b) { return a.depId < b.depId; });
    return list;
}

void CompanyTable::startUndo()
{
    m_companyJournal.start(m_nextOrgId);
    m_departmentJournal.start(m_nextDepId);
}

void CompanyTable::undo()
{
    // Both journals are taken before any row is put back, and the put-back methods work on the
    // maps directly instead of going through the noting find().
    auto companies = m_companyJournal.take();
    auto departments = m_departmentJournal.take();
    if (companies) {
        for (auto& [orgId, company] : companies->rows) PutBackCompany(orgId, std::move(company));
        // Ids given out since startUndo() become free again, as their rows are gone.
        m_nextOrgId = companies->nextId;
    }
    if (departments) {
        for (auto& [depId, department] : departments->rows) PutBackDepartment(depId, std::move(department));
        m_nextDepId = departments->nextId;
    }
}

void CompanyTable::stopUndo()
{
    m_companyJournal.stop();
    m_departmentJournal.stop();
}

void CompanyTable::PutBackCompany(int orgId, std::optional<Company> before)
{
    // Whatever is stored now is dropped first, along with its index entry, whose number may differ
    // from the earlier one. The emplace below depends on this, as it would not overwrite an
    // existing row.
    if (const auto now = m_companies.find(orgId); now != m_companies.end()) {
        m_orgIdsByDutyNo[now->second.dutyNo].erase(orgId);
        m_companies.erase(now);
    }
    if (!before) return;
    m_orgIdsByDutyNo[before->dutyNo].insert(orgId);
    m_companies.emplace(orgId, std::move(*before));
}

void CompanyTable::PutBackDepartment(int depId, std::optional<Department> before)
{
    if (const auto now = m_departments.find(depId); now != m_departments.end()) {
        m_departmentsByCompany[now->second.orgId].erase(now->second.name);
        m_departments.erase(now);
    }
    if (!before) return;
    m_departmentsByCompany[before->orgId][before->name] = depId;
    m_departments.emplace(depId, std::move(*before));
}

}  // namespace standin::model
