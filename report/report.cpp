#include "report/report.h"

#include "report/figure.h"
#include "report/figure_content.h"
#include "report/grain_sizes.h"
#include "report/grain_topology.h"
#include "report/growth_curves.h"
#include "report/merged_output.h"
#include "report/study_reader.h"
#include "report/summary.h"
#include "report/table_input.h"

#include "compression/compression.h"
#include "compression/compressor.h"
#include "output/messages.h"
#include "output/write_sequence.h"
#include "progress/progress_line.h"
#include "study/plot_format.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <sys/resource.h>

namespace kristall::report {
namespace {

using cli::Outcome;
using tables::BOUNDARIES_TABLE;
using tables::CRYSTALS_TABLE;

constexpr int STANDARD_ERROR = 2;
// The read buffers of all inputs share about this many bytes, each within the bounds below.
constexpr std::size_t ALL_BUFFERS_BYTES = 16 << 20;
constexpr std::size_t SMALLEST_BUFFER_BYTES = 16 << 10;
constexpr std::size_t LARGEST_BUFFER_BYTES = 1 << 20;
// Descriptors the program needs besides its inputs: standard streams, outputs, Qt's own.
constexpr rlim_t DESCRIPTORS_BESIDES_INPUTS = 64;
constexpr std::uint64_t BYTES_PER_MEGABYTE = 1'000'000;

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
    std::array<std::unique_ptr<MergedOutput>, tables::TABLE_KIND_COUNT> merged;
    std::optional<Summary> summary;
    std::optional<GrowthCurves> curves;
    std::optional<GrainSizes> grains;
    std::optional<GrainTopology> topology;
    std::string failure; // why a merged file could not be written

    bool take(TableKind kind, const Row& row) override {
        MergedOutput* output = merged[static_cast<std::size_t>(kind)].get();
        if (output != nullptr && !output->add(row)) {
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
            if (summary) {
                summary->addCrystal(row);
            }
            if (grains) {
                grains->addCrystal(row);
            }
            if (topology && row.form.topology) {
                topology->addGrain(row.setting(), {row.whole[CRYSTALS_TABLE.column("crystal")],
                                                   row.whole[CRYSTALS_TABLE.column("area")],
                                                   row.whole[CRYSTALS_TABLE.column("neighbours")],
                                                   row.whole[CRYSTALS_TABLE.column("border")]});
            }
            break;
        case TableKind::Boundaries:
            if (topology) {
                topology->addPair(row.whole[BOUNDARIES_TABLE.column("crystal")],
                                  row.whole[BOUNDARIES_TABLE.column("neighbour")]);
            }
            break;
        }
        return true;
    }
};

// One report from its tables to its committed outputs.
class Report {
public:
    explicit Report(const ReportCommand& command)
        : tablePaths_(command.tables)
        , mergeCompression_(command.mergeCompression)
        , figureStyle_(command.figureStyle)
        , outputs_(reportOutputDeclarations()) {
        for (std::size_t i = 0; i < command.outputs.size(); ++i) {
            outputs_.ask(i, command.outputs[i]);
        }
        places_.inputs = tablePaths_;
        places_.standardOutputCarries = "where the summary goes";
    }

    Outcome refuseTablesGivenTwice() const {
        std::set<std::string> named;
        for (const std::string& path : tablePaths_) {
            if (!named.insert(path).second) {
                return cli::refused(output::quotedPath(path) +
                                    " is given twice; name each table once");
            }
        }
        return {};
    }

    // Opens every table and reads its header, which tells its kind.
    Outcome openTables() {
        allowOpenFiles(tablePaths_.size());
        const std::size_t bufferBytes = std::clamp(ALL_BUFFERS_BYTES / tablePaths_.size(),
                                                   SMALLEST_BUFFER_BYTES, LARGEST_BUFFER_BYTES);
        for (const std::string& path : tablePaths_) {
            auto input = std::make_unique<TableInput>(path);
            if (std::string error = input->open(); !error.empty()) {
                return cli::refused("cannot read " + output::quotedPath(path) + ": " + error);
            }
            if (std::string refusal = input->readHeader(bufferBytes, counts_); !refusal.empty()) {
                return cli::refused(refusal);
            }
            totalBytes_ += input->size().value_or(0);
            tables_.push_back(input.get());
            inputs_.push_back(std::move(input));
        }
        reader_.emplace(tables_);
        if (outputs_.asked(SUMMARY) && !reader_->has(TableKind::Runs)) {
            return cli::refused("--summary needs a runs table, and none was given");
        }
        if (outputs_.asked(MERGE)) {
            if (Outcome refusal = refuseMixedForms()) {
                return refusal;
            }
        }
        for (const TableKind kind : tables::TABLE_KINDS) {
            if (reader_->has(kind)) {
                merged_.push_back(kind);
                places_.mergeNames.push_back(
                    std::string(tables::declarationOf(kind).name) + ".csv" +
                    std::string(compression::extensionOf(mergeCompression_)));
            }
        }
        return {};
    }

