#pragma once
// A static control that draws a picture at its top-left corner and up to two bold texts over it.

#include "uikit/CGdiPlusBitmap.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class CGdiStatic : public QWidget {
    Q_OBJECT
public:
    struct TextEntry {
        int x = 0;
        int y = 0;
        QString text;
        QColor colour = Qt::black;
        int pixelSize = 12;
    };
    static constexpr int kTextCount = 2;

    explicit CGdiStatic(QWidget* parent = nullptr);
    ~CGdiStatic() override;

    // The text drawn in that place; empty when the control draws none there (no picture, or no
    // text). Its font and the rectangle its glyphs take, in the control's coordinates.
    QString ShownText(int index) const;
    QFont TextFont(int index) const;
    QRect TextRect(int index) const;

protected:
    // No screen of the program gives the control a picture or texts; a derived control may.
    void SetImage(std::unique_ptr<CGdiPlusBitmap> image);
    void SetTextEntry(int index, TextEntry entry);

    void paintEvent(QPaintEvent* event) override;

private:
    QPoint TextOrigin(int index) const;

    std::unique_ptr<CGdiPlusBitmap> m_image;
    std::array<TextEntry, kTextCount> m_texts;
};
