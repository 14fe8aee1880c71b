// What the users page's company and staff imports give back and say when a part of their rows
// meets a service that refuses it whole, a service that refuses one row, the user's 取消, a
// connection that breaks off or a service that stays silent; and what the page shows and asks for
// after an import. The failed-rows workbooks are read back by openpyxl.

#include "ImportWorkbookFixtures.h"
#include "PageHelpers.h"
#include "SignedInFixture.h"

#include "admin/CViewUserManage.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "admin/ImportWorkbookLayout.h"
#include "foundation/AnswerFailureText.h"
#include "platform/Clock.h"
#include "support/HandMadeXlsx.h"
#include "support/OpenpyxlCells.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CListCtrlCl.h"
#include "webservice/SessionEnding.h"
#include "webservice/TransferLimits.h"
#include "standin/model/ServiceModel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

using admintest::WithHeadingRows;
using standin::ScriptedAnswer;

const QString kAgency = QStringLiteral("演示代理记账有限公司");
constexpr int kDepartmentColumn = 2;
constexpr int kMobileColumn = 4;

// Sets the transfer limits for the test's life.
class ScopedTransferLimits {
public:
    explicit ScopedTransferLimits(const std::function<void(webservice::TransferLimits&)>& change)
        : m_before(webservice::CurrentTransferLimits())
    {
        webservice::TransferLimits limits = m_before;
        change(limits);
        webservice::SetTransferLimits(limits);
    }
    ~ScopedTransferLimits() { webservice::SetTransferLimits(m_before); }

private:
    webservice::TransferLimits m_before;
};

