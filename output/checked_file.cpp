/*
 * Produces output that replaces its target only once all its bytes have been written, flushed and
 * closed. The calls run from open() through write() to finish() and the rename; commit() does the
 * last two and then resets the object through discard(), as the destructor, a new open and a move
 * assignment also do. The first error is kept in the object and stops each later step. Creating,
 * renaming and removing a temporary file take the Cleanup hold, so the record of temporary files
 * stays in step with the folder.
 */
#include "output/checked_file.h"

#include "output/file_identity.h"
#include "output/interrupts.h"
#include "output/messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kristall::output {

namespace {

constexpr int STANDARD_OUTPUT = 1;
// A temporary file's name: a hidden name beside the target, short enough for any folder.
constexpr const char* TEMPORARY_NAME = ".kristall-XXXXXX";
constexpr mode_t NEW_FILE_MODE = 0666;

std::string reasonOf(int error) { return std::strerror(error); }

// The process's file mode mask, read without changing it (umask() would, for every thread).
mode_t currentUmask() {
    // Worked out once, at the first call; a later change of the mask is not noticed. The value is
    // read as octal, so "Umask: 0022" gives 022, which is also the fallback when the line cannot
    // be read.
    static const mode_t mask = [] {
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            unsigned int value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status) != nullptr) {
                found = std::sscanf(line, "Umask: %o", &value) == 1;
            }
            std::fclose(status);
            if (found) {
                return static_cast<mode_t>(value);
            }
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

// Writes all bytes, resuming after interruptions and short writes; returns 0 or the error.
int writeAll(int fd, const char* data, std::size_t size) {
    // A short write moves the window on: of 10 bytes with 4 taken, the next call gets the
    // remaining 6. A size of 0 succeeds without any call.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Without this, a write that takes nothing would repeat for ever.
        if (written == 0) {
            return EIO;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The file a write to path replaces (see WriteTarget), or why it cannot be written: a dangling
// link is refused, and so is a name too long for its folder, before anything is created.
std::string resolveTarget(const std::string& path, std::string& error) {
    const WriteTarget target = writeTargetOf(path);
    if (target.error == ENOENT && !target.throughLink) {
        // The temporary name is short, so without this check a name that is too long would fail
        // only at the rename, after all the bytes were written. A pathconf answer of 0 or less
        // gives no usable limit and skips the check.
        const long nameMax = ::pathconf(folderOf(path).c_str(), _PC_NAME_MAX);
        if (nameMax > 0 && nameOf(path).size() > static_cast<std::size_t>(nameMax)) {
            error = reasonOf(ENAMETOOLONG);
            return {};
        }
        return path;
    }
    if (target.error != 0) {
        error = target.throughLink && target.error == ENOENT
                    ? "it is a symbolic link to a missing file"
                    : reasonOf(target.error);
        return {};
    }
    return target.path;
}

} // namespace

// The descriptor and the ticket are exchanged for their idle values, so the source's discard()
// neither closes the one nor gives back the other: both now belong to this object.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , path_(std::move(other.path_))
    , finalPath_(std::move(other.finalPath_))
    , temporaryPath_(std::move(other.temporaryPath_))
    , error_(std::move(other.error_))
    , errorNumber_(std::exchange(other.errorNumber_, 0))
    , ownsDescriptor_(std::exchange(other.ownsDescriptor_, false))
    , finished_(std::exchange(other.finished_, false))
    , isStandardOutput_(std::exchange(other.isStandardOutput_, false))
    , ticket_(std::exchange(other.ticket_, Cleanup::NO_TICKET)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // This object's own unfinished output has to go first, or its descriptor and temporary
        // file would be left with no owner.
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        finalPath_ = std::move(other.finalPath_);
        temporaryPath_ = std::move(other.temporaryPath_);
        error_ = std::move(other.error_);
        errorNumber_ = std::exchange(other.errorNumber_, 0);
        ownsDescriptor_ = std::exchange(other.ownsDescriptor_, false);
        finished_ = std::exchange(other.finished_, false);
        isStandardOutput_ = std::exchange(other.isStandardOutput_, false);
        ticket_ = std::exchange(other.ticket_, Cleanup::NO_TICKET);
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

std::string OutputFile::open(const std::string& path) {
    discard();
    if (path.empty()) {
        return reasonOf(ENOENT);
    }
    std::string error;
    std::string target = resolveTarget(path, error);
    if (!error.empty()) {
        return error;
    }

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return reasonOf(EISDIR);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a FIFO is written in place: renaming over it would replace the node.
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return reasonOf(errno);
        }
        fd_ = fd;
        ownsDescriptor_ = true;
        path_ = path;
        finalPath_ = std::move(target);
        return {};
    }
    // A rename needs permission on the folder, not on the file, so without this probe a read-only
    // file would be replaced. Opening without O_TRUNC leaves its contents alone.
    if (exists) {
        // The operating system's own check that the file may be replaced by this user.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            return reasonOf(errno);
        }
        ::close(probe);
    }

