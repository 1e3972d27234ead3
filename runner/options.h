#pragma once

// The command line of kristall-run.

#include "simulation/play.h"
#include "simulation/settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>

namespace kristall::runner {

struct RunnerOptions {
    Settings settings;
    std::int32_t runs = 1;
    std::int32_t stopAfter = NO_STEP_LIMIT; // steps after which every run is cut
    std::uint32_t seed = Random::DEFAULT_SEED;
    QString pngPath; // empty: no picture is written
};

// --help: print this text and exit successfully.
struct HelpRequest {
    QString text;
};

// Bad input: one line naming the option and what it accepts.
struct UsageError {
    QString message;
};

using ParsedCommandLine = std::variant<RunnerOptions, HelpRequest, UsageError>;

// arguments includes the program name, as QCoreApplication::arguments() gives it.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

} // namespace kristall::runner
