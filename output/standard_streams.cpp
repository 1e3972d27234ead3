/*
 * Fills closed standard descriptors and writes whole texts to the standard output. printHelp()
 * goes through writeToStandardOutput(), whose only result is the text that commit() returns.
 */
#include "output/standard_streams.h"

#include "output/checked_file.h"
#include "output/messages.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr int LAST_STANDARD_STREAM = 2;

} // namespace

void keepStandardStreamsOccupied() {
    for (int fd = 0; fd <= LAST_STANDARD_STREAM; ++fd) {
        // open() takes the lowest free number, so counting up from 0 makes it land on fd itself; a
        // descriptor that lands elsewhere fills no gap and is closed.
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::close(opened);
            }
        }
    }
}

std::string writeToStandardOutput(const std::string& text) {
    OutputFile standardOutput;
    standardOutput.openStandardOutput();
    standardOutput.write(text);
    return standardOutput.commit();
}

bool printHelp(const std::string& program, const std::string& help) {
    if (std::string error = writeToStandardOutput(help); !error.empty()) {
        printError(program + ": " + cannotWriteStandardOutput(error));
        return false;
    }
    return true;
}

} // namespace kristall::output
