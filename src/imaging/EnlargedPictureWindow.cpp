#include "imaging/EnlargedPictureWindow.h"

#include "imaging/CPageBillManageShowImage.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {
// The window leaves a twentieth of the screen free round it, so the page beneath stays in view;
// on a screen whose room is narrower than this (a laptop at a large scale) that margin would write
// the invoice's text smaller than the lists', and the window takes the whole room.
constexpr int kScreenMarginShare = 20;
constexpr int kLeastRoomForMargins = 1000;
// How often and how long after showing the window looks again at its frame.
constexpr int kFrameLookMs = 100;
constexpr int kFrameLooks = 30;
constexpr int kMostCorrections = 8;
}  // namespace

EnlargedPictureWindow* EnlargedPictureWindow::Open(const CImageViewerPage& source)
{
    auto* window = new EnlargedPictureWindow(source);
    window->m_page->SetLeastFittedWidth(LargerThanShown(source.GetImageRect().width()));
    window->m_page->ShowPictureOf(source);
    return Place(window);
}

EnlargedPictureWindow* EnlargedPictureWindow::Open(const QImage& picture, const QWidget& over)
{
    auto* window = new EnlargedPictureWindow(over);
    // The widget drew the picture fitted whole into its area.
    const QSize shown = picture.size().scaled(over.size(), Qt::KeepAspectRatio);
    window->m_page->SetLeastFittedWidth(LargerThanShown(shown.width()));
    window->m_page->ShowPicture(picture);
    return Place(window);
}

int EnlargedPictureWindow::LargerThanShown(int shownWidth)
{
    return static_cast<int>(std::ceil(kLeastEnlargement * shownWidth));
}

EnlargedPictureWindow* EnlargedPictureWindow::Place(EnlargedPictureWindow* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The frame stands inside the room planned for the window: the picture shrinks by its lines
    // and title, known only once the window is shown (at once or a little later).
    window->KeepFrameInRoom();
    window->m_frameWatch.start();
    window->activateWindow();
    return window;
}

void EnlargedPictureWindow::KeepFrameInRoom()
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    if (!isVisible() || m_outer.contains(outer))
        return;
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect wanted = m_outer.marginsRemoved(frame);
    // A desktop that places the window elsewhere whatever it is asked is not asked for ever.
    if (wanted != inner && !wanted.isEmpty() && m_corrections < kMostCorrections) {
        ++m_corrections;
        setGeometry(wanted);
    }
}

void EnlargedPictureWindow::FollowPicture()
{
    const QRect shown = m_page->GetImageRect();
    const QSize page = m_page->ClientRect().size();
    // A picture fitted to the page grows as a bar goes, by the bar's room in its proportions: a bar
    // goes only where the picture would still fit then.
    const auto follow = [](QScrollBar& bar, int out, int seen, int position, int gainWithout) {
        const QSignalBlocker quiet(bar);
        if (out > 0)
            bar.show();
        else if (out < -gainWithout)
            bar.hide();
        bar.setRange(0, std::max(0, out));
        bar.setPageStep(std::max(1, seen));
        bar.setSingleStep(std::max(1, seen / 20));
        bar.setValue(-position);
    };
    if (shown.isEmpty()) {
        m_vertical->hide();
        m_horizontal->hide();
        return;
    }
    const int verticalGain = m_vertical->sizeHint().width() * shown.height() / shown.width() + 1;
    const int horizontalGain = m_horizontal->sizeHint().height() * shown.width() / shown.height() + 1;
    follow(*m_vertical, shown.height() - page.height(), page.height(), shown.top(), verticalGain);
    follow(*m_horizontal, shown.width() - page.width(), page.width(), shown.left(), horizontalGain);
}

bool EnlargedPictureWindow::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowActivate:
        KeepFrameInRoom();
        break;
    default:
        break;
    }
    return handled;
}

EnlargedPictureWindow::EnlargedPictureWindow(const QWidget& over)
    : QDialog(over.window()),
      m_page(new CPageBillManageShowImage(this)),
      m_vertical(new QScrollBar(Qt::Vertical, this)),
      m_horizontal(new QScrollBar(Qt::Horizontal, this))
{
    setWindowTitle(over.window()->windowTitle());
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_page, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);
    for (QScrollBar* bar : {m_vertical, m_horizontal}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // The bars move the picture as a drag does: their value is how far its edge lies out of view.
    connect(m_vertical, &QScrollBar::valueChanged, this,
            [this](int value) { m_page->MoveTo({m_page->GetImageRect().left(), -value}); });
    connect(m_horizontal, &QScrollBar::valueChanged, this,
            [this](int value) { m_page->MoveTo({-value, m_page->GetImageRect().top()}); });
    connect(m_page, &CImageViewerPage::imageRectChanged, this, &EnlargedPictureWindow::FollowPicture);
    // The keyboard stays with the window, whose Escape closes it.
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->SetEnlargesOnClick(false);
    connect(m_page, &CImageViewerPage::clicked, this, &QDialog::close);

    const QScreen* screen = over.screen() ? over.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    const bool fillsRoom = room.width() < kLeastRoomForMargins;
    const int side = fillsRoom ? 0 : room.width() / kScreenMarginShare;
    const int top = fillsRoom ? 0 : room.height() / kScreenMarginShare;
    m_outer = room.marginsRemoved(QMargins(side, top, side, top));
    setGeometry(m_outer);
    m_page->resize(size());

    m_frameWatch.setInterval(kFrameLookMs);
    connect(&m_frameWatch, &QTimer::timeout, this, [this] {
        KeepFrameInRoom();
        if (++m_frameLooks >= kFrameLooks)
            m_frameWatch.stop();
    });
}
