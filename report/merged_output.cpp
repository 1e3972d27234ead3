#include "report/merged_output.h"

#include "tables/table_row.h"

namespace kristall::report {

std::string MergedOutput::open(const std::string& folder, const tables::TableDeclaration& table,
                               tables::TableForm form) {
    path_ = folder;
    if (path_.back() != '/') {
        path_ += '/';
    }
    path_ += std::string(table.name) + ".csv";
    buffer_ = tables::headerOf(table, form) + '\n';
    return file_.open(path_);
}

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

output::OutputFile& MergedOutput::finished() {
    flush();
    return file_;
}

} // namespace kristall::report
