// kristall-run: plays crystal growth runs without a window and prints one line per run.

#include "options.h"
#include "png_file.h"
#include "simulation/play.h"

#include <QCoreApplication>

#include <cstdio>
#include <variant>

namespace {

using namespace kristall;
using namespace kristall::runner;

constexpr int EXIT_USAGE = 2;

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return EXIT_USAGE;
}

// One state for the life of the process, zero-filled in static storage, as in the window.
SimulationState state;
HeadlessSurroundings surroundings;

int play(const RunnerOptions& options) {
    if (!options.pngPath.isEmpty()) {
        const QString reason = whyNotWritable(options.pngPath);
        if (!reason.isEmpty()) {
            return fail(QStringLiteral("kristall-run: --png cannot write \"%1\": %2")
                            .arg(options.pngPath, reason));
        }
    }

    state.random = Random(options.seed);
    surroundings.settings = options.settings;
    for (std::int32_t run = 1; run <= options.runs; ++run) {
        const RunResult result = playRun(state, surroundings, options.stopAfter);
        std::printf("run %d: steps %d, crystals %d, cells %d, %s\n", run, result.steps,
                    result.crystals, result.cells, result.finished ? "finished" : "stopped");
    }
    std::fflush(stdout);

    if (!options.pngPath.isEmpty()) {
        const QString error = writePng(surroundings.picture(), options.pngPath);
        if (!error.isEmpty()) {
            return fail(QStringLiteral("kristall-run: --png cannot write \"%1\": %2")
                            .arg(options.pngPath, error));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kristall-run"));

    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments());
    if (const auto* help = std::get_if<HelpRequest>(&parsed)) {
        std::printf("%s", qPrintable(help->text));
        return 0;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        return fail(error->message);
    }
    return play(std::get<RunnerOptions>(parsed));
}
