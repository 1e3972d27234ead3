/*
 * Drives ProgressLine against a pseudo-terminal and a pipe and checks the bytes it writes, mostly
 * with a clock the tests set by hand, so that they need not wait for time to pass. A terminal test
 * moves the clock, calls update(), erase() or finish(), then reads with written() what has arrived
 * since the last read. Counting carriage returns shows how often the line was drawn, and comparing
 * whole texts shows how it looks. The line reads the time through a function tied to the test's
 * ManualClock, which therefore has to outlive it.
 */
#include "progress/progress_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kristall::progress {
namespace {

using std::chrono::milliseconds;
using Clock = ProgressLine::Clock;

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Closes a file descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // given to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // Marks the descriptor as closed, so the destructor does not close it again.
        fd_ = -1;
    }

private:
    int fd_;
};

// A clock that moves only when the test moves it.
struct ManualClock {
    Clock::time_point now{};

    // The function holds a pointer to this clock, so later changes to now are seen by a line
    // already built.
    ProgressLine::Now function() {
        return [this] { return now; };
    }
};

// A pseudo-terminal: the progress line writes to the terminal side, the test reads what arrives
// at the master side. Output processing is off, so the bytes arrive as written.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        int master = -1;
        int terminal = -1;
        ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0) << errno;
        // Both ends get an owner before the next assertion, which returns from SetUp() when it
        // fails and would leave them open.
        master_ = std::make_unique<Descriptor>(master);
        terminal_ = std::make_unique<Descriptor>(terminal);
        termios settings{};
        ASSERT_EQ(::tcgetattr(terminal, &settings), 0);
        ::cfmakeraw(&settings);
        ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &settings), 0);
    }

    int terminal() const { return terminal_->get(); }

    // Everything written to the terminal since the last call. A marker byte that no drawing
    // contains is written behind it, so the test waits for the marker instead of for a time.
    std::string written() {
        // Drawings consist of printable characters, carriage returns and the escape sequence that
        // clears the rest of a line, so byte 1 cannot be mistaken for part of one.
        constexpr char MARKER = '\x01';
        constexpr int MARKER_TIMEOUT_MS = 10000;
        if (::write(terminal(), &MARKER, 1) != 1) {
            ADD_FAILURE() << "cannot write the marker";
            return {};
        }
        std::string text;
        for (;;) {
            pollfd request{master_->get(), POLLIN, 0};
            // Anything but 1 means a timeout or an error. The limit is there so that a lost marker
            // fails the test instead of hanging it.
            if (::poll(&request, 1, MARKER_TIMEOUT_MS) != 1) {
                ADD_FAILURE() << "the marker did not arrive; got \"" << text << "\"";
                return text;
            }
            char buffer[256];
            const ssize_t count = ::read(master_->get(), buffer, sizeof buffer);
            if (count <= 0) {
                ADD_FAILURE() << "cannot read the master side";
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(count));
            // One read may bring part of the text, so pieces are collected until the marker is
            // last. Nothing is written behind the marker, hence it can be looked for at the end
            // alone.
            if (!text.empty() && text.back() == MARKER) {
                text.pop_back();
                return text;
            }
        }
    }

    ManualClock clock;
    const Clock::time_point start = clock.now;

private:
    std::unique_ptr<Descriptor> master_;
    std::unique_ptr<Descriptor> terminal_;
};

// Erasing begins with a carriage return too and counts as one, which is why
// DestructionErasesADrawnLine expects 2.
std::size_t drawings(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += c == '\r' ? 1 : 0;
    }
    return count;
}

TEST_F(TerminalTest, NothingIsDrawnWithinTheFirstSecond) {
    ProgressLine line(terminal(), 40, 120, clock.function());
    for (const int ms : {0, 10, 500, 999}) {
        clock.now = start + milliseconds{ms};
        line.update(1, 3);
    }
    EXPECT_EQ(written(), "");
    clock.now = start + milliseconds{1000};
    line.update(1, 3);
    EXPECT_EQ(drawings(written()), 1U);
}

struct ThrottleCase {
    std::string name;
    std::vector<int> updateTimesMs; // since construction
    std::size_t drawings;
};

