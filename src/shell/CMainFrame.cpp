#include "shell/CMainFrame.h"

#include "foundation/UserInfo.h"
#include "platform/QueuedCall.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "shell/ForegroundJobs.h"
#include "shell/SessionEndHold.h"
#include "shell/ModalCloseRequestWatch.h"
#include "shell/QuietFaultExit.h"
#include "shell/ShellServices.h"
#include "shell/SingleInstanceLock.h"
#include "shell/StatusPane.h"
#include "uikit/SlowReadSign.h"
#include "uikit/CDlgProgress.h"
#include "webservice/SessionEnding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

CMainFrame::CMainFrame(ShellServices& services, std::unique_ptr<CParvaneSysAgentDoc> document, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_document(std::move(document))
    , m_switcher(PageContext{this, m_document.get()}, [this] { return pageRect(); },
                 [this] { m_services.reloadSettingsSet(theCurrentUser.orgId); })
    , m_restartLauncher([] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); })
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QStringLiteral("Talvorium"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_statusPane = new StatusPane(this);
    m_statusPane->setObjectName(QStringLiteral("statusPane"));
    // A long text is the page's to shorten: it never widens the window.
    m_statusPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(m_statusPane, 1);
    statusBar()->setSizeGripEnabled(false);
    m_readingSign = new QLabel(QStringLiteral("正在读取…"), this);
    m_readingSign->setObjectName(QStringLiteral("readingSign"));
    statusBar()->addPermanentWidget(m_readingSign);
    m_readingSign->hide();
    m_readingCheck = new QTimer(this);
    m_readingCheck->setInterval(500);
    connect(m_readingCheck, &QTimer::timeout, this, &CMainFrame::UpdateReadingSign);

    m_view = new CParvaneSysAgentView(services, *m_document, this);
    setCentralWidget(m_view);

    CViewToolBar* bar = m_view->toolbar();
    connect(bar, &CViewToolBar::pageRequested, this, &CMainFrame::SwitchPage);
    connect(bar, &CViewToolBar::minimizeRequested, this, &QWidget::showMinimized);
    connect(bar, &CViewToolBar::closeRequested, this, &QWidget::close);
    connect(bar, &CViewToolBar::restartRequested, this, &CMainFrame::OnRestart);
    connect(bar, &CViewToolBar::keyboardStrayed, this, [this] { m_switcher.GiveKeyboardBack(); });

    m_blockedCloseWatch = std::make_unique<ModalCloseRequestWatch>(*this, [this] { OnCloseRequestedWhileBlocked(); },
                                                                   bar->button(CViewToolBar::ButtonClose));

    // The pointer is made here, on the GUI thread; the announcing thread only copies it.
    m_services.setSessionEndHandler([frame = QPointer<CMainFrame>(this)](const QString& boxText) {
        platform::PostQueued(qApp, [frame, boxText] {
            if (frame)
                frame->OnSessionEnded(boxText);
        });
    });
}

CMainFrame::~CMainFrame()
{
    m_blockedCloseWatch.reset();
    m_services.setSessionEndHandler({});
    OnClose();
    if (m_presenterBeforeSessionEnd)
        platform::SetMessagePresenter(*m_presenterBeforeSessionEnd);
    if (m_sessionEnded || m_jobsStoppedForClose)
        ForegroundJobs::Resume();
}

CViewToolBar* CMainFrame::toolbar() const
{
    return m_view ? m_view->toolbar() : nullptr;
}

void CMainFrame::OnInitialUpdate()
{
    if (CViewToolBar* bar = toolbar())
        bar->OnInitialUpdate();
}

void CMainFrame::ShowOnWorkArea()
{
    // Without a window manager nothing acts on the maximised state, so the geometry is set too.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
    showMaximized();
    activateWindow();
}

QRect CMainFrame::pageRect() const
{
    const int top = CParvaneSysAgentView::ToolbarHeight(height());
    const int bottom = height() - (statusBar()->isVisible() ? statusBar()->height() : statusBar()->sizeHint().height());
    return QRect(0, top, width(), qMax(0, bottom - top));
}

void CMainFrame::SwitchPage(int page, int previousPage)
{
    if (page != previousPage)
        ClearPageStatusText();
    m_switcher.switchTo(page);
}

void CMainFrame::ClearPageStatusText()
{
    if (!m_pageStatusText.isEmpty() && statusText() == m_pageStatusText)
        SetStatusText(QString());
    m_pageStatusText.clear();
}

void CMainFrame::SetPageStatusText(const QString& text)
{
    SetStatusText(text);
    m_pageStatusText = text;
}

void CMainFrame::SetStatusText(const QString& text, const QColor& color)
{
    m_statusPane->setText(text);
    QPalette palette = m_statusPane->palette();
    palette.setColor(QPalette::WindowText, color.isValid() ? color : QApplication::palette().color(QPalette::WindowText));
    m_statusPane->setPalette(palette);
}

QString CMainFrame::statusText() const
{
    return m_statusPane->text();
}

