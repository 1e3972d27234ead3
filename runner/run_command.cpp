#include "runner/run_command.h"

#include "output/checked_file.h"
#include "output/file_identity.h"
#include "output/interrupts.h"
#include "output/messages.h"
#include "output/temporary_folder.h"
#include "progress/progress_line.h"
#include "runner/exit_status.h"
#include "runner/field_media.h"
#include "runner/output_names.h"
#include "runner/pending_outputs.h"
#include "runner/report_program.h"
#include "study/sweep.h"
#include "study/sweep_player.h"
#include "tables/table_row.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace kristall::runner {

namespace {

using study::CHANNEL_COUNT;
using study::channelOf;
using study::RUN_LINES;
using tables::TableKind;
constexpr std::size_t RUNS_TABLE = channelOf(TableKind::Runs);
constexpr std::size_t STEPS_TABLE = channelOf(TableKind::Steps);

constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;
constexpr const char* STANDARD_OUTPUT_NAME = "-";
constexpr std::size_t READ_BLOCK_BYTES = 64 * 1024;
// A name no frame has, to try making a file in the frames folder.
constexpr const char* FRAMES_PROBE_NAME = ".kristall-frames-probe";

int refuse(const std::string& message) {
    output::printError(withProgramName(message));
    return EXIT_USAGE;
}

int writeFailed(const std::string& message) {
    output::printError(withProgramName(message));
    return EXIT_WRITE_FAILED;
}

// Checks that a field's file can be written where it will be, without leaving anything there.
std::string checkWritable(const char* option, const std::string& path) {
    if (std::string error = output::OutputFile::check(path); !error.empty()) {
        return std::string(option) + " " + output::cannotWrite(path, error);
    }
    return {};
}

std::string checkFolder(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return "--frames accepts the path of an existing folder, not " +
               output::quotedPath(folder) + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return "--frames accepts the path of an existing folder, not " +
               output::quotedPath(folder) + ": it is not a folder";
    }
    // The operating system's own answer, by making a file there: permissions alone do not tell
    // (a read-only file system, sysfs).
    const std::string probe = folder + "/" + FRAMES_PROBE_NAME;
    if (std::string error = output::OutputFile::check(probe); !error.empty()) {
        return "--frames cannot write into " + output::quotedPath(folder) + ": " + error;
    }
    return {};
}

// The plot is drawn by kristall-report from the sweep's runs and steps tables, which kristall-run
// writes into a private folder for it.
struct PlotWork {
    std::string program;
    output::OutputFile file; // the plot itself, committed with the other outputs
    output::TemporaryFolder folder;
    output::OutputFile runsTable;
    output::OutputFile stepsTable;

    std::string tablePath(const char* name) const { return folder.path() + "/" + name; }
    std::string drawingPath(const std::string& plotPath) const {
        const std::string::size_type dot = plotPath.rfind('.');
        return folder.path() + "/plot" + plotPath.substr(dot);
    }
};

// Where the plot's private folder goes: beside the plot, or where temporary files go.
std::string folderForPlotTables(const std::string& plotPath) {
    const std::string folder = output::folderOf(plotPath);
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(folder.c_str(), W_OK | X_OK) == 0) {
        return folder;
    }
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
}

std::string preparePlot(const RunnerCommand& command, PlotWork& plot) {
    std::string reason;
    plot.program = findReportProgram(reason);
    if (plot.program.empty()) {
        return "--plot draws through kristall-report, which is not installed beside "
               "kristall-run: " +
               reason;
    }
    if (std::string error = plot.file.open(command.plotPath); !error.empty()) {
        return "--plot " + output::cannotWrite(command.plotPath, error);
    }
    const std::string parent = folderForPlotTables(command.plotPath);
    if (std::string error = plot.folder.make(parent); !error.empty()) {
        return "--plot cannot make a folder for its tables in " + output::quotedPath(parent) +
               ": " + error;
    }
    for (auto [file, name] :
         {std::pair{&plot.runsTable, "runs.csv"}, std::pair{&plot.stepsTable, "steps.csv"}}) {
        if (std::string error = file->open(plot.tablePath(name)); !error.empty()) {
            return "--plot " + output::cannotWrite(plot.tablePath(name), error);
        }
    }
    return {};
}

