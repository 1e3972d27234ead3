/*
 * Drives and inspects windows over an XCB connection of its own: it finds a window by process and
 * title, reads its state and pixels, and sends pointer and key input through the XTEST extension.
 * The queries wait for their replies at once, and owned() frees them. Events take another path:
 * handleEventsUntil passes them to EventsSeen::note, and the key and clock methods wait for its
 * counters to rise. Key input also relies on serverTime, which keeps a new press later than the
 * last release seen.
 */
#include "x11_session.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDeadlineTimer>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <poll.h>

namespace {

// XCB allocates replies and events with malloc, so they must go back through free, not delete.
template <class Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply gives an empty pointer, which callers test before they read from it.
template <class Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

constexpr std::uint8_t LEFT_BUTTON = 1;
// The event type without the bit that marks events sent by a client.
constexpr std::uint8_t EVENT_TYPE_MASK = 0x7f;
// Pixels as QImage::Format_RGB32 keeps them: 32 bits, blue in the lowest byte, alpha on top.
constexpr std::uint8_t DEPTH = 24;
constexpr std::uint8_t BITS_PER_PIXEL = 32;
constexpr std::uint32_t OPAQUE = 0xff000000U;
constexpr std::uint32_t ALL_PLANES = 0xffffffffU;

// Whether server time a comes after b; the 32-bit millisecond clock wraps after 49 days.
bool later(X11Session::Timestamp a, X11Session::Timestamp b) {
    // The difference wraps at 32 bits and is read as signed: a = 5 and b = 0xfffffffe give 7, so a
    // is later although its number is smaller. Equal times are not later. This holds for times
    // less than half the clock's range apart.
    return static_cast<std::int32_t>(a - b) > 0;
}

} // namespace

// What the events handled so far have told. The counters only grow, so a method can remember a
// count, cause something and wait for a higher count, whatever was seen before.
struct X11Session::EventsSeen {
    // Never shown; the notices of changes to its property tell the server's time.
    Window clockWindow = 0;
    std::uint32_t clockAtom = 0;
    std::uint64_t clockNotices = 0;
    Timestamp lastClockNotice = 0;
    // The window whose key events the session sees.
    Window keysWatched = 0;
    std::uint64_t keyPresses = 0;
    std::uint64_t keyReleases = 0;
    Timestamp lastKeyRelease = 0;

    // Notes what the event tells of the events asked for.
    void note(const xcb_generic_event_t& event) {
        const auto type = static_cast<std::uint8_t>(event.response_type & EVENT_TYPE_MASK);
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Key presses and releases share one layout.
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            // watchKeys does not take back its choice on an earlier window, whose events may
            // therefore still arrive; they must not count for the present one.
            if (key.event != keysWatched) {
                return;
            }
            if (type == XCB_KEY_PRESS) {
                ++keyPresses;
            } else {
                ++keyReleases;
                lastKeyRelease = key.time;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notice.window == clockWindow && notice.atom == clockAtom) {
                ++clockNotices;
                lastClockNotice = notice.time;
            }
        }
    }
};

X11Session::X11Session(const QByteArray& display)
    : seen_(std::make_unique<EventsSeen>()) {
    // A null name makes XCB take the display from the environment's DISPLAY.
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber_);
    // xcb_connect returns an object even when it fails, and that object has to be released as
    // well.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The display name can choose a screen: ":3.1" sets screenNumber_ to 1, which is one step
    // along the list.
    for (int skipped = 0; skipped < screenNumber_; ++skipped) {
        xcb_screen_next(&screen);
    }
    root_ = screen.data->root;

    seen_->clockWindow = xcb_generate_id(connection_);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The protocol demands depth 0 and border width 0 for an input-only window. It is never
    // mapped, and property notices come without that.
    xcb_create_window(connection_, 0, seen_->clockWindow, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    seen_->clockAtom = atom("KRISTALL_TEST_CLOCK");
}

X11Session::~X11Session() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_); // the server destroys the session's window with it
    }
}

bool X11Session::windowManagerIsRunning() {
    // Window managers that follow the ICCCM own this selection for the screen they manage, "WM_S0"
    // for screen 0.
    const QByteArray selection = "WM_S" + QByteArray::number(screenNumber_);
    const auto reply = owned(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(selection.constData())), nullptr));
    return reply && reply->owner != XCB_NONE;
}

