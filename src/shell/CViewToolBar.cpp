#include "shell/CViewToolBar.h"

#include "shell/PageRegistry.h"
#include "shell/ShellServices.h"
#include "shell/UpdateVersionAnswer.h"
#include "foundation/CCommonTool.h"
#include "uikit/CGdipButton.h"
#include "uikit/ReportListSizing.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Talvorium");
const QString kOfflineTitle = QStringLiteral("Talvorium-网络异常");
const QString kRoleFinance = QStringLiteral("财务权限");
const QString kRoleSuperAdmin = QStringLiteral("超级管理员权限");

struct PageButtonImages
{
    CViewToolBar::Control id;
    int page;
    unsigned standard;
    unsigned alternate;
};

// The page buttons and their pictures (the review button's pictures depend on the waiting state).
const PageButtonImages kPageButtons[] = {
    {CViewToolBar::ButtonInvoiceManage, PageInvoiceManage, 440, 418},
    {CViewToolBar::ButtonMyReimburse, PageMyReimburse, 442, 419},
    {CViewToolBar::ButtonReview, PageReimburseReview, 444, 445},
    {CViewToolBar::ButtonUserManage, PageUserManage, 448, 449},
    {CViewToolBar::ButtonSettings, PageSystemSetting, 412, 447},
};

bool IsNewDocumentOrOpenShortcut(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease
        && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return (key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_N || key->key() == Qt::Key_O);
}

}  // namespace

CViewToolBar::CViewToolBar(ShellServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_userMenu(this)
    , m_requests(std::make_unique<BackgroundRequests>())
{
    setObjectName(QStringLiteral("CViewToolBar"));
    m_background = QPixmap(m_services.exePath() + QStringLiteral("/Images/TopToolbar/BgTopToolbar.png"));
    installEventFilter(this);

    addButton(ButtonInvoiceManage, QStringLiteral("发票管理"));
    addButton(ButtonMyReimburse, QStringLiteral("我的报销单"));
    addButton(ButtonReview, QStringLiteral("报销单审核"));
    addButton(ButtonUserManage, QStringLiteral("用户管理"));
    addButton(ButtonSettings, QStringLiteral("系统设置"));
    addButton(ButtonAbout, QStringLiteral("关于"));
    addButton(ButtonMinimize, QStringLiteral("最小化"));
    addButton(ButtonClose, QStringLiteral("关闭"));
    addButton(ButtonLogo, kTitle)->setFocusPolicy(Qt::NoFocus);

    m_title = new QLabel(kTitle, this);
    m_userLabel = new QLabel(QStringLiteral("用户名:"), this);
    m_userName = new QLabel(this);
    m_userName->setCursor(Qt::PointingHandCursor);
    m_userName->installEventFilter(this);
    for (QLabel* label : {m_title, m_userLabel, m_userName})
        label->setAttribute(Qt::WA_TransparentForMouseEvents, label != m_userName);

    for (const PageButtonImages& entry : kPageButtons) {
        const int page = entry.page;
        connect(m_buttons[entry.id], &QAbstractButton::clicked, this, [this, page] { onPageButton(page); });
    }
    connect(m_buttons[ButtonMinimize], &QAbstractButton::clicked, this, &CViewToolBar::minimizeRequested);
    connect(m_buttons[ButtonClose], &QAbstractButton::clicked, this, &CViewToolBar::closeRequested);
    connect(m_buttons[ButtonAbout], &QAbstractButton::clicked, this, &CViewToolBar::aboutRequested);

    connect(m_userMenu.addAction(QStringLiteral("  个人信息")), &QAction::triggered, this,
            [this] { m_services.runAccountDialog(AccountDialog::OwnAccount, this); });
    connect(m_userMenu.addAction(QStringLiteral("  修改密码")), &QAction::triggered, this, [this] {
        if (m_services.runAccountDialog(AccountDialog::ChangePassword, this))
            emit restartRequested();
    });
    connect(m_userMenu.addAction(QStringLiteral("  注销")), &QAction::triggered, this, &CViewToolBar::restartRequested);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (!to || !isAncestorOf(to) || userBroughtKeyboard(from))
            return;
        // Handed on once the change is over, so that the page's control is not focused from
        // inside the focus change that took it. A button still held keeps it: the keyboard came
        // with a press that Qt reports as the window's return when the window becomes active
        // again only after the press (a click right after a dialog closed), and taking the
        // keyboard from a pressed button would cancel its click.
        QMetaObject::invokeMethod(
            this,
            [this, to = QPointer<QWidget>(to)] {
                if (to && QApplication::focusWidget() == to && QGuiApplication::mouseButtons() == Qt::NoButton)
                    emit keyboardStrayed();
            },
            Qt::QueuedConnection);
    });

    m_waitingTimer.setInterval(kWaitingPollMs);
    m_onlineTimer.setInterval(kOnlineProbeMs);
    connect(&m_waitingTimer, &QTimer::timeout, this, &CViewToolBar::onWaitingPollTick);
    connect(&m_onlineTimer, &QTimer::timeout, this, &CViewToolBar::onOnlineProbeTick);
    applyTextFonts();
}

