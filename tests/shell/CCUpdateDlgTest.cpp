// The update dialog: notes, progress, the start of a downloaded setup program and cancelling.

#include "FakeShellServices.h"
#include "ShellTestHelpers.h"
#include "UpdateServiceFixture.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "foundation/WorkerFailure.h"
#include "shell/CCUpdateDlg.h"
#include "shell/CParvaneSysAgentApp.h"
#include "shell/SetupFileCheck.h"
#include "standin/UpdateOffer.h"
#include "shell/SingleInstanceLock.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <mutex>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Records how an update ends instead of ending the test process.
struct FinishingRecord
{
    // The download worker adds to the list while the test thread reads it, so the list needs the
    // mutex. The two counters are atomic and do without it.
    std::mutex mutex;
    QStringList started;
    std::atomic<int> signOuts{0};
    std::atomic<int> processEnds{0};
    bool realInstaller = false;

    // The callbacks keep a pointer to this record, so it must outlive the dialog and its download
    // thread. The tests manage this by creating the record before the dialog.
    UpdateFinishing finishing()
    {
        UpdateFinishing f;
        f.startInstaller = [this](const QString& program, const QString& folder) {
            {
                // The inner block releases the mutex before a real process is started, so a reader
                // does not wait for the start.
                std::lock_guard lock(mutex);
                started << program;
            }
            // Without a real installer the start is reported as a success, which lets the dialog
            // go on to the sign-out and the process end.
            return realInstaller ? UpdateFinishing::StartDetachedInstaller(program, folder) : true;
        };
        f.signOut = [this] { ++signOuts; };
        f.endProcess = [this] { ++processEnds; };
        return f;
    }
    // Returns a copy made under the mutex, so the caller can compare it while the worker goes on.
    QStringList startedPrograms()
    {
        std::lock_guard lock(mutex);
        return started;
    }
};

constexpr qsizetype kMegabyte = 1024 * 1024;

// A file that is missing or cannot be opened reads as empty, so a wait can poll for a file that
// does not exist yet.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing cuts an existing file to zero in place, and resize then gives it the wanted
// length. The file keeps its inode, which the MayStart test relies on.
void WriteSized(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.resize(size);
}

class CCUpdateDlgTest : public UpdateServiceFixture
{
protected:
    FinishingRecord record;
};

TEST_F(CCUpdateDlgTest, ACompleteDownloadStartsTheServedInstallerSignsOutAndEndsTheProcess)
{
    const QString marker = testsupport::FreshFolder(QStringLiteral("installer-marker")) + QStringLiteral("/started");
    // The started script inherits the environment, so the variable has to be set before the dialog
    // begins its download.
    qputenv("TALVORIUM_TEST_MARKER", marker.toLocal8Bit());
    QByteArray installer = ReadFile(testpaths::DataDir() + QStringLiteral("/write-marker-installer.sh"));
    ASSERT_FALSE(installer.isEmpty());
    // Padded with a comment to the announced megabyte.
    installer += QByteArray(kMegabyte - installer.size() - 1, '#') + '\n';
    update().setVersionAnswer("V2.0.5.0_1#35");
    update().setSetup(installer.toStdString());
    record.realInstaller = true;

    // The constructor starts the download by itself. The dialog is never shown or executed here;
    // the waits below let its events run.
    CCUpdateDlg dialog(record.finishing());
    EXPECT_TRUE(dialog.notesText().startsWith(QStringLiteral("  版本由V2.0.4.0升级到V2.0.5.0.\n")));
    // The checks after this wait count on endProcess being the last of the three steps, after the
    // installer start and the sign-out.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    EXPECT_EQ(record.signOuts, 1);
    const QString folder = theCommonTool.GetTempWorkPath();
    EXPECT_EQ(record.startedPrograms(), QStringList{folder + QStringLiteral("setupV2.0.5.0_1.exe")});
    EXPECT_EQ(dialog.setupFilePath(), folder + QStringLiteral("setupV2.0.5.0_1.exe"));
    // The installer ran, in the temporary work folder.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !QString::fromLocal8Bit(ReadFile(marker)).trimmed().isEmpty(); }));
    // Compared as QDir because the folder text ends with a slash, which the path written by the
    // script need not have.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(ReadFile(marker)).trimmed()), QDir(folder));
    // The bar is moved by the dialog's own events, which may come later than the worker's
    // endProcess, so it is polled.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.progressPosition() == 100; }));
    qunsetenv("TALVORIUM_TEST_MARKER");
}

