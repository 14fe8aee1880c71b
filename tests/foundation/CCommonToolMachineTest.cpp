#include "foundation/CCommonTool.h"
#include "foundation/GbkCodec.h"

#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <thread>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(CCommonToolMachine, ScaleNeverDropsBelowOne)
{
    CCommonTool tool;
    tool.SetDpiScale(0.75);
    EXPECT_EQ(tool.GetDpiScale(), 1.0);
    tool.SetDpiScale(1.5);
    EXPECT_EQ(tool.GetDpiScale(), 1.5);
    tool.SetDpiScale(1.0);
    EXPECT_EQ(tool.GetDpiScale(), 1.0);
}

TEST(CCommonToolMachine, TimeTextHasTwentyTwoCharacters)
{
    platform::TestClock clock(QDateTime(QDate(2019, 3, 7), QTime(8, 5, 9)));
    const QString text = theCommonTool.GetTimeText();
    EXPECT_EQ(text, QStringLiteral("2019-03-07 08:05:09   "));
    EXPECT_EQ(text.size(), 22);
}

TEST(CCommonToolMachine, LogStartsWithOneByteOrderMark)
{
    platform::TestClock clock(QDateTime(QDate(2019, 3, 7), QTime(8, 5, 9)));
    const QString path = testsupport::FreshFolder("log") + "/log.txt";
    theCommonTool.WriteLog(path, QStringLiteral("上传失败\r\n"));
    theCommonTool.WriteLog(path, QStringLiteral("second"));
    const QByteArray expected = QByteArray("\xFF\xFE", 2) + Utf16(QStringLiteral("2019-03-07 08:05:09   上传失败\r\n"))
        + Utf16(QStringLiteral("2019-03-07 08:05:09   second"));
    EXPECT_EQ(ReadAll(path), expected);

    // A log in a folder that does not exist is dropped without a trace.
    theCommonTool.WriteLog(testsupport::FreshFolder("log2") + "/missing/log.txt", "x");
}

TEST(CCommonToolMachine, ConcurrentLogWritersKeepEntriesWhole)
{
    platform::TestClock clock(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    const QString path = testsupport::FreshFolder("logthreads") + "/log.txt";
    const QString message = QString(200, QLatin1Char('a'));
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&] {
                for (int i = 0; i < 50; ++i)
                    theCommonTool.WriteLog(path, message);
            });
    }
    const QByteArray entry = Utf16(QStringLiteral("2020-01-02 03:04:05   ") + message);
    QByteArray expected("\xFF\xFE", 2);
    for (int i = 0; i < 200; ++i)
        expected += entry;
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(CCommonToolMachine, WorkFoldersAndTheirSeparators)
{
    const QString appData = theCommonTool.GetAppDataWorkPath();
    EXPECT_TRUE(appData.endsWith(QStringLiteral("/DravikInvoice_AGENT")));
    EXPECT_TRUE(QFileInfo(appData).isDir());
    EXPECT_TRUE(appData.startsWith(testsupport::IsolatedRoot()));

    const QString temp = theCommonTool.GetTempWorkPath();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/DravikInvoice_AGENT/%1-[^/]{6}/$").arg(::getpid())).match(temp).hasMatch())
        << temp.toStdString();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(temp).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(temp + "..").absoluteFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(temp + "../..").absoluteFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    WriteFile(temp + "scan.jpg", "x");
    theCommonTool.DeleteTempWorkFolder();
    EXPECT_FALSE(QFileInfo::exists(temp + "scan.jpg"));
    EXPECT_TRUE(theCommonTool.GetExePath().endsWith('/'));
    EXPECT_TRUE(QFileInfo(theCommonTool.GetExePath()).isDir());
}

constexpr char kWorkFolderChild[] = "TALVORIUM_WORK_FOLDER_CHILD";