std::vector<int> everyMillisecond(int from, int to) {
    std::vector<int> times;
    for (int ms = from; ms < to; ++ms) {
        times.push_back(ms);
    }
    return times;
}

class Throttle : public TerminalTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttle, DrawsAtMostTenTimesASecondAfterTheFirstSecond) {
    ProgressLine line(terminal(), 40, 120, clock.function());
    std::int64_t runs = 0;
    for (const int ms : GetParam().updateTimesMs) {
        clock.now = start + milliseconds{ms};
        // The count grows with each update, so a skipped drawing comes from the time and not from
        // unchanged numbers.
        line.update(0, ++runs);
    }
    EXPECT_EQ(drawings(written()), GetParam().drawings);
}

// A drawing is due 100 ms after the last one. Of 1000, 1099, 1100, 1199 and 1200 the first, third
// and fifth draw, which makes 3; one update per millisecond from 1000 to 1999 draws at 1000, 1100
// and so on to 1900, which makes 10.
INSTANTIATE_TEST_SUITE_P(
    Table, Throttle,
    ::testing::Values(ThrottleCase{"shortWorkShowsNothing", everyMillisecond(0, 1000), 0},
                      ThrottleCase{"firstDrawingAtOneSecond", {1000}, 1},
                      ThrottleCase{"tenPerSecondAtMost", everyMillisecond(1000, 2000), 10},
                      ThrottleCase{"manyUpdatesAtOneTime", std::vector<int>(100, 1500), 1},
                      ThrottleCase{"justUnderAndAtTheInterval", {1000, 1099, 1100, 1199, 1200}, 3},
                      ThrottleCase{"slowUpdatesAllDraw", {1000, 2000, 3000, 60000}, 4}),
    caseName<ThrottleCase>);

struct DrawingCase {
    std::string name;
    std::int64_t totalFields;
    std::int64_t totalRuns;
    std::int64_t fieldsDone;
    std::int64_t runsDone;
    int elapsedMs;
    std::string visible; // between the carriage return and the clearing of the line's rest
};

class Drawing : public TerminalTest, public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(Drawing, IsOneLineOfAtMost79Columns) {
    const DrawingCase& c = GetParam();
    ProgressLine line(terminal(), c.totalFields, c.totalRuns, clock.function());
    clock.now = start + milliseconds{c.elapsedMs};
    line.update(c.fieldsDone, c.runsDone);
    EXPECT_EQ(written(), "\r" + c.visible + "\x1b[K");
    EXPECT_LE(c.visible.size(), 79U);
}

// The bar follows the runs: in the case hours, 1 of 10 runs fills 2 of 20 places, though 1 of 3
// fields is done. The time left is the elapsed time times the runs to do over the runs done: 3725
// s * 9 / 1 = 33525 s, shown as 9:18:45. Too long a text narrows the bar first, then drops it, and
// last of all is cut at 79 columns.
INSTANTIATE_TEST_SUITE_P(
    Table, Drawing,
    ::testing::Values(
        DrawingCase{"partWay", 40, 120, 12, 36, 7000,
                    "[######--------------]  12/40 fields  36/120 runs  0:07 elapsed  0:16 left"},
        DrawingCase{"noRunDoneYetNoTimeLeft", 40, 120, 0, 0, 1000,
                    "[--------------------]  0/40 fields  0/120 runs  0:01 elapsed"},
        DrawingCase{"allDone", 40, 120, 40, 120, 65000,
                    "[####################]  40/40 fields  120/120 runs  1:05 elapsed  0:00 left"},
        DrawingCase{"hours", 3, 10, 1, 1, 3725000,
                    "[##------------------]  1/3 fields  1/10 runs  1:02:05 elapsed  9:18:45 left"},
        DrawingCase{"leftBeyondAHundredHoursNarrowsTheBar", 1, 1000000, 0, 1, 1000000,
                    "[------------------]  0/1 fields  1/1000000 runs  16:40 elapsed  >99:59:59 "
                    "left"},
        DrawingCase{"narrowestBar", 10000, 10000000, 500, 5000000, 3600000,
                    "[##---]  500/10000 fields  5000000/10000000 runs  1:00:00 elapsed  1:00:00 "
                    "left"},
        DrawingCase{"noRoomForABar", 100000, 10000000, 500, 5000000, 3600000,
                    "500/100000 fields  5000000/10000000 runs  1:00:00 elapsed  1:00:00 left"},
        DrawingCase{"cutAt79Columns", 1000000000, 1000000000, 123456789, 987654321, 3600000,
                    "123456789/1000000000 fields  987654321/1000000000 runs  1:00:00 elapsed  "
                    "0:45 l"}),
    caseName<DrawingCase>);

