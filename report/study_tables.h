#pragma once

// A study's tables opened together: each file opened and its header read, which tells its kind,
// then one reader over all of them in field order. The command and the Python module read a
// study through it alike.

#include "report/study_reader.h"
#include "report/table_input.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kristall::report {

class StudyTables {
public:
    // Opens every table, each named once, and reads its header. Returns the refusal (naming the
    // table) or an empty text.
    [[nodiscard]] std::string open(const std::vector<std::string>& paths);

    StudyReader& reader() { return *reader_; }
    const StudyReader& reader() const { return *reader_; }
    const std::vector<TableInput*>& inputs() const { return tables_; }
    // The bytes of the files, and how much of them is read so far.
    std::uint64_t totalBytes() const { return totalBytes_; }
    const ReadCounts& counts() const { return counts_; }

private:
    std::vector<std::unique_ptr<TableInput>> owned_;
    std::vector<TableInput*> tables_;
    ReadCounts counts_;
    std::uint64_t totalBytes_ = 0;
    std::optional<StudyReader> reader_;
};

} // namespace kristall::report