// Reads all of path into bytes. Returns why that failed, or an empty text.
std::string readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::array<char, READ_BLOCK_BYTES> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            ::close(fd);
            return error == 0 ? std::string() : std::strerror(error);
        }
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

// Draws the plot from its finished tables into plot.file. Returns the failure's line, or an
// empty text.
std::string drawPlot(const RunnerCommand& command, PlotWork& plot) {
    for (output::OutputFile* table : {&plot.runsTable, &plot.stepsTable}) {
        if (std::string error = table->commit(); !error.empty()) {
            return output::cannotWrite(command.plotPath, error);
        }
    }
    const std::string drawing = plot.drawingPath(command.plotPath);
    if (std::string error =
            runReportProgram(plot.program, {"--plot", drawing, plot.tablePath("runs.csv"),
                                            plot.tablePath("steps.csv")});
        !error.empty()) {
        return output::cannotWrite(command.plotPath, error);
    }
    std::string bytes;
    if (std::string error = readWholeFile(drawing, bytes); !error.empty()) {
        return output::cannotWrite(command.plotPath,
                                   "the drawing could not be read back: " + error);
    }
    plot.file.write(bytes);
    return {};
}

// The table outputs and the standard output, opened before the first run so that every refusal
// comes first.
struct TextOutputs {
    output::OutputFile standardOutput;
    std::array<output::OutputFile, CHANNEL_COUNT> files; // RUN_LINES unused
    study::ChannelOutputs channels;
};

std::string openTextOutputs(const RunnerCommand& command, TextOutputs& outputs) {
    outputs.standardOutput.openStandardOutput();
    const std::array<std::pair<const char*, const std::string*>, CHANNEL_COUNT> tables{{
        {nullptr, nullptr},
        {"--runs-csv", &command.runsCsvPath},
        {"--steps-csv", &command.stepsCsvPath},
        {"--crystals-csv", &command.crystalsCsvPath},
        {nullptr, nullptr},
    }};
    bool standardOutputTaken = false;
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        if (tables[channel].second == nullptr || tables[channel].second->empty()) {
            continue;
        }
        const std::string& path = *tables[channel].second;
        if (path.empty()) {
            continue;
        }
        if (path == STANDARD_OUTPUT_NAME) {
            outputs.channels[channel].push_back(&outputs.standardOutput);
            standardOutputTaken = true;
        } else {
            if (std::string error = outputs.files[channel].open(path); !error.empty()) {
                return std::string(tables[channel].first) + " " + output::cannotWrite(path, error);
            }
            outputs.channels[channel].push_back(&outputs.files[channel]);
        }
    }
    if (!standardOutputTaken) {
        outputs.channels[RUN_LINES].push_back(&outputs.standardOutput);
    }
    return {};
}

// Every refusal a field's own files can meet before the first run.
std::string checkFieldFiles(const RunnerCommand& command) {
    const study::Sweep sweep(command.plan.sweep);
    if (sweep.fieldCount() > 0) {
        const study::Field first = sweep.fieldAt(0);
        for (auto [option, path] :
             {std::pair{"--png", &command.pngPath}, std::pair{"--gif", &command.gifPath}}) {
            if (!path->empty()) {
                if (std::string error = checkWritable(
                        option, study::fieldFilePath(command.plan.sweep, *path, first));
                    !error.empty()) {
                    return error;
                }
            }
        }
    }
    if (!command.framesFolder.empty()) {
        return checkFolder(command.framesFolder);
    }
    return {};
}

// Why a sweep that was cut short failed, when no field said so itself.
std::string failedOutput(TextOutputs& text, PlotWork& plot) {
    std::vector<output::OutputFile*> outputs{&text.standardOutput};
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        outputs.push_back(&text.files[channel]);
    }
    outputs.push_back(&plot.runsTable);
    outputs.push_back(&plot.stepsTable);
    for (output::OutputFile* file : outputs) {
        if (file->error().empty()) {
            continue;
        }
        if (file == &plot.runsTable || file == &plot.stepsTable) {
            return output::cannotWrite(plot.file.path(), file->error());
        }
        return file->failureLine();
    }
    return "the sweep stopped";
}

