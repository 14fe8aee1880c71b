#pragma once
// The real program under Xvfb against the stand-in with the demo agency that "scripts/run"
// serves, signed in as one of its demo users (standin/model/DemoAccounts.cpp).

#include "shell/EndToEndFixture.h"

#include "standin/model/DemoAccounts.h"

namespace e2etest {

class DemoUserEndToEndTest : public EndToEndTest
{
protected:
    DemoUserEndToEndTest()
        : EndToEndTest(true)
    {
    }

    // Starts the program and signs the demo user with that mobile number in; false when the main
    // window did not come. The user's first page is then shown.
    bool signInAsDemoUser(ChildProcess& program, const QString& mobile)
    {
        QString password;
        for (const auto& account : standin::model::DemoAccounts()) {
            if (QString::fromStdString(account.mobile) == mobile)
                password = QString::fromStdString(account.password);
        }
        startProgram(program);
        signIn(program, mobile, password);
        if (::testing::Test::HasFatalFailure() || !waitForMainWindow(program))
            return false;
        return waitForStill();
    }
};

}  // namespace e2etest