// The 0 for only-if-exists makes the server create an unknown name, so XCB_ATOM_NONE comes back
// only when the request failed. Each call waits for the server.
std::uint32_t X11Session::atom(const char* name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

X11Session::Window X11Session::findWindow(std::int64_t pid, const QByteArray& title) {
    // The atom is looked up once here and handed down, which saves a request for every level of
    // the search.
    return findWindowBelow(root_, atom("_NET_WM_PID"), pid, title, 0);
}

// Checks all children of parent before it goes below any of them. The root's children are looked
// at with depth 0, so the search reaches four levels below the root. It returns 0 when nothing
// matches or a window vanished before its children could be asked for.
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
        // A window without the property gives a length of 0 bytes. The length must be checked
        // before the value is read as a 32-bit number.
        if (!pidProperty || xcb_get_property_value_length(pidProperty.get()) != 4 ||
            *static_cast<std::uint32_t*>(xcb_get_property_value(pidProperty.get())) != pid) {
            continue;
        }
        // Any type is accepted, as titles are stored in more than one text encoding. The length
        // counts 32-bit units, so up to 1024 bytes are fetched, and the comparison is byte for
        // byte.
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
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame does not count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QPoint X11Session::screenPosition(Window window) {
    const auto reply = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
}

QMargins X11Session::frameExtents(Window window) {
    // Four cardinals: left, right, top, bottom.
    constexpr std::uint32_t EXTENTS = 4;
    const auto reply = owned(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, atom("_NET_FRAME_EXTENTS"),
                                                XCB_ATOM_CARDINAL, 0, EXTENTS),
                               nullptr));
    // Without the property, as when no window manager sets it, the margins are all 0.
    if (!reply || reply->format != 32 || reply->value_len != EXTENTS) {
        return {};
    }
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 20, 5 in the
    // property become QMargins(1, 20, 2, 5).
    return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                    static_cast<int>(extents[1]), static_cast<int>(extents[3]));
}

QSize X11Session::screenSize() {
    const auto geometry =
        owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// Setting the focus brings no reply. The server handles one connection's requests in order, so the
// query in hasFocus sees the result, and a refused change, as for a window that is not viewable,
// gives false.
bool X11Session::focus(Window window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    return hasFocus(window);
}

bool X11Session::hasFocus(Window window) {
    const auto reply =
        owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply && reply->focus == window;
}

// Gives a null image when the server's pixel format is not the one copied here or when the request
// fails, as it does for a rect that reaches beyond the screen.
QImage X11Session::grabScreen(QRect rect) {
    // The server hands out its pixels as they are kept: here 24 bits of colour in 32, in the
    // byte order of the machine, which is QImage's RGB32 but for the top byte.
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const bool sameByteOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                               (std::endian::native == std::endian::little);
    bool thirtyTwoBits = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth == DEPTH) {
            thirtyTwoBits = format.data->bits_per_pixel == BITS_PER_PIXEL;
        }
    }
    const auto reply = owned(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                      static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                      static_cast<std::uint16_t>(rect.width()),
                      static_cast<std::uint16_t>(rect.height()), ALL_PLANES),
        nullptr));
    // Rows of 32-bit pixels need no padding, so 10 by 2 pixels must arrive as exactly 80 bytes.
    // The copying below relies on that.
    const auto bytesPerLine = static_cast<std::size_t>(rect.width()) * sizeof(std::uint32_t);
    if (!reply || reply->depth != DEPTH || !thirtyTwoBits || !sameByteOrder ||
        static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) !=
            bytesPerLine * static_cast<std::size_t>(rect.height())) {
        return {};
    }
    QImage image(rect.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::memcpy(line, data + static_cast<std::size_t>(y) * bytesPerLine, bytesPerLine);
        for (int x = 0; x < rect.width(); ++x) {
            // At depth 24 the top byte carries no colour and its content is not defined;
            // 0x00102030 becomes 0xff102030.
            line[x] |= OPAQUE;
        }
    }
    return image;
}

QImage X11Session::grabScreen() {
    const QSize size = screenSize();
    return size.isValid() ? grabScreen(QRect(QPoint(0, 0), size)) : QImage();
}

void X11Session::movePointer(QPoint screenPosition) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(screenPosition.x()),
                        static_cast<std::int16_t>(screenPosition.y()), 0);
    // No reply is awaited here, so without the flush the request could stay in XCB's buffer.
    xcb_flush(connection_);
}

