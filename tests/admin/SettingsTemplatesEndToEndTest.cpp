// The real program against the demo stand-in: the demo finance user adds an export template with
// two fields and a fee type on the settings page, and the service keeps both.
#include "SettingsEndToEndFixture.h"
#include "support/Waits.h"

namespace {

using admintest::SettingsEndToEndTest;
using e2etest::ChildProcess;

// Places on the 1920x1080 screen of the finance user's main window.
const QPoint kExportTab(141, 158);
const QPoint kFeeTypeTab(334, 158);
const QPoint kAddTemplateButton(343, 222);
const QPoint kFirstTypeBox(75, 351);         // 增值税专用发票
const QPoint kFirstCandidate(560, 351);      // 录入方式
const QPoint kSaveTemplateButton(1848, 1026);
const QPoint kAddFeeTypeButton(61, 198);

constexpr int kAgency = 100;  // the finance user's company

}  // namespace

TEST_F(SettingsEndToEndTest, TheFinanceUserAddsAnExportTemplateAndAFeeType)
{
    ChildProcess program;
    ASSERT_TRUE(openSettingsAsFinanceUser(program)) << "no main window";

    // 导出设置: 新增, a name, one invoice type, two fields, 保存.
    ASSERT_TRUE(clickAndWaitForRedrawn(kExportTab, kPageArea)) << "the export tab did not show";
    ASSERT_TRUE(clickAndWaitForRedrawn(kAddTemplateButton, kPageArea)) << "新增 did nothing";
    typeText(QStringLiteral("e2e template"));
    ASSERT_TRUE(clickAndWaitForRedrawn(kFirstTypeBox, kPageArea)) << "the invoice type was not ticked";
    // A field taken leaves the candidates: the next one takes its row.
    for (const QPoint& candidate : {kFirstCandidate, kFirstCandidate}) {
        const QImage before = grabScreen();
        doubleClickAt(candidate);
        ASSERT_TRUE(waitForRedrawn(before, kPageArea)) << "the field was not taken";
    }
    clickAt(kSaveTemplateButton.x(), kSaveTemplateButton.y());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !dialogWindow(program.process).isEmpty(); })) << "no message box";
    screenshot(QStringLiteral("settings-templates.png"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilClosed(program)) << "the message box stayed";

    const auto saves = service.requestsFor("/setups/updateExpTemplate");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text("name").value_or(""), "e2etemplate");
    EXPECT_EQ(saves[0].text("invTypeList").value_or(""), "1");
    const auto stored = service.context().model.read([](const standin::model::ModelData& data) {
        return data.settingsSets.templatesOf(kAgency, 1);
    });
    ASSERT_EQ(stored.size(), 3u);  // the two demo templates and the new one
    EXPECT_EQ(stored.back().name, "e2etemplate");
    EXPECT_EQ(stored.back().templateText, "collectionType#录入方式,inputType#业务类型");

    // 发票费用类型设置: 新增 and a name; the dialog's 确定 follows its edit in the tab order.
    ASSERT_TRUE(clickAndWaitForRedrawn(kFeeTypeTab, kPageArea)) << "the fee type tab did not show";
    clickAt(kAddFeeTypeButton.x(), kAddFeeTypeButton.y());
    const QRect nameDialog = waitForDialog(program, "the name dialog");
    ASSERT_FALSE(nameDialog.isEmpty());
    ASSERT_TRUE(waitForKeyboardOn(nameDialog)) << "the name dialog did not take the keyboard";
    typeText(QStringLiteral("e2e-fee"));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("space"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/setups/selInvoiceSetups").size() >= 2; }));
    screenshot(QStringLiteral("settings-feetypes.png"));
    const auto lists = service.requestsFor("/setups/updfeeTypelist");
    ASSERT_EQ(lists.size(), 1u);
    const std::string feeTypes = service.context().model.read([](const standin::model::ModelData& data) {
        const standin::model::Company* agency = data.companies.find(kAgency);
        const standin::model::SettingsSet* set = agency ? data.settingsSets.find(agency->setId) : nullptr;
        return set ? set->feeTypelist : std::string();
    });
    EXPECT_NE(feeTypes.find(R"({"key":"e2e-fee","value":[]})"), std::string::npos) << feeTypes;
}