// Run only as the child of the test below: leaves a file in its work folder and ends.
TEST(CCommonToolChild, LeavesAWorkFile)
{
    if (qEnvironmentVariableIsEmpty(kWorkFolderChild)) GTEST_SKIP() << "runs as a child of EachRunningProgramHasAWorkFolderOfItsOwn";
    // The temporary folder of the test that started it, as two programs of one user share it.
    qputenv("TMPDIR", qgetenv(kWorkFolderChild));
    const QString temp = theCommonTool.GetTempWorkPath();
    WriteFile(temp + "left.jpg", "child");
    std::printf("work folder: %s\n", qPrintable(temp));
}

// Two programs side by side never share work files: a second one neither takes nor removes the
// first one's, and the folder of an ended program goes with the next clean-up.
TEST(CCommonToolMachine, EachRunningProgramHasAWorkFolderOfItsOwn)
{
    const QString own = theCommonTool.GetTempWorkPath();
    WriteFile(own + "mine.jpg", "parent");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kWorkFolderChild), qEnvironmentVariable("TMPDIR"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CCommonToolChild.LeavesAWorkFile")});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray said = child.readAllStandardOutput();
    const qsizetype start = said.indexOf("work folder: ");
    ASSERT_GE(start, 0) << said.toStdString();
    const QString theirs = QString::fromLocal8Bit(said.mid(start + 13, said.indexOf('\n', start) - start - 13));
    EXPECT_NE(theirs, own);
    EXPECT_EQ(ReadAll(own + "mine.jpg"), "parent");
    EXPECT_EQ(ReadAll(theirs + "left.jpg"), "child");

    theCommonTool.DeleteTempWorkFolder();
    EXPECT_FALSE(QFileInfo::exists(theirs)) << "the folder of an ended program is removed";
    EXPECT_FALSE(QFileInfo::exists(own + "mine.jpg"));
}

constexpr char kHolderChild[] = "TALVORIUM_WORK_FOLDER_HOLDER";
constexpr char kSweeperChild[] = "TALVORIUM_WORK_FOLDER_SWEEPER";

// Run only as a child of the test below: keeps a file in its work folder, says where, and runs
// until its input closes.
TEST(CCommonToolChild, HoldsAWorkFolder)
{
    if (qEnvironmentVariableIsEmpty(kHolderChild)) GTEST_SKIP() << "runs as a child of AFolderARunningProgramHoldsIsNeverRemoved";
    qputenv("TMPDIR", qgetenv(kHolderChild));
    const QString temp = theCommonTool.GetTempWorkPath();
    WriteFile(temp + "held.jpg", "holder");
    std::printf("work folder: %s\n", qPrintable(temp));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

// Run only as a child of the test below: first takes the name of the folder given, as a program
// numbered alike in another PID namespace would find it, then makes its own and cleans up.
TEST(CCommonToolChild, CleansUpUnderAHoldersNumber)
{
    if (qEnvironmentVariableIsEmpty(kSweeperChild)) GTEST_SKIP() << "runs as a child of AFolderARunningProgramHoldsIsNeverRemoved";
    const QString holders = qEnvironmentVariable(kSweeperChild);
    qputenv("TMPDIR", qgetenv(kHolderChild));
    const QString renamed = QFileInfo(holders).absolutePath() + QLatin1Char('/') + QString::number(::getpid());
    ASSERT_TRUE(QDir().rename(holders, renamed));
    std::printf("renamed: %s/\n", qPrintable(renamed));
    theCommonTool.GetTempWorkPath();
    theCommonTool.DeleteTempWorkFolder();
}

namespace {

// A child of this test binary running the named child test with the environment given.
void StartChild(QProcess& child, const char* test, const std::vector<std::pair<const char*, QString>>& environment)
{
    QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        values.insert(QLatin1String(name), value);
    child.setProcessEnvironment(values);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CCommonToolChild.") + QLatin1String(test)});
}

// What the child said after the label, once it said it.
QString SaidAfter(QProcess& child, const QByteArray& label)
{
    QByteArray said;
    // Until the line is whole or the child ended.
    while (!(said.contains(label) && said.indexOf('\n', said.indexOf(label)) >= 0)) {
        if (!child.waitForReadyRead(-1) && child.state() == QProcess::NotRunning) {
            said += child.readAllStandardOutput();
            break;
        }
        said += child.readAllStandardOutput();
    }
    const qsizetype start = said.indexOf(label);
    if (start < 0) return QString();
    return QString::fromLocal8Bit(said.mid(start + label.size(), said.indexOf('\n', start) - start - label.size()));
}

// A process number no running program has: that of a child that ended.
QString EndedProcessNumber()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    const qint64 number = ended.waitForStarted(-1) ? ended.processId() : 0;
    ended.waitForFinished(-1);
    return QString::number(number ? number : 999999);
}

}  // namespace

