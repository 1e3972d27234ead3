// The program entry: the application, its one window, the event loop.

#include "window/Unit1.h"

#include <QApplication>
#include <QIcon>

namespace {

// The simulation's state for the life of the process: static storage, so zero-filled at start
// and never allocated again.
kristall::SimulationState simulation;

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kristall.xpm")));

    TKristallForm window(simulation);
    window.show();

    // Closing the window ends the event loop; a run in progress is dropped and nothing is saved.
    return QApplication::exec();
}
