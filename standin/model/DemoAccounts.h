#pragma once
// The demo agency: its client companies with departments and one user per role, with known
// passwords so that a new user can sign in (listed by talvorium-standin --help).

#include "standin/model/ServiceModel.h"

#include <string>
#include <vector>

namespace standin::model {

struct DemoAccount {
    std::string mobile;
    std::string password;
    std::string role;
    std::string name;
};

const std::vector<DemoAccount>& DemoAccounts();
// An employee the agency has created whose account is not activated yet (it has no password), so
// that the activation dialog can be tried; after the activation the program refuses the role.
const DemoAccount& InactiveDemoAccount();
// Adds the agency, its companies, departments and the demo users. Deterministic: the same ids
// every time.
void SeedDemoAccounts(ModelData& data);
// Gives every client company staff of its own, people without a sign-in whom the agency files
// bills for: the reimbursers its bills name and pay. Seeded after the demo invoices and bills
// were drawn, which stay as they were. Companies not there are skipped.
void SeedClientStaff(ModelData& data);
// Adds the not yet activated employee, with the longest e-mail address of the demo, to a client
// company that has users already. Seeded after the demo bills, whose invoices it does not change.
void SeedInactiveDemoUser(ModelData& data);

}  // namespace standin::model