// The rows of a failed-rows workbook under its description and titles, as openpyxl reads their
// values.
std::vector<QStringList> FailedRowsByOpenpyxl(const QString& path)
{
    QString error;
    const auto cells = testsupport::OpenpyxlCells(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    std::vector<QStringList> rows;
    for (std::size_t row = ImportWorkbookLayout::kFirstDataRow; row < cells.size(); ++row) {
        rows.emplace_back();
        for (const testsupport::OpenpyxlCell& cell : cells[row])
            rows.back() << cell.value;
    }
    return rows;
}

// count staff rows of the agency, each with an e-mail address of its own, the first mobile
// number `firstMobile`.
admintest::WorkbookRows StaffRows(int count, qint64 firstMobile)
{
    admintest::WorkbookRows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({kAgency, QStringLiteral("记账一部"), QStringLiteral("分批员工%1").arg(i), QString::number(firstMobile + i),
                        QStringLiteral("staff%1@demo.example").arg(i)});
    return rows;
}

// A staff row as it comes back: its five cells and its reason.
QStringList StaffRowBack(int i, qint64 firstMobile, const QString& reason)
{
    return {kAgency, QStringLiteral("记账一部"), QStringLiteral("分批员工%1").arg(i), QString::number(firstMobile + i),
            QStringLiteral("staff%1@demo.example").arg(i), reason};
}

class ImportOutcomeTest : public admintest::SignedInFixture
{
protected:
    void SetUp() override
    {
        SignedInFixture::SetUp();
        folder = testsupport::FreshFolder(QStringLiteral("import-outcome")) + QLatin1Char('/');
        signIn(admintest::kAdmin);
        page = std::make_unique<CViewUserManage>(nullptr, nullptr);
        page->resize(1600, 900);
        page->OnInitialUpdate();
        server.clearRequests();
    }

    QString fixture(const QString& name, const admintest::WorkbookRows& rows)
    {
        const QString path = folder + name;
        EXPECT_TRUE(admintest::WriteFixture(path, WithHeadingRows(rows)));
        return path;
    }

    // Lets the path's handler answer every request but the nth, which gets the answer given.
    void answerTheNth(const std::string& path, int nth, ScriptedAnswer answer)
    {
        for (int i = 1; i < nth; ++i)
            server.queueAnswer(path, ScriptedAnswer::PassThrough());
        server.queueAnswer(path, std::move(answer));
    }

    testsupport::ScopedFilePicker picker;
    platform::TestClock clock{QDateTime(QDate(2026, 12, 13), QTime(8, 9, 10))};
    QString folder;
    std::unique_ptr<CViewUserManage> page;
};

// A part the service refuses as a whole comes back whole, every row with the service's reason,
// counted once with the rows refused before sending; the rows after it were not sent and say so.
TEST_F(ImportOutcomeTest, APartRefusedAsAWholeComesBackWholeWithItsReason)
{
    constexpr qint64 kFirstMobile = 13700000000;
    admintest::WorkbookRows rows = StaffRows(1001, kFirstMobile);
    rows.insert(rows.begin() + 1, QVariantList{kAgency, QVariant(), QStringLiteral("缺部门"), QStringLiteral("13811113333")});
    const QString path = fixture(QStringLiteral("refused-part.xlsx"), rows);
    answerTheNth("/users/addUser", 2, ScriptedAnswer::Json(R"({"code":1010,"msg":"用户数据格式错误"})"));
    const QString failedPath = folder + QStringLiteral("refused-part-failed.xlsx");
    messages.queueAnswer(platform::AnswerOk);
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);

    EXPECT_EQ(page->ImportUsers(path), 0);

    // Sheet rows: the first user in row 3, the one refused before sending in row 4; the refused
    // part holds the users 500-999 (rows 504-1003), the last user (row 1004) was not sent.
    EXPECT_EQ(server.requestsFor("/users/addUser").size(), 2u);
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[0], QStringLiteral("服务拒绝了工作表第504-1003行的500条员工，没有添加：用户数据格式错误。"
                                                  "工作表第1004行的1条员工没有发送。导出的失败数据中包含这些行，错误原因列注明了结果。"));
    EXPECT_EQ(messages.requests()[0].flags & platform::MsgIconMask, platform::MsgIconError);
    EXPECT_EQ(messages.texts()[1], QStringLiteral("员工录入失败501条、未发送1条,失败数据是否导出Excel?"));

    const std::vector<QStringList> failed = FailedRowsByOpenpyxl(failedPath);
    ASSERT_EQ(failed.size(), 502u);
    EXPECT_EQ(failed[0], (QStringList{kAgency, QString(), QStringLiteral("缺部门"), QStringLiteral("13811113333"), QString(),
                                      QStringLiteral("数据不完整")}));
    const QString partReason = QStringLiteral("服务拒绝了此行所在的一批500条，没有添加：用户数据格式错误");
    for (int i = 500; i < 1000; ++i)
        ASSERT_EQ(failed[std::size_t(i - 499)], StaffRowBack(i, kFirstMobile, partReason)) << i;
    EXPECT_EQ(failed[501], StaffRowBack(1000, kFirstMobile, QStringLiteral("未发送：导入在此行之前中断，此行没有发送，请重新导入")));
    server.context().model.read([](const standin::model::ModelData& data) {
        EXPECT_NE(data.users.findByMobile("13700000499"), nullptr);
        EXPECT_EQ(data.users.findByMobile("13700000500"), nullptr);
        return 0;
    });
}

// A row the service refuses comes back as the sheet holds it, cell for cell: its e-mail address,
// which the service's refusal does not repeat, and its company's name as written, blanks and all.
TEST_F(ImportOutcomeTest, ARowTheServiceRefusesComesBackWithEveryCellItsUserWrote)
{
    const QString path = fixture(QStringLiteral("refused-row.xlsx"),
                                 {{kAgency, QStringLiteral("记账一部"), QStringLiteral("新员工"), QStringLiteral("13811112222"),
                                   QStringLiteral("new@demo.example")},
                                  {QStringLiteral("演示代理记账 有限公司"), QStringLiteral("记账二部"), QStringLiteral("重复"),
                                   QStringLiteral("13900000002"), QStringLiteral("repeat@demo.example")}});
    const QString failedPath = folder + QStringLiteral("refused-row-failed.xlsx");
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);

    EXPECT_EQ(page->ImportUsers(path), 0);

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("员工录入失败1条,失败数据是否导出Excel?")});
    EXPECT_EQ(FailedRowsByOpenpyxl(failedPath),
              (std::vector<QStringList>{{QStringLiteral("演示代理记账 有限公司"), QStringLiteral("记账二部"), QStringLiteral("重复"),
                                         QStringLiteral("13900000002"), QStringLiteral("repeat@demo.example"),
                                         QStringLiteral("手机号已存在")}}));
}

