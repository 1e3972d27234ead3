#include "output/standard_streams.h"

#include "output/checked_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kristall::output {

namespace {

constexpr int LAST_STANDARD_STREAM = 2;

} // namespace

void keepStandardStreamsOccupied() {
    for (int fd = 0; fd <= LAST_STANDARD_STREAM; ++fd) {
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

} // namespace kristall::output
