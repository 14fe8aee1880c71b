#include "shell/CParvaneSysAgentApp.h"

#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "shell/CAboutDlg.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/ShellServices.h"
#include "shell/SingleInstanceLock.h"
#include "shell/UpdateVersionAnswer.h"
#include "uikit/CImageCache.h"
#include "uikit/ProgramResource.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>

CParvaneSysAgentApp::CParvaneSysAgentApp(ShellServices& services)
    : m_services(services)
{
    QApplication::instance()->installEventFilter(&m_shortcutFilter);
    // Every window of the program, dialogs and message boxes included, carries its icon.
    QApplication::setWindowIcon(uikit::LoadResourceIcon(128u));
}

CParvaneSysAgentApp::~CParvaneSysAgentApp()
{
    QApplication::instance()->removeEventFilter(&m_shortcutFilter);
}

bool CParvaneSysAgentApp::InitInstance()
{
    // Another instance runs: end without a window and without touching the network; only the
    // terminal that started this one learns why.
    if (!g_hAppMutex.tryAcquire()) {
        std::fprintf(stderr, "Talvorium already runs for this account (lock %s held by another process); this start ends.\n",
                     qUtf8Printable(QDir::toNativeSeparators(SingleInstanceLock::LockFilePath())));
        return false;
    }
    m_ownsInstance = true;

    // An address that would carry the password or the setup program in the clear ends the start
    // before any request.
    const QString refusal = m_services.refusedAddressMessage();
    if (!refusal.isEmpty()) {
        m_addressRefused = true;
        platform::ShowMessage(refusal, platform::MsgOk | platform::MsgIconError);
        return false;
    }

    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_services.setDpiScale(screen->logicalDotsPerInchY() / 96.0);

    if (!passesUpdateGate())
        return false;

    {
        CDlgLoginUser signIn(m_services);
        if (signIn.exec() != QDialog::Accepted)
            return false;
    }

    CImageCache::GetInstance()->SetImagePath(m_services.exePath() + QStringLiteral("/Images/MainFrame/"));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto document = std::make_unique<CParvaneSysAgentDoc>(m_services);
    m_frame = std::make_unique<CMainFrame>(m_services, std::move(document));
    m_frame->setQuietExitOnClose(true);
    QObject::connect(m_frame->toolbar(), &CViewToolBar::aboutRequested, m_frame.get(), [this] { OnAppAbout(); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->OnInitialUpdate();
    QApplication::restoreOverrideCursor();
    m_frame->ShowOnWorkArea();
    return true;
}

bool CParvaneSysAgentApp::passesUpdateGate()
{
    const UpdateVersionAnswer answer(m_services.queryNewVersion(m_services.currentVersion()));
    if (answer.isEmpty()) {
        platform::ShowMessage(QStringLiteral("连接失败:请检查您的网络连接"), platform::MsgOk);
        return false;
    }
    m_services.setUpdateSize(answer.sizeText());
    if (!answer.demandsUpdate(m_services.currentVersion()))
        return true;
    platform::ShowMessage(QStringLiteral("检测到新版本,需进行更新!"), platform::MsgOk);
    m_services.setUpdateVersion(answer.updateVersionText());
    // Closing the dialog has already stopped its download.
    m_services.runUpdateDialog();
    return false;
}

int CParvaneSysAgentApp::ExitInstance()
{
    if (!m_ownsInstance)
        return 0;
    m_ownsInstance = false;
    // The window's own requests (the toolbar's badge poll and probe, the pages' workers) end with
    // it, before the session does, so none reaches the service after the sign-out.
    m_frame.reset();
    // The sign-out at exit reports nothing, not even an answer that would end the session (a
    // run that never signed in has no session to end).
    const platform::MessagePresenter presenter =
        platform::SetMessagePresenter([](const platform::MessageRequest&) { return int(platform::AnswerOk); });
    if (!m_addressRefused)
        m_services.logout(theCurrentUser.uid);
    platform::SetMessagePresenter(presenter);
    CImageCache::ReleaseInstance();
    return 0;
}

void CParvaneSysAgentApp::OnAppAbout()
{
    CAboutDlg about(m_services, m_frame.get());
    about.exec();
}