    // A merged table has one header: tables of one kind with and without the columns of the
    // grains' topology cannot be merged, since the rows without them cannot be given them. (The
    // update rule's column can: a table without it holds in-place runs.)
    Outcome refuseMixedForms() const {
        const TableInput* first = nullptr;
        for (const TableInput* input : tables_) {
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
    // The merged files and what the summary and the figure gather, bound to the open outputs.
    Outcome readyOutputs() {
        if (outputs_.asked(MERGE)) {
            for (std::size_t m = 0; m < merged_.size(); ++m) {
                const TableKind kind = merged_[m];
                tables::TableForm form = reader_->formOf(kind);
                form.updateRule = reader_->namesUpdateRule();
                gatherer_.merged[static_cast<std::size_t>(kind)] = std::make_unique<MergedOutput>(
                    outputs_.mergeFile(m), tables::declarationOf(kind), form, mergeCompression_);
            }
        }
        const bool drawing = outputs_.asked(PLOT);
        // Gathered only for the outputs that show it: a merge alone passes the rows on.
        if ((outputs_.asked(SUMMARY) || drawing) && reader_->has(TableKind::Runs)) {
            gatherer_.summary.emplace();
        }
        if (drawing && reader_->has(TableKind::Steps)) {
            gatherer_.curves.emplace();
        }
        if (drawing && reader_->has(TableKind::Crystals)) {
            gatherer_.grains.emplace();
        }
        // The grains' topology needs both the crystals with their neighbour counts and the
        // pairs of touching crystals.
        if (drawing && reader_->has(TableKind::Crystals) && reader_->has(TableKind::Boundaries) &&
            reader_->formOf(TableKind::Crystals).topology) {
            gatherer_.topology.emplace();
        }
        return {};
    }

    // Reads every row once, in field order, into everything asked for.
    Outcome readTables() {
        progress::ProgressLine progress(STANDARD_ERROR, static_cast<std::int64_t>(tables_.size()),
                                        static_cast<std::int64_t>(totalBytes_ / BYTES_PER_MEGABYTE),
                                        {"tables", "MB"});
        const std::string refusal = reader_->read(gatherer_, [&] {
            if (gatherer_.topology) {
                gatherer_.topology->endRun();
            }
            progress.update(counts_.tablesDone,
                            static_cast<std::int64_t>(counts_.bytes / BYTES_PER_MEGABYTE));
        });
        progress.finish();
        if (!refusal.empty()) {
            return cli::refused(refusal);
        }
        if (!gatherer_.failure.empty()) {
            return cli::writeFailed(gatherer_.failure);
        }
        if (gatherer_.grains) {
            gatherer_.grains->finish();
        }
        return {};
    }

    // Every output is made and written in full before the first is committed.
    Outcome writeResults() {
        if (outputs_.asked(SUMMARY)) {
            std::string text = gatherer_.summary->table(reader_->namesUpdateRule());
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
        if (outputs_.asked(PLOT)) {
            StudyResults results{reader_->settings(),
                                 reader_->fieldCount(),
                                 reader_->runCount(),
                                 gatherer_.summary ? &*gatherer_.summary : nullptr,
                                 gatherer_.curves ? &*gatherer_.curves : nullptr,
                                 gatherer_.grains ? &*gatherer_.grains : nullptr,
                                 gatherer_.topology ? &*gatherer_.topology : nullptr};
            results.namesUpdateRule = reader_->namesUpdateRule();
            const DrawnFigure figure = drawFigure(figureContent(results), figureStyle_,
                                                  *study::plotFormatForPath(outputs_.path(PLOT)));
            if (!figure.refusal.empty()) {
                return cli::refused(figure.refusal);
            }
            if (figure.bytes.empty()) {
                return cli::writeFailed(
                    output::cannotWrite(outputs_.path(PLOT), "the plot could not be drawn"));
            }
            outputs_.file(PLOT).write(figure.bytes);
        }
        for (const std::unique_ptr<MergedOutput>& merged : gatherer_.merged) {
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
    FigureStyle figureStyle_;
    output::OutputSet outputs_;
    output::OutputPlaces places_;
    std::vector<std::unique_ptr<TableInput>> inputs_;
    std::vector<TableInput*> tables_;
    ReadCounts counts_;
    std::uint64_t totalBytes_ = 0;
    std::optional<StudyReader> reader_;
    std::vector<TableKind> merged_; // the kinds of table given, in the merge folder's order
    Gatherer gatherer_;
};

} // namespace

int runReport(const ReportCommand& command) {
    Report report(command);
    return PROGRAM.exitStatus(cli::inOrder([&] { return report.refuseTablesGivenTwice(); },
                                           [&] { return report.openTables(); },
                                           [&] { return report.writeOutputs(); }));
}

} // namespace kristall::report
