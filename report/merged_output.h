#pragma once

// A merged table on its way to its file: the header, then each row's bytes as read, gathered in
// a buffer and written through the checked writer, which replaces the file only on commit.

#include "compression/compressor.h"
#include "output/checked_file.h"
#include "report/table_row.h"
#include "tables/table_declarations.h"

#include <string>
#include <string_view>

namespace kristall::report {

class MergedOutput {
public:
    // Writes to file, which the caller opened and commits, the header of table in form first,
    // stored as compression says: each piece of the buffer as its own member or frame.
    MergedOutput(output::OutputFile& file, const tables::TableDeclaration& table,
                 tables::TableForm form, compression::Compression compression);

    // Adds row as its table wrote it, or, where its table lacks a column of the run's key that the
    // merged one holds (the update rule, the size, the edges), with the value that the row's
    // table stands for in that column (in-place, 500 × 500, closed); false once a write has
    // failed.
    bool add(const Row& row);

    const std::string& path() const { return file_.path(); }

    // Adds one row's text, without its newline; false once a write has failed.
    bool add(std::string_view row);
    // Why a write failed; empty while every write has succeeded.
    const std::string& error() const { return file_.error(); }
    // Writes what the buffer holds; returns why a write failed, or an empty text.
    [[nodiscard]] std::string flush();

private:
    // Rows are written in pieces of about this many bytes.
    static constexpr std::size_t BUFFER_BYTES = 1 << 20;

    output::OutputFile& file_;
    tables::TableForm form_;
    compression::Compressor compressor_;
    std::string compressed_;
    std::string buffer_;
};

} // namespace kristall::report
