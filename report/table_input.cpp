#include "report/table_input.h"

#include "output/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kristall::report {
namespace {

std::string subrowName(TableKind kind) { return kind == TableKind::Steps ? "step" : "crystal"; }

RunKey runOf(const RowKey& key) { return RunKey::of(key.values.data()); }

} // namespace

TableInput::TableInput(std::string path)
    : path_(std::move(path)) {}

TableInput::~TableInput() { close(); }

void TableInput::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string TableInput::open() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        return std::strerror(errno);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (S_ISREG(status.st_mode)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    return {};
}

std::int64_t TableInput::lineNumber() const { return reader_ ? reader_->lineNumber() : 0; }

std::string TableInput::where() const {
    return output::quotedPath(path_) + " line " + numberText(lineNumber()) + ": ";
}

bool TableInput::refuse(const std::string& why) {
    refusal_ = why;
    hasRow_ = false;
    close();
    return false;
}

std::string TableInput::readHeader(std::size_t bufferSize, ReadCounts& counts) {
    counts_ = &counts;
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
    if (result == LineReader::Result::Line) {
        if (const std::optional<TableKind> kind = kindOfHeader(line)) {
            schema_ = &schemaOf(*kind);
            return {};
        }
    }
    return where() + "no header of a runs, steps or crystals table of kristall-run";
}

bool TableInput::advance() {
    std::string_view line;
    switch (reader_->next(line)) {
    case LineReader::Result::Line:
        break;
    case LineReader::Result::End:
        hasRow_ = false;
        close();
        ++counts_->tablesDone;
        return false;
    case LineReader::Result::ReadFailed:
        return refuse("cannot read " + output::quotedPath(path_) + ": " + reader_->readError());
    case LineReader::Result::TooLong:
        return refuse(where() + "longer than " + numberText(LineReader::LONGEST_LINE) +
                      " bytes, which no row of a table is");
    case LineReader::Result::Unterminated:
        return refuse(where() + "the file ends inside this line: the table is cut off");
    }
    const bool hadRow = hasRow_;
    const RowKey previous = row_.key();
    if (std::string error = parseRow(*schema_, line, row_); !error.empty()) {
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
    const RowKey key = row_.key();
    const RunKey run = row_.runKey();
    const bool hasSubrows = schema_->keyColumns > RUN_KEY_COLUMNS;
    const std::string subrow = subrowName(kind());
    const bool sameRun = previous && runOf(*previous) == run;
    if (previous && key == *previous) {
        return hasSubrows ? subrow + " " + numberText(key.values[SUBROW_KEY_COLUMN]) +
                                " of the run " + runLabel(run) + " comes twice"
                          : "the run " + runLabel(run) + " comes twice";
    }
    if (previous && !sameRun && key < *previous) {
        return "out of field order: the run " + runLabel(run) + " after the run " +
               runLabel(runOf(*previous));
    }
    if (!hasSubrows) {
        return {};
    }
    const std::int64_t first = firstSubrowKey(kind());
    const std::int64_t number = key.values[SUBROW_KEY_COLUMN];
    const std::int64_t expected = sameRun ? previous->values[SUBROW_KEY_COLUMN] + 1 : first;
    if (number == expected) {
        return {};
    }
    const std::string countUp =
        "; a run's " + subrow + "s count up one by one from " + numberText(first);
    if (sameRun) {
        return subrow + " " + numberText(number) + " of the run " + runLabel(run) +
               " follows its " + subrow + " " + numberText(previous->values[SUBROW_KEY_COLUMN]) +
               countUp;
    }
    return "the run " + runLabel(run) + " starts at " + subrow + " " + numberText(number) + countUp;
}

} // namespace kristall::report
