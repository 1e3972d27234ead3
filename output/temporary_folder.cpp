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
    ticket_ = Cleanup::recordFolder(path, held);
    path_ = std::move(path);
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
