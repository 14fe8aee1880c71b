#pragma once
// The settings page of the real program under Xvfb: the demo agency as "scripts/run" serves it,
// with the demo finance user signed in and 系统设置 open.

#include "shell/EndToEndFixture.h"

#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoBilling.h"
#include "standin/model/ServiceModel.h"

namespace admintest {

class SettingsEndToEndTest : public e2etest::EndToEndTest
{
protected:
    // Seeds the demo agency, starts the program, signs the finance user in and opens the
    // settings page; false when the main window did not come.
    bool openSettingsAsFinanceUser(e2etest::ChildProcess& program)
    {
        service.context().model.write([](standin::model::ModelData& data) {
            standin::model::SeedDemoAccounts(data);
            standin::model::SeedDemoBilling(data, standin::model::kDemoSeed, QDate::currentDate());
        });
        startProgram(program);
        signIn(program, QStringLiteral("13900000002"), QStringLiteral("demo-finance"));
        if (!waitForMainWindow(program) || !waitForStill())
            return false;
        const QImage before = grabScreen();
        clickAt(kSettingsButton.x(), kSettingsButton.y());
        return waitForRedrawn(before, kPageArea);
    }

    // The toolbar button 系统设置 on the finance user's 1920x1080 main window.
    static constexpr QPoint kSettingsButton{558, 78};
    // The page below the toolbar.
    static constexpr QRect kPageArea{0, 120, 1920, 960};
};

}  // namespace admintest
