#pragma once

// The processor time of the calling thread as a std::chrono clock.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace kristall::bench {

// On a shared, busy machine a wall clock also counts the time other processes hold the core;
// this clock counts only the time the measured thread runs, so that two measurements taken side
// by side compare the work each does.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(
            duration(std::int64_t{now.tv_sec} * NANOSECONDS_PER_SECOND + now.tv_nsec));
    }
};

// The processor seconds the calling thread has run since start.
inline double secondsSince(ThreadClock::time_point start) {
    return std::chrono::duration<double>(ThreadClock::now() - start).count();
}

} // namespace kristall::bench