CViewToolBar::~CViewToolBar() = default;

CGdipButton* CViewToolBar::addButton(Control id, const QString& text)
{
    auto* button = new CGdipButton(this);
    button->setAccessibleName(text);
    button->setToolTip(text);
    button->setObjectName(QStringLiteral("button%1").arg(int(id)));
    button->installEventFilter(this);
    m_buttons[id] = button;
    return button;
}

QAbstractButton* CViewToolBar::button(Control id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

std::pair<unsigned, unsigned> CViewToolBar::buttonImages(Control id) const
{
    const auto it = m_images.find(id);
    return it == m_images.end() ? std::pair<unsigned, unsigned>{} : it->second;
}

bool CViewToolBar::isMarked(Control id) const
{
    const auto it = m_marked.find(id);
    return it != m_marked.end() && it->second;
}

void CViewToolBar::loadImages(Control id, unsigned standard, unsigned alternate)
{
    CGdipButton* button = m_buttons[id];
    button->LoadNormalImage(standard);
    if (alternate != 0)
        button->LoadAlternateImage(alternate);
    m_images[id] = {standard, alternate};
    button->update();
}

void CViewToolBar::setMarked(Control id, bool marked)
{
    m_marked[id] = marked;
    m_buttons[id]->ShowAlternateImage(marked ? 1 : 0);
}

QString CViewToolBar::titleText() const
{
    return m_title->text();
}

QString CViewToolBar::userNameText() const
{
    return m_userName->text();
}

bool CViewToolBar::isPrivilegedRole() const
{
    return theCurrentUser.userRole == kRoleFinance || theCurrentUser.userRole == kRoleSuperAdmin;
}

void CViewToolBar::OnInitialUpdate()
{
    m_title->setText(kTitle);
    for (const PageButtonImages& entry : kPageButtons) {
        if (entry.id != ButtonReview)
            loadImages(entry.id, entry.standard, entry.alternate);
    }
    loadReviewImages();
    loadAboutImages(false);
    loadImages(ButtonClose, 407);
    loadImages(ButtonMinimize, 410);
    loadImages(ButtonLogo, 411);
    m_onlineTimer.start();
    checkNewVersion();

    const int previous = m_currentPage;
    if (isPrivilegedRole()) {
        m_pageButtonOrder = {ButtonMyReimburse, ButtonReview, ButtonInvoiceManage, ButtonUserManage, ButtonSettings, ButtonAbout};
        for (Control id : m_pageButtonOrder)
            m_buttons[id]->show();
        markPage(PageUserManage);
        m_currentPage = PageUserManage;
        emit pageRequested(PageUserManage, previous);
        RefreshHasWait();
        m_waitingTimer.start();
    } else {
        m_pageButtonOrder = {ButtonMyReimburse, ButtonUserManage, ButtonSettings, ButtonAbout};
        m_buttons[ButtonInvoiceManage]->hide();
        m_buttons[ButtonReview]->hide();
        for (Control id : m_pageButtonOrder)
            m_buttons[id]->show();
        markPage(PageMyReimburse);
        m_currentPage = PageMyReimburse;
        emit pageRequested(PageMyReimburse, previous);
    }
    layoutWindowButtons();
    layoutPageButtons();
    RefreshUserName();
}

void CViewToolBar::loadReviewImages()
{
    if (m_waiting)
        loadImages(ButtonReview, 452, 453);
    else
        loadImages(ButtonReview, 444, 445);
}

void CViewToolBar::loadAboutImages(bool newer)
{
    if (newer)
        loadImages(ButtonAbout, 512, 513);
    else
        loadImages(ButtonAbout, 471, 472);
}

void CViewToolBar::markPage(int page)
{
    for (const PageButtonImages& entry : kPageButtons)
        setMarked(entry.id, entry.page == page);
}

void CViewToolBar::onPageButton(int page)
{
    if (!m_services.isNetworkConnected())
        return;
    if (page == PageReimburseReview)
        RefreshHasWait();
    if (page == m_currentPage)
        return;
    markPage(page);
    const int previous = m_currentPage;
    m_currentPage = page;
    // The button has the keyboard when it was clicked or tabbed to; the page shown takes it then.
    emit pageRequested(page, previous);
}

void CViewToolBar::RefreshHasWait()
{
    if (m_waitingRequestPending)
        return;
    m_waitingRequestPending = true;
    ShellServices* services = &m_services;
    const bool known = m_waiting;
    m_requests->post<bool>(
        [services, known]() {
            bool waiting = known;
            services->hasWait(waiting);
            return waiting;
        },
        this, [this](bool waiting) {
            m_waitingRequestPending = false;
            applyWaitingState(waiting);
        });
}

void CViewToolBar::applyWaitingState(bool waiting)
{
    if (waiting != m_waiting) {
        m_waiting = waiting;
        loadReviewImages();
        setMarked(ButtonReview, m_currentPage == PageReimburseReview);
        update();
    }
    emit waitingStateApplied(waiting);
}

void CViewToolBar::onOnlineProbeTick()
{
    if (m_onlineProbePending)
        return;
    m_onlineProbePending = true;
    ShellServices* services = &m_services;
    m_requests->post<bool>([services]() { return services->isNetworkConnected(); }, this, [this](bool online) {
        m_onlineProbePending = false;
        applyOnlineState(online);
    });
}

void CViewToolBar::applyOnlineState(bool online)
{
    const QString wanted = online ? kTitle : kOfflineTitle;
    if (m_title->text() != wanted) {
        m_title->setText(wanted);
        m_titleColor = online ? QColor(255, 255, 255) : QColor(255, 0, 0);
        applyTextFonts();
    }
    emit onlineStateApplied(online);
}

void CViewToolBar::checkNewVersion()
{
    ShellServices* services = &m_services;
    const QString current = m_services.currentVersion();
    m_requests->post<QString>([services, current]() { return services->queryNewVersion(current); }, this,
                              [this, current](QString answer) {
                                  const QString newest = UpdateVersionAnswer(answer).newestVersion();
                                  // No answer, or none we can read: the badge stays as it is.
                                  if (newest.isEmpty())
                                      return;
                                  const bool newer = UpdateVersionAnswer::VersionNumber(newest)
                                      > UpdateVersionAnswer::VersionNumber(current);
                                  loadAboutImages(newer);
                                  update();
                                  emit versionBadgeApplied(newer);
                              });
}

void CViewToolBar::RefreshUserName()
{
    m_userName->setText(theCurrentUser.name);
    layoutUserName();
    update();
}

void CViewToolBar::applyTextFonts()
{
    const int pixelHeight = qMax(1, height() / 7);
    auto fontOf = [pixelHeight](int weight, bool underline) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(pixelHeight);
        font.setWeight(QFont::Weight(weight));
        font.setUnderline(underline);
        return font;
    };
    auto colour = [](QLabel* label, const QColor& color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    m_title->setFont(fontOf(700, false));
    colour(m_title, m_titleColor);
    m_userLabel->setFont(fontOf(200, false));
    colour(m_userLabel, QColor(255, 255, 255));
    m_userName->setFont(fontOf(100, true));
    colour(m_userName, QColor(0, 0, 255));

    // The menu under the name writes as large as the name, and never smaller than the lists'
    // text: in the program's dialog text it read at half the name's size. Its room round the
    // items grows with its words; a grey line frames it on the white of the pages, standing where
    // the items' own white line stood, so the words keep their place on the screen's pixels.
    // Each item keeps a quarter of a line above and below its words, so one item's words stand
    // clear of the next one's (at a sixth they touched).
    const int menuPixels = std::max(pixelHeight, uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize());
    QFont menuFont = fontOf(QFont::Normal, false);
    menuFont.setPixelSize(menuPixels);
    m_userMenu.setFont(menuFont);
    m_userMenu.setStyleSheet(QStringLiteral("QMenu { background: white; border: 1px solid rgb(160,160,160); }"
                                            "QMenu::item { min-width: %1px; padding: %2px %3px; background: white; color: black;"
                                            " border: none; }"
                                            "QMenu::item:selected { background: rgb(100,149,237); }"
                                            "QMenu::item:disabled { color: black; }")
                                 .arg(menuPixels * 5)
                                 .arg(std::max(3, menuPixels / 4))
                                 .arg(std::max(10, menuPixels * 5 / 6)));
}

void CViewToolBar::layoutWindowButtons()
{
    const int bottom = height() - 1;  // the client rectangle shrunk by one pixel on each side
    const int right = width() - 1;
    const int side = int(bottom / 4.5);
    m_buttons[ButtonLogo]->setGeometry(5, 5, side, side);
    m_title->setGeometry(int(bottom / 4.5 + 5 + 5), int(bottom / 4.5 / 5 + 5), 400, side);
    const int buttonWidth = int(bottom * 42 / 4.5 / 28);
    m_buttons[ButtonClose]->setGeometry(right - buttonWidth, 1, buttonWidth, side);
    m_buttons[ButtonMinimize]->setGeometry(right - 2 * buttonWidth, 1, buttonWidth, side);
}

void CViewToolBar::layoutPageButtons()
{
    const int innerHeight = height() - 2;
    const int y = int(innerHeight / 4.5 + 5.0);
    const int buttonHeight = int(innerHeight / 4.5 * 3.0);
    const int buttonWidth = int(buttonHeight * 1.4);
    int x = 5;
    for (Control id : m_pageButtonOrder) {
        m_buttons[id]->setGeometry(x, y, buttonWidth, buttonHeight);
        x += buttonWidth;
    }
}

void CViewToolBar::layoutUserName()
{
    const int innerHeight = height() - 2;
    const int right = width() - 1;
    QFont measureFont(QStringLiteral("宋体"));
    // The size applyTextFonts writes them in.
    measureFont.setPixelSize(qMax(1, height() / 7));
    measureFont.setWeight(QFont::Bold);
    const QFontMetrics metrics(measureFont);
    const QSize name(metrics.horizontalAdvance(m_userName->text()), metrics.height());
    const QSize label(metrics.horizontalAdvance(QStringLiteral("用户名：")), metrics.height());
    m_userName->setGeometry(right - name.width() - 20, (innerHeight - name.height()) / 2, name.width(), name.height());
    m_userLabel->setGeometry(right - (name.width() + 20) - label.width(), (innerHeight - label.height()) / 2,
                             label.width(), label.height());
}

void CViewToolBar::openUserMenu()
{
    // Under the name, ending where it ends; at the cursor it met the screen's edge, where Qt
    // pushed it flush against the edge.
    const QSize size = m_userMenu.sizeHint();
    const QPoint under = m_userName->mapToGlobal(QPoint(m_userName->width(), m_userName->height()));
    QPoint at(under.x() - size.width(), under.y() + 2);
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        const int margin = m_userName->fontMetrics().averageCharWidth();
        at.setX(std::max(area.left() + margin, std::min(at.x(), area.right() + 1 - margin - size.width())));
    }
    m_userMenu.popup(at);
}

void CViewToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    else
        painter.fillRect(rect(), QColor(36, 84, 160));
}

void CViewToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyTextFonts();
    layoutWindowButtons();
    layoutPageButtons();
    layoutUserName();
}

void CViewToolBar::mousePressEvent(QMouseEvent* event)
{
    // The toolbar stands in for the missing caption: dragging it moves the window.
    m_dragMove.press(*event);
    event->accept();
}

void CViewToolBar::mouseMoveEvent(QMouseEvent* event)
{
    m_dragMove.move(*event);
    event->accept();
}

void CViewToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragMove.release(*event);
    event->accept();
}

void CViewToolBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No maximise or restore by double click.
    event->accept();
}

bool CViewToolBar::userBroughtKeyboard(const QWidget* from) const
{
    if (m_lastFocusInReason == Qt::MouseFocusReason)
        return true;
    const bool tabbed = m_lastFocusInReason == Qt::TabFocusReason || m_lastFocusInReason == Qt::BacktabFocusReason;
    // Qt hands the keyboard on along the Tab chain also when the control that had it is hidden
    // or disabled, or when the window comes back with a control gone meanwhile: that is no Tab.
    return tabbed && from && from->window() == window() && from->isVisible() && from->isEnabled();
}

bool CViewToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        m_lastFocusInReason = static_cast<QFocusEvent*>(event)->reason();
    if (IsNewDocumentOrOpenShortcut(event)) {
        event->accept();
        return true;
    }
    if (watched == m_userName && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press on the name is the menu's: passed on to the toolbar it would start a window
        // move, and a window manager would then take the release and the next click.
        event->accept();
        return true;
    }
    if (watched == m_userName && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openUserMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
