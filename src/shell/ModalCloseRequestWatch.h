#pragma once
// Hears a request to close a window while a modal dialog blocks it: the window system's (the
// close of a taskbar or of the window manager's menu), and a click on the window's own close
// button (a frameless window draws its own). Qt drops both before the window sees them, so a close
// asked during a long wait behind a modal progress would be lost. On X11 the window system's
// request is the WM_DELETE_WINDOW message of the window's WM_PROTOCOLS, and a click is a press
// and a release of the first button inside the close button (as XInput 2 events, or core events
// where Qt takes no XInput 2); the watch tells its owner once the event loop goes on, and lets Qt
// go on with the event as before. Other window systems are not heard.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class ModalCloseRequestWatch : public QAbstractNativeEventFilter {
public:
    // heard runs on the GUI thread, after the request, while the window lives. closeButton, when
    // given, is the window's own close button.
    ModalCloseRequestWatch(QWidget& window, std::function<void()> heard, QWidget* closeButton = nullptr);
    ~ModalCloseRequestWatch() override;
    Q_DISABLE_COPY(ModalCloseRequestWatch)

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Whether the window is blocked by a modal window other than itself.
    bool Blocked() const;
    // A press (pressed) or release of the first button at a point of the window given in its
    // device pixels.
    void OnButton(bool pressed, double x, double y);
    bool OnCloseButton(double x, double y) const;
    void Tell();

    QPointer<QWidget> m_window;
    std::function<void()> m_heard;
    QPointer<QWidget> m_closeButton;
    std::uint32_t m_protocolsAtom = 0;
    std::uint32_t m_deleteAtom = 0;
    std::uint8_t m_inputOpcode = 0;  // XInput's major opcode; 0 when the server has none
    bool m_pressedOnClose = false;
};
