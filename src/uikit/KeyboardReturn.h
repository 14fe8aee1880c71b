#pragma once
// Gives the keyboard back to the control that had it once a modal dialog is over. When a modal
// dialog closes, Qt leaves it to the desktop to activate a window: the desktop may activate none,
// or another window, and the keys then reach nothing (or the wrong control) until a click.
//
//   {
//       const KeyboardReturn back;   // remembers the control with the keyboard now
//       dialog.exec();
//       ReadTheListAgain();
//   }                                // its window active again, the control has the keyboard

#include <QPointer>
#include <QWidget>

class KeyboardReturn {
public:
    KeyboardReturn();
    ~KeyboardReturn();
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

    // Activates the control's window and gives the control the keyboard, while the control is
    // shown and enabled and no other modal window is up; else leaves everything as it is.
    static void GiveTo(QWidget* control);

private:
    QPointer<QWidget> m_control;
};
