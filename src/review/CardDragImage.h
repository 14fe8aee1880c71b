#pragma once
// The frameless window that carries a dragged card's picture under the cursor. It never takes
// input or the focus, so the grid under it keeps receiving the mouse.

#include <QImage>
#include <QWidget>

class CardDragImage : public QWidget
{
    Q_OBJECT
public:
    explicit CardDragImage(QWidget* owner);

    // Shows the picture with its hot spot at the global cursor position.
    void Begin(const QImage& picture, QPoint hotSpot, QPoint globalCursor);
    void MoveTo(QPoint globalCursor);
    void End();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QPoint m_hotSpot;
};
