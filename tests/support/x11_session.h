#pragma once

// A connection of its own to the X server, for driving another process's window the way a user
// and a window manager do, and for reading what the screen shows.

#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

struct xcb_connection_t;

class X11Session {
public:
    using Window = std::uint32_t;
    using Timestamp = std::uint32_t;

    // Connects to the display named display, e.g. ":3"; to $DISPLAY when it is empty.
    explicit X11Session(const QByteArray& display = {});
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // Whether a window manager manages the screen: it holds the screen's WM_Sn selection.
    bool windowManagerIsRunning();

    // The top-level window of process pid titled title, or 0 while there is none. Found also
    // inside the frame a window manager puts around it.
    Window findWindow(std::int64_t pid, const QByteArray& title);
    // Whether the window is mapped, and all its ancestors are: only then does it take input.
    bool isViewable(Window window);
    // Where the window's client area starts on the screen.
    QPoint screenPosition(Window window);
    // The frame a window manager has put around the window, as it states it
    // (_NET_FRAME_EXTENTS); none while no window manager has stated one.
    QMargins frameExtents(Window window);
    // The size of the screen in pixels.
    QSize screenSize();
    // Gives the window the keyboard focus, as a click on it does under most window managers,
    // and tells whether it has it.
    bool focus(Window window);
    // Whether the X server sends keys to the window now.
    bool hasFocus(Window window);

    // The pixels the screen shows in the rectangle, in screen coordinates, as an image of
    // format RGB32; a null image when the server's pixels are of a kind this does not read.
    QImage grabScreen(QRect rect);
    QImage grabScreen(); // the whole screen

    // Moves the pointer to the screen position, through the XTEST extension: the application
    // gets the same input as from a real mouse.
    void movePointer(QPoint screenPosition);
    // Moves the pointer there and clicks the left button, through XTEST.
    void click(QPoint screenPosition);
    // Whether no client holds the pointer grabbed or frozen now. A window manager freezes it
    // from a click on a window until it has done its own work and passed the click on, so once
    // it is free again the click has gone where it was aimed.
    bool pointerIsFree();

    // What became of a key sent with typeKey.
    enum class KeyResult {
        Delivered,    // the press and the release reached the window
        NoSuchKey,    // no key of the keyboard types the keysym without modifiers
        NotDelivered, // the window did not get both within the timeout
    };
    // Presses and releases the key that types keysym (an X keysym, e.g. 0xff52 for the up
    // arrow) through XTEST, and waits up to timeoutMs until the press and the release have
    // reached window, which must have the keyboard focus. The key does not repeat while it is
    // down, however long the server takes between the press and the release, and it is pressed
    // only once the server's clock has passed the previous key's release: a toolkit takes a
    // release and a press at the same time for a held key's repeat.
    KeyResult typeKey(Window window, std::uint32_t keysym, int timeoutMs);
    // Presses the key that types keysym and holds it down, through XTEST, until the server's own
    // repeat has pressed it again repeats times at window, then releases it; waits up to
    // timeoutMs for all that to reach window, which must have the keyboard focus. As typeKey, it
    // presses only once the server's clock has passed the previous key's release.
    KeyResult holdKey(Window window, std::uint32_t keysym, int repeats, int timeoutMs);

    // Grabs the pixels the screen shows in the rectangle (screen coordinates) and, if
    // accept(pixels) holds, asks the window to close in the same instant, as a title bar's
    // close button does (WM_DELETE_WINDOW): no other client acts between the grab and the
    // request. Returns the pixels and whether the request went out.
    std::pair<QImage, bool> requestCloseIfShown(Window window, QRect rect,
                                                const std::function<bool(const QImage&)>& accept);

private:
    std::uint32_t atom(const char* name);
    Window findWindowBelow(Window parent, std::uint32_t pidAtom, std::int64_t pid,
                           const QByteArray& title, int depth);
    // The server's time now, read from the notice of a change to a property of a window of
    // this session; 0 when the server does not answer.
    Timestamp serverTime();
    // Handles the events that arrive until done() holds or timeoutMs (-1: no limit) has
    // passed; tells whether done() held.
    bool handleEventsUntil(const std::function<bool()>& done, int timeoutMs);
    void watchKeys(Window window);
    // The key that types keysym without modifiers, or 0 when there is none.
    std::uint8_t keycodeOf(std::uint32_t keysym);
    // Waits until the server's clock has passed the last key release seen, so that a toolkit
    // cannot take the next press for that key's repeat; false when the connection fails.
    bool waitPastLastKeyRelease();
    // The key that types keysym, once window watches the keys and the server's clock has passed
    // the last key release; or why the key cannot be typed.
    std::variant<std::uint8_t, KeyResult> keyReadyFor(Window window, std::uint32_t keysym);
    // Whether the server repeats keycode while it is held (an XCB_AUTO_REPEAT_MODE_ value).
    void setKeyRepeat(std::uint8_t keycode, std::uint32_t mode);
    // A press or a release (XCB_KEY_PRESS, XCB_KEY_RELEASE) of keycode through XTEST.
    void fakeKey(std::uint8_t type, std::uint8_t keycode);

    // What the session has seen of the events it asked for.
    struct EventsSeen;

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    Window root_ = 0;
    std::unique_ptr<EventsSeen> seen_;
};
