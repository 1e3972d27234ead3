/*
 * Reads one table row by row and refuses it at the first line that breaks its format, its length
 * limit or the field order. First open gets the descriptor, then readHeader makes the line reader
 * and learns the table's kind and form from the first line, and after that each advance puts the
 * next row into row_; each step builds on the one before. What open and readHeader refuse is
 * returned as text, while advance returns false and leaves the reason in refusal_.
 */
#include "report/table_input.h"

#include "simulation/run_length.h"

#include "output/messages.h"
#include "tables/cell_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kristall::report {
namespace {

using tables::integerText;
using tables::RUN_KEY_COLUMNS;
using tables::SubrowOrder;

constexpr int STANDARD_INPUT = 0;

// "a runs, steps, crystals or boundaries table": every kind of table, by name.
std::string anyTable() { return "a " + tables::tableNameList() + " table"; }

// The run key's values lead the row key's; the numbers that tell a run's rows apart start at
// RUN_KEY_COLUMNS.
RunKey runOf(const RowKey& key) { return RunKey::of(key.values.data()); }

// A run longer than any run of its speed on its field can be was written by no kristall-run;
// refused as its row comes, so that a crafted table cannot make the report hold steps without
// bound.
std::string runTooLong(const Row& row) {
    // A runs row states the run's whole length and a steps row how far it has come, so each is
    // held to the same limit through its own column. A value equal to the limit passes.
    std::size_t column = 0;
    if (row.table->kind == TableKind::Steps) {
        column = tables::STEPS_TABLE.column("step");
    } else if (row.table->kind == TableKind::Runs) {
        column = tables::RUNS_TABLE.column("steps");
    } else {
        return {};
    }
    const std::int64_t speed = row.whole[tables::SPEED_COLUMN];
    const std::int64_t longest = longestRun(speed, row.field().engineShape());
    if (row.whole[column] <= longest) {
        return {};
    }
    return std::string(row.table->columns[column].name) + " is " + integerText(row.whole[column]) +
           ", more than the " + integerText(longest) + " steps that a run of speed " +
           integerText(speed) + " can take";
}

} // namespace

TableInput::TableInput(std::string path)
    : path_(std::move(path)) {}

TableInput::~TableInput() { close(); }

void TableInput::close() {
    // Resetting fd_ makes a further call do nothing. The destructor relies on this after advance
    // or refuse has closed the table, as a second ::close could hit a descriptor that has since
    // been given to another file.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string TableInput::open() {
    // "-" is the standard input, read through a descriptor of its own so that closing the table
    // leaves the standard input open.
    fd_ = path_ == STANDARD_INPUT_NAME ? ::fcntl(STANDARD_INPUT, F_DUPFD_CLOEXEC, 0)
                                       : ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        return std::strerror(errno);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return std::strerror(errno);
    }
    // A directory can be opened for reading and only fails when read, so it is refused here with
    // the error that the read would give.
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    // Only a regular file tells its size beforehand; for a pipe size_ stays empty.
    if (S_ISREG(status.st_mode)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    return {};
}

std::int64_t TableInput::lineNumber() const { return reader_ ? reader_->lineNumber() : 0; }

std::string TableInput::where() const {
    return output::quotedPath(path_) + " line " + integerText(lineNumber()) + ": ";
}

// The false returned lets advance pass it straight on. The end of the table also leaves hasRow_
// false, so only refusal_ tells the two apart.
bool TableInput::refuse(const std::string& why) {
    refusal_ = why;
    hasRow_ = false;
    close();
    return false;
}

std::string TableInput::readHeader(std::size_t bufferSize, ReadCounts& counts) {
    counts_ = &counts;
    // Bytes are counted only where size_ is known, because StudyTables adds just those sizes to
    // its total; a pipe's bytes would push the count past it. The pointer to counts is kept, so
    // counts must outlive the reading.
    reader_ = std::make_unique<LineReader>(fd_, bufferSize, size_ ? &counts.bytes : nullptr);
    std::string_view line;
    const LineReader::Result result = reader_->next(line);
    if (result == LineReader::Result::End) {
        return output::quotedPath(path_) +
               " is empty; a table of kristall-run starts with its header line";
    }
    if (result == LineReader::Result::ReadFailed) {
        return "cannot read " + output::quotedPath(path_) + ": " + reader_->readError();
    }
    // A first line that is too long or unterminated falls through to the same refusal as an
    // unknown header.
    if (result == LineReader::Result::Line) {
        if (const std::optional<tables::RecognisedHeader> header = tables::recogniseHeader(line)) {
            table_ = header->table;
            form_ = header->form;
            parser_.emplace(*table_, form_);
            row_.table = table_;
            row_.form = form_;
            return {};
        }
    }
    return where() + "no header of " + anyTable() + " of kristall-run";
}

