#include "output/temporary_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kristall::output {

namespace {

constexpr const char* FOLDER_NAME = "/.kristall-XXXXXX";

} // namespace

std::string TemporaryFolder::make(const std::string& parent) {
    std::string path = parent + FOLDER_NAME;
    const std::unique_lock held = Cleanup::hold();
    if (::mkdtemp(path.data()) == nullptr) {
        return std::strerror(errno);
    }
    // Owned before the record allocates (and so may throw std::bad_alloc): the destructor then
    // removes the folder whatever fails.
    path_ = std::move(path);
    ticket_ = Cleanup::recordFolder(path_, held);
    return {};
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) {
        return;
    }
    const std::unique_lock held = Cleanup::hold();
    removeFolderAndFiles(path_);
    Cleanup::forget(ticket_, held);
}

} // namespace kristall::output
