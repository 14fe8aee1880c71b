#pragma once
// The option button: a rounded frame with a status icon at the left and several lines of text,
// each with its own font, colour and place; the frame lights up while the mouse is over it.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

// Font of one text line.
struct LineFont {
    int height = 0;   // cell height in pixels
    int weight = 400; // 100..900, 400 regular, 700 bold
    QString faceName;
    int reserved = 0;
};

class CImageButtonOneEx : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImageButtonOneEx(QWidget* parent = nullptr);
    ~CImageButtonOneEx() override;

    void SetIconIndex(int index);
    // Appends a line; the rectangle is in button coordinates, before the icon's room is taken off.
    void AddTextLine(const QString& text, const QColor& colour, const LineFont& font, const QRect& rect);

    bool IsHovering() const { return m_hovering; }
    int LineCount() const { return static_cast<int>(m_texts.size()); }
    QString LineText(int line) const { return m_texts.at(static_cast<size_t>(line)); }

    // Where the line is drawn: its rectangle moved right of the icon and kept off the right edge.
    QRect LineRect(int line) const;
    // The font the line is written in.
    QFont FontOf(int line) const;
    // True when the line is too wide for its rectangle and is wrapped.
    bool LineWraps(int line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int IconSide() const;

    std::array<QImage, 4> m_icons;
    int m_iconIndex = 0;
    bool m_hovering = false;
    std::vector<QString> m_texts;
    std::vector<QColor> m_colours;
    std::vector<QRect> m_rects;
    std::vector<LineFont> m_fonts;
};
