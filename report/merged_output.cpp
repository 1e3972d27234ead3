#include "report/merged_output.h"

#include "tables/table_row.h"

namespace kristall::report {

MergedOutput::MergedOutput(output::OutputFile& file, const tables::TableDeclaration& table,
                           tables::TableForm form)
    : file_(file)
    , buffer_(tables::headerOf(table, form) + '\n') {}

bool MergedOutput::add(std::string_view row) {
    buffer_ += row;
    buffer_ += '\n';
    return buffer_.size() < BUFFER_BYTES || flush().empty();
}

std::string MergedOutput::flush() {
    file_.write(buffer_);
    buffer_.clear();
    return file_.error();
}

} // namespace kristall::report
