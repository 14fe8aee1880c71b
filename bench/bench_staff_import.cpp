// The users page's staff import of a 50,000-row workbook, sent as the page sends it: the workbook
// read and checked (StaffWorkbookImport::Read), then its rows in parts of 500 through the web
// object to the demo stand-in on loopback (ImportInParts::Send with CWebServiceClient::AddUser),
// which adds every user. Each part is timed from its start to its answer. The reference is the
// import's own first 10,000 rows: the last 10,000 are timed against them, so that an import
// whose cost grows with what it (or the service) already holds shows as a ratio above 1.
// Goal: the last 10,000 rows take at most 1.1x the time of the first 10,000.
#include "BenchRatios.h"
#include "admin/ImportInParts.h"
#include "admin/ImportWorkbookLayout.h"
#include "admin/StaffWorkbookImport.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "foundation/UserInfo.h"
#include "platform/NetworkProbe.h"
#include "platform/SpreadsheetWriter.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "webservice/AddUserResult.h"
#include "webservice/CWebServiceClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 50000;
constexpr std::size_t kCompared = 10000;
const QString kAgency = QStringLiteral("演示代理记账有限公司");

// A staff workbook of the agency's people: five departments, a mobile number of its own each.
bool WriteWorkbook(const QString& path)
{
    using namespace ImportWorkbookLayout;
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx);
    writer.addSheet(QStringLiteral("Sheet1"));
    writer.writeText(0, 0, StaffDescription());
    writer.writeTextRow(1, StaffTitles());
    for (int i = 0; i < kRows; ++i) {
        writer.writeTextRow(kFirstDataRow + i, {kAgency, QStringLiteral("记账%1部").arg(i % 5 + 1), QStringLiteral("批量员工%1").arg(i),
                                                QStringLiteral("1360%1").arg(i, 7, 10, QLatin1Char('0')),
                                                QStringLiteral("staff%1@demo.example").arg(i)});
    }
    QString error;
    if (!SaveSpreadsheetFile(writer, path, error)) {
        std::fprintf(stderr, "could not write the workbook: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool SignIn()
{
    for (const auto& account : standin::model::DemoAccounts()) {
        if (account.mobile != "13900000001")
            continue;
        UserInfo user;
        QString message;
        if (theWebClient.Login(QString::fromStdString(account.mobile), QString::fromStdString(account.password),
                               QStringLiteral("5"), &user, &message) != 0) {
            std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(message));
            return false;
        }
        theCurrentUser = user;
        theConfig.m_vecCompany = theWebClient.SelOrgSetups(user.orgId, user.uid);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetNetworkProbe([] { return true; });
    standin::StandinConfig config;
    config.demo = true;
    standin::StandinServer server(config);
    std::string error;
    if (!standin::LoadDemoData(server.context(), &error) || !server.start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", error.c_str());
        return 1;
    }
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("staff.xlsx"));
    if (!SignIn() || !WriteWorkbook(path))
        return 1;

    const auto rows = StaffWorkbookImport::Read(path, theConfig.m_vecCompany);
    if (!rows || rows->toSend.size() != std::size_t(kRows)) {
        std::fprintf(stderr, "the workbook's rows were not all taken\n");
        return 1;
    }
    // When each part began, by the rows sent before it; the last entry is the end.
    std::vector<std::pair<std::size_t, qint64>> marks;
    QElapsedTimer clock;
    clock.start();
    const auto outcome = ImportInParts::Send<UserInfo>(
        rows->toSend,
        [](std::vector<UserInfo> part) {
            ImportInParts::PartAnswer<UserInfo> answer;
            AddUserResult result;
            answer.code = theWebClient.AddUser(std::move(part), &result, &answer.message);
            return answer;
        },
        {}, [&](std::size_t sent, std::size_t) { marks.emplace_back(sent, clock.nsecsElapsed()); });
    if (outcome.end != ImportInParts::End::AllAnswered || outcome.taken != std::size_t(kRows)) {
        std::fprintf(stderr, "the import ended before its last row: %zu taken\n", outcome.taken);
        return 1;
    }
    // The time of the parts that sent the rows [first, first + kCompared).
    const auto secondsOf = [&marks](std::size_t first) {
        qint64 from = -1, to = -1;
        for (const auto& [sent, at] : marks) {
            if (sent == first && from < 0)
                from = at;
            if (sent == first + kCompared)
                to = at;
        }
        return from >= 0 && to > from ? double(to - from) / 1e9 : 0.0;
    };
    const double first = secondsOf(0);
    const double last = secondsOf(std::size_t(kRows) - kCompared);
    std::printf("staff import of %d rows: %.3f s, first %zu rows %.3f s, last %zu rows %.3f s\n", kRows,
                double(marks.back().second) / 1e9, kCompared, first, kCompared, last);
    bench::PrintGoalLine("staff import's last 10000 rows against its first 10000", "last", last, "first", first, "s",
                         bench::Goal::AtMost(1.1), "the same import, parts of 500 to the demo stand-in on loopback");
    return 0;
}
