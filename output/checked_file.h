#pragma once

// Writing files so that a failed write is never taken for a success and never destroys what was
// there before. Plain POSIX, no Qt: the window and the command-line programs share it.

#include "output/byte_sink.h"
#include "output/cleanup.h"

#include <cstddef>
#include <span>
#include <string>

namespace kristall::output {

// One output in the making. open() decides how the target is written:
// - a regular file or a name that does not exist yet: the bytes go to a new temporary file in
//   the same folder, which commit() flushes to the disk and renames over the target in one
//   step; until then, and after any failure, the old file stays untouched and the temporary
//   file is removed (also when the program is interrupted: see Cleanup). A symbolic link is
//   followed and the file it names is replaced; a dangling link or a loop is refused. A
//   replaced file keeps its permission bits.
// - an existing target that is not a regular file (a character device, a FIFO, a socket, also
//   reached through a link such as /dev/stdout): written in place, never renamed over.
// - openStandardOutput(): the process's standard output.
// Every write is checked to its last byte; the first failure is remembered, and commit() reports
// it. When the standard output's reader has left, see Interrupts::endIfReaderLeft. Errors are one
// line of text (the operating system's reason), empty on success.
class OutputFile final : public ByteSink {
public:
    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Discards the output unless it was committed.
    ~OutputFile() override;

    // Prepares path for writing; returns why it cannot be written, or an empty text.
    [[nodiscard]] std::string open(const std::string& path);
    // Tells what open(path) would say, leaving nothing behind. A device or a FIFO is judged by
    // its permissions without being opened: opening and closing a FIFO would end its reader.
    static std::string check(const std::string& path);
    std::string openStandardOutput();

    bool isOpen() const { return fd_ >= 0 || finished_; }
    const std::string& path() const { return path_; }
    // Why a write failed; empty while every write has succeeded.
    const std::string& error() const { return error_; }
    // The operating system's number for that failure (EPIPE, ENOSPC, ...); 0 while none.
    int errorNumber() const { return errorNumber_; }
    bool isStandardOutput() const { return isStandardOutput_; }
    // The failure as the one line that reports it: cannotWrite(path, error) or, for the standard
    // output, cannotWriteStandardOutput(error) (see messages.h).
    std::string failureLine() const;

    // Writes all size bytes or remembers why not; false once any write has failed.
    using ByteSink::write;
    bool write(const void* data, std::size_t size) override;

    // Flushes the bytes to the disk and closes the file, so that only the last step of a commit
    // is left: the rename. Returns why that failed, or an empty text; the output stays to be
    // committed or discarded.
    [[nodiscard]] std::string finish();
    // Finishes the output: the target now holds exactly the bytes written. Returns why that
    // failed (the target then keeps its old contents), or an empty text.
    [[nodiscard]] std::string commit();
    // Gives the output up: a temporary file is removed, the target keeps its old contents.
    void discard();

    // Commits outputs one after the other once all of them are finished, the renames with no
    // interrupt between them: an interrupt leaves either every old file or every new one. On a
    // failure the outputs not yet committed are discarded. Returns the first failure's
    // failureLine(), or an empty text.
    [[nodiscard]] static std::string commitTogether(std::span<OutputFile* const> outputs);

private:
    // The last step of a commit, with Cleanup held.
    void rename(const std::unique_lock<std::mutex>& held);
    void fail(int number);

    int fd_ = -1;
    std::string path_;          // the target as given
    std::string finalPath_;     // the file a commit replaces (a link's target)
    std::string temporaryPath_; // empty when written in place
    std::string error_;         // the first failure
    int errorNumber_ = 0;
    bool ownsDescriptor_ = false;
    bool finished_ = false; // flushed and closed, not yet renamed
    bool isStandardOutput_ = false;
    Cleanup::Ticket ticket_ = Cleanup::NO_TICKET;
};

// Writes size bytes to path as one checked output. Returns why that failed, or an empty text.
[[nodiscard]] std::string writeWholeFile(const std::string& path, const void* data,
                                         std::size_t size);

} // namespace kristall::output
