#include "report/report.h"

#include "report/figure.h"
#include "report/figure_content.h"
#include "report/grain_sizes.h"
#include "report/growth_curves.h"
#include "report/merged_output.h"
#include "report/study_reader.h"
#include "report/summary.h"
#include "report/table_input.h"

#include "output/checked_file.h"
#include "output/cleanup.h"
#include "output/file_identity.h"
#include "output/interrupts.h"
#include "output/messages.h"
#include "progress/progress_line.h"
#include "study/plot_format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kristall::report {
namespace {

constexpr int STANDARD_ERROR = 2;
// The read buffers of all inputs share about this many bytes, each within the bounds below.
constexpr std::size_t ALL_BUFFERS_BYTES = 16 << 20;
constexpr std::size_t SMALLEST_BUFFER_BYTES = 16 << 10;
constexpr std::size_t LARGEST_BUFFER_BYTES = 1 << 20;
// Descriptors the program needs besides its inputs: standard streams, outputs, Qt's own.
constexpr rlim_t DESCRIPTORS_BESIDES_INPUTS = 64;
constexpr std::uint64_t BYTES_PER_MEGABYTE = 1'000'000;

int refuse(const std::string& message) {
    output::printError(withProgramName(message));
    return EXIT_REFUSED;
}

int writeFailed(const std::string& message) {
    output::printError(withProgramName(message));
    return EXIT_WRITE_FAILED;
}

// The merge folder: an existing one, or a new one in an existing folder, made once every refusal
// that comes before reading is behind and removed again unless the merge succeeds.
class MergeFolder {
public:
    MergeFolder() = default;
    MergeFolder(const MergeFolder&) = delete;
    MergeFolder& operator=(const MergeFolder&) = delete;
    ~MergeFolder() {
        if (!made_.empty()) {
            const std::unique_lock held = output::Cleanup::hold();
            ::rmdir(made_.c_str());
            output::Cleanup::forget(ticket_, held);
        }
    }

    // Refuses a folder that is not one, or whose parent folder is missing.
    static std::string check(const std::string& folder) {
        struct stat status {};
        const std::string accepts = "--merge accepts the path of a folder, not ";
        if (::stat(folder.c_str(), &status) != 0) {
            const std::string parent = output::folderOf(folder);
            if (errno != ENOENT || ::stat(parent.c_str(), &status) != 0 ||
                !S_ISDIR(status.st_mode)) {
                return accepts + output::quotedPath(folder) + ": " + std::strerror(errno);
            }
            return {};
        }
        if (!S_ISDIR(status.st_mode)) {
            return accepts + output::quotedPath(folder) + ": it is not a folder";
        }
        return {};
    }

    // Makes the folder if it does not exist. Returns why that failed, or an empty text.
    std::string make(const std::string& folder) {
        const std::unique_lock held = output::Cleanup::hold();
        if (::mkdir(folder.c_str(), NEW_FOLDER_MODE) != 0) {
            return errno == EEXIST ? std::string() : std::strerror(errno);
        }
        made_ = folder;
        ticket_ = output::Cleanup::recordFolder(folder, held);
        return {};
    }

    // The merge succeeded: the folder stays.
    void keep() {
        const std::unique_lock held = output::Cleanup::hold();
        output::Cleanup::forget(ticket_, held);
        made_.clear();
    }

private:
    static constexpr mode_t NEW_FOLDER_MODE = 0777;
    std::string made_;
    output::Cleanup::Ticket ticket_ = output::Cleanup::NO_TICKET;
};

// Many parts of a sweep are many open files at once: the soft limit goes up to the hard one.
void allowOpenFiles(std::size_t inputs) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur < inputs + DESCRIPTORS_BESIDES_INPUTS && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Everything the rows go to: the merged files, and what the summary and the figure need.
class Gatherer : public RowSink {
public:
    std::array<std::unique_ptr<MergedOutput>, TABLE_KIND_COUNT> merged;
    std::optional<Summary> summary;
    std::optional<GrowthCurves> curves;
    std::optional<GrainSizes> grains;
    std::string failure; // why a merged file could not be written

