#include "report/report.h"

#include "report/manifest_check.h"
#include "report/merged_output.h"
#include "report/study_gatherer.h"
#include "report/study_tables.h"

#include "compression/compression.h"
#include "compression/compressor.h"
#include "output/messages.h"
#include "output/write_sequence.h"
#include "progress/progress_line.h"

#include <memory>
#include <optional>

namespace kristall::report {
namespace {

using cli::Outcome;

constexpr int STANDARD_ERROR = 2;
constexpr const char* STANDARD_INPUT_PATH = "/dev/stdin";
constexpr std::uint64_t BYTES_PER_MEGABYTE = 1'000'000;

// One report from its tables to its committed outputs.
class Report {
public:
    // command's tables are tables only; manifests are the manifests given beside them.
    Report(const ReportCommand& command, const std::vector<std::string>& manifests)
        : tablePaths_(command.tables)
        , mergeCompression_(command.mergeCompression)
        , outputs_(reportOutputDeclarations()) {
        for (std::size_t i = 0; i < command.outputs.size(); ++i) {
            outputs_.ask(i, command.outputs[i]);
        }
        // The standard input is known to the outputs' checks by its descriptor's name.
        for (const std::string& path : tablePaths_) {
            places_.inputs.push_back(path == STANDARD_INPUT_NAME ? STANDARD_INPUT_PATH : path);
        }
        places_.inputs.insert(places_.inputs.end(), manifests.begin(), manifests.end());
        places_.standardOutputCarries = "where the summary goes";
    }

    // Opens every table and reads its header, which tells its kind.
    Outcome openTables() {
        if (std::string refusal = tables_.open(tablePaths_); !refusal.empty()) {
            return cli::refused(refusal);
        }
        const StudyReader& reader = tables_.reader();
        if (outputs_.asked(SUMMARY) && !reader.has(TableKind::Runs)) {
            return cli::refused("--summary needs a runs table, and none was given");
        }
        if (outputs_.asked(MERGE)) {
            if (Outcome refusal = refuseMixedForms()) {
                return refusal;
            }
        }
        for (const TableKind kind : tables::TABLE_KINDS) {
            if (reader.has(kind)) {
                merged_.push_back(kind);
                mergeNames_.push_back(std::string(tables::declarationOf(kind).name) + ".csv" +
                                      std::string(compression::extensionOf(mergeCompression_)));
            }
        }
        places_.folderNames = [this](std::size_t output) {
            if (output == MERGE) {
                return mergeNames_;
            }
            std::vector<std::string> names;
            for (const char* table : FIGURE_DATA_TABLES) {
                names.push_back(std::string(table) + ".csv");
            }
            return names;
        };
        return {};
    }

    // A merged table has one header: tables of one kind with and without the columns of the
    // grains' topology cannot be merged, since the rows without them cannot be given them. (The
    // update rule's, the size's and the edges' columns can: a table without them holds in-place
    // runs of 500 × 500 closed fields.)
    Outcome refuseMixedForms() const {
        const TableInput* first = nullptr;
        for (const TableInput* input : tables_.inputs()) {
            if (input->kind() != TableKind::Crystals) {
                continue;
            }
            if (first == nullptr) {
                first = input;
            } else if (input->form().topology != first->form().topology) {
                const TableInput* with = first->form().topology ? first : input;
                const TableInput* without = first->form().topology ? input : first;
                return cli::refused(
                    "--merge cannot put the crystals tables " + output::quotedPath(with->path()) +
                    " and " + output::quotedPath(without->path()) +
                    " into one: the first has the columns neighbours, boundary and border, the "
                    "second was written without them");
            }
        }
        return {};
    }

