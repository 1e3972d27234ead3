#include "report/merged_output.h"

#include "tables/table_row.h"

namespace kristall::report {

MergedOutput::MergedOutput(output::OutputFile& file, const tables::TableDeclaration& table,
                           tables::TableForm form, compression::Compression compression)
    : file_(file)
    , form_(form)
    , compressor_(compression)
    , buffer_(tables::headerOf(table, form) + '\n') {}

bool MergedOutput::add(const Row& row) {
    if (row.form.updateRule || !form_.updateRule) {
        return add(row.text);
    }
    // The rule's column comes right after the run's settings.
    std::size_t at = 0;
    for (std::size_t c = 0; c < tables::UPDATE_COLUMN; ++c) {
        at = row.text.find(',', at) + 1;
    }
    buffer_.append(row.text.substr(0, at));
    buffer_.append(updateRuleName(UpdateRule::InPlace));
    buffer_ += ',';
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
    buffer_.clear();
    return file_.error();
}

} // namespace kristall::report