    bool take(TableKind kind, const Row& row) override {
        MergedOutput* output = merged[static_cast<std::size_t>(kind)].get();
        if (output != nullptr && !output->add(row.text)) {
            failure = output::cannotWrite(output->path(), output->error());
            return false;
        }
        switch (kind) {
        case TableKind::Runs:
            if (summary) {
                summary->addRun(row);
            }
            break;
        case TableKind::Steps:
            if (curves) {
                curves->addStep(row);
            }
            break;
        case TableKind::Crystals:
            if (grains) {
                grains->addCrystal(row);
            }
            break;
        }
        return true;
    }
};

// A file output asked for by an option, opened before any reading.
struct FileOutput {
    std::string path;
    output::OutputFile file;
};

} // namespace

int runReport(const ReportOptions& options) {
    if (!options.mergeFolder.empty()) {
        if (std::string refusal = MergeFolder::check(options.mergeFolder); !refusal.empty()) {
            return refuse(refusal);
        }
    }
    std::set<std::string> named;
    for (const std::string& path : options.tables) {
        if (!named.insert(path).second) {
            return refuse(output::quotedPath(path) + " is given twice; name each table once");
        }
    }

    allowOpenFiles(options.tables.size());
    const std::size_t bufferBytes = std::clamp(ALL_BUFFERS_BYTES / options.tables.size(),
                                               SMALLEST_BUFFER_BYTES, LARGEST_BUFFER_BYTES);
    std::vector<std::unique_ptr<TableInput>> inputs;
    std::vector<TableInput*> tables;
    ReadCounts counts;
    std::uint64_t totalBytes = 0;
    for (const std::string& path : options.tables) {
        auto input = std::make_unique<TableInput>(path);
        if (std::string error = input->open(); !error.empty()) {
            return refuse("cannot read " + output::quotedPath(path) + ": " + error);
        }
        if (std::string refusal = input->readHeader(bufferBytes, counts); !refusal.empty()) {
            return refuse(refusal);
        }
        totalBytes += input->size().value_or(0);
        tables.push_back(input.get());
        inputs.push_back(std::move(input));
    }
    StudyReader reader(tables);
    if (!options.summaryPath.empty() && !reader.has(TableKind::Runs)) {
        return refuse("--summary needs a runs table, and none was given");
    }

    // Files in the making are removed when the program is interrupted.
    if (!options.mergeFolder.empty() || !options.plotPath.empty() ||
        (!options.summaryPath.empty() && options.summaryPath != "-")) {
        if (std::string error = output::Interrupts::armCleanup(); !error.empty()) {
            return writeFailed("cannot start the thread that handles interrupts: " + error);
        }
    }
    // Every output is opened before the first row is read, so that a refusal comes first.
    MergeFolder mergeFolder;
    if (!options.mergeFolder.empty()) {
        if (std::string error = mergeFolder.make(options.mergeFolder); !error.empty()) {
            return refuse("--merge cannot make the folder " +
                          output::quotedPath(options.mergeFolder) + ": " + error);
        }
    }
    Gatherer gatherer;
    FileOutput summaryFile{options.summaryPath, {}};
    FileOutput plotFile{options.plotPath, {}};
    std::vector<std::pair<const char*, FileOutput*>> fileOutputs;
    if (!options.summaryPath.empty() && options.summaryPath != "-") {
        fileOutputs.emplace_back("--summary", &summaryFile);
    }
    if (!options.plotPath.empty()) {
        if (!summaryFile.path.empty() && output::isOneFile(summaryFile.path, plotFile.path)) {
            return refuse("--summary and --plot both write " + output::quotedPath(plotFile.path) +
                          "; give each output its own file");
        }
        fileOutputs.emplace_back("--plot", &plotFile);
    }
    for (const TableKind kind : {TableKind::Runs, TableKind::Steps, TableKind::Crystals}) {
        if (options.mergeFolder.empty() || !reader.has(kind)) {
            continue;
        }
        auto merged = std::make_unique<MergedOutput>();
        if (std::string error = merged->open(options.mergeFolder, kind); !error.empty()) {
            return refuse("--merge " + output::cannotWrite(merged->path(), error));
        }
        for (const auto& [option, fileOutput] : fileOutputs) {
            if (output::isOneFile(fileOutput->path, merged->path())) {
                return refuse(std::string(option) + " and --merge both write " +
                              output::quotedPath(merged->path()) +
                              "; give each output its own file");
            }
        }
        gatherer.merged[static_cast<std::size_t>(kind)] = std::move(merged);
    }
    for (const auto& [option, fileOutput] : fileOutputs) {
        if (std::string error = fileOutput->file.open(fileOutput->path); !error.empty()) {
            return refuse(std::string(option) + " " + output::cannotWrite(fileOutput->path, error));
        }
    }

    const bool drawing = !options.plotPath.empty();
    if (reader.has(TableKind::Runs)) {
        gatherer.summary.emplace();
    }
    if (drawing && reader.has(TableKind::Steps)) {
        gatherer.curves.emplace();
    }
    if (drawing && reader.has(TableKind::Crystals)) {
        gatherer.grains.emplace();
    }

    progress::ProgressLine progress(STANDARD_ERROR, static_cast<std::int64_t>(tables.size()),
                                    static_cast<std::int64_t>(totalBytes / BYTES_PER_MEGABYTE),
                                    {"tables", "MB"});
    const std::string refusal = reader.read(gatherer, [&] {
        progress.update(counts.tablesDone,
                        static_cast<std::int64_t>(counts.bytes / BYTES_PER_MEGABYTE));
    });
    progress.finish();
    if (!refusal.empty()) {
        return refuse(refusal);
    }
    if (!gatherer.failure.empty()) {
        return writeFailed(gatherer.failure);
    }
    if (gatherer.grains) {
        gatherer.grains->finish();
    }

    // Every output is made and written in full before the first is committed.
    std::string summaryText;
    if (!options.summaryPath.empty()) {
        summaryText = gatherer.summary->table();
        if (summaryFile.file.isOpen()) {
            summaryFile.file.write(summaryText);
        }
    }
    if (drawing) {
        const StudyResults results{reader.settings(),
                                   reader.fieldCount(),
                                   reader.runCount(),
                                   gatherer.summary ? &*gatherer.summary : nullptr,
                                   gatherer.curves ? &*gatherer.curves : nullptr,
                                   gatherer.grains ? &*gatherer.grains : nullptr};
        const DrawnFigure figure = drawFigure(figureContent(results), options.figureStyle,
                                              *study::plotFormatForPath(options.plotPath));
        if (!figure.refusal.empty()) {
            return refuse(figure.refusal);
        }
        if (figure.bytes.empty()) {
            return writeFailed(
                output::cannotWrite(options.plotPath, "the plot could not be drawn"));
        }
        plotFile.file.write(figure.bytes);
    }
    for (const std::unique_ptr<MergedOutput>& merged : gatherer.merged) {
        if (merged) {
            if (std::string error = merged->flush(); !error.empty()) {
                return writeFailed(output::cannotWrite(merged->path(), error));
            }
        }
    }
    for (const auto& [option, fileOutput] : fileOutputs) {
        if (!fileOutput->file.error().empty()) {
            return writeFailed(output::cannotWrite(fileOutput->path, fileOutput->file.error()));
        }
    }

    std::vector<output::OutputFile*> outputs;
    for (const std::unique_ptr<MergedOutput>& merged : gatherer.merged) {
        if (merged) {
            outputs.push_back(&merged->finished());
        }
    }
    for (const auto& [option, fileOutput] : fileOutputs) {
        outputs.push_back(&fileOutput->file);
    }
    output::OutputFile standardOutput;
    if (options.summaryPath == "-") {
        standardOutput.openStandardOutput();
        standardOutput.write(summaryText);
        outputs.push_back(&standardOutput);
    }
    if (std::string failure = output::OutputFile::commitTogether(outputs); !failure.empty()) {
        return writeFailed(failure);
    }
    mergeFolder.keep();
    return 0;
}

} // namespace kristall::report
