#include "report/study_tables.h"

#include "output/messages.h"

#include <algorithm>
#include <set>
#include <sys/resource.h>

namespace kristall::report {
namespace {

// The read buffers of all inputs share about this many bytes, each within the bounds below.
constexpr std::size_t ALL_BUFFERS_BYTES = 16 << 20;
constexpr std::size_t SMALLEST_BUFFER_BYTES = 16 << 10;
constexpr std::size_t LARGEST_BUFFER_BYTES = 1 << 20;
// Descriptors a reader needs besides its inputs: standard streams, outputs, the interpreter's.
constexpr rlim_t DESCRIPTORS_BESIDES_INPUTS = 64;

// Many parts of a sweep are many open files at once: the soft limit goes up to the hard one.
void allowOpenFiles(std::size_t inputs) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur < inputs + DESCRIPTORS_BESIDES_INPUTS && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

std::string StudyTables::open(const std::vector<std::string>& paths) {
    std::set<std::string> named;
    for (const std::string& path : paths) {
        if (!named.insert(path).second) {
            if (path == STANDARD_INPUT_NAME) {
                return "- (standard input) is given twice; it can be read once";
            }
            return output::quotedPath(path) + " is given twice; name each table once";
        }
    }
    allowOpenFiles(paths.size());
    const std::size_t bufferBytes =
        std::clamp(ALL_BUFFERS_BYTES / std::max<std::size_t>(paths.size(), 1),
                   SMALLEST_BUFFER_BYTES, LARGEST_BUFFER_BYTES);
    for (const std::string& path : paths) {
        auto input = std::make_unique<TableInput>(path);
        if (std::string error = input->open(); !error.empty()) {
            return "cannot read " + output::quotedPath(path) + ": " + error;
        }
        if (std::string refusal = input->readHeader(bufferBytes, counts_); !refusal.empty()) {
            return refusal;
        }
        totalBytes_ += input->size().value_or(0);
        tables_.push_back(input.get());
        owned_.push_back(std::move(input));
    }
    reader_.emplace(tables_);
    return {};
}

} // namespace kristall::report
