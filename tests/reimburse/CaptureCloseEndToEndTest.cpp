// The real program under Xvfb against the demo stand-in: the cashier captures a valid PDF of
// many drawing sheets, whose check takes many seconds, into his draft bill and, while the
// progress dialog shows its check, asks to close the main window: through the window system (as
// a taskbar or a window manager does), or with the tool bar's own close button. The check stops
// as its 取消 stops it, its page helper killed, the window closes as any close does and nothing of
// the capture stays in the work folder. A close asked while the checked file goes up to the
// service waits for the upload.

#include "CashierEndToEnd.h"

#include "standin/ScriptedAnswer.h"
#include "support/OpenEndedPdfPages.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/WindowCloseRequest.h"
#include "support/Waits.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <functional>

namespace {

using namespace e2etest;

bool Running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// The files left in the programs' own work folders below the temporary folder (the shared
// folder above them keeps the helpers' memory turns).
QStringList WorkFiles(const QString& temporary)
{
    QStringList files;
    const QString shared = QStringLiteral("/DravikInvoice_AGENT/");
    QDirIterator it(temporary, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const qsizetype at = path.indexOf(shared);
        if (at >= 0 && path.indexOf(u'/', at + shared.size()) >= 0)
            files << path;
    }
    return files;
}

class CaptureCloseEndToEndTest : public CashierEndToEndTest
{
protected:
    // Captures a long PDF and, while its check runs, asks to close by askToClose (given the main
    // window's id); the check's helper goes, the program ends and nothing stays.
    void closeDuringCheck(const std::function<void(const QString&)>& askToClose);
};

TEST_F(CaptureCloseEndToEndTest, ClosingTheMainWindowDuringADocumentsCheckStopsTheCheckAndCloses)
{
    closeDuringCheck([this](const QString& mainWindow) { ASSERT_TRUE(testsupport::RequestWindowClose(display, mainWindow.toUInt())); });
}

// The tool bar's close button stood deaf behind the progress dialog: only the window system's
// close was heard.
TEST_F(CaptureCloseEndToEndTest, TheToolBarsCloseButtonDuringADocumentsCheckStopsTheCheckAndCloses)
{
    closeDuringCheck([this](const QString&) { clickAt(kMainWindowClose.x(), kMainWindowClose.y()); });
}

// While the chosen files go up to the service the progress dialog offers no 取消: the tool bar's
// close was dropped without a word. It waits for the upload, then the window closes.
TEST_F(CaptureCloseEndToEndTest, TheToolBarsCloseButtonDuringAnUploadClosesTheWindowOnceTheUploadEnded)
{
    const std::string upload = "/agent/bill/invoice/inputInvoiceReimb";
    // The stand-in keeps the invoice at once and holds its answer back: the upload stays under way.
    service.setAnswer(upload, standin::ScriptedAnswer::PassThrough().after(std::chrono::seconds(3)));
    const QString page = testsupport::FreshFolder(QStringLiteral("e2e-close-upload")) + QStringLiteral("/page.pdf");
    ASSERT_TRUE(QFile::copy(testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/ghostscript.pdf"), page));

    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    const size_t before = invoicesOf(bid).size();
    ASSERT_NO_FATAL_FAILURE(pickForCapture(program, page));

    ASSERT_TRUE(testsupport::WaitUntil([&] { return count(upload) > 0; })) << "the page was not uploaded";
    screenshot(QStringLiteral("capture-close-during-upload.png"));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    EXPECT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "the main window did not close after the upload";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(invoicesOf(bid).size(), before + 1) << "the upload did not end";
}

void CaptureCloseEndToEndTest::closeDuringCheck(const std::function<void(const QString&)>& askToClose)
{
    const QString temporary = testsupport::FreshFolder(QStringLiteral("e2e-close-temporary"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    // Forty dense drawing sheets: each page is checked within a fraction of its budget, the whole
    // takes about half a minute of CPU, longer on a crowded core, and stays well within a
    // document's budget, so it is never refused (a costly page would be refused within seconds,
    // before the test may have found its check) and is still checked when a test slowed down by
    // a busy machine asks to close.
    const QString drawings = testsupport::FreshFolder(QStringLiteral("e2e-close-picked")) + QStringLiteral("/drawings.pdf");
    const QStringList sheets(40, testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/dense-vectors.pdf"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdfunite"), sheets + QStringList{drawings}), 0) << "pdfunite joins the sheets";

    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    const size_t before = invoicesOf(bid).size();
    // The main window is found before the check starts: the close is asked as soon as it runs.
    const QString mainWindow = visibleWindowSized(program.process, QStringLiteral("%1x%2").arg(screenSize.width()).arg(screenSize.height()));
    ASSERT_FALSE(mainWindow.isEmpty()) << "no main window";
    ASSERT_NO_FATAL_FAILURE(pickForCapture(program, drawings));

    // The check draws the pages in the program's page helper, behind the progress dialog.
    const qint64 pid = program.process.processId();
    ASSERT_FALSE(waitForDialog(program, "the progress dialog").isEmpty());
    QList<int> helpers;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(helpers = testsupport::PageHelpersOf(pid)).isEmpty(); })) << "no page helper checks the document";
    // The close is asked at once: on a busy machine a screenshot taken first took seconds.
    QElapsedTimer sinceClose;
    sinceClose.start();
    ASSERT_NO_FATAL_FAILURE(askToClose(mainWindow));
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return std::none_of(helpers.begin(), helpers.end(), [](int helper) { return Running(helper); });
    })) << "the check's helper still draws";
    std::printf("the check's helper was gone %lld ms after the close request\n", sinceClose.elapsed());
    EXPECT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "the main window did not close";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(WorkFiles(temporary).isEmpty()) << WorkFiles(temporary).join(u' ').toStdString();
    EXPECT_EQ(invoicesOf(bid).size(), before) << "a stopped capture sent its file";
}

}  // namespace
