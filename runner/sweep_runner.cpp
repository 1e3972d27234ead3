/*
 * Plays a whole sweep, from the checks to the finished files. playSweep opens the text outputs,
 * tests where the first field's files would go and opens the plot, so that a refusal leaves before
 * a field is played; then it writes the table headers and starts the workers. Each worker takes
 * the next index from a shared counter, plays that field and passes its text through one
 * OrderedOutput, while progress and curves are shared under separate mutexes. Once the threads are
 * joined, the tables, standard output and the plot are finished in that order.
 */
#include "sweep_runner.h"

#include "argument_text.h"
#include "field_player.h"
#include "ordered_output.h"
#include "plot_output.h"
#include "progress_line.h"
#include "sweep.h"
#include "table_headers.h"

#include "output/checked_file.h"
#include "output/temporary_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kristall::runner {

namespace {

constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;
// How many fields a thread may start beyond the oldest field still being played.
constexpr std::int64_t FIELDS_AHEAD_PER_JOB = 2;

} // namespace

void printError(const std::string& line) {
    // The newline is joined on first, so that the line goes out in a single write call.
    const std::string text = line + "\n";
    // Nothing is left to report a failure of the error stream to.
    [[maybe_unused]] const ssize_t written = ::write(STANDARD_ERROR, text.data(), text.size());
}

namespace {

int refuse(const std::string& message) {
    printError("kristall-run: " + message);
    return EXIT_USAGE;
}

int writeFailed(const std::string& message) {
    printError("kristall-run: " + message);
    return EXIT_WRITE_FAILED;
}

// The tables and the run lines, opened before the first run so that every refusal comes first.
struct TextOutputs {
    output::OutputFile standardOutput;
    std::array<output::OutputFile, CHANNEL_COUNT> files; // RUN_LINES unused
    std::array<std::string, CHANNEL_COUNT> paths;
    // Where each channel's text goes; null for one that is not wanted. The pointers lead into this
    // same object, so it must stay where it is once openTextOutputs has filled it.
    std::array<output::OutputFile*, CHANNEL_COUNT> channels{};
};

// Opens what options ask for; returns a refusal, or an empty text.
std::string openTextOutputs(const RunnerOptions& options, TextOutputs& outputs) {
    outputs.standardOutput.openStandardOutput();
    // Indexed by channel, so the entries must follow the order of Channel. The first stands for
    // the run lines, which have no option, and the loop below starts after it.
    const std::array<std::pair<const char*, const std::string*>, CHANNEL_COUNT> tables{{
        {nullptr, nullptr},
        {"--runs-csv", &options.runsCsvPath},
        {"--steps-csv", &options.stepsCsvPath},
        {"--crystals-csv", &options.crystalsCsvPath},
    }};
    bool standardOutputTaken = false;
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        const std::string& path = *tables[channel].second;
        if (path.empty()) {
            continue;
        }
        outputs.paths[channel] = path;
        if (path == "-") {
            outputs.channels[channel] = &outputs.standardOutput;
            standardOutputTaken = true;
        } else {
            if (std::string error = outputs.files[channel].open(path); !error.empty()) {
                return std::string(tables[channel].first) + " " + cannotWrite(path, error);
            }
            outputs.channels[channel] = &outputs.files[channel];
        }
    }
    // Run lines give way to a table on standard output, since mixing them in would spoil the CSV.
    if (!standardOutputTaken) {
        outputs.channels[RUN_LINES] = &outputs.standardOutput;
    }
    return {};
}

// Checks that a field's file can be written where it will be, without leaving anything there.
std::string checkWritable(const char* option, const std::string& path) {
    if (std::string error = output::OutputFile::check(path); !error.empty()) {
        return std::string(option) + " " + cannotWrite(path, error);
    }
    return {};
}

std::string checkFolder(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return "--frames accepts the path of an existing folder, not " + quotedPath(folder) + ": " +
               std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return "--frames accepts the path of an existing folder, not " + quotedPath(folder) +
               ": it is not a folder";
    }
    // Creating a file in a folder takes both the right to write to it and the right to search it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "--frames cannot write into " + quotedPath(folder) + ": " + std::strerror(errno);
    }
    return {};
}

// Every refusal a sweep can meet before its first run.
std::string checkFieldFiles(const RunnerOptions& options, const Field& firstField) {
    // Testing the first field is enough to find a bad folder or path: the other fields' files
    // differ only in the tag, which leaves the folder the same.
    if (!options.pngPath.empty()) {
        if (std::string error =
                checkWritable("--png", fieldFilePath(options, options.pngPath, firstField));
            !error.empty()) {
            return error;
        }
    }
    if (!options.gifPath.empty()) {
        if (std::string error =
                checkWritable("--gif", fieldFilePath(options, options.gifPath, firstField));
            !error.empty()) {
            return error;
        }
    }
    if (!options.framesFolder.empty()) {
        return checkFolder(options.framesFolder);
    }
    return {};
}

} // namespace

