#pragma once

// Which file a path names: two outputs under different names can still be one file (a second
// name through "./", "..", a link, /dev/stdout), and writing both would lose one of them.

#include <compare>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace kristall::output {

// An existing file is known by its device and inode; a name not taken yet by the folder it would
// be made in (device and inode) and its name there.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for an existing file

    // Ordered by device and inode, then by name.
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The folder part of path ("." for a bare name, "/" for a name in the root) and its last part.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// Where the bytes of a write to path land, symbolic links followed: path itself when it is no
// link; through a link, the file it leads to as a resolved path when that is a regular file or
// a folder, and path again when it is anything else (a device or a pipe, written through the
// link: /dev/stdout in a pipeline).
struct WriteTarget {
    std::string path;
    bool throughLink = false;
    // What the link leads to; filled when throughLink and error is 0.
    struct stat status {};
    // Why path, or what its link leads to, could not be looked at (ENOENT: it is missing); 0
    // when it could.
    int error = 0;
};
WriteTarget writeTargetOf(const std::string& path);

// Where a write to a path lands.
struct FilePlace {
    FileIdentity file;
    // The folder it is or would be in and its name there, links followed; both empty for a
    // device or pipe reached through a link (/dev/stdout in a pipeline).
    FileIdentity folder;
    std::string name;
    // A character device (a terminal, /dev/null): written in place, so any number of outputs
    // may share it.
    bool characterDevice = false;
};

// The place a write to path reaches; nullopt when that cannot be told (the folder is missing, a
// link dangles: opening the output will say why).
std::optional<FilePlace> placeOf(const std::string& path);

// The file an open descriptor writes to.
std::optional<FileIdentity> identityOf(int descriptor);

} // namespace kristall::output
