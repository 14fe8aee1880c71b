#pragma once
// A small borderless waiting dialog that shows the frames of "Wait.gif" from the program folder,
// each for 200 ms whatever the file says, and can be dragged with the mouse.

#include "uikit/WindowDragMove.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QTimer>

#include <vector>

class CCDlgGif : public QDialog {
    Q_OBJECT
public:
    explicit CCDlgGif(QWidget* parent = nullptr);
    ~CCDlgGif() override;

    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    int NextFrame() const { return m_nextFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowNextFrame();

    std::vector<QImage> m_frames;
    int m_shownFrame = -1;
    int m_nextFrame = 0;
    QTimer m_frameTimer;
    uikit::WindowDragMove m_dragMove{*this};
};
