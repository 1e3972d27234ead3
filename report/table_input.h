#pragma once

// One table file as the report reads it: opened, its content read plain or decompressed from
// gzip or zstd as its first bytes say, its kind told by its header, and its rows parsed one by
// one, each checked against the table's rules and against the row before it.

#include "report/line_reader.h"
#include "report/table_row.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kristall::report {

// The name of the standard input as an input.
inline constexpr std::string_view STANDARD_INPUT_NAME = "-";

class TableInput {
public:
    explicit TableInput(std::string path);
    ~TableInput();
    TableInput(const TableInput&) = delete;
    TableInput& operator=(const TableInput&) = delete;

    // Opens the file for reading ("-": the standard input); returns why it cannot be read, or an
    // empty text.
    [[nodiscard]] std::string open();
    // The size of a regular file; nullopt for a pipe, a terminal or a device.
    std::optional<std::uint64_t> size() const { return size_; }

    // Reads the header line, through a buffer of bufferSize bytes. The bytes read from a regular
    // file (as stored, compressed or not), and the file's end, are counted in counts. Returns
    // why the file is no table, or cannot be read or decompressed, or an empty text.
    [[nodiscard]] std::string readHeader(std::size_t bufferSize, ReadCounts& counts);
    TableKind kind() const { return table_->kind; }
    // The optional columns the file holds, as its header tells.
    tables::TableForm form() const { return form_; }

    // Reads the next row. False at the end of the file or when the row is refused; refusal()
    // then says why, naming the file and the line (only the file when it cannot be read or its
    // compressed data is corrupt or cut off). A row is refused when it breaks the table's rules,
    // and when its key is not above the previous row's: the rows of every table are in field
    // order, and within a run its steps or crystals count up one by one from the first.
    bool advance();
    const std::string& refusal() const { return refusal_; }

    const Row& row() const { return row_; }
    const std::string& path() const { return path_; }
    std::int64_t lineNumber() const;
    // "\"PATH\" line N: ", the start of every message about the current row.
    std::string where() const;

private:
    bool refuse(const std::string& why);
    // Why the new row cannot follow the previous one (none for a file's first row), or an
    // empty text.
    [[nodiscard]] std::string orderError(const std::optional<RowKey>& previous) const;
    void close();

    std::string path_;
    int fd_ = -1;
    std::optional<std::uint64_t> size_;
    std::unique_ptr<LineReader> reader_;
    const tables::TableDeclaration* table_ = nullptr;
    tables::TableForm form_;
    std::optional<tables::RowParser> parser_; // once the header is read
    ReadCounts* counts_ = nullptr;
    Row row_;
    bool hasRow_ = false;
    std::string refusal_;
};

} // namespace kristall::report
