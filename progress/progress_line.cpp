/*
 * Draws a one-line progress bar with an estimate of the time left on a terminal and rewrites it in
 * place. update() drops calls that come too early and hands the others to draw(), which composes
 * the line in text_ and passes it to writeAll() as one buffer. active_ gates all output: the
 * constructor sets it only for a terminal, and finish() or a failed write clears it for good.
 * drawn_ tells erase() whether there is a line to remove, while everDrawn_ and lastDrawing_ space
 * the drawings out.
 */
#include "progress/progress_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace kristall::progress {
namespace {

constexpr auto FIRST_DRAWING_DELAY = std::chrono::seconds{1};
constexpr auto SHORTEST_REDRAW_INTERVAL = std::chrono::milliseconds{100};

// Visible characters of one drawing: one less than 80 columns, so that the cursor never stands
// at the right margin, where some terminals wrap to a new line.
constexpr int LINE_COLUMNS = 79;
constexpr int BAR_WIDTH = 20;
// A bar that large numbers squeeze below this width is left out.
constexpr int SHORTEST_BAR_WIDTH = 5;
// The gap before each part of the line after the bar.
constexpr int GAP = 2;
// Estimates beyond this are shown as ">99:59:59".
constexpr std::int64_t LONGEST_SHOWN_LEFT_SECONDS = 100 * 3600 - 1;

constexpr std::string_view START_OF_LINE = "\r";
// Written after the text, it clears what a longer earlier drawing left to the right of the new
// one.
constexpr std::string_view CLEAR_TO_END_OF_LINE = "\x1b[K";
constexpr std::string_view ERASE_LINE = "\r\x1b[K";

constexpr std::int64_t SECONDS_PER_MINUTE = 60;
constexpr std::int64_t SECONDS_PER_HOUR = 3600;

// Keeps errno as the caller left it, whatever the system calls in between set.
class ErrnoKeeper {
public:
    ErrnoKeeper()
        : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int saved_;
};

// The number of characters snprintf put into a buffer of the given size.
int storedLength(int result, std::size_t size) {
    if (result < 0) {
        return 0;
    }
    // snprintf returns the length the whole text would have had, so a result of 300 for a buffer
    // of 256 becomes 255, the characters stored before the closing zero.
    return std::min(result, static_cast<int>(size) - 1);
}

// A duration in whole seconds as m:ss below an hour and as h:mm:ss from then on.
int formatDuration(char* out, std::size_t size, std::int64_t seconds) {
    const long long hours = seconds / SECONDS_PER_HOUR;
    const long long minutes = seconds % SECONDS_PER_HOUR / SECONDS_PER_MINUTE;
    const long long rest = seconds % SECONDS_PER_MINUTE;
    // 65 seconds give 1:05 and 3725 seconds give 1:02:05.
    const int result = hours > 0
                           ? std::snprintf(out, size, "%lld:%02lld:%02lld", hours, minutes, rest)
                           : std::snprintf(out, size, "%lld:%02lld", minutes, rest);
    return storedLength(result, size);
}

// done / total within [0, 1]; 0 when there is no total.
double fractionDone(std::int64_t done, std::int64_t total) {
    if (total <= 0) {
        return 0.0;
    }
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

} // namespace

ProgressLine::ProgressLine(int fd, std::int64_t totalFields, std::int64_t totalRuns)
    : ProgressLine(fd, totalFields, totalRuns, [] { return Clock::now(); }) {}

ProgressLine::ProgressLine(int fd, std::int64_t totalFirst, std::int64_t totalSecond,
                           CounterNames names)
    : ProgressLine(fd, totalFirst, totalSecond, [] { return Clock::now(); }) {
    // Only the two pointers are copied, so the strings must live as long as the object.
    names_ = names;
}

ProgressLine::ProgressLine(int fd, std::int64_t totalFields, std::int64_t totalRuns, Now now)
    : fd_(fd)
    , totalFields_(totalFields)
    , totalRuns_(totalRuns)
    , now_(std::move(now))
    , active_(false) {
    // isatty() sets errno when the descriptor is no terminal.
    const ErrnoKeeper keeper;
    active_ = ::isatty(fd_) == 1;
    if (active_) {
        start_ = now_();
    }
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(std::int64_t fieldsDone, std::int64_t runsDone) {
    if (!active_) {
        return;
    }
    const Clock::time_point now = now_();
    const Clock::duration elapsed = now - start_;
    if (elapsed < FIRST_DRAWING_DELAY) {
        return;
    }
    // everDrawn_ keeps the first drawing from being measured against a lastDrawing_ that was never
    // set. erase() leaves both alone, so a line erased 40 ms after its drawing comes back 60 ms
    // later at the earliest.
    if (everDrawn_ && now - lastDrawing_ < SHORTEST_REDRAW_INTERVAL) {
        return;
    }
    lastDrawing_ = now;
    draw(elapsed, fieldsDone, runsDone);
}

void ProgressLine::erase() {
    if (active_ && drawn_) {
        writeAll(ERASE_LINE.data(), ERASE_LINE.size());
    }
    drawn_ = false;
}

void ProgressLine::finish() {
    // erase() writes only while active_ is set, so it has to come first. A second finish(), such
    // as the destructor's, writes nothing.
    erase();
    active_ = false;
}

void ProgressLine::draw(Clock::duration elapsed, std::int64_t fieldsDone, std::int64_t runsDone) {
    const double elapsedSeconds = std::chrono::duration<double>(elapsed).count();

    // Everything after the bar, each part led by a gap.
    std::array<char, TEXT_CAPACITY> tail{};
    std::array<char, TEXT_CAPACITY> duration{};
    formatDuration(duration.data(), duration.size(),
                   std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    int tailLength = storedLength(
        std::snprintf(tail.data(), tail.size(), "  %lld/%lld %s  %lld/%lld %s  %s elapsed",
                      static_cast<long long>(fieldsDone), static_cast<long long>(totalFields_),
                      names_.first, static_cast<long long>(runsDone),
                      static_cast<long long>(totalRuns_), names_.second, duration.data()),
        tail.size());
    // Without a finished run there is no pace to estimate from, and the division below would be by
    // zero.
    if (runsDone > 0) {
        const double runsLeft =
            static_cast<double>(std::max<std::int64_t>(totalRuns_ - runsDone, 0));
        // After 7 seconds with 36 of 120 runs done, 84 are left: 7 * 84 / 36 is 16.3, shown as
        // 0:16.
        const double secondsLeft = elapsedSeconds * runsLeft / static_cast<double>(runsDone);
        // Compared before rounding, so that llround() never gets a number too large for its
        // result.
        const bool beyond = secondsLeft > static_cast<double>(LONGEST_SHOWN_LEFT_SECONDS);
        formatDuration(duration.data(), duration.size(),
                       beyond ? LONGEST_SHOWN_LEFT_SECONDS : std::llround(secondsLeft));
        const std::size_t used = static_cast<std::size_t>(tailLength);
        tailLength += storedLength(std::snprintf(tail.data() + used, tail.size() - used,
                                                 "  %s%s left", beyond ? ">" : "", duration.data()),
                                   tail.size() - used);
    }

    std::size_t size = 0;
    const auto put = [&](std::string_view part) {
        const std::size_t count = std::min(part.size(), text_.size() - size);
        std::memcpy(text_.data() + size, part.data(), count);
        size += count;
    };
    put(START_OF_LINE);
    const std::size_t visibleStart = size;
    // The 2 taken off here makes room for the brackets, as the tail already holds its own leading
    // gap. A tail of 50 characters leaves the full 20, one of 60 leaves 17, and one of 73 leaves
    // 4, too few for a bar.
    const int barWidth = std::min(BAR_WIDTH, LINE_COLUMNS - tailLength - GAP);
    std::string_view rest(tail.data(), static_cast<std::size_t>(tailLength));
    if (barWidth >= SHORTEST_BAR_WIDTH) {
        const double done = totalRuns_ > 0 ? fractionDone(runsDone, totalRuns_)
                                           : fractionDone(fieldsDone, totalFields_);
        // Rounded down: 36 of 120 runs fill 6 of 20 places, and 119 of 120 fill 19.
        const int filled = static_cast<int>(done * barWidth);
        put("[");
        for (int i = 0; i < barWidth; ++i) {
            put(i < filled ? "#" : "-");
        }
        put("]");
    } else {
        // Without a bar the line starts with the first count, not with the gap before it.
        rest.remove_prefix(GAP);
    }
    put(rest);
    // Cuts the text before the clearing sequence is added, so that the sequence itself is never
    // cut. The carriage return before visibleStart does not count as a column.
    size = std::min(size, visibleStart + LINE_COLUMNS);
    put(CLEAR_TO_END_OF_LINE);

    drawn_ = true;
    everDrawn_ = true;
    // If this fails, active_ is cleared, and erase() writes nothing although drawn_ is set.
    writeAll(text_.data(), size);
}

void ProgressLine::writeAll(const char* text, std::size_t size) {
    const ErrnoKeeper keeper;
    while (size > 0) {
        const ssize_t written = ::write(fd_, text, size);
        if (written < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            active_ = false;
            return;
        }
        // write() may take only part of the text; the loop goes on with the remainder.
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace kristall::progress
