// The users page's company and staff imports stopped by the user while their workbook is read:
// the read stands behind a busy box with its 取消, which ends it at once (the .xls reader process
// killed), imports nothing and leaves the page usable; the reader takes its turn in the helpers'
// one memory budget on these roads too.

#include "ImportWorkbookFixtures.h"
#include "SignedInFixture.h"

#include "admin/CViewUserManage.h"
#include "support/BusyBoxCancel.h"
#include "support/CostlyXlsWorkbook.h"
#include "support/TestEnvironment.h"
#include "support/WholeHelperBudget.h"
#include "support/XlsReadCancel.h"

#include <functional>
#include <memory>

namespace {


// One import of the page: what it runs, and the request that would send its rows.
struct ImportRoad {
    const char* name;
    std::function<int(CViewUserManage&, const QString&)> run;
    std::string sends;
    admintest::WorkbookRows goodRows;  // rows the road sends, to see the page usable afterwards
};

std::vector<ImportRoad> ImportRoads()
{
    const QString agency = QStringLiteral("演示代理记账有限公司");
    return {{"companies", [](CViewUserManage& page, const QString& path) { return page.ImportCompanies(path); },
             "/agent/org/addOrg", {{"好公司", "91330100MA2NEW0009"}}},
            {"staff", [](CViewUserManage& page, const QString& path) { return page.ImportUsers(path); }, "/users/addUser",
             {{agency, "记账一部", "新员工", "13811112222", "new@demo.example"}}}};
}

class ImportReadStopTest : public admintest::SignedInFixture {
protected:
    static void SetUpTestSuite()
    {
        s_costly = testsupport::CostlyXlsWorkbook(testsupport::FreshFolder(QStringLiteral("import-read-stop")), QStringLiteral("costly.xls"));
    }

    void SetUp() override
    {
        SignedInFixture::SetUp();
        ASSERT_FALSE(s_costly.isEmpty());
        folder = testsupport::FreshFolder(QStringLiteral("import-read-stop-road")) + QLatin1Char('/');
        signIn(admintest::kAdmin);
        page = std::make_unique<CViewUserManage>(nullptr, nullptr);
        page->resize(1600, 900);
        page->OnInitialUpdate();
        server.clearRequests();
    }

    // After a stopped read: nothing was sent or asked, and the road imports a good workbook.
    void expectNothingImportedAndThePageUsable(const ImportRoad& road)
    {
        EXPECT_TRUE(server.requestsFor(road.sends).empty()) << road.name;
        // Nothing said of the stopped read: the words heard are those of the good imports before.
        const int said = messages.count();
        EXPECT_EQ(messages.texts().filter(QStringLiteral("导入完成：")).size(), said) << messages.texts().join(u'\n').toStdString();
        EXPECT_TRUE(page->isEnabled());
        EXPECT_TRUE(testsupport::XlsReaders().isEmpty());
        EXPECT_TRUE(testsupport::XlsReaders(true).isEmpty()) << "a reader left unreaped";
        const QString good = folder + QString::fromLatin1(road.name) + QStringLiteral("-good.xlsx");
        ASSERT_TRUE(admintest::WriteFixture(good, admintest::WithHeadingRows(road.goodRows)));
        EXPECT_EQ(road.run(*page, good), 0);
        EXPECT_EQ(server.requestsFor(road.sends).size(), 1u) << road.name;
        // The good workbook's rows were all taken, which the import says.
        ASSERT_EQ(messages.count(), said + 1) << messages.texts().join(u'\n').toStdString();
        EXPECT_TRUE(messages.texts().back().startsWith(QStringLiteral("导入完成："))) << messages.texts().back().toStdString();
    }

    static QString s_costly;
    QString folder;
    std::unique_ptr<CViewUserManage> page;
};

QString ImportReadStopTest::s_costly;

}  // namespace

// The reader busy on a costly workbook: 取消 on the busy box ends the read at once, its reader
// killed, nothing imported, nothing said.
TEST_F(ImportReadStopTest, CancelDuringAnXlsReadKillsItsReaderAndImportsNothing)
{
    for (const ImportRoad& road : ImportRoads()) {
        server.clearRequests();
        testsupport::XlsReadCancel cancel;
        EXPECT_EQ(road.run(*page, s_costly), -1) << road.name;
        ASSERT_TRUE(cancel.Box().Pressed()) << road.name << ": no busy box with 取消 while the reader worked";
        EXPECT_TRUE(cancel.Box().Busy());
        const QStringList shown = cancel.Box().Texts();
        EXPECT_TRUE(shown.contains(QStringLiteral("正在读取导入文件:"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("costly.xls"))) << shown.join(u'|').toStdString();
        EXPECT_TRUE(cancel.ReaderGoneByItself()) << road.name;
        expectNothingImportedAndThePageUsable(road);
    }
}

// A read beyond the helpers' memory budget waits its turn behind the busy box, starting no
// reader; 取消 ends that wait too.
TEST_F(ImportReadStopTest, AReadWaitingItsTurnInTheHelpersBudgetIsStoppedByCancel)
{
    for (const ImportRoad& road : ImportRoads()) {
        server.clearRequests();
        testsupport::WholeHelperBudget everything;
        ASSERT_TRUE(everything.Held());
        bool noReader = false;
        testsupport::BusyBoxCancel cancel(
            [] { return testsupport::WholeHelperBudget::Waiting() == 1; },
            [&] { noReader = testsupport::XlsReaders().isEmpty(); });
        EXPECT_EQ(road.run(*page, s_costly), -1) << road.name;
        ASSERT_TRUE(cancel.Pressed()) << road.name << ": the read did not wait its turn behind a busy box";
        EXPECT_TRUE(noReader) << road.name << ": a reader started beyond the budget";
        EXPECT_EQ(testsupport::WholeHelperBudget::Waiting(), 0);
        everything.Release();
        expectNothingImportedAndThePageUsable(road);
    }
}