// A row given back holds its formulas with the results its user's workbook stored, so that a
// program that does not compute (openpyxl's stored values, ours) reads what the user saw, though
// the workbook asks to be computed when opened; imported again, the row is taken as the first
// import would have taken it.
TEST_F(ImportOutcomeTest, FormulasGoBackWithTheirStoredResultsAndImportAgain)
{
    using testsupport::InlineCell;
    // As a spreadsheet program saves it: 备注 ="第"&5&"家" showing 第5家, the account a formula
    // giving a number.
    const QByteArray sheetData = "<row r=\"1\">" + InlineCell("A1", QStringLiteral("说明：")) + "</row><row r=\"2\">"
                                 + InlineCell("A2", QStringLiteral("标题")) + "</row><row r=\"3\">"
                                 + InlineCell("A3", QStringLiteral("公式公司")) + InlineCell("B3", QStringLiteral("91330100MF00000001"))
                                 + "<c r=\"F3\"><f>6225*1000</f><v>6225000</v></c>"
                                 + QStringLiteral("<c r=\"G3\" t=\"str\"><f>\"第\"&amp;5&amp;\"家\"</f><v>第5家</v></c></row>").toUtf8();
    const QString path = folder + QStringLiteral("formulas.xlsx");
    ASSERT_TRUE(testsupport::HandMadeXlsx::WithSheetData(sheetData).write(path));
    server.queueAnswer("/agent/org/addOrg", ScriptedAnswer::Json(R"({"code":1010,"msg":"数据格式错误"})"));
    const QString failedPath = folder + QStringLiteral("formulas-failed.xlsx");
    messages.queueAnswer(platform::AnswerOk);
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);

    EXPECT_EQ(page->ImportCompanies(path), 0);

    QString error;
    const auto stored = testsupport::OpenpyxlCells(failedPath, &error, testsupport::FormulaCells::AsStoredResults);
    ASSERT_EQ(stored.size(), 3u) << error.toStdString();
    EXPECT_EQ(stored[2][5].value, QStringLiteral("6225000"));
    EXPECT_EQ(stored[2][6].value, QStringLiteral("第5家"));
    const auto written = testsupport::OpenpyxlCells(failedPath, &error);
    ASSERT_EQ(written.size(), 3u) << error.toStdString();
    EXPECT_EQ(written[2][5].value, QStringLiteral("=6225*1000"));
    EXPECT_EQ(written[2][6].value, QStringLiteral("=\"第\"&5&\"家\""));

    const qsizetype before = messages.texts().size();
    messages.queueAnswer(platform::AnswerOk);
    EXPECT_EQ(page->ImportCompanies(failedPath), 0);
    EXPECT_FALSE(messages.texts().mid(before).join(u'\n').contains(QStringLiteral("公式"))) << messages.texts().mid(before).join(u'\n').toStdString();
    const std::vector<std::string> objects = sent("/agent/org/addOrg", "obj");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NE(objects.back().find(R"("accountNo":"6225000","mome":"第5家")"), std::string::npos) << objects.back();
}

