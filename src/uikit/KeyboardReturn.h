#pragma once
// Gives the keyboard back to the control that had it once a dialog is over. When a modal dialog
// closes, Qt leaves it to the desktop to activate a window: the desktop may activate none, or
// another window, and the keys then reach nothing (or the wrong control) until a click.
//
//   {
//       const KeyboardReturn back;   // remembers the control with the keyboard now
//       dialog.exec();
//       ReadTheListAgain();
//   }                                // the control has the keyboard again
//
// One rule decides whether its window is activated again: only while this program held the
// activation all along. A user who went to another program meanwhile keeps that program in front.

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// Watches whether this program keeps the activation from the moment it is made: false once the
// keyboard left a window of ours that stays open (another program took it), true again when a
// window of ours has it once more.
class ActivationWatch {
public:
    // ownWindow: the window that has to be active now for the program to count as holding the
    // activation; nullptr counts any window of the program.
    explicit ActivationWatch(const QWidget* ownWindow = nullptr);
    ~ActivationWatch();
    ActivationWatch(const ActivationWatch&) = delete;
    ActivationWatch& operator=(const ActivationWatch&) = delete;

    bool ProgramHoldsActivation() const { return m_state->held; }

private:
    struct State {
        bool held = false;
    };
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_connection;
};

class KeyboardReturn {
public:
    // Remembers the control with the keyboard now.
    KeyboardReturn();
    // Remembers that control (the one to have the keyboard afterwards).
    explicit KeyboardReturn(QWidget* control);
    ~KeyboardReturn();
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

    // Gives the keyboard to the control while it is shown and enabled (a modal window still up
    // keeps it until it ends); its window is activated again where mayActivate and no other modal
    // window is up.
    static void GiveTo(QWidget* control, bool mayActivate);

    bool ProgramHoldsActivation() const { return m_watch.ProgramHoldsActivation(); }

private:
    QPointer<QWidget> m_control;
    ActivationWatch m_watch;
};