bool CMainFrame::StatusTextFits(const QString& text) const
{
    // The pane is the bar's one widget: it has the bar's width less the few pixels the bar's
    // layout keeps at either end.
    constexpr int kBarEnds = 2 * 4;
    const int room = statusBar()->contentsRect().width() - kBarEnds - 2 * m_statusPane->margin();
    return m_statusPane->fontMetrics().horizontalAdvance(text) <= room;
}

void CMainFrame::RequestCloseFromAnyThread()
{
    platform::PostQueued(this, [this] { close(); });
}

void CMainFrame::OnSessionEnded(const QString& boxText)
{
    // Several requests may bring the news; the user hears it once.
    if (m_sessionEnded)
        return;
    m_sessionEnded = true;
    // Work holding rows the user has not saved runs on: its requests are not stopped.
    if (!SessionEndHold::Held())
        ForegroundJobs::StopAll();
    webservice::ShowSessionEndBox(boxText);
    CloseOnceNothingUnsaved();
}

void CMainFrame::CloseOnceNothingUnsaved()
{
    constexpr int kRetryMs = 20;
    if (m_closed)
        return;
    // An import's failed rows are offered and written first, its boxes shown.
    if (SessionEndHold::Held()) {
        QTimer::singleShot(kRetryMs, this, [this] { CloseOnceNothingUnsaved(); });
        return;
    }
    ForegroundJobs::StopAll();
    // Code that was waiting for a stopped job goes on with a failure; the program is closing,
    // so its boxes only reach the log, answered as if closed.
    m_presenterBeforeSessionEnd = platform::SetMessagePresenter({});
    CloseWhenUnwound();
}

void CMainFrame::CloseWhenUnwound(bool answerDialogs)
{
    constexpr int kRetryMs = 20;
    if (m_closed)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (ForegroundJobs::RunningCount() > 0 || modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && answerDialogs)
            dialog->reject();
        QTimer::singleShot(kRetryMs, this, [this, answerDialogs] { CloseWhenUnwound(answerDialogs); });
        return;
    }
    close();
}

void CMainFrame::OnCloseRequestedWhileBlocked()
{
    if (m_closed || m_closeAfterWait)
        return;
    auto* progress = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget());
    if (!progress) {
        // A dialog whose code waits for a job the user may stop (关联附件's files being read):
        // the job stops as the dialog's 取消 stops it, the dialog is answered as closed, and the
        // window closes once that code unwound. A dialog that waits for nothing stays for the user.
        if (ForegroundJobs::RunningCount() > 0)
            CloseOnceJobsStopped(true);
        return;
    }
    // As the user's cancel where the wait offers one: the work stops (its helpers killed, its
    // copies removed). A wait that offers none (files being uploaded) runs to its end. Either
    // way the code that waited unwinds before the pages go.
    m_closeAfterWait = true;
    if (progress->OffersCancel())
        progress->CloseProgress();
    CloseWhenUnwound(false);
}

void CMainFrame::CloseOnceJobsStopped(bool answerDialogs)
{
    m_closeAfterWait = true;
    m_jobsStoppedForClose = true;
    ForegroundJobs::StopAll();
    CloseWhenUnwound(answerDialogs);
}

void CMainFrame::OnRestart()
{
    close();
    // The old process goes on with its normal shutdown; a failed start is not reported.
    if (m_restartLauncher)
        m_restartLauncher();
}

void CMainFrame::OnUpdateExit()
{
    m_closingForUpdate = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Code of a page still waits below (a check the user may stop keeps the window taking
    // input, so the tool bar's close reaches it): its work stops as its 取消 stops it, and the
    // window closes once that code unwound, never under it.
    if (!m_closed && ForegroundJobs::RunningCount() > 0) {
        event->ignore();
        if (!m_closeAfterWait)
            CloseOnceJobsStopped(false);
        return;
    }
    OnClose();
    event->accept();
}

void CMainFrame::OnClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Faults in the last moments of the process end it quietly; the lock goes first so that a
    // restarted program can start while this one is still shutting down.
    if (m_quietExitOnClose && !m_closingForUpdate)
        QuietFaultExit::Install();
    g_hAppMutex.release();
    m_switcher.destroyPages();
    m_document.reset();
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == SlowReadSign::ShownEvent::Kind()) {
        UpdateReadingSign();
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::UpdateReadingSign()
{
    const QList<SlowReadSign*> signs = findChildren<SlowReadSign*>();
    const bool reading = std::any_of(signs.begin(), signs.end(), [](const SlowReadSign* sign) { return sign->IsShown(); });
    // The busy pointer shows only over the page that waits; the status line says it wherever the
    // pointer is.
    m_readingSign->setVisible(reading);
    if (reading)
        m_readingCheck->start();
    else
        m_readingCheck->stop();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The window system settles the new geometry after the state change.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        QTimer::singleShot(0, this, &CMainFrame::KeepOnWorkArea);
}

void CMainFrame::KeepOnWorkArea()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || isMinimized() || m_closed)
        return;
    const QRect workArea = screen->availableGeometry();
    if (!workArea.contains(frameGeometry()))
        setGeometry(workArea);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    m_switcher.placePages();
}