    // The outputs settled and opened before the first row is read, so that a refusal comes
    // first; then the tables read, the outputs written and committed, in the one order of every
    // command.
    Outcome writeOutputs() {
        return output::writeInSequence(
            outputs_, places_, [this] { return readyOutputs(); },
            [this] {
                return cli::inOrder([this] { return readTables(); },
                                    [this] { return writeResults(); });
            });
    }

private:
    // The merged files and what the summary and the figure data gather, bound to the open
    // outputs.
    Outcome readyOutputs() {
        const StudyReader& reader = tables_.reader();
        gatherer_.emplace(reader, outputs_.asked(SUMMARY), outputs_.asked(FIGURE_DATA));
        if (outputs_.asked(MERGE)) {
            for (std::size_t m = 0; m < merged_.size(); ++m) {
                const TableKind kind = merged_[m];
                // The run key of the merged tables holds every column that a table read names.
                const tables::TableForm form = reader.named().in(reader.formOf(kind));
                gatherer_->merged[static_cast<std::size_t>(kind)] = std::make_unique<MergedOutput>(
                    outputs_.folderFile(MERGE, m), tables::declarationOf(kind), form,
                    mergeCompression_);
            }
        }
        return {};
    }

    // Reads every row once, in field order, into everything asked for.
    Outcome readTables() {
        progress::ProgressLine progress(
            STANDARD_ERROR, static_cast<std::int64_t>(tablePaths_.size()),
            static_cast<std::int64_t>(tables_.totalBytes() / BYTES_PER_MEGABYTE), {"tables", "MB"});
        const std::string refusal = tables_.reader().read(*gatherer_, [&] {
            gatherer_->endRun();
            progress.update(tables_.counts().tablesDone,
                            static_cast<std::int64_t>(tables_.counts().bytes / BYTES_PER_MEGABYTE));
        });
        progress.finish();
        if (!refusal.empty()) {
            return cli::refused(refusal);
        }
        if (!gatherer_->failure.empty()) {
            return cli::writeFailed(gatherer_->failure);
        }
        gatherer_->finish();
        return {};
    }

    // Every output is made and written in full before the first is committed.
    Outcome writeResults() {
        if (outputs_.asked(SUMMARY)) {
            std::string text = gatherer_->summaryTable();
            if (outputs_.onStandardOutput(SUMMARY)) {
                outputs_.holdForStandardOutput(std::move(text));
            } else {
                // Stored as its name asks, as kristall-run stores its tables: summary.csv.gz
                // is gzip.
                const compression::Compression stored =
                    compression::compressionForPath(outputs_.path(SUMMARY));
                if (stored != compression::Compression::None) {
                    std::string compressed;
                    compression::Compressor(stored).append(compressed, text);
                    text = std::move(compressed);
                }
                outputs_.file(SUMMARY).write(text);
            }
        }
        if (outputs_.asked(FIGURE_DATA)) {
            const std::vector<std::string> texts = gatherer_->figureData();
            for (std::size_t t = 0; t < texts.size(); ++t) {
                outputs_.folderFile(FIGURE_DATA, t).write(texts[t]);
            }
        }
        for (const std::unique_ptr<MergedOutput>& merged : gatherer_->merged) {
            if (merged) {
                if (std::string error = merged->flush(); !error.empty()) {
                    return cli::writeFailed(output::cannotWrite(merged->path(), error));
                }
            }
        }
        return cli::writeFailedIf(outputs_.firstFailure());
    }

    std::vector<std::string> tablePaths_;
    compression::Compression mergeCompression_;
    output::OutputSet outputs_;
    output::OutputPlaces places_;
    StudyTables tables_;
    std::vector<TableKind> merged_;       // the kinds of table given, in the merge folder's order
    std::vector<std::string> mergeNames_; // their files' names
    std::optional<StudyGatherer> gatherer_;
};

} // namespace

// Manifests among the operands are read first: a table that none of them recorded, or that
// changed since, is refused, and so is a merge that is not of every part of one plan.
int runReport(const ReportCommand& given) {
    const SplitOperands operands = splitOperands(given.tables);
    ReportCommand command = given;
    command.tables = operands.tables;
    if (!operands.manifests.empty()) {
        if (command.tables.empty()) {
            return PROGRAM.exitStatus(
                cli::refused("no table given beside the manifests; name the tables they record"));
        }
        std::string refusal = checkAgainstManifests(command.tables, operands.manifests,
                                                    !command.outputs[MERGE].empty());
        if (!refusal.empty()) {
            return PROGRAM.exitStatus(cli::refused(std::move(refusal)));
        }
    }
    Report report(command, operands.manifests);
    return PROGRAM.exitStatus(
        cli::inOrder([&] { return report.openTables(); }, [&] { return report.writeOutputs(); }));
}

} // namespace kristall::report
