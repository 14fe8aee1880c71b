#pragma once
// The status button of the check-result panels: a status icon and a one-line caption coloured
// by the status (0 passed, 1 failed, 2 not checked, 3 warning).

#include <QAbstractButton>
#include <QColor>
#include <QImage>

class CImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImageButton(int iconSize, QWidget* parent = nullptr);
    ~CImageButton() override;

    // Keeps the status and the gap between icon and caption, makes the "黑体" font of that pixel
    // height and places the button in its parent under that id. True when the button was made.
    virtual bool Create(const QString& caption, const QRect& rect, QWidget* parent, int id, int status, int fontHeight,
                        int textOffset);
    void SetBkColor(const QColor& colour);

    int Id() const { return m_id; }
    int Status() const { return m_status; }
    // Caption colour of a status.
    static QColor StatusColour(int status);
    // Where the caption is written: right of the icon and the gap, the button's full height.
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The icon of the status, or null when the status has none.
    const QImage* StatusIcon() const;
    void ScaleIcons(qreal deviceRatio);

    int m_iconSize;  // logical pixels
    qreal m_iconRatio = 1.0;
    QImage m_icons[4];
    int m_status = 0;
    int m_textOffset = 0;
    int m_id = 0;
    QColor m_background = Qt::white;
};
