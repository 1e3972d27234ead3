#include "report/merged_output.h"

namespace kristall::report {

std::string MergedOutput::open(const std::string& folder, TableKind kind) {
    path_ = folder;
    if (path_.back() != '/') {
        path_ += '/';
    }
    path_ += std::string(schemaOf(kind).name) + ".csv";
    buffer_ = schemaOf(kind).header + '\n';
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
