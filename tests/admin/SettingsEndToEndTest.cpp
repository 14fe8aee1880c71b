// The real program against the demo stand-in: the demo finance user switches a check rule on the
// settings page and the service keeps it.
#include "SettingsEndToEndFixture.h"
#include "support/Waits.h"

namespace {

using admintest::SettingsEndToEndTest;
using e2etest::ChildProcess;

// Places on the 1920x1080 screen of the finance user's main window.
const QPoint kCheckTab(225, 158);
const QPoint kRepeatEntryBox(62, 274);
const QPoint kSaveButton(1746, 1017);

// The switch "repeatEntry" of a settings set; -1 when the set or the switch is missing.
int RepeatEntryOf(standin::StandinServer& service, int setId)
{
    return service.context().model.read([setId](const standin::model::ModelData& data) {
        const standin::model::SettingsSet* set = data.settingsSets.find(setId);
        return set && set->switches.count("repeatEntry") ? set->switches.at("repeatEntry") : -1;
    });
}

}  // namespace

TEST_F(SettingsEndToEndTest, TheFinanceUserSwitchesACheckRuleOnTheSettingsPage)
{
    ChildProcess program;
    ASSERT_TRUE(openSettingsAsFinanceUser(program)) << "no main window";
    screenshot(QStringLiteral("settings-scanner.png"));
    ASSERT_TRUE(clickAndWaitForRedrawn(kCheckTab, kPageArea)) << "the check tab did not show";
    screenshot(QStringLiteral("settings-check-tab.png"));
    ASSERT_TRUE(clickAndWaitForRedrawn(kRepeatEntryBox)) << "the box was not ticked off";
    clickAt(kSaveButton.x(), kSaveButton.y());

    // The message box "更新已完成！" is the program's second visible window.
    const auto visibleWindows = [&] {
        return x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                               QString::number(program.process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    };
    EXPECT_TRUE(testsupport::WaitUntil([&] { return visibleWindows() >= 2; })) << "no message box";
    screenshot(QStringLiteral("settings-checks.png"));
    const auto saves = service.requestsFor("/setups/updVerInvoiceSetups");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text("repeatEntry").value_or(""), "0");
    // Every demo settings set starts with the repeat-entry check on; the user's own set now has it off.
    EXPECT_EQ(RepeatEntryOf(service, std::stoi(saves[0].text("setId").value_or("0"))), 0);
    EXPECT_EQ(service.requestsFor("/setups/updInputInvoiceSetups").size(), 1u);
}
