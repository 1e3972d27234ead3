// Cost and size of a run's GIF movie: a whole default run without a movie, with a frame after
// every step and with one after every tenth step, measured side by side in one process; and the
// same movies coded by giflib's own coder, the yardstick of the hand-written one.

#include "giflib_movie.h"
#include "media/gif_movie.h"
#include "simulation/headless_surroundings.h"
#include "simulation/simulation.h"

#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace kristall;
using kristall::media::GiflibMovie;
using kristall::media::GifMovie;
using Clock = kristall::bench::ThreadClock;

constexpr Settings DEFAULT_SETTINGS{10, 100, 1};
constexpr int FRAME_CENTISECONDS = 4;
constexpr std::int64_t NO_MOVIE = 0;

// Which coder writes the movie.
enum Coder : std::int64_t { OWN_CODER = 0, GIFLIB_CODER = 1 };

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Plays the default run of seed 0 and, when every > 0, adds a frame after the run start, after
// every every-th step and after the last step, as kristall-run --gif --every does. Returns the
// bytes the movie wrote (0 without a movie).
std::size_t playDefaultRun(SimulationState& state, HeadlessSurroundings& surroundings,
                           std::int64_t every, Coder coder) {
    state.random = Random(0);
    std::size_t bytes = 0;
    std::unique_ptr<GifMovie> movie;
    std::unique_ptr<GiflibMovie> giflibMovie;
    if (every != NO_MOVIE && coder == OWN_CODER) {
        movie = std::make_unique<GifMovie>(
            [&bytes](const void*, std::size_t size) {
                bytes += size;
                return true;
            },
            FRAME_CENTISECONDS);
    } else if (every != NO_MOVIE) {
        giflibMovie = std::make_unique<GiflibMovie>(FRAME_CENTISECONDS);
    }
    const bool filming = every != NO_MOVIE;
    Picture& picture = surroundings.picture();
    const auto addFrame = [&] {
        if (movie) {
            movie->addFrame(picture, picture.painted());
        } else {
            giflibMovie->addFrame(picture);
        }
    };
    picture.notePaintedPixels(movie != nullptr);
    startRun(state, surroundings);
    if (filming) {
        addFrame();
    }
    bool lastStepHasFrame = true;
    while (surroundings.timerEnabled) {
        growthStep(state, surroundings);
        lastStepHasFrame = false;
        if (filming && state.SCHRITT % every == 0) {
            addFrame();
            lastStepHasFrame = true;
        }
    }
    if (filming) {
        if (!lastStepHasFrame) {
            addFrame();
        }
        if (movie) {
            movie->finish();
        } else {
            bytes = giflibMovie->finish().size();
        }
    }
    return bytes;
}

// Arguments: frames after every this many steps, 0 for no movie; the coder. Each iteration plays
// the run twice, without and with the movie, and is timed by the run with the movie; the counters
// give both times, the movie's share as a ratio to the bare run, and the GIF's size.
void BM_DefaultRunMovie(benchmark::State& bench) {
    const std::int64_t every = bench.range(0);
    const auto coder = static_cast<Coder>(bench.range(1));
    auto state = std::make_unique<SimulationState>();
    auto surroundings = std::make_unique<HeadlessSurroundings>(DEFAULT_SETTINGS);
    double bareSeconds = 0;
    double movieSeconds = 0;
    std::size_t gifBytes = 0;
    for (auto _ : bench) {
        const Clock::time_point bareStart = Clock::now();
        playDefaultRun(*state, *surroundings, NO_MOVIE, OWN_CODER);
        const double bare = secondsSince(bareStart);

        const Clock::time_point movieStart = Clock::now();
        gifBytes = playDefaultRun(*state, *surroundings, every, coder);
        const double withMovie = secondsSince(movieStart);
        bareSeconds += bare;
        movieSeconds += withMovie;
        bench.SetIterationTime(withMovie);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["run_ms"] = 1000 * bareSeconds / runs;
    bench.counters["with_movie_ms"] = 1000 * movieSeconds / runs;
    bench.counters["movie/run"] = (movieSeconds - bareSeconds) / bareSeconds;
    bench.counters["gif_kB"] = static_cast<double>(gifBytes) / 1000;
}

BENCHMARK(BM_DefaultRunMovie)
    ->ArgNames({"every", "giflib"})
    ->Args({NO_MOVIE, OWN_CODER})
    ->Args({1, OWN_CODER})
    ->Args({10, OWN_CODER})
    ->Args({1, GIFLIB_CODER})
    ->Args({10, GIFLIB_CODER})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
