#pragma once
// The band across the top of the main window. The main window has no caption, so the toolbar
// carries what a caption would (logo, title, minimise and close) plus the page buttons, the
// about button with its new-version badge and the signed-in user's name with the user menu.
// It decides the visible page buttons and the first page from the user's role, marks the review
// button while bills wait for review and shows in its title whether the computer is on line.
// The periodic requests run on a worker thread; the GUI thread never waits for them.

#include "shell/BackgroundRequests.h"
#include "uikit/WindowDragMove.h"

#include <QColor>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class ShellServices;
class CGdipButton;
class QAbstractButton;

class CViewToolBar : public QWidget
{
    Q_OBJECT
public:
    // The toolbar's controls, by their historic ids.
    enum Control : int
    {
        ButtonInvoiceManage = 1002,
        ButtonReview = 1003,
        ButtonSettings = 1005,
        ButtonUserManage = 1004,
        ButtonAbout = 1008,
        ButtonMyReimburse = 1214,
        ButtonMinimize = 1330,
        ButtonClose = 1332,
        ButtonLogo = 1333,
    };

    static constexpr int kWaitingPollMs = 30000;
    static constexpr int kOnlineProbeMs = 5000;

    CViewToolBar(ShellServices& services, QWidget* parent);
    ~CViewToolBar() override;

    // The least height at which the toolbar writes its words (a seventh of its inner height)
    // that many pixels high.
    static int HeightForTextPixels(int textPixels) { return 7 * textPixels + 2; }

    // Once, during start-up, after the main frame listens to the toolbar's signals.
    void OnInitialUpdate();
    // Asks the service whether bills wait for review and updates the review button's mark.
    void RefreshHasWait();
    // Lays the user name out again from the signed-in user.
    void RefreshUserName();

    int currentPage() const { return m_currentPage; }
    bool isWaiting() const { return m_waiting; }
    QString titleText() const;
    QColor titleColor() const { return m_titleColor; }
    QString userNameText() const;
    QAbstractButton* button(Control id) const;
    // The resource numbers of the standard and alternate pictures a button shows now.
    std::pair<unsigned, unsigned> buttonImages(Control id) const;
    // Whether a button shows its alternate picture (the selected page).
    bool isMarked(Control id) const;
    QMenu* userMenu() { return &m_userMenu; }
    bool isWaitingPollRunning() const { return m_waitingTimer.isActive(); }
    bool isOnlineProbeRunning() const { return m_onlineTimer.isActive(); }

    // What one tick of each timer does; public so the ticks can be driven without waiting.
    void onOnlineProbeTick();
    void onWaitingPollTick() { RefreshHasWait(); }

signals:
    void pageRequested(int page, int previousPage);
    void minimizeRequested();
    void closeRequested();
    void aboutRequested();
    void restartRequested();
    // The keyboard came to a button of the toolbar without the user clicking or tabbing to it
    // (a dialog closed, or the page's control that had it was disabled or hidden meanwhile).
    void keyboardStrayed();
    // A background answer was applied (tests wait on it).
    void onlineStateApplied(bool online);
    void waitingStateApplied(bool waiting);
    void versionBadgeApplied(bool newer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGdipButton* addButton(Control id, const QString& text);
    void loadImages(Control id, unsigned standard, unsigned alternate = 0);
    void setMarked(Control id, bool marked);
    void loadReviewImages();
    void loadAboutImages(bool newer);
    void markPage(int page);
    void onPageButton(int page);
    void applyOnlineState(bool online);
    void applyWaitingState(bool waiting);
    void checkNewVersion();
    void layoutWindowButtons();
    void layoutPageButtons();
    void layoutUserName();
    void applyTextFonts();
    void openUserMenu();
    bool isPrivilegedRole() const;
    // Whether the keyboard came to a button of the toolbar from the user: a click, or Tab from a
    // control of this window that is still there to take it back.
    bool userBroughtKeyboard(const QWidget* from) const;

    ShellServices& m_services;
    std::map<int, CGdipButton*> m_buttons;
    std::map<int, std::pair<unsigned, unsigned>> m_images;
    std::map<int, bool> m_marked;
    QLabel* m_title = nullptr;
    QLabel* m_userLabel = nullptr;
    QLabel* m_userName = nullptr;
    QPixmap m_background;
    QMenu m_userMenu;
    uikit::WindowDragMove m_dragMove{*this};
    std::vector<Control> m_pageButtonOrder;
    Qt::FocusReason m_lastFocusInReason = Qt::OtherFocusReason;  // of the button that has the keyboard
    QTimer m_waitingTimer;
    QTimer m_onlineTimer;
    bool m_waiting = false;
    bool m_waitingRequestPending = false;
    bool m_onlineProbePending = false;
    int m_currentPage = 0;
    QColor m_titleColor = QColor(255, 255, 255);
    // Last, so it is destroyed first: no answer arrives at a half-destroyed toolbar.
    std::unique_ptr<BackgroundRequests> m_requests;
};