TEST_F(CCUpdateDlgTest, ProgressTextAgainstTheServedSetup)
{
    // 1.5 MiB of a setup announced as 2 MB (a whole number of them).
    update().setSetup(std::string(3 * kMegabyte / 2, 'S'));
    theCommonTool.m_strUpdateSize = QStringLiteral("2");
    CCUpdateDlg dialog(record.finishing());
    EXPECT_EQ(dialog.progressText(), QStringLiteral("已下载 0%"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog.isDownloading(); }));
    // The text keeps the true share, 1.5 of 2 MB or 75 percent, while the bar goes to 100 once the
    // download has ended.
    EXPECT_EQ(dialog.progressText(), QStringLiteral("已下载 75%"));
    EXPECT_EQ(dialog.progressPosition(), 100);
    // The worker starts the setup after it has told the dialog the download ended.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return record.startedPrograms().size() == 1; }));
}

TEST_F(CCUpdateDlgTest, ProgressTicksFollowTheFileSize)
{
    update().setSetup({});  // the download fails at once; the ticks below read files written here
    CCUpdateDlg dialog(record.finishing());
    // The failed download has ended and the dialog has taken its end, so no tick of its own follows.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1 && !dialog.isDownloading(); }));

    // 17.5 of 35 MB gives 50 percent. 40 of 35 MB would be 114 and is capped at 100. The sizes "0"
    // and "abc" leave nothing to divide by, so the position stays 0.
    struct Case { const char* size; qint64 bytes; int position; const char* text; };
    const Case cases[] = {
        {"35", 35 * 1024 * 1024 / 2, 50, "已下载 50%"},
        {"35", 40 * 1024 * 1024, 100, "已下载 100%"},  // larger than announced
        {"35", 0, 0, "已下载 0%"},
        {"0", 1024 * 1024, 0, "已下载 0%"},            // no usable total
        {"abc", 1024 * 1024, 0, "已下载 0%"},
    };
    for (const Case& c : cases) {
        // The announced size is read anew at each tick, so changing it after the dialog was built
        // takes effect.
        theCommonTool.m_strUpdateSize = QString::fromUtf8(c.size);
        WriteSized(dialog.setupFilePath(), c.bytes);
        // The tick is called directly instead of waiting for a timer; it measures the file at
        // setupFilePath, which was just written.
        dialog.OnProgressTick();
        EXPECT_EQ(dialog.progressPosition(), c.position) << c.size << " " << c.bytes;
        EXPECT_EQ(dialog.progressText(), QString::fromUtf8(c.text)) << c.size << " " << c.bytes;
    }
}

TEST_F(CCUpdateDlgTest, TheHiddenFolderButtonStoresTheChosenFolderWhileTheSetupStaysPrivate)
{
    update().setSetup({});  // the download fails at once
    testsupport::ScopedFilePicker picker;
    CCUpdateDlg dialog(record.finishing());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    // Kept now, because the clicks below change m_strUpdateFolder while the setup path must still
    // point to this folder.
    const QString privateFolder = theCommonTool.GetTempWorkPath();
    EXPECT_EQ(theCommonTool.m_strUpdateFolder, privateFolder);

    QPushButton* chooseFolder = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("..."))
            chooseFolder = button;
    ASSERT_NE(chooseFolder, nullptr);
    // The dialog itself is not shown, so isVisible would be false for every child. isVisibleTo
    // tells whether the button would appear along with the dialog.
    EXPECT_FALSE(chooseFolder->isVisibleTo(&dialog));

    struct Case { QString answer; QString folder; };
    // A missing slash is added at the end, an existing one is not doubled, and an empty answer
    // counts as cancelled.
    for (const Case& c : {Case{"/home/user/更新", "/home/user/更新/"}, Case{"/srv/updates/", "/srv/updates/"},
                          Case{"", "/srv/updates/"}}) {  // cancelled: the folder stays
        picker.queueFolder(c.answer);
        chooseFolder->click();
        EXPECT_EQ(theCommonTool.m_strUpdateFolder, c.folder) << c.answer.toStdString();
        EXPECT_EQ(dialog.folderText(), c.folder) << c.answer.toStdString();
    }
    ASSERT_EQ(picker.folderRequests().size(), 3u);
    EXPECT_EQ(picker.folderRequests()[0].caption, QStringLiteral("选择路径"));
    EXPECT_EQ(dialog.setupFilePath(), privateFolder + QStringLiteral("setupV2.0.5.0_1.exe"));
}

