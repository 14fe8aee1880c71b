#pragma once
// The settings pages against the stand-in's demo agency: the finance user signed in, the
// settings set of company 101 fetched, and helpers to read back what the pages sent.

#include "standin/model/DemoAccounts.h"
#include "webservice/WebServiceFixture.h"

#include "foundation/UserInfo.h"
#include "shell/ShellTestHelpers.h"

#include <QAbstractButton>
#include <QWidget>

class SettingsFixture : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.context().model.write([](standin::model::ModelData& data) { standin::model::SeedDemoAccounts(data); });
        theConfig.m_InvoiceSetups = InvoiceSetups{};
        QString msg;
        ASSERT_EQ(theWebClient.Login("13900000002", "demo-finance", "5", &theCurrentUser, &msg), 0) << msg.toStdString();
        ASSERT_EQ(theWebClient.SelInvoiceSetups(kCompany), 0);
        server.clearRequests();
    }

    // The field names of the one request sent to the path, in order, with their texts.
    std::vector<std::pair<std::string, std::string>> FieldsSentTo(const std::string& path) const
    {
        std::vector<std::pair<std::string, std::string>> fields;
        const auto requests = server.requestsFor(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        if (requests.empty())
            return fields;
        for (const standin::FormField& field : requests.back().fields)
            fields.emplace_back(field.name, requests.back().text(field.name).value_or(""));
        return fields;
    }

    std::string Sent(const std::string& path, const std::string& field) const
    {
        const auto requests = server.requestsFor(path);
        return requests.empty() ? std::string("<none>") : requests.back().text(field).value_or("<missing>");
    }

    static constexpr int kCompany = 101;
};

// The first child button (check box, radio, push button) with that caption.
template <class Button = QAbstractButton>
Button* ButtonNamed(const QWidget& parent, const QString& caption)
{
    for (Button* button : parent.findChildren<Button*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}
