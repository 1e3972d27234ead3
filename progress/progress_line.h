#pragma once

// A progress bar on one terminal line, for long sweeps of kristall-run.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kristall::progress {

// Shows how far a sweep has come on one line of a terminal, for example
//
//   [######--------------]  12/40 fields  36/120 runs  0:07 elapsed  0:16 left
//
// and keeps rewriting that line in place: each drawing starts with a carriage return, clears the
// rest of the line and ends without a newline; it fits 80 columns. The time left is estimated
// from the runs done so far and the time they took, and is shown once the first run is done.
//
// The line is drawn only when the file descriptor is a terminal; on anything else (a pipe, a
// file) every call does nothing, so logs and pipelines get no control characters. Short work
// shows nothing: the first drawing waits until a second has passed since construction, and
// later drawings come at most ten times a second however often update() is called. Nothing here
// throws; write errors end the drawing silently and leave errno as it was.
//
// Not thread safe: the caller makes sure that only one thread at a time calls into an object.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // Where the line reads the time; steady_clock::now unless a test gives its own.
    using Now = std::function<Clock::time_point()>;
    // What the two counts are, as the line shows them after their numbers. The bar and the time
    // left follow the second count when it has a total, else the first.
    struct CounterNames {
        const char* first = "fields";
        const char* second = "runs";
    };

    ProgressLine(int fd, std::int64_t totalFields, std::int64_t totalRuns);
    ProgressLine(int fd, std::int64_t totalFields, std::int64_t totalRuns, Now now);
    // Counts other things than fields and runs, such as tables and megabytes read.
    ProgressLine(int fd, std::int64_t totalFirst, std::int64_t totalSecond, CounterNames names);
    // Erases the line as finish() does.
    ~ProgressLine();

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Reports the fields and runs done so far; redraws the line when it is due.
    void update(std::int64_t fieldsDone, std::int64_t runsDone);

    // Erases the line if it is shown, so that other output on the same terminal starts on a
    // clean line; the next update() that is due draws it again below that output.
    void erase();

    // Erases the line if anything was drawn, leaving the cursor at the start of the empty line,
    // and draws nothing afterwards.
    void finish();

private:
    // Longest text of one drawing, with room to spare beyond the 80 columns.
    static constexpr std::size_t TEXT_CAPACITY = 256;

    void draw(Clock::duration elapsed, std::int64_t fieldsDone, std::int64_t runsDone);
    // Writes all of text, or gives up drawing for good.
    void writeAll(const char* text, std::size_t size);

    int fd_;
    std::int64_t totalFields_;
    std::int64_t totalRuns_;
    CounterNames names_;
    Now now_;
    bool active_;
    bool drawn_ = false; // the line is on the terminal now
    bool everDrawn_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawing_;
    std::array<char, TEXT_CAPACITY> text_{};
};

} // namespace kristall::progress
