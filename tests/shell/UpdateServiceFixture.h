#pragma once
// A stand-in serving the update service on a free port, with the web object pointed at it and
// the update texts of the tool object reset.

#include "foundation/CCommonTool.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"

#include <QByteArray>
#include <gtest/gtest.h>

class UpdateServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_UPDATE_URL", QByteArray::fromStdString(server.baseUrl()));
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        theCommonTool.m_strUpdateFolder.clear();
        theCommonTool.m_strUpdateVersion = QStringLiteral("V2.0.5.0_1");
        theCommonTool.m_strUpdateSize = QStringLiteral("1");
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_UPDATE_URL");
        qunsetenv("TALVORIUM_SERVICE_URL");
    }

    standin::UpdateServiceState& update() { return server.context().update; }

    standin::StandinServer server;
    testsupport::ScopedNetworkState online{true};
    testsupport::ScopedMessageResponder messages;
};
