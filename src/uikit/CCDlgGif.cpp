/*
 * Decodes the whole animation up front, then lets a timer step through the frames and repaint the
 * window, while mouse events are handed to a helper that moves it.
 */
#include "uikit/CCDlgGif.h"

#include "uikit/ProgramResource.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

CCDlgGif::CCDlgGif(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(66, 55);
    QImageReader reader(uikit::ProgramFolder() + QStringLiteral("/Wait.gif"));
    // read() gives a null image at the end and on an error alike, so a missing file leaves no
    // frames and the window stays black.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        m_frames.push_back(frame);

    m_frameTimer.setInterval(200);
    connect(&m_frameTimer, &QTimer::timeout, this, &CCDlgGif::ShowNextFrame);
    m_frameTimer.start();
}

CCDlgGif::~CCDlgGif() = default;

void CCDlgGif::ShowNextFrame()
{
    // Also keeps the modulo below from dividing by zero. With three frames m_nextFrame runs 0, 1,
    // 2, 0.
    if (m_frames.empty())
        return;
    m_shownFrame = m_nextFrame;
    m_nextFrame = (m_nextFrame + 1) % FrameCount();
    update();
}

void CCDlgGif::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // m_shownFrame is -1 until the first tick, so the window is plain black for its first 200 ms.
    if (m_shownFrame >= 0 && m_shownFrame < FrameCount())
        painter.drawImage(rect(), m_frames[static_cast<size_t>(m_shownFrame)]);
}

void CCDlgGif::mousePressEvent(QMouseEvent* event)
{
    // The window has no caption to drag by, so the whole of it serves as one.
    m_dragMove.press(*event);
    QDialog::mousePressEvent(event);
}

void CCDlgGif::mouseMoveEvent(QMouseEvent* event)
{
    m_dragMove.move(*event);
    QDialog::mouseMoveEvent(event);
}

void CCDlgGif::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragMove.release(*event);
    QDialog::mouseReleaseEvent(event);
}
