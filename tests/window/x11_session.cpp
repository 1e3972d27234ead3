/*
 * Drives another process's window over its own X connection: finds it by process id and title,
 * reads its state, and sends it pointer, key, focus and close requests. When connecting fails,
 * connection_ stays null, so callers must check connected() before using the other methods.
 * Queries block until their reply arrives; owned() frees it, and a missing reply turns into 0,
 * false or the point (-1, -1). Input and close requests have no reply to wait for, so they are
 * flushed explicitly.
 */
#include "x11_session.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <class Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

constexpr std::uint8_t LEFT_BUTTON = 1;

} // namespace

X11Session::X11Session() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, never null, and that object still has to be
    // released.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11Session::~X11Session() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

std::uint32_t X11Session::atom(const char* name) {
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    const auto reply = owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

X11Session::Window X11Session::findWindow(std::int64_t pid, const QByteArray& title) {
    return findWindowBelow(root_, atom("_NET_WM_PID"), pid, title, 0);
}

// Checks all children of parent before entering any of them. The root's children are tested at
// depth 0, so MAX_DEPTH 3 reaches windows four levels below the root. A window that vanishes
// during the search gives no reply and is passed over.
X11Session::Window X11Session::findWindowBelow(Window parent, std::uint32_t pidAtom,
                                               std::int64_t pid, const QByteArray& title,
                                               int depth) {
    // A top-level window is a child of the root, or of the frame around it that a window
    // manager makes, which may itself sit in a further window or two.
    constexpr int MAX_DEPTH = 3;
    const auto tree =
        owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
    if (!tree) {
        return 0;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const auto pidProperty = owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        // A window without the property gives length 0, so the length is checked before the value
        // is read as one 32-bit number.
        if (!pidProperty || xcb_get_property_value_length(pidProperty.get()) != 4 ||
            *static_cast<std::uint32_t*>(xcb_get_property_value(pidProperty.get())) != pid) {
            continue;
        }
        // The length counts 4-byte units: at most 1024 bytes of the name are fetched, and a longer
        // title cannot match.
        const auto name = owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
            nullptr));
        if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get())) == title) {
            return children[i];
        }
    }
    if (depth == MAX_DEPTH) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (const Window found = findWindowBelow(children[i], pidAtom, pid, title, depth + 1)) {
            return found;
        }
    }
    return 0;
}

bool X11Session::isViewable(Window window) {
    const auto reply = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QPoint X11Session::screenPosition(Window window) {
    const auto reply = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
}

void X11Session::click(QPoint screenPosition) {
    // Coordinates count from root_, and detail 0 makes the motion absolute. The move goes first
    // because the button events act wherever the pointer is.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(screenPosition.x()),
                        static_cast<std::int16_t>(screenPosition.y()), 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, LEFT_BUTTON, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, LEFT_BUTTON, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_flush(connection_);
}

bool X11Session::focus(Window window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    // The server handles a connection's requests in order, so this answer already reflects the
    // focus request above, and waiting for it sends both.
    const auto reply =
        owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply && reply->focus == window;
}

bool X11Session::typeKey(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_keycode_t first = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    if (!mapping) {
        return false;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
        // Each keycode has perKeycode consecutive entries, the unmodified one first. With first 8
        // and perKeycode 7, key 103 reads entry 721 and stands for keycode 111.
        if (keysyms[key * perKeycode] != keysym) { // typed without modifiers
            continue;
        }
        const auto keycode = static_cast<std::uint8_t>(first + key);
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_flush(connection_);
        return true;
    }
    return false;
}

void X11Session::requestClose(Window window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}