// A date in the telephone column is refused and comes back as the date it was, in its format,
// so that it is refused again rather than sent as the text it was turned into.
TEST_F(ImportOutcomeTest, ADateRefusedInTheTelephoneColumnComesBackADate)
{
    const QString path = fixture(QStringLiteral("telephones.xlsx"),
                                 {{QStringLiteral("日期电话公司"), QStringLiteral("91330100MT00000001"), QString(), QDate(2026, 10, 5)},
                                  {QStringLiteral("区号电话公司"), QStringLiteral("91330100MT00000003"), QString(), QStringLiteral("0571-88880001")}});
    const QString failedPath = folder + QStringLiteral("telephones-failed.xlsx");
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);

    EXPECT_EQ(page->ImportCompanies(path), 0);

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("公司录入失败1条,失败数据是否导出Excel?")});
    const std::vector<std::string> objects = sent("/agent/org/addOrg", "obj");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NE(objects[0].find(R"("orgName":"区号电话公司")"), std::string::npos) << objects[0];
    EXPECT_EQ(objects[0].find(R"(日期)"), std::string::npos) << objects[0];

    QString error;
    const auto cells = testsupport::OpenpyxlCells(failedPath, &error);
    ASSERT_EQ(cells.size(), 3u) << error.toStdString();
    const testsupport::OpenpyxlCell& date = cells[2][3];
    EXPECT_EQ(date.type, QStringLiteral("d"));
    EXPECT_EQ(date.value, QStringLiteral("2026-10-05 00:00:00"));
    EXPECT_EQ(date.format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_TRUE(cells[2][7].value.startsWith(QStringLiteral("电话（单元格D3）是日期"))) << cells[2][7].value.toStdString();
}

// The end of the session met during an import (the service restarted and forgot the sign-in)
// loses none of its rows: its box shows, the import's words and question still show, the rows it
// gives back are written where the user chose, and only then does the program close.
TEST_F(ImportOutcomeTest, TheSessionsEndDuringAnImportLetsItsFailedRowsBeSavedBeforeTheProgramCloses)
{
    g_bSessionEndShown = false;
    // As a modal box does, each box lets what was posted run while it stands; the question whether
    // to export the failed rows is answered yes.
    QStringList shown;
    const platform::MessagePresenter before = platform::SetMessagePresenter([&shown](const platform::MessageRequest& request) {
        shown << request.text;
        QCoreApplication::processEvents();
        return request.text.endsWith(QStringLiteral("失败数据是否导出Excel?")) ? int(platform::AnswerYes)
                                                                                : platform::DefaultAnswer(request.flags);
    });
    constexpr qint64 kFirstMobile = 13740000000;
    const QString path = fixture(QStringLiteral("session-end.xlsx"), StaffRows(1001, kFirstMobile));
    const QString failedPath = folder + QStringLiteral("session-end-failed.xlsx");
    answerTheNth("/users/addUser", 2, ScriptedAnswer::Json(R"({"code":-90017,"msg":"账号已登录过期"})"));
    picker.queueSave(failedPath);
    {
        FakeShellServices services;
        auto frame = std::make_unique<CMainFrame>(services, std::make_unique<CParvaneSysAgentDoc>(services));
        frame->setGeometry(0, 0, 800, 800);
        frame->show();
        const webservice::SessionEndAnnouncer announcer = webservice::SetSessionEndAnnouncer(services.sessionEndHandler);
        page->setParent(frame.get());

        EXPECT_EQ(page->ImportUsers(path), 0);

        EXPECT_TRUE(testsupport::WaitUntil([&] { return !frame->isVisible(); }));
        page->setParent(nullptr);
        webservice::SetSessionEndAnnouncer(announcer);
        frame.reset();
    }
    platform::SetMessagePresenter(before);

    EXPECT_EQ(shown.count(QStringLiteral("账号已登录过期，请重新登录")), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("员工录入失败500条、未发送1条,失败数据是否导出Excel?"))) << shown.join(u'\n').toStdString();
    const std::vector<QStringList> failed = FailedRowsByOpenpyxl(failedPath);
    ASSERT_EQ(failed.size(), 501u);
    EXPECT_EQ(failed[0].mid(0, 5), StaffRowBack(500, kFirstMobile, {}).mid(0, 5));
    EXPECT_EQ(failed[500].mid(0, 5), StaffRowBack(1000, kFirstMobile, {}).mid(0, 5));
}