void X11Session::click(QPoint screenPosition) {
    // Button events take place wherever the pointer is, so the move must come before them.
    movePointer(screenPosition);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, LEFT_BUTTON, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, LEFT_BUTTON, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_flush(connection_);
}

bool X11Session::pointerIsFree() {
    // Asynchronous, so that the grab itself freezes nothing; given up at once.
    const auto reply = owned(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    // An active grab by another client, such as that of an open menu, gives a status other than
    // success.
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) {
        return false;
    }
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    return true;
}

void X11Session::watchKeys(Window window) {
    if (seen_->keysWatched == window) {
        return;
    }
    // Each client chooses its own events on a window; the program keeps getting its own.
    const std::uint32_t eventMask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &eventMask);
    // Set before serverTime runs, since that handles events and note() compares them with this
    // window. The time taken next stands in for a last release, as none has been seen on the new
    // window.
    seen_->keysWatched = window;
    seen_->lastKeyRelease = serverTime(); // also makes sure the choice is in force
}

// Returns 0 when no key gives keysym without modifiers, or when the mapping cannot be read.
// Keycodes start at 8 or above, so 0 cannot be a real one.
std::uint8_t X11Session::keycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_keycode_t first = setup->min_keycode;
    // Keycodes 8 to 255 give 248, which still fits the byte the request takes.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    if (!mapping) {
        return 0;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    int key = 0;
    // Each keycode has perKeycode entries in a row, the first being the one without modifiers.
    // With 7 per keycode, key 2 is looked up at index 14 and stands for keycode first + 2.
    while (key < count && keysyms[key * perKeycode] != keysym) { // typed without modifiers
        ++key;
    }
    return key == count ? 0 : static_cast<std::uint8_t>(first + key);
}

// A program can take a release and a press with the same time for the repeat of a held key, so
// this asks for the time until the clock has moved on. After a broken connection serverTime
// returns the old time at once; the check keeps the loop from running forever.
bool X11Session::waitPastLastKeyRelease() {
    while (!later(serverTime(), seen_->lastKeyRelease)) {
        if (xcb_connection_has_error(connection_) != 0) {
            return false;
        }
    }
    return true;
}

std::variant<std::uint8_t, X11Session::KeyResult> X11Session::keyReadyFor(Window window,
                                                                          std::uint32_t keysym) {
    const std::uint8_t keycode = keycodeOf(keysym);
    if (keycode == 0) {
        return KeyResult::NoSuchKey;
    }
    // Comes before the wait, because watching a new window sets the release time that the wait
    // compares with.
    watchKeys(window);
    if (!waitPastLastKeyRelease()) {
        return KeyResult::NotDelivered;
    }
    return keycode;
}

void X11Session::setKeyRepeat(std::uint8_t keycode, std::uint32_t mode) {
    // The values must follow the order of the mask's bits, the key before the mode. Naming the key
    // limits the change to it.
    const std::uint32_t values[] = {keycode, mode};
    xcb_change_keyboard_control(connection_, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values);
}