TEST_F(CCUpdateDlgTest, AFailedDownloadStartsNothingButStillEndsTheRun)
{
    // An old file of the same name must not be taken for the new setup program.
    QFile::remove(theCommonTool.GetTempWorkPath() + QStringLiteral("setupV2.0.5.0_1.exe"));
    WriteSized(theCommonTool.GetTempWorkPath() + QStringLiteral("setupV2.0.5.0_1.exe"), 100);
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenDownISO",
                     standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::MidAnswer, std::string(5000, 'S')));
    CCUpdateDlg dialog(record.finishing());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    EXPECT_TRUE(record.startedPrograms().isEmpty());
    // A failed download ends the run like a successful one, sign-out included; just the installer
    // start is left out.
    EXPECT_EQ(record.signOuts, 1);
}

// A download whose work throws (memory run out) is a failed download: nothing starts, and the run
// still ends as after any failed download.
TEST_F(CCUpdateDlgTest, ADownloadWhoseWorkThrowsIsAFailedOne)
{
    // Armed before the dialog exists, since the constructor already starts the work of this name.
    ThrowInNextWorkOf(QStringLiteral("update download"));
    CCUpdateDlg dialog(record.finishing());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    EXPECT_TRUE(record.startedPrograms().isEmpty());
    EXPECT_EQ(record.signOuts, 1);
}

TEST_F(CCUpdateDlgTest, OnlyTheOfferedSetupAtItsAnnouncedSizeStarts)
{
    std::string error;
    // The offer sets both the version answer and the setup file: "forced" becomes the ending _1,
    // and the size is announced as 1 MB.
    ASSERT_TRUE(standin::OfferUpdate(update(), "2.0.5.0,forced", &error)) << error;
    const QString answer = theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion());
    ASSERT_EQ(answer, QStringLiteral("V2.0.5.0_1#1"));
    struct OfferCase
    {
        const char* name;
        QString sizeText;
        bool starts;
    };
    for (const OfferCase& c : {OfferCase{"the size the version answer announced", answer.section(QLatin1Char('#'), 1), true},
                               OfferCase{"another size", QStringLiteral("3"), false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs its own record, or the counters of the first would satisfy the wait of
        // the second. It stands before the dialog so that it is destroyed after it.
        FinishingRecord finishing;
        theCommonTool.m_strUpdateVersion = answer.section(QLatin1Char('#'), 0, 0);
        theCommonTool.m_strUpdateSize = c.sizeText;
        CCUpdateDlg dialog(finishing.finishing());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return finishing.processEnds == 1; }));
        EXPECT_EQ(finishing.startedPrograms(), c.starts ? QStringList{dialog.setupFilePath()} : QStringList());
        // A refused setup is also removed from the disk. In the second case this covers the file
        // the first case left under the same name.
        EXPECT_EQ(QFile::exists(dialog.setupFilePath()), c.starts);
        EXPECT_EQ(finishing.signOuts, 1);
    }
}

