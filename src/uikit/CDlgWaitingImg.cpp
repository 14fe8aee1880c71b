/*
 * Centres the dialog on its parent's window, plays an animation and holds the caller in a modal
 * loop until the work ends or the user leaves. The state shared with a worker is two atomics, the
 * waiting flag and the wait result. Clearing the flag queues FinishIfWorkDone, which ends the
 * loop, and exec queues the same check once itself.
 */
#include "uikit/CDlgWaitingImg.h"

#include "platform/QueuedCall.h"
#include "uikit/ProgramResource.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>

CDlgWaitingImg::CDlgWaitingImg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_picture(new QLabel(this))
{
    // Only the animation is seen: the window itself is transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(108, 114);
    m_picture->setGeometry(0, 0, 108, 114);
    m_picture->setToolTip(QStringLiteral("ESC键：退出等待状态"));
}

CDlgWaitingImg::~CDlgWaitingImg() = default;

void CDlgWaitingImg::SetWaitResult(int result)
{
    if (result != 0)
        m_waiting = 1;
    m_waitResult = result;
}

int CDlgWaitingImg::GetWaitResult() const
{
    return m_waitResult;
}

void CDlgWaitingImg::SetWaiting(int waiting)
{
    m_waiting = waiting;
    if (waiting == 0)
        platform::PostQueued(this, [this] { FinishIfWorkDone(); });
}

void CDlgWaitingImg::FinishIfWorkDone()
{
    // A check that runs before the dialog is shown does nothing and leaves the flag for the one
    // exec queues; a late check does nothing once the wait is armed again.
    if (isVisible() && m_waiting == 0) {
        m_waitResult = 1;
        accept();
    }
}

int CDlgWaitingImg::exec()
{
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // For an owner centred at (500, 400) the dialog, whose own centre is (53, 56), moves to
        // (447, 344).
        move(owner.center() - rect().center());
    }
    m_movie = std::make_unique<QMovie>(uikit::ProgramFolder() + QStringLiteral("/Images/MainFrame/WaitingImage.gif"));
    m_picture->setMovie(m_movie.get());
    m_movie->start();
    m_waitResult = 1;
    // A worker that finished before the dialog came up has already cleared the flag.
    QMetaObject::invokeMethod(this, [this] { FinishIfWorkDone(); }, Qt::QueuedConnection);
    const int result = QDialog::exec();
    // The label only borrows the movie, so it lets go before the movie is destroyed.
    m_picture->setMovie(nullptr);
    m_movie.reset();
    return result;
}

void CDlgWaitingImg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_waitResult = 0;
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDlgWaitingImg::closeEvent(QCloseEvent* event)
{
    // Closing the window (Alt+F4) abandons the dialog but not the wait result.
    m_picture->setMovie(nullptr);
    QDialog::closeEvent(event);
}