// Programs in other PID namespaces share the temporary folder while their numbers mean nothing
// here: one whose folder's number no program has here, and one whose number is that of the
// program cleaning up, keep their folders while they run; once they ended, their folders go.
TEST(CCommonToolMachine, AFolderARunningProgramHoldsIsNeverRemoved)
{
    const QString temp = qEnvironmentVariable("TMPDIR");
    QProcess first, second;
    StartChild(first, "HoldsAWorkFolder", {{kHolderChild, temp}});
    StartChild(second, "HoldsAWorkFolder", {{kHolderChild, temp}});
    const QString firstFolder = SaidAfter(first, "work folder: ");
    const QString secondFolder = SaidAfter(second, "work folder: ");
    ASSERT_FALSE(firstFolder.isEmpty());
    ASSERT_FALSE(secondFolder.isEmpty());

    // The first as a program whose number no running program has here.
    const QString unknown = QFileInfo(QDir::cleanPath(firstFolder)).absolutePath() + QLatin1Char('/') + EndedProcessNumber() + QLatin1Char('/');
    ASSERT_TRUE(QDir().rename(firstFolder, unknown));
    theCommonTool.DeleteTempWorkFolder();
    EXPECT_EQ(ReadAll(unknown + "held.jpg"), "holder") << "a running program's folder is kept by a clean-up";

    // The second as a program numbered alike the one that starts and cleans up.
    QProcess sweeper;
    StartChild(sweeper, "CleansUpUnderAHoldersNumber", {{kHolderChild, temp}, {kSweeperChild, QDir::cleanPath(secondFolder)}});
    const QString renamed = SaidAfter(sweeper, "renamed: ");
    ASSERT_TRUE(sweeper.waitForFinished(-1));
    ASSERT_FALSE(renamed.isEmpty()) << sweeper.readAllStandardError().toStdString();
    EXPECT_EQ(ReadAll(renamed + "held.jpg"), "holder") << "a running program's folder is kept at another's first use";

    for (QProcess* holder : {&first, &second}) {
        holder->closeWriteChannel();
        ASSERT_TRUE(holder->waitForFinished(-1));
    }
    theCommonTool.DeleteTempWorkFolder();
    EXPECT_FALSE(QFileInfo::exists(unknown)) << "the folder of an ended program is removed";
    EXPECT_FALSE(QFileInfo::exists(renamed));
}

