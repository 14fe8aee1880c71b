#pragma once
// A frame window that draws its own caption band and borders from a skin picture, with the
// small icon, the title and three windowless caption buttons (minimise, maximise or restore,
// close), inside a region with rounded corners. The pictures come from the image cache.

#include "uikit/CDUIButton.h"
#include "uikit/WindowDragMove.h"

#include <QMainWindow>
#include <map>

class CSkinFrameWnd : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 33;
    static constexpr int kBorderWidth = 3;
    enum ButtonId : int
    {
        CloseButton = 110,
        MaximizeButton = 111,
        MinimizeButton = 112,
    };

    explicit CSkinFrameWnd(QWidget* parent = nullptr);

    // The caption button under a point in window coordinates; -1 for none (ascending id order).
    int buttonAt(const QPoint& point) const;
    QRect buttonRect(int id) const;
    int hotButton() const { return m_hotButton; }
    QRect iconRect() const { return m_iconRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeButtons();
    void setHotButton(int id);
    void toggleMaximized();
    void paintFrame(QPainter& painter);

    const QImage* m_skin = nullptr;
    std::map<int, CDUIButton> m_buttons;
    int m_hotButton = -1;
    QRect m_iconRect;
    uikit::WindowDragMove m_captionDrag{*this};
};
