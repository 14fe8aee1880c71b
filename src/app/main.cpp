// Talvorium: the program's entry point.

#include "admin/AdminPages.h"
#include "export/PrintDialogPrinterPicker.h"
#include "invoicecapture/InvoiceCapturePages.h"
#include "invoicemanage/InvoiceManagePages.h"
#include "foundation/WorkerFailure.h"
#include "platform/BoundedThread.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "platform/HelperProcess.h"
#include "platform/PooledThreads.h"
#include "reimburse/ReimbursePages.h"
#include "review/ReviewPages.h"
#include "shell/CParvaneSysAgentApp.h"
#include "shell/CaughtEventsApplication.h"
#include "shell/LiveShellServices.h"
#include "shell/SingleInstanceLock.h"
#include "uikit/ChineseQtTexts.h"
#include "uikit/DesktopFileOpener.h"
#include "uikit/FontSetup.h"
#include "uikit/MessageBoxPresenter.h"
#include "uikit/ProgramStyle.h"
#include "uikit/QtFileDialogPicker.h"
#include "uikit/WheelPassesUnfocused.h"

#include <QApplication>

#include <clocale>
#include <csignal>

int main(int argc, char** argv)
{
    // The program's memory, descriptors and environment hold the user's session and files: closed
    // to its helpers (which read hostile documents) and to the user's other processes, through
    // /proc as through ptrace, before anything is read or signed in.
    platform::HelperProcess::CloseProgramToHelpers();
    // A write past the user's file size limit (ulimit -f) would end the program with SIGXFSZ in
    // the middle of a save; ignored, the write fails with EFBIG and the save reports the reason.
    std::signal(SIGXFSZ, SIG_IGN);
    // What a finished job freed can go back to the system, wherever its threads allocated it.
    platform::ShareOneHeapAcrossThreads();
    CaughtEventsApplication application(argc, argv);
    // Out of memory later, a picture's conversion or painting must not wait for ever on a pooled
    // thread that could not be created: they are all created now.
    const platform::PooledThreadsStarted pooledThreads = platform::StartPooledThreads();
    // Qt has just given the C library the desktop's locale. Numbers in workbooks, requests and
    // printouts are written and read with a point whatever the desktop says, and the C functions
    // the libraries write and read them with (libxlsxwriter's snprintf, strtod) follow
    // LC_NUMERIC: it stays "C". Words and dates are the program's own Chinese through QLocale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Talvorium"));
    uikit::InstallFontSubstitutions();
    uikit::InstallProgramFont();
    ProgramStyle::Install();
    uikit::PassWheelUnlessFocusedEverywhere();
    uikit::InstallChineseQtTexts();
    uikit::InstallMessageBoxPresenter();
    uikit::InstallFilePicker();
    uikit::InstallFileOpener();
    PrintDialogPrinterPicker::Install();
    admin::RegisterAdminPages();
    invoicemanage::RegisterInvoiceManagePages();
    invoicecapture::RegisterInvoiceCapturePages();
    reimburse::RegisterReimbursePages();
    review::RegisterReviewPages();

    int result = 0;
    {
        LiveShellServices services;
        CParvaneSysAgentApp theApp(services);
        if (theApp.InitInstance()) {
            if (pooledThreads == platform::PooledThreadsStarted::None) {
                // Not one thread could be started: no large picture could be painted, no request
                // sent. The start that found another copy running has ended already.
                platform::ShowMessage(OutOfMemoryText(), platform::MsgIconError);
                result = 1;
            } else {
                result = QApplication::exec();
            }
        }
        theApp.ExitInstance();
    }
    // Started short of memory, the application object would wait at its end for ever; a worker
    // given up on (held in a system call) may wake inside the static objects' destructors.
    if (pooledThreads != platform::PooledThreadsStarted::All || platform::BoundedThread::GivenUpStillRunning() > 0) {
        g_hAppMutex.release();
        platform::EndWithoutWaitingForThePool(result);
    }
    return result;
}
