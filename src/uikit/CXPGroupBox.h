#pragma once
// The group box of the field-editing and user-management screens: a rounded outline with its
// caption on it (frame style), or a filled rounded box with a title bar (window style). It paints
// itself completely; every setter repaints and returns the box, so calls can be chained.

#include <QColor>
#include <QFont>
#include <QGroupBox>

class CXPGroupBox : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kFrameStyle = 0;
    static constexpr int kWindowStyle = 1;
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 1;
    static constexpr int kAlignRight = 2;

    explicit CXPGroupBox(QWidget* parent = nullptr);
    explicit CXPGroupBox(const QString& title, QWidget* parent = nullptr);

    CXPGroupBox& SetFrameColor(const QColor& colour);
    CXPGroupBox& SetFrameWidth(int width);
    CXPGroupBox& SetTitleTextColor(const QColor& colour);
    CXPGroupBox& SetBackColors(const QColor& title, const QColor& content);
    CXPGroupBox& SetBackColor(const QColor& colour);
    CXPGroupBox& SetBoxStyle(int style);
    CXPGroupBox& SetTitle(const QString& text);
    CXPGroupBox& SetTitleBold(bool bold);
    // The face name is cut to 31 characters, as a font description holds it.
    CXPGroupBox& SetTitleFontName(const QString& face);
    CXPGroupBox& SetTitleUnderline(bool underline);
    CXPGroupBox& SetTitleItalic(bool italic);
    CXPGroupBox& SetTitleFontSize(int points);
    CXPGroupBox& SetTitleLogFont(const QFont& font);
    // 1 centre, 2 right; anything else left.
    CXPGroupBox& SetTitleAlign(int align);

    // The caption as shown: the text with one blank before and after ("" without text).
    QString Caption() const;
    const QFont& TitleFont() const { return m_titleFont; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CXPGroupBox& Repaint();

    QString m_caption;
    int m_frameWidth = 1;
    QColor m_frameColour;
    QColor m_titleBackground;
    QColor m_contentBackground;
    QColor m_titleTextColour;
    int m_boxStyle = kFrameStyle;
    int m_titleAlign = kAlignLeft;
    QFont m_titleFont;
};
