/*
 * Turns a path into the identity of the file a write would reach, so that two spellings can be
 * compared. writeTargetOf() follows a symbolic link and placeOf() builds on it, adding the folder,
 * the name and the device and inode from stat. A file not made yet gets an identity too, from its
 * folder and name.
 */
#include "output/file_identity.h"

#include <cerrno>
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
    // Without the first case "/a.svg" would give an empty text instead of the root.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

WriteTarget writeTargetOf(const std::string& path) {
    WriteTarget target{path};
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        target.error = errno;
        return target;
    }
    if (!S_ISLNK(link.st_mode)) {
        return target;
    }
    target.throughLink = true;
    if (::stat(path.c_str(), &target.status) != 0) {
        target.error = errno;
        return target;
    }
    if (!S_ISREG(target.status.st_mode) && !S_ISDIR(target.status.st_mode)) {
        return target;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        target.error = errno;
        return target;
    }
    target.path = resolved;
    return target;
}

std::optional<FilePlace> placeOf(const std::string& path) {
    const WriteTarget written = writeTargetOf(path);
    if (written.throughLink) {
        // A missing plain name is no failure here, since the file may still be made; a link that
        // leads nowhere is.
        if (written.error != 0) {
            return std::nullopt;
        }
        const struct stat& status = written.status;
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            // stat through the link gives the pipe's own device and inode, the same pair fstat
            // gives for its descriptor.
            return FilePlace{identityOf(status), {}, {}, S_ISCHR(status.st_mode)};
        }
    }
    const std::string& target = written.path;
    struct stat status {};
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
        // With the folder's inode and the name, "a.svg" and "./a.svg" compare equal before either
        // exists.
        place.file = {folder.st_dev, folder.st_ino, place.name};
    }
    return place;
}

std::optional<FileIdentity> identityOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return identityOf(status);
}

} // namespace kristall::output
