#pragma once
// A demo service on a free loopback port for the stand-in's own tests, with a signed-in client
// at hand and the records read straight from its model.

#include "DemoClient.h"
#include "DemoTestSetup.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace standintest {

class DemoServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(standin::LoadDemoData(server.context(), &error)) << error;
        ASSERT_TRUE(server.start(&error)) << error;
    }

    DemoClient signedIn(const std::string& mobile)
    {
        DemoClient client(server);
        EXPECT_TRUE(client.signIn(mobile, PasswordOf(mobile))) << mobile;
        return client;
    }

    std::vector<standin::model::Invoice> invoices()
    {
        return server.context().model.read([](const standin::model::ModelData& data) {
            std::vector<standin::model::Invoice> list;
            for (const auto* invoice : data.invoices.all()) list.push_back(*invoice);
            return list;
        });
    }

    // A bill of the staff user in company 101 that is still being filled.
    int openBillOfStaff()
    {
        return server.context().model.read([](const standin::model::ModelData& data) {
            for (const auto* bill : data.bills.all()) {
                if (bill->uid == 1003 && bill->state == standin::model::kNotSubmitted) return bill->bid;
            }
            return 0;
        });
    }

    standin::StandinServer server{DemoConfig()};
};

inline QJsonObject InvoiceById(const QJsonArray& list, int invId)
{
    for (const QJsonValue& value : list) {
        if (value.toObject().value("invId").toInt() == invId) return value.toObject();
    }
    return {};
}

}  // namespace standintest
