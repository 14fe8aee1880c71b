// The stand-in executable: the demo set served from a data folder, kept across a restart and
// across a kill under load.
#include "DemoClient.h"
#include "DemoTestSetup.h"
#include "DemoStartWait.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace standintest;

// Starts the stand-in executable on a free port with its state in folder; gives its base address,
// or an empty text when it did not come up.
static std::string StartStandin(QProcess& process, const QString& folder, const QStringList& extra)
{
    process.start(testpaths::BinDir() + QStringLiteral("/talvorium-standin"), QStringList{"--port", "0", "--data", folder} + extra);
    if (!process.waitForStarted(5000) || !process.waitForReadyRead(standintest::kDemoSetMs)) return std::string();
    return "http://127.0.0.1:" + QString::fromUtf8(process.readLine()).trimmed().toStdString() + "/";
}

TEST(DemoExecutable, ServesTheDemoSetAndKeepsItsStateAcrossARestart)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-exe"));
    auto start = [&](QProcess& process, const QStringList& extra) { return StartStandin(process, folder, extra); };
    int bid = 0;
    {
        QProcess process;
        const std::string base = start(process, {"--demo", "--offer-update", "2.0.5.0"});
        ASSERT_FALSE(base.empty());
        DemoClient staff(base);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        const QJsonObject created = staff.call("/agent/bill/createdBill",
            {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "进程"}, {"orgId", "101"},
             {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
             {"year", "2026"}, {"month", "6"}});
        ASSERT_EQ(Code(created), 0);
        bid = created.value("data").toObject().value("bid").toInt();
        process.terminate();  // the last save happens on the way out
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
    }
    QProcess process;
    const std::string base = start(process, {});
    ASSERT_FALSE(base.empty());
    DemoClient staff(base);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "6"}}));
    EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [&](const QJsonValue& b) { return b.toObject().value("bid").toInt() == bid; }));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(20000));
}

// Every file under the folder with its bytes, by its path inside it.
static std::map<QString, QByteArray> FolderFiles(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QFile file(entries.next());
        files[file.fileName().mid(folder.size())] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// A file size limit (ulimit -f) that a save of the data folder passes refuses the change it was
// to keep, with the folder as it was; the service goes on and keeps changes once it is lifted.
TEST(DemoExecutable, AChangePastTheFileSizeLimitIsRefusedWhileTheServiceGoesOn)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-limit"));
    QProcess process;
    const std::string base = StartStandin(process, folder, {"--demo"});
    ASSERT_FALSE(base.empty());
    DemoClient staff(base);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const Fields bill{{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "限额"}, {"orgId", "101"},
                      {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""}, {"business", ""},
                      {"year", "2026"}, {"month", "6"}};
    const std::map<QString, QByteArray> before = FolderFiles(folder);
    rlimit lifted{};
    const pid_t pid = pid_t(process.processId());
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, nullptr, &lifted), 0);
    rlimit limit = lifted;
    limit.rlim_cur = 64;  // the saved state takes far more
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);

    EXPECT_NE(Code(staff.call("/agent/bill/createdBill", bill)), 0);
    ASSERT_EQ(process.state(), QProcess::Running) << "the service ended";
    EXPECT_TRUE(FolderFiles(folder) == before) << "the folder changed";

    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &lifted, nullptr), 0);
    EXPECT_EQ(Code(staff.call("/agent/bill/createdBill", bill)), 0);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
}

// Started on a desktop whose locale writes numbers with a decimal comma, the stand-in keeps the
// amounts it reads and the bill figures it sums from them exactly as under C.UTF-8.
TEST(DemoExecutable, AmountsAndBillFiguresUnderADecimalCommaLocaleEqualThoseUnderCUtf8)
{
    QString reason;
    const QString locales = testsupport::DecimalCommaLocaleFolder(reason);
    if (locales.isEmpty())
        GTEST_SKIP() << "no locale with a decimal comma to run the stand-in in: " << reason.toStdString();
    auto demoStateUnder = [&](const QString& name, bool decimalComma) {
        const QString folder = testsupport::FreshFolder(name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (decimalComma)
            testsupport::UseDecimalCommaLocale(environment, locales);
        QProcess process;
        process.setProcessEnvironment(environment);
        EXPECT_FALSE(StartStandin(process, folder, {"--demo"}).empty()) << name.toStdString();
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(20000));
        QFile state(folder + QStringLiteral("/state.json"));
        EXPECT_TRUE(state.open(QIODevice::ReadOnly)) << name.toStdString();
        return state.readAll();
    };
    const QByteArray plain = demoStateUnder(QStringLiteral("standin-c-utf8"), false);
    const QByteArray comma = demoStateUnder(QStringLiteral("standin-de-de"), true);
    // A demo bill whose total has cents, as a decimal comma would lose them.
    const QRegularExpression totalWithCents(QStringLiteral(R"re("totalAcount": "\d+\.(0[1-9]|[1-9]\d)")re"));
    ASSERT_TRUE(totalWithCents.match(QString::fromUtf8(plain)).hasMatch());
    const auto [differs, ignored] = std::mismatch(plain.begin(), plain.end(), comma.begin(), comma.end());
    const qsizetype at = differs - plain.begin();
    EXPECT_EQ(comma.size(), plain.size());
    EXPECT_EQ(differs, plain.end()) << "the first difference: " << plain.mid(std::max<qsizetype>(0, at - 80), 120).toStdString()
                                    << "\nunder de_DE.UTF-8: " << comma.mid(std::max<qsizetype>(0, at - 80), 120).toStdString();
}

