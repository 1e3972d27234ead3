#pragma once

// A connection of its own to the X server, for driving another process's window the way a user
// and a window manager do.

#include <QByteArray>
#include <QPoint>

#include <cstdint>

struct xcb_connection_t;

class X11Session {
public:
    using Window = std::uint32_t;

    X11Session(); // connects to $DISPLAY
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // The top-level window of process pid titled title, or 0 while there is none. Found also
    // inside the frame a window manager puts around it.
    Window findWindow(std::int64_t pid, const QByteArray& title);
    // Whether the window is mapped, and all its ancestors are: only then does it take input.
    bool isViewable(Window window);
    // Where the window's client area starts on the screen.
    QPoint screenPosition(Window window);
    // Gives the window the keyboard focus, as a click on it does under most window managers,
    // and tells whether it has it.
    bool focus(Window window);
    // Moves the pointer to the screen position and clicks the left button, through the XTEST
    // extension: the application gets the same input as from a real mouse.
    void click(QPoint screenPosition);
    // Presses and releases the key that types keysym (an X keysym, e.g. 0xff52 for the up
    // arrow), through XTEST; the key goes where the keyboard focus is. False when no key of the
    // keyboard types it.
    bool typeKey(std::uint32_t keysym);
    // Asks the window to close, as a title bar's close button does (WM_DELETE_WINDOW).
    void requestClose(Window window);

private:
    std::uint32_t atom(const char* name);
    Window findWindowBelow(Window parent, std::uint32_t pidAtom, std::int64_t pid,
                           const QByteArray& title, int depth);

    xcb_connection_t* connection_ = nullptr;
    Window root_ = 0;
};