    // The same folder keeps both names on one file system, which rename() requires.
    std::string temporary = folderOf(target);
    temporary.append("/").append(TEMPORARY_NAME);
    {
        // Made and recorded with no interrupt in between.
        const std::unique_lock held = Cleanup::hold();
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            // The target may well exist (a file in /proc): the folder is what refuses.
            return exists ? "its folder takes no new file: " + reasonOf(errno) : reasonOf(errno);
        }
        // Owned before anything that allocates (and so may throw std::bad_alloc) runs: from here
        // on discard() removes the file whatever fails.
        fd_ = fd;
        ownsDescriptor_ = true;
        temporaryPath_ = std::move(temporary);
        ticket_ = Cleanup::recordFile(temporaryPath_, held);
    }
    path_ = path;
    finalPath_ = std::move(target);
    // mkostemp creates the file as 0600, so the mode is set explicitly. A replaced file with
    // st_mode 0100755 gives 0755; a new one under mask 022 gets 0666 & ~022 = 0644.
    const mode_t mode = exists ? (existing.st_mode & 07777) : (NEW_FILE_MODE & ~currentUmask());
    if (::fchmod(fd_, mode) != 0) {
        // Saved first, because the close and unlink in discard() may change errno. The hold taken
        // above has ended by now, as discard() takes it again.
        const int failure = errno;
        discard();
        return reasonOf(failure);
    }
    return {};
}

std::string OutputFile::check(const std::string& path) {
    std::string error;
    const std::string target = path.empty() ? path : resolveTarget(path, error);
    if (!error.empty()) {
        return error;
    }
    struct stat existing {};
    if (!target.empty() && ::stat(target.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
        !S_ISREG(existing.st_mode)) {
        return ::access(target.c_str(), W_OK) == 0 ? std::string() : reasonOf(errno);
    }
    // For a regular file or a new name, the answer comes from really creating the temporary file,
    // which also tests the folder; the target itself is not changed.
    OutputFile probe;
    error = probe.open(path);
    probe.discard();
    return error;
}

std::string OutputFile::openStandardOutput() {
    discard();
    struct stat status {};
    if (::fstat(STANDARD_OUTPUT, &status) != 0) {
        return reasonOf(errno);
    }
    fd_ = STANDARD_OUTPUT;
    // Not owned, so neither finish() nor discard() closes the process's standard output.
    ownsDescriptor_ = false;
    isStandardOutput_ = true;
    path_.assign(1, '-');
    return {};
}

void OutputFile::fail(int number) {
    // Later failures are often consequences of the first, so they do not replace it.
    if (error_.empty()) {
        error_ = reasonOf(number);
        errorNumber_ = number;
    }
}

bool OutputFile::write(const void* data, std::size_t size) {
    // After a failure nothing more is written, so the output never continues past a gap.
    if (!error_.empty()) {
        return false;
    }
    // Writing before open() or after finish() is remembered as an error too, so a following
    // commit() refuses to rename.
    if (fd_ < 0) {
        fail(EBADF);
        return false;
    }
    if (const int failure = writeAll(fd_, static_cast<const char*>(data), size); failure != 0) {
        if (failure == EPIPE && isStandardOutput_) {
            // The reader of a pipeline has left: the program ends as a pipeline expects.
            Interrupts::endIfReaderLeft();
        }
        fail(failure);
        return false;
    }
    return true;
}

std::string OutputFile::finish() {
    // commit() may follow an explicit finish(): the descriptor is already closed, and this keeps
    // that from being taken for an EBADF failure.
    if (finished_) {
        return error_;
    }
    if (fd_ < 0) {
        fail(EBADF);
    }
    // The flush comes before the rename, so that a crash cannot leave the target's name on data
    // that never reached the disk. Outputs written in place skip it; a pipe, for one, does not
    // support fsync.
    if (error_.empty() && !temporaryPath_.empty() && ::fsync(fd_) != 0) {
        fail(errno);
    }
    if (ownsDescriptor_) {
        // fd_ is cleared before the close, so the descriptor cannot be closed twice. A close may
        // still report a late write error, which counts as a failure.
        const int fd = std::exchange(fd_, -1);
        ownsDescriptor_ = false;
        if (::close(fd) != 0) {
            fail(errno);
        }
    }
    fd_ = -1;
    finished_ = error_.empty();
    return error_;
}

void OutputFile::rename(const std::unique_lock<std::mutex>& held) {
    // An output written in place has nothing to rename. If the rename fails, the temporary path
    // and the ticket are kept, so discard() can still remove the file.
    if (!temporaryPath_.empty()) {
        if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            fail(errno);
            return;
        }
        // The temporary name no longer exists, so it is dropped from the record and from this
        // object; otherwise a later cleanup could remove an unrelated file that took the same
        // name.
        Cleanup::forget(std::exchange(ticket_, Cleanup::NO_TICKET), held);
        temporaryPath_.clear();
    }
    finished_ = false;
}

