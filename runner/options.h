#pragma once

// The command line of kristall-run.

#include "simulation/play.h"
#include "simulation/settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <variant>

namespace kristall::runner {

// An inclusive range of whole numbers; a single number is a range of one.
struct ValueRange {
    std::int64_t first = 0;
    std::int64_t last = 0;

    constexpr std::int64_t size() const { return last - first + 1; }
};

// Part number of count parts of a sweep's fields, both counted from 1.
struct SweepPart {
    std::int64_t number = 1;
    std::int64_t count = 1;
};

// The most parts a sweep may be split into.
inline constexpr std::int64_t MAX_SWEEP_PARTS = 1'000'000;

// The smallest and largest number of worker threads.
inline constexpr std::int64_t MIN_JOBS = 1;
inline constexpr std::int64_t MAX_JOBS = 256;

struct RunnerOptions {
    ValueRange speed{SPEED_RANGE.initial, SPEED_RANGE.initial};
    ValueRange crystals{CRYSTAL_COUNT_RANGE.initial, CRYSTAL_COUNT_RANGE.initial};
    ValueRange pause{PAUSE_RANGE.initial, PAUSE_RANGE.initial};
    ValueRange seed{Random::DEFAULT_SEED, Random::DEFAULT_SEED};
    // Any of the four was given as a range A..B, or --part was given: every output names its
    // field.
    bool sweep = false;
    SweepPart part; // the fields to play: all of them unless --part K/N says otherwise
    std::int32_t runs = 1;
    std::int32_t stopAfter = NO_STEP_LIMIT; // steps after which every run is cut
    int jobs = 1;

    // Paths as the bytes to give the operating system; empty: not asked for. "-" in a table
    // path is the standard output.
    std::string pngPath;
    std::string runsCsvPath;
    std::string stepsCsvPath;
    std::string crystalsCsvPath;
    std::string gifPath;
    std::string framesFolder;
    std::string plotPath;
    std::int32_t every = 1;    // a movie frame after every this many steps
    std::int32_t frameMs = 40; // a movie frame's time
};

// --help or --help-all: print this text and exit successfully.
struct HelpRequest {
    QString text;
};

// Bad input: one line naming the option and what it accepts.
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RunnerOptions, HelpRequest, UsageError>;

// arguments includes the program name, decoded as decodeArguments() does. defaultJobs is the
// number of threads when --jobs is not given.
ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs);

} // namespace kristall::runner
