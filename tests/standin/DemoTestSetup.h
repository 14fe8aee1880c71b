#pragma once
// The demo sign-ins and the service set-up the stand-in's own tests share.

#include "standin/StandinConfig.h"
#include "standin/model/DemoAccounts.h"

#include <QJsonArray>
#include <QJsonObject>

#include <string>

namespace standintest {

inline constexpr const char* kAdmin = "13900000001";
inline constexpr const char* kFinance = "13900000002";
inline constexpr const char* kStaff = "13900000003";
inline constexpr const char* kCashier = "13900000005";

// The demo password of the mobile number; empty for none.
inline std::string PasswordOf(const std::string& mobile)
{
    for (const auto& account : standin::model::DemoAccounts()) {
        if (account.mobile == mobile) return account.password;
    }
    return {};
}

// A service with the demo set, kept in dataDir when one is given.
inline standin::StandinConfig DemoConfig(const std::string& dataDir = {})
{
    standin::StandinConfig config;
    config.demo = true;
    config.dataDir = dataDir;
    return config;
}

// The "data" list of an answer.
inline QJsonArray DataArray(const QJsonObject& answer)
{
    return answer.value("data").toArray();
}

}  // namespace standintest
