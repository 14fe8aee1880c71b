#pragma once
// Window sizes that keep on the screen: a dialog laid out for a large desktop still fits a small
// laptop screen, or one whose desktop is scaled to 150 % or 200 % (Qt hands the program that
// screen's size in its own, larger pixels).

#include <QScrollArea>
#include <QSize>

class QWidget;

namespace uikit {

// The wanted size, shrunk where needed to the work area of the screen the widget is on (the
// primary screen before it is shown), less the room of a window frame.
QSize SizeOnScreen(const QWidget& widget, QSize wanted);

// Sizes a window to its size hint as far as the work area holds it (SizeOnScreen). Call it once
// the window's controls are filled and before it is first shown.
void ResizeToScreen(QWidget& window);

// The body of a dialog (its fields, lists and group boxes, not its row of buttons), scrolled
// where the screen holds less than all of it. Its size hint is the whole body's, so a dialog
// sized by its hint looks as it would without it wherever the screen holds the dialog. Its choice
// lists and date or number boxes leave the wheel to it unless they have the keyboard, as they do
// everywhere (uikit::PassWheelUnlessFocusedEverywhere).
class ScrollingBody : public QScrollArea
{
    Q_OBJECT
public:
    // Takes the body over.
    explicit ScrollingBody(QWidget* body, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

}  // namespace uikit