TEST_F(TerminalTest, FinishErasesTheLineAndEndsTheDrawing) {
    ProgressLine line(terminal(), 40, 120, clock.function());
    clock.now = start + milliseconds{2000};
    line.update(1, 3);
    EXPECT_EQ(drawings(written()), 1U);

    line.finish();
    EXPECT_EQ(written(), "\r\x1b[K");

    clock.now = start + milliseconds{5000};
    // Far past the interval, so only the finish() before it can keep this update from drawing.
    line.update(2, 6);
    line.finish();
    EXPECT_EQ(written(), "");
}

// Other output on the same terminal starts on a clean line: erase() takes a shown line away, and
// the next update that is due draws it again below that output.
TEST_F(TerminalTest, EraseClearsOnlyAShownLineAndTheNextDueUpdateDrawsItAgain) {
    ProgressLine line(terminal(), 40, 120, clock.function());
    line.erase();
    EXPECT_EQ(written(), "") << "nothing shown yet";

    clock.now = start + milliseconds{1000};
    line.update(1, 3);
    EXPECT_EQ(drawings(written()), 1U);
    line.erase();
    EXPECT_EQ(written(), "\r\x1b[K");
    line.erase();
    EXPECT_EQ(written(), "") << "the line is already gone";

    // Counted from the drawing at 1000: 99 ms is too early and 100 ms is due, even though the line
    // was erased in between.
    clock.now = start + milliseconds{1099};
    line.update(2, 6);
    EXPECT_EQ(written(), "") << "an erased line keeps the pace of ten drawings a second";
    clock.now = start + milliseconds{1100};
    line.update(2, 6);
    EXPECT_EQ(drawings(written()), 1U);

    line.finish();
    EXPECT_EQ(written(), "\r\x1b[K");
}

// The line is destroyed before written() reads, so its destructor is covered as well as finish().
TEST_F(TerminalTest, FinishWithoutADrawingWritesNothing) {
    {
        ProgressLine line(terminal(), 40, 120, clock.function());
        line.update(1, 3);
        line.finish();
    }
    EXPECT_EQ(written(), "");
}

TEST_F(TerminalTest, DestructionErasesADrawnLine) {
    {
        ProgressLine line(terminal(), 40, 120, clock.function());
        clock.now = start + milliseconds{1000};
        line.update(1, 3);
    }
    const std::string text = written();
    ASSERT_GE(text.size(), 4U);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");
    EXPECT_EQ(drawings(text), 2U);
}

TEST(ProgressLineOnAPipe, WritesNothingEver) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    ManualClock clock;
    const Clock::time_point start = clock.now;
    {
        ProgressLine line(writeEnd.get(), 40, 120, clock.function());
        for (const int ms : {0, 1000, 2000, 60000}) {
            clock.now = start + milliseconds{ms};
            line.update(1, 3);
        }
        line.finish();
        ProgressLine onTheRealClock(writeEnd.get(), 40, 120);
        onTheRealClock.update(1, 3);
    }
    // With the last write end closed, read() returns 0 for an empty pipe instead of waiting; a
    // stray byte would make it return 1.
    writeEnd.reset();
    char byte = 0;
    EXPECT_EQ(::read(readEnd.get(), &byte, 1), 0) << "the pipe is not empty";
}

TEST(ProgressLineOnAPipe, LeavesErrnoAlone) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    // Set just before the constructor, to a value that pipe and terminal calls do not give. Asking
    // whether a pipe is a terminal fails and sets errno, which the line must not pass on to its
    // caller.
    errno = EDOM;
    const ProgressLine line(writeEnd.get(), 1, 1);
    EXPECT_EQ(errno, EDOM);
}

} // namespace
} // namespace kristall::progress
