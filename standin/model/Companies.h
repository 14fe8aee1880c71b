#pragma once
// Client companies (and the agency itself) with their departments.

#include "standin/model/RowJournal.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin::model {

struct Company {
    int orgId = 0;
    int parentId = 0;  // the agency a client company belongs to; 0 for an agency
    int setId = 0;     // its settings set; 0 when it has none
    std::string orgName;
    std::string dutyNo;
    std::string address;
    std::string mobile;
    std::string openingBank;
    std::string accountNo;
    std::string mome;
    std::string createTime;
    std::set<int> operators;  // users who work on the company
};

struct Department {
    int depId = 0;
    int orgId = 0;
    std::string name;
    std::string createTime;
};

class CompanyTable {
public:
    // Stores the company under a new id (or its own when set) and returns the id.
    int add(Company company);
    Company* find(int orgId);
    const Company* find(int orgId) const;
    // The company of lowest id with that (non-empty) taxpayer number; looked up, not searched.
    const Company* findByDutyNo(const std::string& dutyNo) const;
    // Changes a company's taxpayer number; the one way to change it, as findByDutyNo follows it.
    void setDutyNo(int orgId, const std::string& dutyNo);
    bool remove(int orgId);
    // Every company in id order.
    std::vector<const Company*> all() const;

    // The department of that name in the company, created when missing; its id.
    int departmentNamed(int orgId, const std::string& name, const std::string& createTime);
    const Department* department(int depId) const;
    std::vector<Department> departmentsOf(int orgId) const;

    // From startUndo() on, notes each company and department before its first change (a mutable
    // find counts as one), so undo() puts the table back as it was then; stopUndo() forgets them.
    void startUndo();
    void undo();
    void stopUndo();

private:
    // Put the company or department of that id back as it was: removed when it did not exist.
    void PutBackCompany(int orgId, std::optional<Company> before);
    void PutBackDepartment(int depId, std::optional<Department> before);

    std::map<int, Company> m_companies;
    std::unordered_map<std::string, std::set<int>> m_orgIdsByDutyNo;
    std::map<int, Department> m_departments;
    // Each company's departments by name, and their ids in id order: looked up, not searched.
    std::map<int, std::map<std::string, int>> m_departmentsByCompany;
    int m_nextOrgId = 101;
    int m_nextDepId = 501;
    RowJournal<Company> m_companyJournal;
    RowJournal<Department> m_departmentJournal;
};

}  // namespace standin::model
