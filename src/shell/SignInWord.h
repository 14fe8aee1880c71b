#pragma once
// A word on the sign-in face, drawn as crisp text in its rectangle: the links to the account
// dialogs and the words beside the remember boxes. The text is as large as the rectangle allows,
// in one colour, over the face behind it; a link underlines itself under the pointer.

#include <QAbstractButton>
#include <QColor>

class SignInWord : public QAbstractButton
{
    Q_OBJECT
public:
    SignInWord(const QString& text, const QColor& colour, QWidget* parent);

    // The font the word is drawn with at the button's present size.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_colour;
    bool m_hovering = false;
};
