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
// Adds the agency, its companies, departments and the demo users. Deterministic: the same ids
// every time.
void SeedDemoAccounts(ModelData& data);

}  // namespace standin::model