int playSweep(const RunnerOptions& options) {
    const Sweep sweep(options);
    TextOutputs text;
    if (std::string refusal = openTextOutputs(options, text); !refusal.empty()) {
        return refuse(refusal);
    }
    // The fields this command plays, numbered 0, 1, 2, ... among themselves: --part's share.
    const std::int64_t fieldCount = partFieldCount(sweep.fieldCount(), options.part);
    const auto sweepIndex = [&](std::int64_t index) { return partFieldIndex(options.part, index); };
    // A part can be empty, such as part 3 of a sweep of 2 fields. The sweep's first field then
    // stands in, so that the paths are still checked although nothing will be played.
    const Field firstField = sweep.fieldAt(fieldCount > 0 ? sweepIndex(0) : 0);
    if (std::string refusal = checkFieldFiles(options, firstField); !refusal.empty()) {
        return refuse(refusal);
    }
    // Opened now so that a bad path is refused early, but filled only after the last field, when
    // all curves are known.
    output::OutputFile plotFile;
    if (!options.plotPath.empty()) {
        if (std::string error = plotFile.open(options.plotPath); !error.empty()) {
            return refuse("--plot " + cannotWrite(options.plotPath, error));
        }
    }
    // Only now, with every refusal behind, does anything reach an output.
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        if (text.channels[channel] != nullptr) {
            text.channels[channel]->write(tableHeader(static_cast<Channel>(channel)));
        }
    }

    // No more threads than fields: 3 fields with 8 jobs use 3. An empty part gives 0, and the
    // calling thread's own pass through work then ends at once.
    const auto jobs = static_cast<int>(std::min<std::int64_t>(options.jobs, fieldCount));
    std::int64_t runCount = 0;
    if (__builtin_mul_overflow(fieldCount, std::int64_t{options.runs}, &runCount)) {
        // Beyond 2^63 runs no bar moves visibly anyway.
        runCount = std::numeric_limits<std::int64_t>::max();
    }
    ProgressLine progress(STANDARD_ERROR, fieldCount, runCount);
    std::atomic<std::int64_t> runsDone{0};
    std::atomic<std::int64_t> fieldsDone{0};
    std::mutex progressMutex;
    // The counters are read inside the lock, so that a thread held up on its way here cannot draw
    // an older count of runs over a newer one.
    const auto showProgress = [&] {
        const std::lock_guard lock(progressMutex);
        progress.update(fieldsDone.load(), runsDone.load());
    };
    // Run lines and tables on the terminal that shows the progress line start on a clean line.
    const bool outputSharesTheTerminal = ::isatty(STANDARD_OUTPUT) == 1;
    // Takes progressMutex itself, which is not recursive, so it must not be called by a thread
    // that already holds it.
    const auto clearTheTerminalLine = [&] {
        if (outputSharesTheTerminal) {
            const std::lock_guard lock(progressMutex);
            progress.erase();
        }
    };
    // The window grows with the threads: 4 jobs may reach 8 fields ahead. fieldsDone is set from
    // the count passed to the callback, not by the workers as they finish playing.
    OrderedOutput ordered(text.channels, FIELDS_AHEAD_PER_JOB * jobs, clearTheTerminalLine,
                          [&](std::int64_t written) { fieldsDone.store(written); });

    std::mutex curvesMutex;
    std::map<std::int64_t, PlotField> plotFields;
    std::atomic<std::int64_t> nextField{0};
    // The body of each thread. The player belongs to one thread and is reused from field to field,
    // so it needs no lock; what the threads share is captured by reference and must outlive the
    // joins below.
    const auto work = [&] {
        FieldPlayer player(options);
        for (;;) {
            // fetch_add gives each index to one thread only. Testing the range first keeps
            // beginField from being asked about a field that does not exist.
            const std::int64_t index = nextField.fetch_add(1);
            if (index >= fieldCount || !ordered.beginField(index)) {
                return;
            }
            const Field field = sweep.fieldAt(sweepIndex(index));
            const std::string error = player.play(index, field, ordered, [&] {
                runsDone.fetch_add(1);
                showProgress();
            });
            // The message is handed to ordered, where playSweep finds it after the joins, and this
            // thread takes no further field.
            if (!error.empty()) {
                ordered.stop(error);
                return;
            }
            if (!options.plotPath.empty()) {
                // The curves are prepared before the lock is taken, so threads wait only for the
                // insertion. The map's key is the field's index, which keeps the plot in sweep
                // order whichever field finishes first.
                PlotField curves = plotFieldOf(field, player.takeCurves());
                const std::lock_guard lock(curvesMutex);
                plotFields.emplace(index, std::move(curves));
            }
        }
    };
    output::TemporaryFiles::removeOnTerminatingSignals();
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is a worker too: 4 jobs start 3 threads.
    for (int job = 1; job < jobs; ++job) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // After the joins no worker can draw the progress line again, so error messages below do not
    // collide with it.
    progress.finish();

    if (ordered.stopping()) {
        // Tables of a sweep cut short are incomplete: none of them replaces anything.
        if (!ordered.failure().empty()) {
            return writeFailed(ordered.failure());
        }
        // With no message from a player, the cause is looked for in the outputs themselves,
        // standard output before the tables.
        if (!text.standardOutput.error().empty()) {
            return writeFailed("cannot write standard output: " + text.standardOutput.error());
        }
        for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
            if (!text.files[channel].error().empty()) {
                return writeFailed(cannotWrite(text.paths[channel], text.files[channel].error()));
            }
        }
    }
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        output::OutputFile& file = text.files[channel];
        // Channels that were not asked for, or that went to standard output, have no file open
        // here.
        if (!file.isOpen()) {
            continue;
        }
        // The tables are committed one at a time in channel order, and the first failure ends the
        // command, so tables before it are already in place.
        if (std::string error = file.commit(); !error.empty()) {
            return writeFailed(cannotWrite(text.paths[channel], error));
        }
    }
    if (std::string error = text.standardOutput.commit(); !error.empty()) {
        return writeFailed("cannot write standard output: " + error);
    }
    // The workers are gone by now, so plotFields is read without curvesMutex.
    if (plotFile.isOpen()) {
        if (std::string error = writePlot(plotFields, options.plotPath, plotFile); !error.empty()) {
            return writeFailed(cannotWrite(options.plotPath, error));
        }
    }
    return 0;
}

} // namespace kristall::runner
