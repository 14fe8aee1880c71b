/*
 * Replaces the system's window frame with one painted and operated by hand. The constructor
 * reserves margins for the frame and creates the caption buttons, which are plain objects in
 * m_buttons and not child widgets. Each resize therefore has to move them, each paint draws them,
 * and the mouse handlers find them through buttonAt. A press only marks a button as down; its
 * action runs on release. Presses elsewhere on the caption go to m_captionDrag, which gets the
 * first look at later moves and left releases.
 */
#include "shell/CSkinFrameWnd.h"

#include "uikit/CImageCache.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

CSkinFrameWnd::CSkinFrameWnd(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CSkinFrameWnd"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint);
    // Hover highlighting needs move events while no mouse button is held.
    setMouseTracking(true);
    // Keeps the main window's layout off the painted caption and borders.
    setContentsMargins(kBorderWidth, kCaptionHeight, kBorderWidth, kBorderWidth);
    setMinimumHeight(kCaptionHeight + kBorderWidth);

    CImageCache* cache = CImageCache::GetInstance();
    m_skin = cache->GetImage(QStringLiteral("DialogBkg.png"));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_iconRect = QRect(15, 13, iconSize, iconSize);

    const struct
    {
        int id;
        const char* picture;
    } buttons[] = {{CloseButton, "dlg_close_btn.bmp"},
                   {MaximizeButton, "dlg_maxmize_button.bmp"},
                   {MinimizeButton, "dlg_minimize_button.bmp"}};
    for (const auto& button : buttons) {
        // This rectangle is provisional; placeButtons sets the real ones at the end of the
        // constructor.
        m_buttons[button.id].CreateButton(QString(), QRect(width() - 35, 5, 20, 20), this,
                                          cache->GetImage(QLatin1String(button.picture)), 3, button.id);
    }

    auto* bar = new QStatusBar(this);
    for (const char* pane : {"CAP", "NUM", "SCRL"})
        bar->addPermanentWidget(new QLabel(QLatin1String(pane), bar));
    setStatusBar(bar);
    placeButtons();
}

QRect CSkinFrameWnd::buttonRect(int id) const
{
    // Stays a null rectangle for an unknown id.
    QRect rect;
    if (const auto it = m_buttons.find(id); it != m_buttons.end())
        it->second.GetRect(rect);
    return rect;
}

int CSkinFrameWnd::buttonAt(const QPoint& point) const
{
    for (const auto& [id, button] : m_buttons) {
        if (button.PtInButton(point))
            return id;
    }
    return -1;
}

void CSkinFrameWnd::placeButtons()
{
    // QRect built from two points includes both, so each button is 21 by 23 pixels with one free
    // column between neighbours. At width 800 they span 726 to 746, 748 to 768 and 770 to 790.
    const int right = width();
    m_buttons[MinimizeButton].MoveButton(QRect(QPoint(right - 74, 8), QPoint(right - 54, 30)));
    m_buttons[MaximizeButton].MoveButton(QRect(QPoint(right - 52, 8), QPoint(right - 32, 30)));
    m_buttons[CloseButton].MoveButton(QRect(QPoint(right - 30, 8), QPoint(right - 10, 30)));
}

void CSkinFrameWnd::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The mask follows the window's size, so it is rebuilt on each resize except while minimised.
    if (!isMinimized()) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 2.5, 2.5);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
    placeButtons();
    update();
}

void CSkinFrameWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void CSkinFrameWnd::paintFrame(QPainter& painter)
{
    // Without the picture nothing is painted, title and buttons included.
    if (!m_skin || m_skin->isNull())
        return;
    const int C = kCaptionHeight;
    const int B = kBorderWidth;
    const int W = width();
    const int H = height();
    const int IW = m_skin->width();
    const int IH = m_skin->height();
    const QImage& skin = *m_skin;

    // The caption band stretches the picture's top band; its right end is drawn unstretched.
    painter.drawImage(QRect(0, 0, W, C), skin, QRect(0, 0, IW, C));
    // In a window narrower than 1600 the target starts left of the edge and is clipped: at width
    // 1000 it starts at -600 and the picture's last 1000 columns show.
    painter.drawImage(QRect(W - 1600, 0, 1600, C), skin, QRect(IW - 1600, 0, 1600, C));
    // The bottom strip runs the full width first, and the two corner squares then cover its ends.
    // The side strips fill only the height between caption and corners, for example 534 of 600
    // pixels.
    painter.drawImage(QRect(0, H - B, W, B), skin, QRect(C, IH - B, B, B));
    painter.drawImage(QRect(W - C, H - C, C, C), skin, QRect(IW - C, IH - C, C, C));
    painter.drawImage(QRect(0, H - C, C, C), skin, QRect(0, IH - C, C, C));
    painter.drawImage(QRect(0, C, B, H - 2 * C), skin, QRect(0, C, B, B));
    painter.drawImage(QRect(W - B, C, B, H - 2 * C), skin, QRect(IW - B, C, B, B));

    int titleX = 15;
    if (!windowIcon().isNull()) {
        windowIcon().paint(&painter, m_iconRect);
        // QRect::right() is the last column inside, so 1 leads past the icon and 5 is the gap: a
        // 16 pixel icon at 15 puts the title at 36.
        titleX = m_iconRect.right() + 1 + 5;
    }
    if (!windowTitle().isEmpty()) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // drawText takes the baseline, so adding the ascent puts the top of the line at 15.
        painter.drawText(QPoint(titleX, 15 + QFontMetrics(font).ascent()), windowTitle());
    }
    for (const auto& [id, button] : m_buttons)
        button.Draw(painter);
}

void CSkinFrameWnd::setHotButton(int id)
{
    if (id == m_hotButton)
        return;
    // The old button is left before the new one is entered, so at most one is highlighted. The -1
    // checks matter because operator[] would insert a button under that id.
    if (m_hotButton != -1)
        m_buttons[m_hotButton].MouseLeave();
    m_hotButton = id;
    if (id != -1)
        m_buttons[id].MouseHover();
    update();
}

void CSkinFrameWnd::mouseMoveEvent(QMouseEvent* event)
{
    // While the drag helper takes the move, the highlight stays as it is.
    if (m_captionDrag.move(*event))
        return;
    setHotButton(buttonAt(event->position().toPoint()));
    QMainWindow::mouseMoveEvent(event);
}

void CSkinFrameWnd::leaveEvent(QEvent* event)
{
    // No further moves arrive once the pointer is outside, so the highlight is cleared here.
    setHotButton(-1);
    QMainWindow::leaveEvent(event);
}

void CSkinFrameWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return QMainWindow::mousePressEvent(event);
    // The order matters: buttons and icon lie inside the caption band, so testing the caption
    // first would turn their presses into window drags.
    if (const int id = buttonAt(point); id != -1) {
        m_buttons[id].LButtonDown();
        update();
    } else if (m_iconRect.contains(point)) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("还原"), this, &QWidget::showNormal)->setEnabled(isMaximized());
        menu.addAction(QStringLiteral("最小化"), this, &QWidget::showMinimized);
        menu.addAction(QStringLiteral("最大化"), this, &QWidget::showMaximized)->setEnabled(!isMaximized());
        menu.addSeparator();
        menu.addAction(QStringLiteral("关闭"), this, &QWidget::close);
        menu.exec(event->globalPosition().toPoint());
    } else if (point.y() < kCaptionHeight) {
        m_captionDrag.press(*event);
    }
}

void CSkinFrameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QMainWindow::mouseReleaseEvent(event);
    // A release that ends a drag must not also trigger a button.
    if (m_captionDrag.release(*event))
        return;
    // Off the buttons this is -1 and nothing runs, so sliding off before letting go cancels the
    // click.
    switch (buttonAt(event->position().toPoint())) {
    case CloseButton:
        close();
        break;
    case MaximizeButton:
        toggleMaximized();
        break;
    case MinimizeButton:
        showMinimized();
        break;
    default:
        break;
    }
    // Goes through all buttons, since the pressed one need not be under the pointer any more.
    for (auto& [id, button] : m_buttons) {
        if (button.IsPressed())
            button.LButtonUp();
    }
    update();
}

void CSkinFrameWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Qt delivers the second press of a quick pair here instead of to mousePressEvent, so the
    // button is pressed here too and the release that follows acts on it.
    if (const int id = buttonAt(point); id != -1)
        m_buttons[id].LButtonDown();
    else if (point.y() < kCaptionHeight)
        toggleMaximized();
    update();
}

void CSkinFrameWnd::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CSkinFrameWnd::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The caption is painted by hand, so a changed title shows only after a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange
        || event->type() == QEvent::WindowTitleChange)
        update();
}
