#include "runner/run_command.h"

#include "compression/compression.h"
#include "output/checked_file.h"
#include "output/file_identity.h"
#include "output/messages.h"
#include "output/output_set.h"
#include "output/write_sequence.h"
#include "progress/progress_line.h"
#include "runner/field_outputs.h"
#include "runner/frame_names.h"
#include "runner/quoted_command.h"
#include "runner/run_manifest.h"
#include "runner/runner_outputs.h"
#include "study/sweep.h"
#include "study/sweep_player.h"
#include "tables/table_row.h"

#include <chrono>
#include <limits>
#include <optional>
#include <unistd.h>

namespace kristall::runner {

namespace {

using cli::Outcome;

constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// One command from its outputs' names to their commit.
class Command {
public:
    explicit Command(const RunnerCommand& command)
        : plan_(command.plan)
        , frameMs_(command.frameMs)
        , commandLine_(quotedCommand(command.arguments))
        , outputs_(runnerOutputDeclarations()) {
        for (std::size_t i = 0; i < command.outputs.size(); ++i) {
            outputs_.ask(i, command.outputs[i]);
        }
        places_.fieldsNamed = plan_.sweep.namesFields;
        places_.fieldPaths = [this](const std::string& path) { return fieldPaths(path); };
        places_.isFrameName = [this](const std::string& name) { return isFrameName(plan_, name); };
        places_.standardOutputCarries = "where the run lines or a table go";
    }

    // The outputs settled, opened, written by the sweep, and committed, in the one order of
    // every command.
    Outcome writeOutputs() {
        return output::writeInSequence(
            outputs_, places_, [this] { return readyOutputs(); }, [this] { return playSweep(); });
    }

    // The files the outputs committed, in the order of the options: a table's file ("-" for
    // the standard output), each field's file, each frame.
    std::vector<RecordedOutput> committedFiles() const {
        const std::span<const RunnerOutput> declared = runnerOutputs();
        std::vector<RecordedOutput> files;
        for (std::size_t i = 0; i < declared.size(); ++i) {
            if (!outputs_.asked(i)) {
                continue;
            }
            const std::string option(declared[i].output.option);
            const std::string& path = outputs_.path(i);
            switch (declared[i].output.kind) {
            case output::OutputKind::FieldFile:
                for (std::string& fieldPath : fieldPaths(path)) {
                    files.push_back({option, std::move(fieldPath)});
                }
                break;
            case output::OutputKind::FramesFolder:
                for (RecordedOutput& frame : frames_.sorted()) {
                    files.push_back(std::move(frame));
                }
                break;
            default:
                files.push_back({option, path});
                break;
            }
        }
        return files;
    }

    // The manifest's own file must be none of the outputs' (it would replace one of them after
    // the commit) and must be writable; refused before anything is written.
    std::string manifestRefusal(const std::string& manifest) const {
        const std::optional<output::FilePlace> place = output::placeOf(manifest);
        if (place) {
            for (std::size_t i = 0; i < runnerOutputs().size(); ++i) {
                if (!outputs_.asked(i) || outputs_.onStandardOutput(i)) {
                    continue;
                }
                const std::optional<output::FilePlace> other = output::placeOf(outputs_.path(i));
                if (other && other->file == place->file) {
                    return "--manifest \"" + manifest + "\" is the file of " +
                           std::string(runnerOutputs()[i].output.option) +
                           "; name a file of its own";
                }
            }
        }
        const std::string error = output::OutputFile::check(manifest);
        return error.empty() ? std::string() : output::cannotWrite(manifest, error);
    }

private:
    // Every field's file of a per-field output named path, in the order of the fields.
    std::vector<std::string> fieldPaths(const std::string& path) const {
        const study::Sweep sweep(plan_.sweep);
        std::vector<std::string> paths;
        for (std::int64_t index = 0; index < sweep.fieldCount(); ++index) {
            paths.push_back(study::fieldFilePath(plan_.sweep, path, sweep.fieldAt(index)));
        }
        return paths;
    }

    // The study's channels, bound to the open outputs.
    Outcome readyOutputs() {
        bindChannels();
        return {};
    }