// 取消 while a part waits for its answer ends the sending at once: no later part is sent, the
// part under way is not waited for, and the words say the user stopped it, not that the service
// was slow; the rows after it come back as not sent with "导入已取消".
TEST_F(ImportOutcomeTest, CancelStopsTheSendingAtOnceAndTheRowsAfterItComeBackUnsent)
{
    const ScopedTransferLimits patient([](webservice::TransferLimits& limits) {
        limits.rowsAnswerWait = std::chrono::minutes(5);
        limits.postTotal = std::chrono::minutes(5);
    });
    answerTheNth("/users/addUser", 2, ScriptedAnswer::PassThrough().after(std::chrono::minutes(10)));
    constexpr qint64 kFirstMobile = 13710000000;
    const QString path = fixture(QStringLiteral("cancelled.xlsx"), StaffRows(1001, kFirstMobile));
    const QString failedPath = folder + QStringLiteral("cancelled-failed.xlsx");
    messages.queueAnswer(platform::AnswerOk);
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);

    // 取消 once the second part is on its way.
    QElapsedTimer sinceCancel;
    QTimer cancel;
    cancel.setInterval(10);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget());
        if (!progress || server.requestsFor("/users/addUser").size() < 2)
            return;
        cancel.stop();
        sinceCancel.start();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    cancel.start();

    EXPECT_EQ(page->ImportUsers(path), 0);

    ASSERT_TRUE(sinceCancel.isValid());
    // Far within the five minutes the answer would have been waited for.
    EXPECT_LT(sinceCancel.elapsed(), 60000);
    EXPECT_EQ(server.requestsFor("/users/addUser").size(), 2u);
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[0], QStringLiteral("导入已取消。工作表第503-1002行的500条员工已发送，取消时没有等待答复，"
                                                  "无法确认是否已经添加，请在列表中查看。工作表第1003行的1条员工没有发送。"
                                                  "导出的失败数据中包含这些行，错误原因列注明了结果。"));
    EXPECT_FALSE(messages.texts()[0].contains(QStringLiteral("没有按时答复")));
    EXPECT_EQ(messages.texts()[1], QStringLiteral("员工结果未知500条、未发送1条,失败数据是否导出Excel?"));
    const std::vector<QStringList> failed = FailedRowsByOpenpyxl(failedPath);
    ASSERT_EQ(failed.size(), 501u);
    EXPECT_EQ(failed[0], StaffRowBack(500, kFirstMobile,
                                      QStringLiteral("结果未知：此行已发送，导入已取消，没有等待答复，可能已经添加，请先在列表中查看，没有的再导入")));
    EXPECT_EQ(failed[500], StaffRowBack(1000, kFirstMobile, QStringLiteral("未发送：导入已取消，此行没有发送，请重新导入")));
}

// A connection that breaks off while a part is under way (the service ended) is told as lost;
// only a service that stayed silent is one that did not answer in time.
TEST_F(ImportOutcomeTest, AConnectionLostIsToldApartFromAServiceThatStayedSilent)
{
    const ScopedTransferLimits shortAnswers([](webservice::TransferLimits& limits) {
        limits.rowsAnswerWait = std::chrono::seconds(1);
        limits.rowsAnswerPerRow = std::chrono::milliseconds(0);
    });
    const struct {
        const char* name;
        ScriptedAnswer answer;
        QString why;
        QString reason;
    } cases[] = {
        {"lost", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer), QStringLiteral("与服务的连接中断"),
         QStringLiteral("结果未知：此行已发送，与服务的连接中断，可能已经添加，请先在列表中查看，没有的再导入")},
        {"silent", ScriptedAnswer::PassThrough().after(std::chrono::minutes(10)), QStringLiteral("服务没有按时答复"),
         QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入")},
    };
    qint64 firstMobile = 13720000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = messages.texts().size();
        server.clearAnswers("/agent/org/addOrg");
        server.queueAnswer("/agent/org/addOrg", c.answer);
        admintest::WorkbookRows rows;
        for (int i = 0; i < 2; ++i)
            rows.push_back({QStringLiteral("断连公司%1%2").arg(c.name).arg(i), QStringLiteral("91330100MD%1").arg(firstMobile % 100000000 + i, 8, 10, QLatin1Char('0'))});
        messages.queueAnswer(platform::AnswerOk);
        messages.queueAnswer(platform::AnswerNo);
        EXPECT_EQ(page->ImportCompanies(fixture(QStringLiteral("%1.xlsx").arg(c.name), rows)), 0);
        const QStringList heard = messages.texts().mid(before);
        ASSERT_EQ(heard.size(), 2) << heard.join(u'\n').toStdString();
        EXPECT_EQ(heard[0], QStringLiteral("导入结果未知：工作表第3-4行的2条公司已发送，%1，无法确认是否已经添加，请在列表中查看。"
                                                      "导出的失败数据中包含这些行，错误原因列注明了结果。")
                                           .arg(c.why));
        EXPECT_EQ(heard[1], QStringLiteral("公司结果未知2条,失败数据是否导出Excel?"));
        firstMobile += 10;
    }
    server.clearAnswers("/agent/org/addOrg");
}

