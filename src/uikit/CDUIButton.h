#pragma once
// A windowless button: a rectangle in its owner window that the owner hit-tests, feeds with
// mouse events and asks to draw itself. Its picture is a strip of state frames side by side
// (normal, hot, pressed, disabled); a completed click posts a CommandEvent with its id to the owner.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

class CDUIButton {
public:
    CDUIButton() = default;
    virtual ~CDUIButton() = default;
    CDUIButton(const CDUIButton&) = default;
    CDUIButton& operator=(const CDUIButton&) = default;

    // Sets the caption when one is given (a null text keeps the old one), then the other fields;
    // the picture is not owned and must outlive the button. Returns the id.
    int CreateButton(const QString& caption, const QRect& rect, QWidget* owner, const QImage* picture, int stateCount,
                     int commandId);
    // Moves the button; the icon origin moves with it.
    void MoveButton(const QRect& rect);
    void GetRect(QRect& rect) const { rect = m_rect; }
    bool PtInButton(const QPoint& point) const { return m_rect.contains(point); }
    int GetID() const { return m_commandId; }

    void LButtonDown();
    void LButtonUp();
    void MouseHover();
    void MouseLeave();

    virtual void Draw(QPainter& painter) const;

    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    bool IsChecked() const { return m_checked; }
    bool IsDisabled() const { return m_disabled; }
    QPoint IconOrigin() const { return m_iconOrigin; }
    void SetIconOrigin(const QPoint& origin) { m_iconOrigin = origin; }
    // Index of the strip frame the button draws in its present state.
    int FrameIndex() const;

private:
    void Invalidate() const;

    QRect m_rect;
    bool m_hot = false;
    bool m_pressed = false;
    bool m_disabled = false;
    bool m_checked = false;
    const QImage* m_picture = nullptr;
    int m_stateCount = 0;
    QPoint m_iconOrigin;
    int m_commandId = 0;
    QWidget* m_owner = nullptr;
    QString m_caption;
};