TEST_F(CCUpdateDlgTest, OnlyTheFileTheDownloadWroteMayStart)
{
    const QString folder = theCommonTool.GetTempWorkPath();
    const QString setup = folder + QStringLiteral("setupV2.0.5.0_1.exe");
    // Writes a file and returns what identifies it: device, inode and size. The download hands
    // over the same three values, so the test can play the part of a finished download.
    auto writeAndIdentify = [](const QString& path, qint64 size) {
        WriteSized(path, size);
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return CWebServiceClient::WrittenFile{quint64(status.st_dev), quint64(status.st_ino), size};
    };
    QFile::remove(setup);
    const CWebServiceClient::WrittenFile written = writeAndIdentify(setup, 4096);
    EXPECT_TRUE(SetupFileCheck::MayStart(setup, folder, written));

    // Grown or cut after the download.
    WriteSized(setup, 5000);
    // Overwriting keeps device and inode, so the size alone, 5000 against 4096, gives the change
    // away.
    EXPECT_FALSE(SetupFileCheck::MayStart(setup, folder, written));
    // Another file of the same size in its place.
    const CWebServiceClient::WrittenFile other = writeAndIdentify(folder + QStringLiteral("other.exe"), 4096);
    // The rename puts the inode of other.exe under the setup's name. Both files have 4096 bytes,
    // so the old identity now fails by its inode and the new one passes.
    ASSERT_TRUE(::rename(QFile::encodeName(folder + QStringLiteral("other.exe")).constData(),
                         QFile::encodeName(setup).constData()) == 0);
    EXPECT_FALSE(SetupFileCheck::MayStart(setup, folder, written));
    EXPECT_TRUE(SetupFileCheck::MayStart(setup, folder, other));
    // A link to the very file, and the file seen outside the private folder.
    const QString link = folder + QStringLiteral("link.exe");
    ASSERT_TRUE(QFile::link(setup, link));
    // Following the link would lead to exactly the device, inode and size in other, so the check
    // has to look at the link itself.
    EXPECT_FALSE(SetupFileCheck::MayStart(link, folder, other));
    const QString outside = testsupport::FreshFolder(QStringLiteral("not-private"));
    EXPECT_FALSE(SetupFileCheck::MayStart(setup, outside, other));
    // A private folder that others may enter is no private folder.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeGroup | QFile::ReadGroup);
    // The file has not changed since it was accepted; the group rights on its folder are enough to
    // refuse it.
    EXPECT_FALSE(SetupFileCheck::MayStart(setup, folder, other));
    // With the rights back to the owner alone the same call succeeds, which shows that the
    // folder's rights caused the refusal.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(SetupFileCheck::MayStart(setup, folder, other));
    QFile::remove(link);
    QFile::remove(setup);
}

TEST_F(CCUpdateDlgTest, AVersionTextThatIsNoVersionNeverBecomesAFileName)
{
    // The leading V may be missing, as in 22.0_0.
    for (const char* text : {"V2.0.5.0_1", "22.0_0"})
        EXPECT_TRUE(CCUpdateDlg::IsSafeVersionText(QString::fromUtf8(text))) << text;
    for (const char* text : {"V../../x_1", "V2.0/5_1", "V2.0.5.0", "V2.0.5.0_", "V2.0.5.0_1 ", "V_1", "V2..0_1", ""})
        EXPECT_FALSE(CCUpdateDlg::IsSafeVersionText(QString::fromUtf8(text))) << text;

    update().setSetup("#!/bin/sh\n");
    theCommonTool.m_strUpdateVersion = QStringLiteral("V../../evil_1");
    CCUpdateDlg dialog(record.finishing());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    EXPECT_TRUE(record.startedPrograms().isEmpty());
    // The version becomes part of the file name, so a bad one is turned away before any request is
    // sent. The run still ends as after a failed download.
    EXPECT_TRUE(server.requestsFor("/qvd_update/servlet/zorqInvoiceAgenDownISO").empty());
}

TEST_F(CCUpdateDlgTest, ClosingTheDialogStopsItsDownloadAndTheNextDownloadRunsToTheEnd)
{
    // The service stays silent far longer than the test may take: only the stop ends the wait.
    const std::string setup(1024 * 1024, 'S');
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenDownISO",
                     standin::ScriptedAnswer::Raw(setup).after(std::chrono::minutes(10)));
    const auto start = std::chrono::steady_clock::now();
    {
        CCUpdateDlg dialog(record.finishing());
        // Waiting for the request makes sure that reject meets a download already under way and
        // not one that has yet to begin.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !server.requestsFor("/qvd_update/servlet/zorqInvoiceAgenDownISO").empty(); }));
        dialog.reject();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }  // waits for the download thread
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // far below the silence
    EXPECT_TRUE(record.startedPrograms().isEmpty());
    // Closing the dialog is not a failed download: nobody is signed out and the process goes on,
    // so the caller decides what follows.
    EXPECT_EQ(record.processEnds, 0);
    EXPECT_EQ(record.signOuts, 0);

    // The scripted answer with its ten minutes of silence would otherwise also meet the second
    // download.
    server.clearAnswers();
    update().setSetup(setup);
    CCUpdateDlg second(record.finishing());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return record.processEnds == 1; }));
    // A stop that outlived the first dialog would end this download early, and no setup would
    // start.
    EXPECT_EQ(record.startedPrograms(), QStringList{second.setupFilePath()});
    EXPECT_EQ(ReadFile(second.setupFilePath()).size(), qsizetype(setup.size()));
}

