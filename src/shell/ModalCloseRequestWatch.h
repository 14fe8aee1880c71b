#pragma once
// Hears the window system's request to close a window while a modal dialog blocks it (the close
// of a taskbar or of the window manager's menu): Qt drops such a request before the window sees
// it, so a close asked during a long wait behind a modal progress would be lost. On X11 the
// request is the WM_DELETE_WINDOW message of the window's WM_PROTOCOLS; the watch tells its owner
// once the event loop goes on, and lets Qt go on with the message as before. Other window systems
// are not heard.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class ModalCloseRequestWatch : public QAbstractNativeEventFilter {
public:
    // heard runs on the GUI thread, after the message, while the window lives.
    ModalCloseRequestWatch(QWidget& window, std::function<void()> heard);
    ~ModalCloseRequestWatch() override;
    Q_DISABLE_COPY(ModalCloseRequestWatch)

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_heard;
    std::uint32_t m_protocolsAtom = 0;
    std::uint32_t m_deleteAtom = 0;
};
