#pragma once
// The business data of the stand-in service. Handlers run on one thread per connection, so
// every access goes through read(), write() or noteRead(), which hold the model's lock for the
// call (reads share it):
//
//   context.model.write([&](ModelData& data) { data.users.add(user); });
//
// Each entity family keeps its own table in its own file pair under model/; a new family adds
// its table to ModelData.

#include "standin/model/Bills.h"
#include "standin/model/ChangeScope.h"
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
#include <optional>
#include <shared_mutex>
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
// Whether the user works on that company, by the rule above: told from the company and the user
// alone, so that a request about one company costs the same however many the user works on.
bool WorksOn(const Company& company, const User& user);

class ServiceModel {
public:
    template <class Work>
    decltype(auto) read(Work&& work) const
    {
        std::shared_lock lock(m_mutex);
        return std::forward<Work>(work)(std::as_const(m_data));
    }
    // A change of the service's data. Inside a ReadOnlyScope it throws ChangeNeeded instead.
    template <class Work>
    decltype(auto) write(Work&& work)
    {
        ReadOnlyScope::RefuseChange();
        std::unique_lock lock(m_mutex);
        ++m_writes;
        return std::forward<Work>(work)(m_data);
    }
    // What a list read moves on in the demo's own bookkeeping: a check or a recognition under
    // way is finished after a few list reads. Allowed inside a ReadOnlyScope, so such a read
    // stays a read: nothing is written for it. What it moved on is kept with the next change;
    // lost in a kill, it is only done again by the next reads, to the same outcome, since that
    // depends only on the kept records.
    template <class Work>
    decltype(auto) noteRead(Work&& work)
    {
        std::unique_lock lock(m_mutex);
        ++m_notes;
        return std::forward<Work>(work)(m_data);
    }
    // A change of the sessions alone (a sign-in, a sign-out), handed the rest of the data to read.
    // Sessions are never kept on disk, so this is allowed inside a ReadOnlyScope and counts as no
    // change: a sign-in needs no save, and is answered while the disk is full.
    template <class Work>
    decltype(auto) changeSessions(Work&& work)
    {
        std::unique_lock lock(m_mutex);
        return std::forward<Work>(work)(std::as_const(m_data), m_data.sessions);
    }
    // read(), also handed the count of write() and noteRead() calls so far: a saver tells a
    // changed model from the one it saved last without comparing them.
    template <class Work>
    decltype(auto) readCounted(Work&& work) const
    {
        std::shared_lock lock(m_mutex);
        return std::forward<Work>(work)(std::as_const(m_data), m_writes + m_notes);
    }

    // From startUndo() on, remembers the business data as it is, so undo() puts it back while the
    // sessions stay as they are then; stopUndo() forgets it. The tables that grow with the
    // service's use (users, companies) note only the rows the change touches, so a change costs
    // what it changes however many they hold; the others are copied. For one change at a time.
    void startUndo();
    void undo();
    void stopUndo();

    // "yyyy-MM-dd HH:mm:ss" of now, as the service stamps new records.
    static std::string Timestamp();

private:
    mutable std::shared_mutex m_mutex;
    ModelData m_data;
    unsigned long long m_writes = 0;
    unsigned long long m_notes = 0;
    // The data when startUndo() was called, but for the users and companies (left empty).
    std::optional<ModelData> m_undoCopy;
};

}  // namespace standin::model
