/*
 * Gathers the header and rows of a merged table in one buffer and hands it to the file in large
 * pieces, compressed where asked. A row whose table holds the same key columns as the merged one
 * is copied whole; otherwise its key is rebuilt cell by cell. The caller has to flush after the
 * last row, since adding rows writes only once the buffer is full.
 */
#include "report/merged_output.h"

#include "tables/table_row.h"

#include <algorithm>

namespace kristall::report {

MergedOutput::MergedOutput(output::OutputFile& file, const tables::TableDeclaration& table,
                           tables::TableForm form, compression::Compression compression)
    : file_(file)
    , form_(form)
    , compressor_(compression)
    , buffer_(tables::headerOf(table, form) + '\n') {}

bool MergedOutput::add(const Row& row) {
    const auto heldInBoth = [&](const tables::ColumnRule& rule) {
        return form_.holds(rule.presence) == row.form.holds(rule.presence);
    };
    if (std::all_of(tables::RUN_KEY.begin(), tables::RUN_KEY.end(), heldInBoth)) {
        return add(row.text);
    }
    // The run's key cell by cell: the row's own cells as read, the others from the values its
    // table stands for; then the row's other cells as read.
    std::size_t at = 0;
    for (std::size_t c = 0; c < tables::RUN_KEY_COLUMNS; ++c) {
        const tables::Presence presence = tables::RUN_KEY[c].presence;
        if (row.form.holds(presence)) {
            // One past the comma, so a copied cell brings its separator along: for "7,x" from 0,
            // end is 2. A cell the merged form lacks is skipped by moving on without copying.
            const std::size_t end = row.text.find(',', at) + 1;
            if (form_.holds(presence)) {
                buffer_.append(row.text.substr(at, end - at));
            }
            at = end;
        } else if (form_.holds(presence)) {
            tables::appendCell(buffer_, *row.table, row, c);
            buffer_ += ',';
        }
    }
    return add(row.text.substr(at));
}

bool MergedOutput::add(std::string_view row) {
    buffer_ += row;
    buffer_ += '\n';
    return buffer_.size() < BUFFER_BYTES || flush().empty();
}

std::string MergedOutput::flush() {
    if (compressor_.compression() == compression::Compression::None) {
        file_.write(buffer_);
    } else {
        compressed_.clear();
        compressor_.append(compressed_, buffer_);
        file_.write(compressed_);
    }
    // Emptied even after a failed write, so that piece is not tried again.
    buffer_.clear();
    return file_.error();
}

} // namespace kristall::report