TEST_F(CCUpdateDlgTest, AForcedUpdateCancelledByTheUserEndsTheStartUp)
{
    // Keeps the fake for everything but the update dialog, which is the real one here, so the
    // cancelling runs through the program's own start-up.
    struct ServicesWithRealDialog : FakeShellServices
    {
        FinishingRecord* finishingRecord = nullptr;
        bool runUpdateDialog() override
        {
            // Inside this struct, record is the fake's call log and not the fixture's member of
            // that name.
            record(QStringLiteral("runUpdateDialog"));
            // The program hands version and size to the fake, but the dialog reads them from
            // theCommonTool, so they are copied before it is built.
            theCommonTool.m_strUpdateVersion = updateVersion;
            theCommonTool.m_strUpdateSize = updateSize;
            CCUpdateDlg dialog(finishingRecord->finishing());
            return dialog.exec() == QDialog::Accepted;
        }
    } services;
    services.finishingRecord = &record;
    services.versionAnswer = QStringLiteral("V2.0.5.0_1#35");
    standin::ScriptedAnswer slow = standin::ScriptedAnswer::Raw(std::string(1024 * 1024, 'S'));
    // The delay keeps the download from finishing before the dialog is rejected.
    slow.after(std::chrono::milliseconds(400));
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenDownISO", slow);

    shelltest::WhenModalShows<CCUpdateDlg>([](CCUpdateDlg* dialog) { dialog->reject(); });
    {
        CParvaneSysAgentApp app(services);
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
    }
    // The start took the global lock, and a later test in this process would otherwise end as a
    // second instance.
    g_hAppMutex.release();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("检测到新版本,需进行更新!")});
    EXPECT_EQ(services.count(QStringLiteral("login")), 0);
    EXPECT_TRUE(record.startedPrograms().isEmpty());
    // The start ends because InitInstance returns false, not through the callback that ends the
    // process after a download.
    EXPECT_EQ(record.processEnds, 0);
}

}  // namespace

namespace {

TEST_F(CCUpdateDlgTest, TheProgramSignsOutAfterAnUpdateOnlyWhenSomebodySignedIn)
{
    // The service answers every sign-out as a session it does not know.
    server.setAnswer("/users/logout", standin::ScriptedAnswer::Json(R"({"code":-90017,"msg":"未登录"})"));
    // The token and the user id are globals shared with the other tests, so both are put back at
    // the end.
    const QString tokenBefore = theConfig.m_strAccessToken;
    const int uidBefore = theCurrentUser.uid;
    struct Case
    {
        const char* name;
        QString token;
        size_t signOutRequests;
    };
    for (const Case& c : {Case{"forced update before the sign-in", QString(), 0},
                          Case{"update chosen in the about box", QStringLiteral("agent#T"), 1}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count below holds the requests of this case alone.
        server.clearRequests();
        theConfig.m_strAccessToken = c.token;
        theCurrentUser.uid = c.token.isEmpty() ? 0 : 21;
        // These are the program's real callbacks and not the recording ones, so the test calls
        // signOut and leaves endProcess alone.
        UpdateFinishing::ForProgram().signOut();
        EXPECT_EQ(server.requestsFor("/users/logout").size(), c.signOutRequests);
        // With a token the request is sent and answered as an unknown session, so the absence of a
        // box is checked only for the case without one.
        if (c.token.isEmpty()) {
            EXPECT_EQ(messages.count(), 0) << "a false expired-session box";
        }
    }
    theConfig.m_strAccessToken = tokenBefore;
    theCurrentUser.uid = uidBefore;
}

}  // namespace
