#include "shell/ModalCloseRequestWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::uint32_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                              &std::free);
    return reply ? reply->atom : 0;
}

}  // namespace

ModalCloseRequestWatch::ModalCloseRequestWatch(QWidget& window, std::function<void()> heard)
    : m_window(&window)
    , m_heard(std::move(heard))
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    m_protocolsAtom = Atom(connection, "WM_PROTOCOLS");
    m_deleteAtom = Atom(connection, "WM_DELETE_WINDOW");
    if (m_protocolsAtom && m_deleteAtom)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

ModalCloseRequestWatch::~ModalCloseRequestWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ModalCloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const QWindow* window = m_window->windowHandle();
    if (!window || client->format != 32 || client->type != m_protocolsAtom || client->data.data32[0] != m_deleteAtom
        || client->window != window->winId())
        return false;
    // Unblocked, the window hears the close itself.
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || modal == window)
        return false;
    QTimer::singleShot(0, m_window.data(), [heard = m_heard] { heard(); });
    return false;
}