TEST(DemoExecutable, EveryAcknowledgedBillAndUploadSurvivesAKill)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("standin-kill"));
    auto start = [&](QProcess& process, const QStringList& extra) { return StartStandin(process, folder, extra); };
    std::mutex ackedMutex;
    std::map<int, std::vector<int>> acked;  // bill -> uploads acknowledged into it
    {
        // Straight after the first start of a fresh demo folder, bills and uploads from two
        // threads, then a kill at an arbitrary moment of the load.
        QProcess process;
        const std::string base = start(process, {"--demo"});
        ASSERT_FALSE(base.empty());
        DemoClient staff(base);
        ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
        std::atomic<bool> killed{false};
        auto load = [&](int thread) {
            for (int round = 0; !killed; ++round) {
                const QJsonObject created = staff.call("/agent/bill/createdBill",
                    {{"uid", std::to_string(staff.uid())}, {"userName", "王强"}, {"billName", "负载" + std::to_string(thread)},
                     {"orgId", "101"}, {"orgName", ""}, {"reimbursementType", "2"}, {"department", ""}, {"subject", ""},
                     {"business", ""}, {"year", "2026"}, {"month", "7"}});
                if (Code(created) != 0) continue;
                const int bid = created.value("data").toObject().value("bid").toInt();
                {
                    const std::lock_guard lock(ackedMutex);
                    acked[bid];
                }
                const Fields intoBill{{"uid", std::to_string(staff.uid())}, {"bid", std::to_string(bid)}};
                const QJsonObject uploaded = staff.upload("/agent/bill/invoice/uploadAnnex", "k.jpg", "picture", intoBill);
                if (Code(uploaded) != 0) continue;
                const std::lock_guard lock(ackedMutex);
                acked[bid].push_back(round);
            }
        };
        {
            std::vector<std::jthread> threads;
            for (int thread = 0; thread < 2; ++thread) threads.emplace_back(load, thread);
            // Some work is acknowledged first (a loaded or sanitizer build takes its time over the
            // first save); after that the moment of the kill is the subject: any moment must do.
            const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            auto anythingAcked = [&] {
                const std::lock_guard lock(ackedMutex);
                return !acked.empty();
            };
            while (!anythingAcked() && std::chrono::steady_clock::now() < patience)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            process.kill();
            ASSERT_TRUE(process.waitForFinished(20000));
            killed = true;
        }
    }
    ASSERT_FALSE(acked.empty());
    QProcess process;
    const std::string base = start(process, {});
    ASSERT_FALSE(base.empty());
    DemoClient staff(base);
    ASSERT_TRUE(staff.signIn(kStaff, PasswordOf(kStaff)));
    const QJsonArray bills = DataArray(staff.call("/invoicereim/getMyBill", {{"uid", std::to_string(staff.uid())}, {"year", "2026"}, {"month", "7"}}));
    std::set<int> kept;
    for (const QJsonValue& bill : bills) kept.insert(bill.toObject().value("bid").toInt());
    int uploads = 0, uploadsKept = 0;
    for (const auto& [bid, rounds] : acked) {
        EXPECT_TRUE(kept.count(bid)) << "bill " << bid << " was acknowledged and is gone";
        const QJsonArray list = DataArray(staff.call("/agent/bill/invoice/getReim", {{"bid", std::to_string(bid)}}));
        uploads += int(rounds.size());
        uploadsKept += std::min(int(list.size()), int(rounds.size()));
        // An upload stored but killed before its answer reached the client may be there too:
        // at most the one each bill had in flight.
        EXPECT_GE(list.size(), qsizetype(rounds.size())) << "bill " << bid;
        EXPECT_LE(list.size(), qsizetype(rounds.size()) + 1) << "bill " << bid;
        // The files are saved before the state that names them: every upload the state holds
        // comes back with its own bytes, never with a picture drawn in its place.
        for (const QJsonValue& invoice : list)
            EXPECT_EQ(staff.download(invoice.toObject().value("imgPath").toString().toStdString()), "picture") << "bill " << bid;
    }
    std::cout << acked.size() << " bills and " << uploads << " uploads acknowledged before the kill; "
              << kept.size() << " bills and " << uploadsKept << " uploads there after the restart\n";
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(20000));
}
