#pragma once
// Asks a window on an X server to close, as a window manager or a taskbar does: the
// WM_DELETE_WINDOW message of its WM_PROTOCOLS, sent to the window itself. True once the server
// took the message.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

inline bool RequestWindowClose(const QString& display, quint32 window)
{
    const QByteArray name = display.toLocal8Bit();
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(name.constData(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    const auto atom = [&](const char* atomName) -> xcb_atom_t {
        const auto cookie = xcb_intern_atom(connection.get(), 0, uint16_t(std::strlen(atomName)), atomName);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection.get(), cookie, nullptr),
                                                                                  &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE)
        return false;
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection.get(), sent), &std::free);
    return !error;
}

}  // namespace testsupport