bool TableInput::advance() {
    std::string_view line;
    switch (reader_->next(line)) {
    case LineReader::Result::Line:
        break;
    case LineReader::Result::End:
        hasRow_ = false;
        close();
        // Counted at the table's proper end only; a refused table is never counted as done.
        ++counts_->tablesDone;
        return false;
    case LineReader::Result::ReadFailed:
        return refuse("cannot read " + output::quotedPath(path_) + ": " + reader_->readError());
    case LineReader::Result::TooLong:
        return refuse(where() + "longer than " +
                      integerText(static_cast<std::int64_t>(LineReader::LONGEST_LINE)) +
                      " bytes, which no row of a table is");
    case LineReader::Result::Unterminated:
        return refuse(where() + "the file ends inside this line: the table is cut off");
    }
    // Both are taken before parse overwrites row_. On the first row hadRow is false, and the key
    // read from the still unfilled row_ goes unused.
    const bool hadRow = hasRow_;
    const RowKey previous = row_.key();
    row_.text = line;
    if (std::string error = parser_->parse(line, row_); !error.empty()) {
        return refuse(where() + error);
    }
    if (std::string error = runTooLong(row_); !error.empty()) {
        return refuse(where() + error);
    }
    if (std::string error = orderError(hadRow ? std::optional(previous) : std::nullopt);
        !error.empty()) {
        return refuse(where() + error);
    }
    hasRow_ = true;
    return true;
}

std::string TableInput::orderError(const std::optional<RowKey>& previous) const {
    const NamedColumns named = NamedColumns::of(form_);
    const RowKey key = row_.key();
    const RunKey run = row_.runKey();
    // Text is made only for a refusal: the good path of every row builds none.
    const auto noun = [this] { return std::string(table_->rowNoun); };
    // A true sameRun implies that previous holds a key, so the checks below may dereference it on
    // sameRun alone.
    const bool sameRun = previous && runOf(*previous) == run;
    const auto subrowText = [&](const RowKey& of) {
        std::string text = integerText(of.values[RUN_KEY_COLUMNS]);
        if (table_->subrows == SubrowOrder::Ascending) {
            text += " " + integerText(of.values[RUN_KEY_COLUMNS + 1]);
        }
        return text;
    };
    // This has to come first: a repeated run or pair would pass all the checks below, and a
    // repeated step or crystal would be reported as a gap in the count.
    if (previous && key == *previous) {
        return table_->subrows != SubrowOrder::OnePerRun
                   ? noun() + " " + subrowText(key) + " of the run " + runLabel(run, named) +
                         " comes twice"
                   : "the run " + runLabel(run, named) + " comes twice";
    }
    // Only a change of run is judged here; a step back within a run is left to the checks below,
    // whose messages name the rows.
    if (previous && !sameRun && key < *previous) {
        return "out of field order: the run " + runLabel(run, named) + " after the run " +
               runLabel(runOf(*previous), named);
    }
    switch (table_->subrows) {
    case SubrowOrder::OnePerRun:
        return {};
    case SubrowOrder::Ascending: {
        // Equal numbers are refused as well: 3 5 passes, 5 3 and 3 3 do not. Within a run, 3 4
        // after 3 5 is then refused by the next check.
        if (key.values[RUN_KEY_COLUMNS] >= key.values[RUN_KEY_COLUMNS + 1]) {
            return "the " + noun() + " " + subrowText(key) + " of the run " + runLabel(run, named) +
                   " does not name the smaller crystal first";
        }
        if (sameRun && key < *previous) {
            return noun() + " " + subrowText(key) + " of the run " + runLabel(run, named) +
                   " follows its " + noun() + " " + subrowText(*previous) +
                   "; a run's pairs come in ascending order";
        }
        return {};
    }
    case SubrowOrder::CountFromZero:
    case SubrowOrder::CountFromOne:
        break;
    }
    const std::int64_t first = table_->subrows == SubrowOrder::CountFromZero ? 0 : 1;
    const std::int64_t number = key.values[RUN_KEY_COLUMNS];
    // After step 4 of a run only step 5 will do, and a new run has to open at first, so a row lost
    // at the start or in the middle shows here. Rows lost at a run's end do not;
    // StudyReader::incompleteRun finds those by their number.
    const std::int64_t expected = sameRun ? previous->values[RUN_KEY_COLUMNS] + 1 : first;
    if (number == expected) {
        return {};
    }
    const std::string countUp =
        "; a run's " + noun() + "s count up one by one from " + integerText(first);
    if (sameRun) {
        return noun() + " " + integerText(number) + " of the run " + runLabel(run, named) +
               " follows its " + noun() + " " + integerText(previous->values[RUN_KEY_COLUMNS]) +
               countUp;
    }
    return "the run " + runLabel(run, named) + " starts at " + noun() + " " + integerText(number) +
           countUp;
}

} // namespace kristall::report
