#pragma once
// A button drawn either as a coloured face with its caption centred (mode 1) or from two PNG
// files, one for the normal and one for the pressed state (mode 2).

#include <QAbstractButton>
#include <QColor>
#include <QString>

class CImagePngButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImagePngButton(QWidget* parent = nullptr);
    ~CImagePngButton() override;

    // The caption written centred on the face; only the coloured faces (mode 1) show it.
    QString ShownCaption() const { return m_mode == 1 ? m_caption : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_normalImagePath;
    QString m_pressedImagePath;
    QString m_caption;
    QColor m_normalColour = Qt::white;
    QColor m_pressedColour = Qt::lightGray;
    int m_mode = 1;
};
