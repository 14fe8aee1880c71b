/*
 * Watches the raw xcb events of the program and reports a close request that a blocked window
 * would not get. The constructor asks the X server for the atoms and, given a close button, for
 * the XInput opcode, then installs the filter. A matching client message leads straight to Tell,
 * while button events pass through OnButton, which wants both press and release on the close
 * button. The filter returns false on every path, so Qt still handles each event.
 */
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
    // The 1 asks only for an existing atom: an unknown name is not created and gives 0, as does a
    // failed request. Waiting for the reply costs a round trip to the server, and the reply is
    // malloc memory, hence std::free.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                              &std::free);
    return reply ? reply->atom : 0;
}

// The major opcode of the server's XInput extension, which marks its events; 0 without one.
std::uint8_t InputOpcode(xcb_connection_t* connection)
{
    constexpr char kName[] = "XInputExtension";
    // sizeof counts the closing zero, which the protocol does not want: 16 bytes, 15 sent.
    const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, std::uint16_t(sizeof kName - 1), kName);
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present ? reply->major_opcode : 0;
}

// An XInput 2 button event as libxcb hands it: the protocol's device event, with the full
// sequence number libxcb puts after an event's first 32 bytes (xcb_input_button_press_event_t).
struct XInputButtonEvent {
    // The fields up to child fill exactly 32 bytes without padding, which puts fullSequence where
    // libxcb writes it. Reordering or resizing a field would shift all that follow.
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
    std::uint32_t detail;  // the button
    std::uint32_t root;
    std::uint32_t event;  // the window
    std::uint32_t child;
    std::uint32_t fullSequence;
    std::int32_t rootX;
    std::int32_t rootY;
    std::int32_t eventX;  // 16.16 fixed point, in the window's device pixels
    std::int32_t eventY;
};
constexpr std::uint16_t kInputButtonPress = 4;
constexpr std::uint16_t kInputButtonRelease = 5;
constexpr std::uint32_t kFirstButton = 1;

}  // namespace

ModalCloseRequestWatch::ModalCloseRequestWatch(QWidget& window, std::function<void()> heard, QWidget* closeButton)
    : m_window(&window)
    , m_heard(std::move(heard))
    , m_closeButton(closeButton)
{
    // Null on a platform other than X11; the watch then stays uninstalled and hears nothing.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    m_protocolsAtom = Atom(connection, "WM_PROTOCOLS");
    m_deleteAtom = Atom(connection, "WM_DELETE_WINDOW");
    if (m_closeButton)
        m_inputOpcode = InputOpcode(connection);
    // Without both atoms no filter is installed, so clicks on the close button are not watched
    // either.
    if (m_protocolsAtom && m_deleteAtom)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

ModalCloseRequestWatch::~ModalCloseRequestWatch()
{
    // The application object may already be gone at this point. Removing a filter that was never
    // installed does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ModalCloseRequestWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    // A widget has no window handle until its native window is created, and there is no id to
    // compare before that.
    const QWindow* window = m_window->windowHandle();
    if (!window)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as window manager requests are: 161 &
    // 0x7f gives 33, the client message type.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // Unblocked, the window hears the close itself.
        if (client->format == 32 && client->type == m_protocolsAtom && client->data.data32[0] == m_deleteAtom
            && client->window == window->winId() && Blocked())
            Tell();
    } else if (type == XCB_GE_GENERIC && m_inputOpcode != 0) {
        // The event numbers 4 and 5 have this meaning only within XInput, so the opcode is checked
        // first. The coordinates are fixed point: 1310720 / 65536.0 is 20 pixels.
        const auto* input = static_cast<const XInputButtonEvent*>(message);
        if (input->extension == m_inputOpcode && (input->eventType == kInputButtonPress || input->eventType == kInputButtonRelease)
            && input->detail == kFirstButton && input->event == window->winId())
            OnButton(input->eventType == kInputButtonPress, input->eventX / 65536.0, input->eventY / 65536.0);
    } else if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        // xcb gives a release the same layout as a press, so one cast serves both. Core
        // coordinates are whole pixels and need no scaling here.
        const auto* button = static_cast<const xcb_button_press_event_t*>(message);
        if (button->detail == kFirstButton && button->event == window->winId())
            OnButton(type == XCB_BUTTON_PRESS, button->event_x, button->event_y);
    }
    return false;
}

bool ModalCloseRequestWatch::Blocked() const
{
    // A window that is itself the modal one does not count as blocked.
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal != m_window->windowHandle();
}

void ModalCloseRequestWatch::OnButton(bool pressed, double x, double y)
{
    // A click the window hears itself is its own.
    const bool onClose = Blocked() && OnCloseButton(x, y);
    if (pressed) {
        m_pressedOnClose = onClose;
        return;
    }
    // The release must also land on the button: pressing there and dragging off tells nothing. The
    // flag is then reset, so each press counts for one release at most.
    const bool clicked = m_pressedOnClose && onClose;
    m_pressedOnClose = false;
    if (clicked)
        Tell();
}

bool ModalCloseRequestWatch::OnCloseButton(double x, double y) const
{
    if (!m_closeButton || !m_closeButton->isVisible())
        return false;
    // Event positions are device pixels, widget geometry is not: at ratio 2, x = 200 is compared
    // as 100. mapTo needs the button to be a descendant of the window.
    const qreal ratio = m_window->windowHandle()->devicePixelRatio();
    const QRect button(m_closeButton->mapTo(m_window.data(), QPoint(0, 0)), m_closeButton->size());
    return QRectF(button).contains(x / ratio, y / ratio);
}

void ModalCloseRequestWatch::Tell()
{
    // The zero timer runs the handler from the event loop, outside the native filter. The window
    // as context cancels it if the window dies first, and the copied handler does not depend on
    // this watch still existing.
    QTimer::singleShot(0, m_window.data(), [heard = m_heard] { heard(); });
}
