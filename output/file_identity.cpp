#include "output/file_identity.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace kristall::output {

namespace {

FileIdentity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino, {}}; }

} // namespace

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<FilePlace> placeOf(const std::string& path) {
    std::string target = path;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        if (::stat(path.c_str(), &status) != 0) {
            return std::nullopt;
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            return FilePlace{identityOf(status), {}, {}, S_ISCHR(status.st_mode)};
        }
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            return std::nullopt;
        }
        target = resolved;
    }
    FilePlace place;
    struct stat folder {};
    if (::stat(folderOf(target).c_str(), &folder) != 0) {
        return std::nullopt;
    }
    place.folder = identityOf(folder);
    place.name = nameOf(target);
    if (::stat(target.c_str(), &status) == 0) {
        place.file = identityOf(status);
        place.characterDevice = S_ISCHR(status.st_mode);
    } else {
        place.file = {folder.st_dev, folder.st_ino, place.name};
    }
    return place;
}

bool isOneFile(const std::string& a, const std::string& b) {
    const std::optional<FilePlace> first = placeOf(a);
    const std::optional<FilePlace> second = placeOf(b);
    if (!first || !second) {
        return a == b;
    }
    return !first->characterDevice && first->file == second->file;
}

std::optional<FileIdentity> identityOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

} // namespace kristall::output
