#pragma once
// An edit field in colours of its own: a text colour and a background colour that its palette
// takes over. Until they are set, both are the palette's own.

#include <QColor>
#include <QLineEdit>

class CEditEx : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditEx(QWidget* parent = nullptr);

    void SetTextColor(const QColor& colour);
    void SetBkColor(const QColor& colour);
    QColor GetTextColor() const { return m_textColour; }
    QColor GetBkColor() const { return m_backgroundColour; }

private:
    void ApplyColours();

    QColor m_textColour;
    QColor m_backgroundColour;
};
