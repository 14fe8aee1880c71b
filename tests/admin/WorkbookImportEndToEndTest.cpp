// The real program under Xvfb against the demo stand-in: the super administrator imports a
// company workbook with two good rows and one bad taxpayer number, declines the failed-rows
// workbook and finds the two companies listed. Screenshot "workbook-import.png".

#include "ImportWorkbookFixtures.h"
#include "shell/EndToEndFixture.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

#include <QTemporaryDir>

namespace {

using namespace e2etest;

constexpr QRgb kImportFace = 0x23a36b;  // 导入数据, as scripts/draw-dialog-images draws it

class WorkbookImportEndToEndTest : public EndToEndTest
{
protected:
    WorkbookImportEndToEndTest()
        : EndToEndTest(true)
    {
    }
};

TEST_F(WorkbookImportEndToEndTest, TheSuperAdministratorImportsCompaniesAndDeclinesTheFailedRows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString workbook = folder.filePath(QStringLiteral("companies.xlsx"));
    ASSERT_TRUE(admintest::WriteXlsxFixture(
        workbook, admintest::WithHeadingRows({{"E2E Import One", "91330200MA2IMP0001", "Ningbo"},
                                              {"E2E Import Bad", "9133020000000016"},
                                              {"E2E Import Two", "91330200MA2IMP0002"}})));

    ChildProcess program;
    startProgram(program);
    signIn(program, QStringLiteral("13900000001"), QStringLiteral("demo-admin"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForMainWindow(program)) << "no main window";

    // 导入数据 of the company group, on the right half of 用户管理.
    clickFace(kImportFace, QRect(960, 135, 960, 200), "导入数据");
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(waitForDialog(program, "the open dialog").isEmpty());
    // The file name field has the focus.
    typeText(workbook);
    key(QStringLiteral("Return"));

    ASSERT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/agent/org/addOrg").size() == 1; }))
        << "the good rows were not sent";
    const size_t listsBefore = service.requestsFor("/agent/org/getOrgs").size();
    // "公司录入失败1条,失败数据是否导出Excel?": 否.
    ASSERT_FALSE(waitForDialog(program, "the failed-rows question").isEmpty());
    screenshot(QStringLiteral("workbook-import-question.png"));
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntilClosed(program)) << "the question stayed open";

    const std::string sent = service.requestsFor("/agent/org/addOrg")[0].text("obj").value_or("");
    EXPECT_NE(sent.find("E2E Import One"), std::string::npos);
    EXPECT_NE(sent.find("E2E Import Two"), std::string::npos);
    EXPECT_EQ(sent.find("E2E Import Bad"), std::string::npos);
    // The page read its lists again after the import.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/agent/org/getOrgs").size() > listsBefore; }))
        << "the company list was not read again";
    const bool bothStored = service.context().model.read([](const standin::model::ModelData& data) {
        return data.companies.findByDutyNo("91330200MA2IMP0001") && data.companies.findByDutyNo("91330200MA2IMP0002");
    });
    EXPECT_TRUE(bothStored);
    screenshot(QStringLiteral("workbook-import.png"));

    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    EXPECT_TRUE(program.process.waitForFinished(testsupport::kPatientMs));
}

}  // namespace