TEST(CCommonToolMachine, DeleteFolderTreeRemovesNestedFoldersButNotLinkTargets)
{
    const QString root = testsupport::FreshFolder("tree");
    const QString outside = testsupport::FreshFolder("outside");
    WriteFile(outside + "/keep.txt", "keep");
    ASSERT_TRUE(QDir().mkpath(root + "/a/b/c"));
    WriteFile(root + "/a/one.txt", "1");
    WriteFile(root + "/a/b/c/two.txt", "2");
    ASSERT_TRUE(QFile::link(outside, root + "/a/link"));
    EXPECT_TRUE(CCommonTool::DeleteFolderTree(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

TEST(CCommonToolMachine, DeleteFolderTreeKeepsWhatCannotBeDeleted)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete anything";
    const QString root = testsupport::FreshFolder("locked");
    ASSERT_TRUE(QDir().mkpath(root + "/sub/inner"));
    WriteFile(root + "/sub/inner/stuck.txt", "x");
    WriteFile(root + "/loose.txt", "x");
    ::chmod(QFile::encodeName(root + "/sub/inner").constData(), 0500);
    EXPECT_FALSE(CCommonTool::DeleteFolderTree(root));
    EXPECT_TRUE(QFileInfo::exists(root + "/sub/inner/stuck.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/loose.txt"));
    ::chmod(QFile::encodeName(root + "/sub/inner").constData(), 0700);
}

TEST(CCommonToolMachine, EnsureWorkFileCopiesOnlyAMissingFile)
{
    const QString name = QStringLiteral("EnsureWorkFileProbe-%1.xml").arg(QCoreApplication::applicationPid());
    const QString shipped = theCommonTool.GetExePath() + name;
    WriteFile(shipped, "shipped");
    const QString target = theCommonTool.EnsureWorkFile(name);
    EXPECT_EQ(target, theCommonTool.GetAppDataWorkPath() + "/" + name);
    EXPECT_EQ(ReadAll(target), "shipped");

    WriteFile(target, "edited");
    WriteFile(shipped, "newer");
    EXPECT_EQ(theCommonTool.EnsureWorkFile(name), target);
    EXPECT_EQ(ReadAll(target), "edited");
    QFile::remove(shipped);

    // A file the program does not ship: the path comes back, nothing is there.
    const QString missing = theCommonTool.EnsureWorkFile(QStringLiteral("NotShipped.xml"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(CCommonToolMachine, OnlineTestFollowsTheProbe)
{
    testsupport::ScopedNetworkState network(false);
    EXPECT_FALSE(theCommonTool.IsNetworkConnected());
    network.setOnline(true);
    EXPECT_TRUE(theCommonTool.IsNetworkConnected());
}

TEST(CCommonToolMachine, DefaultProbeTrustsALoopbackService)
{
    EXPECT_TRUE(platform::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(platform::IsLoopbackHost("127.8.9.1"));
    EXPECT_TRUE(platform::IsLoopbackHost("localhost"));
    EXPECT_TRUE(platform::IsLoopbackHost("[::1]"));
    EXPECT_FALSE(platform::IsLoopbackHost("128.0.0.1"));
    EXPECT_FALSE(platform::IsLoopbackHost("localhost.example.com"));
    EXPECT_FALSE(platform::IsLoopbackHost(""));
    platform::SetProbedServiceHost("127.0.0.1");
    EXPECT_TRUE(platform::DefaultNetworkProbe());
    platform::SetProbedServiceHost(QString());
}

TEST(CCommonToolMachine, TextConversions)
{
    QString text;
    theCommonTool.AnsiToUnicode("发票 ok", text);
    EXPECT_EQ(text, QStringLiteral("发票 ok"));

    QByteArray gbk;
    EXPECT_EQ(theCommonTool.UnicodeToGbk(QString(), gbk), 1);
    EXPECT_TRUE(gbk.isEmpty());
    EXPECT_EQ(*gbk.constData(), '\0');

    EXPECT_EQ(theCommonTool.UnicodeToGbk(QStringLiteral("发票a"), gbk), 6);
    EXPECT_EQ(gbk, QByteArray("\xB7\xA2\xC6\xB1" "a"));
    EXPECT_EQ(GbkCodec::ToUnicode(gbk), QStringLiteral("发票a"));

    // Characters outside GBK become "?" and the rest survives.
    EXPECT_EQ(GbkCodec::FromUnicode(QStringLiteral("a😀b€")), QByteArray("a?b\x80"));
    EXPECT_EQ(GbkCodec::ToUnicode(QByteArray("a\xFF" "b")), QStringLiteral("a\uFFFDb"));
}

}  // namespace