// An import that met a hung service empties nothing: the configuration's department lists keep
// what they held, and the user list, read again once the service answers, still names every
// user's department. The status line tells the list not read as a service that did not answer
// in time, as it is.
TEST_F(ImportOutcomeTest, AnImportAgainstAHungServiceKeepsTheDepartmentsAndLists)
{
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    page->setParent(&frame);
    const QScopeGuard unparent([this] { page->setParent(nullptr); });
    // Each user's department as the list shows it, by his mobile number.
    const auto shownDepartments = [this] {
        QMap<QString, QString> shown;
        for (int row = 0; row < page->userList()->GetItemCount(); ++row)
            shown.insert(page->userList()->GetItemText(row, kMobileColumn), page->userList()->GetItemText(row, kDepartmentColumn));
        return shown;
    };
    const QMap<QString, QString> departments = shownDepartments();
    ASSERT_FALSE(QStringList(departments.values()).filter(QRegularExpression(QStringLiteral(".+"))).isEmpty());
    const auto departmentLists = theConfig.m_vecDepartment;
    {
        const ScopedTransferLimits shortAnswers([](webservice::TransferLimits& limits) {
            limits.rowsAnswerWait = std::chrono::seconds(1);
            limits.rowsAnswerPerRow = std::chrono::milliseconds(0);
            limits.postTotal = std::chrono::milliseconds(1500);
        });
        for (const char* path : {"/users/addUser", "/users/getDepartments", "/users/getUsers", "/agent/org/getOrgs",
                                 "/setups/selOrgSetups", "/agent/org/addOrg"})
            server.setAnswer(path, ScriptedAnswer::PassThrough().after(std::chrono::minutes(10)));
        messages.queueAnswer(platform::AnswerOk);
        messages.queueAnswer(platform::AnswerNo);
        EXPECT_EQ(page->ImportUsers(fixture(QStringLiteral("hung-staff.xlsx"), StaffRows(3, 13730000000))), 0);
        messages.queueAnswer(platform::AnswerOk);
        messages.queueAnswer(platform::AnswerNo);
        EXPECT_EQ(page->ImportCompanies(fixture(QStringLiteral("hung-companies.xlsx"),
                                                {{QStringLiteral("悬置公司"), QStringLiteral("91330100MH00000001")}})),
                  0);
        EXPECT_EQ(frame.statusText(), QStringLiteral("公司列表未能读取：%1 仍显示此前读取的内容。")
                                          .arg(AnswerFailureText(kNoTimelyAnswerCode, QString())));
    }
    for (const char* path : {"/users/addUser", "/users/getDepartments", "/users/getUsers", "/agent/org/getOrgs",
                             "/setups/selOrgSetups", "/agent/org/addOrg"})
        server.clearAnswers(path);
    EXPECT_EQ(theConfig.m_vecDepartment.size(), departmentLists.size());
    for (std::size_t i = 0; i < departmentLists.size() && i < theConfig.m_vecDepartment.size(); ++i)
        EXPECT_EQ(theConfig.m_vecDepartment[i].size(), departmentLists[i].size()) << i;
    EXPECT_GT(page->companyList()->GetItemCount(), 0);

    EXPECT_EQ(shownDepartments(), departments);

    // Read again once the service answers: every user keeps his department, and the users the
    // hung service took meanwhile are listed with theirs.
    page->LoadUsers();
    const QMap<QString, QString> after = shownDepartments();
    for (auto listed = departments.begin(); listed != departments.end(); ++listed)
        EXPECT_EQ(after.value(listed.key()), listed.value()) << listed.key().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after.value(QString::number(13730000000 + i)), QStringLiteral("记账一部")) << i;
}

