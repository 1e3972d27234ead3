// The program entry: the application, its one window, the event loop.

#include "cli/window_command_line.h"
#include "window/Unit1.h"
#include "window/desktop_session.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <optional>

namespace {

// The simulation's state for the life of the process: static storage, so zero-filled at start
// and never allocated again.
kristall::SimulationState simulation;

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version need no window, no display and no desktop session.
    if (const std::optional<int> answered = kristall::cli::answerWithoutWindow(argc, argv)) {
        return *answered;
    }
    if (!desktopSessionNamed()) {
        std::fputs(NO_DESKTOP_SESSION_MESSAGE, stderr);
        return NO_DESKTOP_SESSION_EXIT_CODE;
    }
    std::optional<DisplayOpeningGuard> displayOpening(std::in_place);
    QApplication application(argc, argv);
    displayOpening.reset();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kristall.xpm")));

    TKristallForm window(simulation);
    window.show();

    // Closing the window ends the event loop; a run in progress is dropped and nothing is saved.
    return QApplication::exec();
}
