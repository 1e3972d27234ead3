// Cost and size of a run's GIF movie: a whole default run without a movie, with a frame after
// every step and with one after every tenth step, measured side by side in one process. The
// runs are played by the study's field player, so the frames come on kristall-run's schedule.

#include "default_field.h"
#include "media/gif_movie.h"
#include "study/field_player.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace kristall;
using namespace kristall::study;
using kristall::media::GifMovie;

constexpr int FRAME_CENTISECONDS = 4;
constexpr std::int64_t NO_MOVIE = 0;

// A field's movie whose bytes are only counted.
class CountedMovie : public FieldFiles {
public:
    bool wantsFrames() const override { return true; }
    std::string beginField(const Field&) override {
        bytes_ = 0;
        movie_ = std::make_unique<GifMovie>(
            [this](const void*, std::size_t size) {
                bytes_ += size;
                return true;
            },
            FRAME_CENTISECONDS);
        return {};
    }
    std::string addFrame(Picture& picture, std::int32_t, std::int32_t) override {
        movie_->addFrame(picture, picture.takeChanged());
        return {};
    }
    std::string endField(const Picture&) override {
        movie_->finish();
        return {};
    }
    void abandonField() override { movie_.reset(); }

    std::size_t bytes() const { return bytes_; }

private:
    std::unique_ptr<GifMovie> movie_;
    std::size_t bytes_ = 0;
};

// Argument: frames after every this many steps; 0 for no movie. Each iteration plays the run
// twice, without and with the movie, and is timed by the run with the movie; the counters give
// both times, the movie's share as a ratio to the bare run, and the GIF's size.
void BM_DefaultRunMovie(benchmark::State& bench) {
    const std::int64_t every = bench.range(0);
    StudyPlan plan;
    plan.every = every == NO_MOVIE ? 1 : static_cast<std::int32_t>(every);
    CountedMovie movie;
    FieldPlayer bare(plan, nullptr);
    FieldPlayer filmed(plan, every == NO_MOVIE ? nullptr : &movie);
    double bareSeconds = 0;
    double movieSeconds = 0;
    for (auto _ : bench) {
        const double without = bench::playDefaultField(bare);
        const double with = bench::playDefaultField(filmed);
        bareSeconds += without;
        movieSeconds += with;
        bench.SetIterationTime(with);
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["run_ms"] = 1000 * bareSeconds / runs;
    bench.counters["with_movie_ms"] = 1000 * movieSeconds / runs;
    bench.counters["movie/run"] = (movieSeconds - bareSeconds) / bareSeconds;
    bench.counters["gif_kB"] = static_cast<double>(movie.bytes()) / 1000;
}

BENCHMARK(BM_DefaultRunMovie)
    ->ArgName("every")
    ->Arg(NO_MOVIE)
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
