#pragma once
// The program's main window: no caption or border of its own, it fills the screen's work area;
// the toolbar across its top carries the title and the window buttons, one work page at a time
// fills the area below, and a one-pane status bar closes it at the bottom. It owns the document
// and the page switcher, and it is where the program's three ways of closing end: the close
// button, the restart after sign-out or a password change, and answers that end the sign-in.

#include "platform/MessageBox.h"
#include "shell/PageSwitcher.h"

#include <QMainWindow>
#include <memory>
#include <optional>

class CParvaneSysAgentDoc;
class CParvaneSysAgentView;
class CViewToolBar;
class ModalCloseRequestWatch;
class ShellServices;
class StatusPane;
class QLabel;
class QTimer;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame(ShellServices& services, std::unique_ptr<CParvaneSysAgentDoc> document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Shows the requested page (1 to 6); any other number only hides every page. Moving to
    // another page than previousPage drops the page status text.
    void SwitchPage(int page, int previousPage);
    // Closes the main window, then starts the program again as a new process.
    void OnRestart();
    // Closes the main window for an update: as a close, but without the quiet end for faults.
    void OnUpdateExit();
    // Closes the main window from any thread.
    void RequestCloseFromAnyThread();
    // An answer ended the sign-in (GUI thread): stops every job, shows the box once, closes
    // further boxes of the run silently, then closes as soon as no nested loop is left below.
    void OnSessionEnded(const QString& boxText);
    // Writes a text into the status bar's one pane.
    // A status text that tells of something done on the page shown (an export's end text): it
    // goes when another page is shown, while texts of the program as a whole stay.
    void SetPageStatusText(const QString& text);
    // Takes the page's text off the status bar while the bar still shows it.
    void ClearPageStatusText();
    void SetStatusText(const QString& text, const QColor& color = QColor());
    // Fills the work area of the screen the window is on and shows it.
    void ShowOnWorkArea();

    // Where the pages go, in the window's coordinates: between the toolbar and the status bar.
    QRect pageRect() const;
    CViewToolBar* toolbar() const;
    CParvaneSysAgentDoc* document() const { return m_document.get(); }
    QWidget* page(int number) const { return m_switcher.page(number); }
    QString statusText() const;
    // The status line's sign that a read of a page is on its way (shown while one of the window's
    // read signs shows).
    const QLabel* ReadingSign() const { return m_readingSign; }
    // Whether the text shows whole on the status line at the window's present width.
    bool StatusTextFits(const QString& text) const;

    // Starts the toolbar: it decides the first page. Called once the frame is complete.
    void OnInitialUpdate();

    // How the program is started again on restart (tests replace it).
    void setRestartLauncher(std::function<bool()> launcher) { m_restartLauncher = std::move(launcher); }
    // Whether closing installs the quiet end for faults of the remaining shutdown (the program
    // does; tests must keep seeing their faults).
    void setQuietExitOnClose(bool quiet) { m_quietExitOnClose = quiet; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnClose();
    // Puts a window that left the minimised or maximised state back on the work area whole,
    // so its toolbar and close button are never off the screen.
    void KeepOnWorkArea();
    // Closes once no job runs and no modal window is open, answering those still open (rejected)
    // when answerDialogs, else waiting for them to end.
    void CloseWhenUnwound(bool answerDialogs = true);
    // After the session's end: closes as CloseWhenUnwound once no work holds rows the user has
    // not saved (SessionEndHold).
    void CloseOnceNothingUnsaved();
    // The window system, or a click on the tool bar's own close button, asked the window to
    // close while a modal dialog blocked it: a wait the user may stop (a progress offering its
    // cancel) is stopped as its 取消 stops it, and the window then closes as any close does;
    // behind a dialog whose code waits for a job, the job stops and the dialog is answered as
    // closed; behind any other dialog the request goes unheard, as it always has.
    void OnCloseRequestedWhileBlocked();
    // A close asked while code waits for jobs: they stop as their 取消 stops them (and every job
    // started until the window goes), and the window closes once that code unwound.
    void CloseOnceJobsStopped(bool answerDialogs);

    ShellServices& m_services;
    std::unique_ptr<CParvaneSysAgentDoc> m_document;
    CParvaneSysAgentView* m_view = nullptr;
    StatusPane* m_statusPane = nullptr;
    QLabel* m_readingSign = nullptr;
    // While the reading sign shows, its signs are asked again now and then: one that went with
    // its page while it showed tells nobody.
    QTimer* m_readingCheck = nullptr;
    void UpdateReadingSign();
    PageSwitcher m_switcher;
    std::function<bool()> m_restartLauncher;
    bool m_closed = false;
    bool m_quietExitOnClose = false;
    bool m_closingForUpdate = false;
    bool m_sessionEnded = false;
    QString m_pageStatusText;  // the page text shown, until the page changes
    std::optional<platform::MessagePresenter> m_presenterBeforeSessionEnd;
    std::unique_ptr<ModalCloseRequestWatch> m_blockedCloseWatch;
    bool m_closeAfterWait = false;  // a close request stopped a wait: the window closes once it unwound
    bool m_jobsStoppedForClose = false;  // the close stopped the jobs of waiting code
};