    Outcome playSweep() {
        const study::Sweep sweep(plan_.sweep);
        std::int64_t runCount = 0;
        if (__builtin_mul_overflow(sweep.fieldCount(), std::int64_t{plan_.runs}, &runCount)) {
            // Beyond 2^63 runs no bar moves visibly anyway.
            runCount = std::numeric_limits<std::int64_t>::max();
        }
        progress::ProgressLine progress(STANDARD_ERROR, sweep.fieldCount(), runCount);
        study::SweepHooks hooks;
        if (!makers_.empty()) {
            hooks.makeFieldFiles = [this]() -> std::unique_ptr<study::FieldFiles> {
                std::vector<std::unique_ptr<FieldOutput>> writers;
                for (const auto& [place, make] : makers_) {
                    writers.push_back(make(place));
                }
                return std::make_unique<FieldOutputs>(std::move(writers));
            };
        }
        // Run lines and tables on the terminal that shows the progress line start on a clean
        // line.
        if (::isatty(STANDARD_OUTPUT) == 1) {
            hooks.beforeTextWrite = [&] { progress.erase(); };
        }
        hooks.onProgress = [&](std::int64_t fieldsDone, std::int64_t runsDone) {
            progress.update(fieldsDone, runsDone);
        };
        const study::SweepOutcome outcome = study::playSweep(plan_, channels_, hooks);
        progress.finish();
        if (!outcome.stopped) {
            return {};
        }
        // Outputs of a sweep cut short are incomplete: none of them replaces anything.
        if (!outcome.failure.empty()) {
            return cli::writeFailed(outcome.failure);
        }
        const std::string failure = outputs_.firstFailure();
        return cli::writeFailed(failure.empty() ? "the sweep stopped" : failure);
    }

    // Which output each channel of the study's text goes to, and which writers make the files
    // of each field.
    void bindChannels() {
        const std::span<const RunnerOutput> declared = runnerOutputs();
        // The run lines go to the standard output unless an output takes it.
        bool standardOutputTaken = false;
        for (std::size_t i = 0; i < declared.size(); ++i) {
            if (!outputs_.asked(i)) {
                continue;
            }
            if (declared[i].table) {
                study::Channel& channel = channels_[study::channelOf(*declared[i].table)];
                channel.outputs.push_back(&outputs_.file(i));
                channel.compression = compression::compressionForPath(outputs_.path(i));
            }
            standardOutputTaken = standardOutputTaken || outputs_.onStandardOutput(i);
            if (declared[i].makeFieldOutput != nullptr) {
                makers_.emplace_back(FieldOutputPlace{&plan_, outputs_.path(i), &outputs_, frameMs_,
                                                      commandLine_, &frames_,
                                                      declared[i].output.option},
                                     declared[i].makeFieldOutput);
            }
        }
        if (!standardOutputTaken) {
            channels_[study::RUN_LINES].outputs.push_back(&outputs_.standardOutput());
        }
        for (const tables::TableDeclaration* table : tables::TABLES) {
            channels_[study::channelOf(table->kind)].header =
                tables::headerOf(*table, plan_.tableForm) + '\n';
        }
        for (std::size_t channel = 0; channel < study::CHANNEL_COUNT; ++channel) {
            plan_.produces[channel] = !channels_[channel].outputs.empty();
        }
    }

    study::StudyPlan plan_;
    std::int32_t frameMs_;
    std::string commandLine_;
    WrittenFiles frames_;
    output::OutputSet outputs_;
    output::OutputPlaces places_;
    study::Channels channels_;
    std::vector<std::pair<FieldOutputPlace, FieldOutputMaker>> makers_;
};

} // namespace

// A command that asks for a manifest writes it after its outputs are committed, and also after
// a write failed once the work had begun (recording the failure, and no output: each kept its
// old contents). A refusal writes none, as it writes nothing else. When the manifest itself
// cannot be written, the command fails with that write.
int runCommand(const RunnerCommand& given) {
    RunRecord record;
    record.arguments = given.arguments;
    record.frameMs = given.frameMs;
    record.started = std::chrono::system_clock::now();
    Command command(given);
    if (!given.manifest.empty()) {
        if (std::string refusal = command.manifestRefusal(given.manifest); !refusal.empty()) {
            return PROGRAM.exitStatus(cli::refused(std::move(refusal)));
        }
    }
    Outcome outcome = command.writeOutputs();
    if (given.manifest.empty() || (outcome && outcome->kind == output::StopKind::Refused)) {
        return PROGRAM.exitStatus(outcome);
    }
    record.ended = std::chrono::system_clock::now();
    if (outcome) {
        record.exitStatus = cli::EXIT_WRITE_FAILED;
        record.error = outcome->message;
    } else {
        record.outputs = command.committedFiles();
    }
    const std::string failure = writeManifest(given.manifest, given.plan, record);
    if (!failure.empty() && !outcome) {
        outcome = cli::writeFailed(failure);
    }
    return PROGRAM.exitStatus(outcome);
}

} // namespace kristall::runner