// Only queues the event; the caller flushes once its whole sequence is ready.
void X11Session::fakeKey(std::uint8_t type, std::uint8_t keycode) {
    xcb_test_fake_input(connection_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

X11Session::KeyResult X11Session::typeKey(Window window, std::uint32_t keysym, int timeoutMs) {
    const auto ready = keyReadyFor(window, keysym);
    if (const auto* refused = std::get_if<KeyResult>(&ready)) {
        return *refused;
    }
    const std::uint8_t keycode = std::get<std::uint8_t>(ready);
    // Read after keyReadyFor, whose waiting handles events and may raise the counts.
    const std::uint64_t pressesBefore = seen_->keyPresses;
    const std::uint64_t releasesBefore = seen_->keyReleases;
    // The server's own repeat would press the key again should it stall between the two events.
    setKeyRepeat(keycode, XCB_AUTO_REPEAT_MODE_OFF);
    fakeKey(XCB_KEY_PRESS, keycode);
    fakeKey(XCB_KEY_RELEASE, keycode);
    // Afterwards the key repeats as keys do by default.
    setKeyRepeat(keycode, XCB_AUTO_REPEAT_MODE_DEFAULT);
    xcb_flush(connection_);
    // Delivered means that the server reported both events for the window, not that the program
    // has acted on them.
    return handleEventsUntil(
               [&] {
                   return seen_->keyPresses > pressesBefore && seen_->keyReleases > releasesBefore;
               },
               timeoutMs)
               ? KeyResult::Delivered
               : KeyResult::NotDelivered;
}

X11Session::KeyResult X11Session::holdKey(Window window, std::uint32_t keysym, int repeats,
                                          int timeoutMs) {
    const auto ready = keyReadyFor(window, keysym);
    if (const auto* refused = std::get_if<KeyResult>(&ready)) {
        return *refused;
    }
    const std::uint8_t keycode = std::get<std::uint8_t>(ready);
    const std::uint64_t pressesBefore = seen_->keyPresses;
    const std::uint64_t releasesBefore = seen_->keyReleases;
    // Both waits below share this deadline, so the second gets what the first left over.
    const QDeadlineTimer deadline(timeoutMs);
    setKeyRepeat(keycode, XCB_AUTO_REPEAT_MODE_ON);
    fakeKey(XCB_KEY_PRESS, keycode);
    xcb_flush(connection_);
    // The server repeats a held key as a release and a press each time.
    const bool repeated = handleEventsUntil(
        [&] {
            // With repeats = 2 this waits for three presses, the first one and two repeats.
            return seen_->keyPresses >= pressesBefore + 1 + static_cast<std::uint64_t>(repeats);
        },
        static_cast<int>(deadline.remainingTime()));
    // Sent even when the repeats did not come, or the key would stay down on the server.
    fakeKey(XCB_KEY_RELEASE, keycode);
    setKeyRepeat(keycode, XCB_AUTO_REPEAT_MODE_DEFAULT);
    xcb_flush(connection_);
    // Every press, the first and the repeated ones, has its release once the key is up.
    const bool released = handleEventsUntil(
        [&] { return seen_->keyReleases - releasesBefore == seen_->keyPresses - pressesBefore; },
        static_cast<int>(deadline.remainingTime()));
    return repeated && released ? KeyResult::Delivered : KeyResult::NotDelivered;
}

X11Session::Timestamp X11Session::serverTime() {
    // Appending no data leaves the property as it is but still causes a notice, which carries the
    // server's time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, seen_->clockWindow, seen_->clockAtom,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection_);
    // Counters move only while events are handled, so reading this after the flush cannot miss the
    // notice.
    const std::uint64_t noticesBefore = seen_->clockNotices;
    // The server sends a notice for every change, so no limit is needed.
    handleEventsUntil([&] { return seen_->clockNotices > noticesBefore; }, -1);
    return seen_->lastClockNotice;
}

// Tests done() before each event is taken, so events behind the one that fulfils it stay queued
// for the next call. A timeoutMs of 0 still handles what has already arrived, and a negative one
// waits without limit. A broken connection ends the wait with false.
bool X11Session::handleEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    while (!done()) {
        if (xcb_connection_has_error(connection_) != 0) {
            return false;
        }
        // The queue must be empty before poll is called: XCB may have read events while it waited
        // for a reply, and the socket would not announce those again. Errors of requests without a
        // reply come this way too, with type 0, which note() ignores.
        if (const auto event = owned(xcb_poll_for_event(connection_))) {
            seen_->note(*event);
            continue;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        // Without a deadline the remaining time is -1, which poll takes as no limit.
        pollfd request{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&request, 1, static_cast<int>(deadline.remainingTime()));
    }
    return true;
}

std::pair<QImage, bool>
X11Session::requestCloseIfShown(Window window, QRect rect,
                                const std::function<bool(const QImage&)>& accept) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    // The atoms are fetched before the grab, which keeps the time short in which other clients are
    // held up.
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;

    // While the server is grabbed it serves this session alone: the program can neither draw
    // nor read the request before the grab ends.
    xcb_grab_server(connection_);
    QImage image = grabScreen(rect);
    // accept runs while the server is grabbed, so it must not wait for anything that another
    // client, or another connection of this process, needs from the server.
    const bool close = !image.isNull() && accept(image);
    if (close) {
        // With an empty event mask the server sends the message to the client that created the
        // window.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_ungrab_server(connection_);
    // The grab lasts until the server reads the ungrab request, so it must not be left in the
    // buffer.
    xcb_flush(connection_);
    return {std::move(image), close};
}