// After an import the page asks the service only for what the import changed: a company import
// reads the company lists again but no company's departments; a staff import the departments of
// its one company. An import that took every row says so.
TEST_F(ImportOutcomeTest, TheReloadAfterAnImportAsksOnlyForWhatItChanged)
{
    admintest::WorkbookRows companies;
    for (int i = 0; i < 20; ++i)
        companies.push_back({QStringLiteral("新增公司%1").arg(i), QStringLiteral("91330100MR%1").arg(i, 8, 10, QLatin1Char('0'))});
    EXPECT_EQ(page->ImportCompanies(fixture(QStringLiteral("many-companies.xlsx"), companies)), 0);
    EXPECT_EQ(server.requestsFor("/agent/org/addOrg").size(), 1u);
    EXPECT_EQ(server.requestsFor("/setups/selOrgSetups").size(), 1u);
    EXPECT_EQ(server.requestsFor("/users/getDepartments").size(), 0u);
    EXPECT_GE(theConfig.m_vecCompany.size(), 20u);
    EXPECT_EQ(theConfig.m_vecDepartment.size(), theConfig.m_vecCompany.size());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("导入完成：20条公司已全部添加。")});

    server.clearRequests();
    EXPECT_EQ(page->ImportUsers(fixture(QStringLiteral("one-company-staff.xlsx"), StaffRows(2, 13740000000))), 0);
    EXPECT_EQ(messages.texts().mid(1), QStringList{QStringLiteral("导入完成：2条员工已全部添加。")});
    EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, platform::MsgIconInformation);
    EXPECT_EQ(sent("/users/getDepartments", "orgId"), std::vector<std::string>{"100"});
    const int row = admintest::RowOf(*page->userList(), 3, QStringLiteral("分批员工1"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(page->userList()->GetItemText(row, kDepartmentColumn), QStringLiteral("记账一部"));
}

// The stand-in answers the lists of an agency of 50,000 companies and 100,000 users within the
// program's bound for a request.
TEST_F(ImportOutcomeTest, TheStandInAnswersTheListsOfABigAgencyWithinTheBound)
{
    QString ids;
    server.context().model.write([&ids](standin::model::ModelData& data) {
        for (int i = 0; i < 50000; ++i) {
            standin::model::Company company;
            company.orgName = "批量公司" + std::to_string(i);
            company.dutyNo = "91330100MB" + std::to_string(10000000 + i);
            company.parentId = 100;
            const int orgId = data.companies.add(company);
            ids += QString::number(orgId) + QLatin1Char(',');
            for (int j = 0; j < 2; ++j) {
                standin::model::User user;
                user.name = "批量员工" + std::to_string(2 * i + j);
                user.mobile = std::to_string(15000000000LL + 2 * i + j);
                user.userRole = "财务权限";
                user.orgId = orgId;
                data.users.add(user);
            }
        }
        return 0;
    });
    std::vector<UserInfo> users;
    int pages = 0;
    EXPECT_EQ(theWebClient.GetUsers(ids, 1, 500, QString(), QString(), users, &pages), 0);
    EXPECT_EQ(users.size(), 500u);
    EXPECT_EQ(pages, 200);
    EXPECT_GE(theWebClient.SelOrgSetups(theCurrentUser.orgId, theCurrentUser.uid).size(), 50000u);
}

}  // namespace