std::string OutputFile::commit() {
    if (finish().empty()) {
        const std::unique_lock held = Cleanup::hold();
        rename(held);
    }
    // Copied before discard() clears it. The hold ended with the block above; discard() may lock
    // the same mutex, so it must not run inside.
    std::string error = error_;
    discard();
    return error;
}

void OutputFile::discard() {
    if (ownsDescriptor_) {
        ::close(fd_);
    }
    fd_ = -1;
    ownsDescriptor_ = false;
    finished_ = false;
    isStandardOutput_ = false;
    // Unlinking and forgetting share one hold, so an interrupt does not find a half-updated
    // record. After a successful commit both are already empty and no lock is taken.
    if (!temporaryPath_.empty() || ticket_ != Cleanup::NO_TICKET) {
        const std::unique_lock held = Cleanup::hold();
        if (!temporaryPath_.empty()) {
            ::unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
        }
        Cleanup::forget(std::exchange(ticket_, Cleanup::NO_TICKET), held);
    }
    error_.clear();
    errorNumber_ = 0;
}

std::string OutputFile::failureLine() const {
    return isStandardOutput_ ? cannotWriteStandardOutput(error_) : cannotWrite(path_, error_);
}

std::string OutputFile::commitTogether(std::span<OutputFile* const> outputs) {
    std::string failure;
    for (OutputFile* output : outputs) {
        // No rename starts until every output has finished. If the second of three fails here, the
        // third is not flushed and none is renamed.
        if (failure.empty() && !output->finish().empty()) {
            failure = output->failureLine();
        }
    }
    if (failure.empty()) {
        const std::unique_lock held = Cleanup::hold();
        for (OutputFile* output : outputs) {
            output->rename(held);
            // Outputs renamed before this failure stay renamed; the loop stops, and the rest lose
            // their temporary files below.
            if (!output->error().empty()) {
                failure = output->failureLine();
                break;
            }
        }
    }
    for (OutputFile* output : outputs) {
        output->discard();
    }
    return failure;
}

std::string writeWholeFile(const std::string& path, const void* data, std::size_t size) {
    OutputFile file;
    if (std::string error = file.open(path); !error.empty()) {
        return error;
    }
    // The result can be ignored: commit() returns the remembered error and leaves the target
    // unrenamed.
    file.write(data, size);
    return file.commit();
}

} // namespace kristall::output
