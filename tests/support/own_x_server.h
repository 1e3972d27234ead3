#pragma once

// An X server of a test's own, for screens of other sizes than the one the test command's
// server has.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Xvfb with one screen of the given size and 24-bit colour, on a free display, listening on no
// network port; on it, when asked, the window manager openbox with Debian's own configuration
// (not the user's), so that its frames are those of its default theme. The constructor
// returns once the server takes connections and openbox manages the screen; both are stopped
// by their process ids when the object ends.
class OwnXServer {
public:
    enum class WindowManager { None, Openbox };

    OwnXServer(QSize screen, WindowManager manager);
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when the server, and openbox if asked for, run; otherwise what failed.
    const QString& failure() const { return failure_; }
    // The display's name, e.g. ":3".
    const QByteArray& display() const { return display_; }

private:
    QString startServer(QSize screen);
    QString startOpenbox();

    QProcess server_;
    QProcess openbox_;
    QTemporaryDir folder_;
    QByteArray display_;
    QString failure_;
};