bool writesFiles(const RunnerCommand& command) {
    for (const std::string* path :
         {&command.runsCsvPath, &command.stepsCsvPath, &command.crystalsCsvPath}) {
        if (!path->empty() && *path != STANDARD_OUTPUT_NAME) {
            return true;
        }
    }
    return FieldMedia::asksForAny(command) || !command.plotPath.empty();
}

} // namespace

int runCommand(const RunnerCommand& given) {
    RunnerCommand command = given;
    if (std::string refusal = settleOutputNames(command); !refusal.empty()) {
        return refuse(refusal);
    }
    // Files in the making are removed when the program is interrupted; a command that writes
    // only to the standard output has nothing to remove and needs no thread for it.
    if (writesFiles(command)) {
        if (std::string error = output::Interrupts::armCleanup(); !error.empty()) {
            return writeFailed("cannot start the thread that handles interrupts: " + error);
        }
    }
    TextOutputs text;
    if (std::string refusal = openTextOutputs(command, text); !refusal.empty()) {
        return refuse(refusal);
    }
    if (std::string refusal = checkFieldFiles(command); !refusal.empty()) {
        return refuse(refusal);
    }
    PlotWork plot;
    if (!command.plotPath.empty()) {
        if (std::string refusal = preparePlot(command, plot); !refusal.empty()) {
            return refuse(refusal);
        }
        text.channels[RUNS_TABLE].push_back(&plot.runsTable);
        text.channels[STEPS_TABLE].push_back(&plot.stepsTable);
    }
    study::StudyPlan& plan = command.plan;
    for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        plan.produces[channel] = !text.channels[channel].empty();
    }
    // Only now, with every refusal behind, does anything reach an output.
    for (std::size_t channel = RUNS_TABLE; channel < CHANNEL_COUNT; ++channel) {
        for (output::OutputFile* file : text.channels[channel]) {
            const tables::TableDeclaration& table = *tables::TABLES[channel - 1];
            file->write(tables::headerOf(table, plan.tableForm) + '\n');
        }
    }

    const study::Sweep sweep(plan.sweep);
    std::int64_t runCount = 0;
    if (__builtin_mul_overflow(sweep.fieldCount(), std::int64_t{plan.runs}, &runCount)) {
        // Beyond 2^63 runs no bar moves visibly anyway.
        runCount = std::numeric_limits<std::int64_t>::max();
    }
    progress::ProgressLine progress(STANDARD_ERROR, sweep.fieldCount(), runCount);
    PendingOutputs pending;
    study::SweepHooks hooks;
    if (FieldMedia::asksForAny(command)) {
        hooks.makeFieldFiles = [&]() -> std::unique_ptr<study::FieldFiles> {
            return std::make_unique<FieldMedia>(command, pending);
        };
    }
    // Run lines and tables on the terminal that shows the progress line start on a clean line.
    if (::isatty(STANDARD_OUTPUT) == 1) {
        hooks.beforeTextWrite = [&] { progress.erase(); };
    }
    hooks.onProgress = [&](std::int64_t fieldsDone, std::int64_t runsDone) {
        progress.update(fieldsDone, runsDone);
    };
    const study::SweepOutcome outcome = study::playSweep(plan, text.channels, hooks);
    progress.finish();
    if (outcome.stopped) {
        // Outputs of a sweep cut short are incomplete: none of them replaces anything.
        return writeFailed(outcome.failure.empty() ? failedOutput(text, plot) : outcome.failure);
    }

    if (plot.file.isOpen()) {
        if (std::string failure = drawPlot(command, plot); !failure.empty()) {
            return writeFailed(failure);
        }
    }
    std::vector<output::OutputFile*> outputs = pending.all();
    for (output::OutputFile& file : text.files) {
        if (file.isOpen()) {
            outputs.push_back(&file);
        }
    }
    if (plot.file.isOpen()) {
        outputs.push_back(&plot.file);
    }
    outputs.push_back(&text.standardOutput);
    if (std::string failure = output::OutputFile::commitTogether(outputs); !failure.empty()) {
        return writeFailed(failure);
    }
    return 0;
}

} // namespace kristall::runner
