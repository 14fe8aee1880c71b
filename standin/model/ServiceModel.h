#pragma once
// The business data of the stand-in service. Handlers run on one thread per connection, so
// every access goes through read() or write(), which hold the model's lock for the call:
//
//   context.model.write([&](ModelData& data) { data.users.add(user); });
//
// Each entity family keeps its own table in its own file pair under model/; a new family adds
// its table to ModelData.

#include "standin/model/Bills.h"
#include "standin/model/Companies.h"
#include "standin/model/ReferenceData.h"
#include "standin/model/DeletionCodes.h"
#include "standin/model/InvoiceChecks.h"
#include "standin/model/Invoices.h"
#include "standin/model/ScanPages.h"
#include "standin/model/Sessions.h"
#include "standin/model/SettingsSets.h"
#include "standin/model/Users.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin::model {

struct ModelData {
    CompanyTable companies;
    UserTable users;
    Sessions sessions;
    SettingsSetTable settingsSets;
    ReferenceData reference = ReferenceData::Defaults();
    InvoiceTable invoices;
    BillTable bills;
    ScanTable scans;
    CheckRules checkRules;
    DeletionCodes deletionCodes;
};

// The companies a user works on: the user's own company; for a super administrator of an agency
// every client company of the agency, for anyone else those naming the user as an operator.
std::vector<const Company*> CompaniesOf(const ModelData& data, const User& user);

class ServiceModel {
public:
    template <class Work>
    decltype(auto) read(Work&& work) const
    {
        std::lock_guard lock(m_mutex);
        return std::forward<Work>(work)(std::as_const(m_data));
    }
    template <class Work>
    decltype(auto) write(Work&& work)
    {
        std::lock_guard lock(m_mutex);
        ++m_writes;
        return std::forward<Work>(work)(m_data);
    }
    // read(), also handed the count of write() calls so far: a saver tells a changed model from
    // the one it saved last without comparing them.
    template <class Work>
    decltype(auto) readCounted(Work&& work) const
    {
        std::lock_guard lock(m_mutex);
        return std::forward<Work>(work)(std::as_const(m_data), m_writes);
    }

    // "yyyy-MM-dd HH:mm:ss" of now, as the service stamps new records.
    static std::string Timestamp();

private:
    mutable std::mutex m_mutex;
    ModelData m_data;
    unsigned long long m_writes = 0;
};

}  // namespace standin::model
