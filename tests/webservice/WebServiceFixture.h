#pragma once
// A stand-in on a free port with the web object pointed at it, on line, before sign-in.

#include "foundation/CGlobalConfig.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/SessionEnding.h"

#include <gtest/gtest.h>

class WebServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        theConfig.m_strAccessToken.clear();
        theConfig.m_nIsWriteLog = 0;
        theWebClient.SetSessionId({});
        g_bSessionEndShown = false;
        // Stands in for the shell: the box, then the close.
        m_previousAnnouncer = webservice::SetSessionEndAnnouncer([this](const QString& text) {
            webservice::ShowSessionEndBox(text);
            ++closeRequests;
        });
    }
    void TearDown() override
    {
        webservice::SetSessionEndAnnouncer(m_previousAnnouncer);
        qunsetenv("TALVORIUM_SERVICE_URL");
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
    testsupport::ScopedMessageResponder boxes;
    std::atomic<int> closeRequests{0};

private:
    webservice::SessionEndAnnouncer m_previousAnnouncer;
};
