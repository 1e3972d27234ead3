#pragma once

// The window needs a desktop session (an X11 or a Wayland display). Without one, Qt would end
// the program with an abort and a core dump; these end it with one line of explanation instead.

// The line printed to stderr when there is no desktop session, with its line end.
inline constexpr const char* NO_DESKTOP_SESSION_MESSAGE =
    "kristall: the window needs an X11 or Wayland desktop session; to play runs without one, use "
    "kristall-run\n";
// The exit status of a program started without a desktop session.
inline constexpr int NO_DESKTOP_SESSION_EXIT_CODE = 1;

// False when the environment names no display to open: QT_QPA_PLATFORM chooses no platform and
// neither DISPLAY nor WAYLAND_DISPLAY is set to a name.
bool desktopSessionNamed();

// While it lives, a display that cannot be opened ends the process: Qt's messages about it are
// dropped, NO_DESKTOP_SESSION_MESSAGE is printed and the process exits with
// NO_DESKTOP_SESSION_EXIT_CODE. Meant to live while the QApplication is constructed; Qt's other
// messages from that time are held back and passed on, in order, when the guard ends.
class DisplayOpeningGuard {
public:
    DisplayOpeningGuard();
    ~DisplayOpeningGuard();
    DisplayOpeningGuard(const DisplayOpeningGuard&) = delete;
    DisplayOpeningGuard& operator=(const DisplayOpeningGuard&) = delete;
};
