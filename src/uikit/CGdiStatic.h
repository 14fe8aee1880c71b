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
    explicit CGdiStatic(QWidget* parent = nullptr);
    ~CGdiStatic() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TextEntry {
        int x = 0;
        int y = 0;
        QString text;
        QColor colour = Qt::black;
        int pixelSize = 12;
    };

    std::unique_ptr<CGdiPlusBitmap> m_image;
    std::array<TextEntry, 2> m_texts;
};
