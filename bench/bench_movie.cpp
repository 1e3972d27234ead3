// Cost and size of a run's GIF movie: a whole default run without a movie, with a frame after
// every step and with one after every tenth step, measured side by side in one process; and the
// same movies coded by giflib's own coder, the yardstick of the hand-written one. The runs are
// played by the study's field player, so the frames come on kristall-run's schedule.

#include "default_field.h"
#include "giflib_movie.h"
#include "media/gif_movie.h"
#include "study/field_player.h"
#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace kristall;
using namespace kristall::study;
using kristall::media::GiflibMovie;
using kristall::media::GifMovie;

constexpr int FRAME_CENTISECONDS = 4;
constexpr std::int64_t NO_MOVIE = 0;

// Which coder writes the movie.
enum Coder : std::int64_t { OWN_CODER = 0, GIFLIB_CODER = 1 };

// A default field's movie whose bytes are only counted.
class CountedMovie : public FieldFiles {
public:
    explicit CountedMovie(Coder coder)
        : coder_(coder) {}

    bool wantsFrames() const override { return true; }
    bool wantsPaintedPixels() const override { return coder_ == OWN_CODER; }
    std::string beginField(const Field&) override {
        bytes_ = 0;
        if (coder_ == OWN_CODER) {
            movie_ = std::make_unique<GifMovie>(
                [this](const void*, std::size_t size) {
                    bytes_ += size;
                    return true;
                },
                DEFAULT_SHAPE.width, DEFAULT_SHAPE.height, FRAME_CENTISECONDS);
        } else {
            giflibMovie_ = std::make_unique<GiflibMovie>(DEFAULT_SHAPE.width, DEFAULT_SHAPE.height,
                                                         FRAME_CENTISECONDS);
        }
        return {};
    }
    std::string addFrame(Picture& picture, std::int32_t, std::int32_t) override {
        if (movie_) {
            movie_->addFrame(picture, picture.painted());
        } else {
            giflibMovie_->addFrame(picture);
        }
        return {};
    }
    std::string endField(const Picture&, const SimulationState&) override {
        if (movie_) {
            movie_->finish();
        } else {
            bytes_ = giflibMovie_->finish().size();
        }
        abandonField();
        return {};
    }
    void abandonField() override {
        movie_.reset();
        giflibMovie_.reset();
    }

    std::size_t bytes() const { return bytes_; }

private:
    Coder coder_;
    std::unique_ptr<GifMovie> movie_;
    std::unique_ptr<GiflibMovie> giflibMovie_;
    std::size_t bytes_ = 0;
};

// Arguments: frames after every this many steps, 0 for no movie; the coder. Each iteration plays
// the run twice, without and with the movie, and is timed by the run with the movie (the thread's
// processor time); the counters give both times, the movie's share as a ratio to the bare run,
// and the GIF's size.
void BM_DefaultRunMovie(benchmark::State& bench) {
    const std::int64_t every = bench.range(0);
    StudyPlan plan;
    plan.every = every == NO_MOVIE ? 1 : static_cast<std::int32_t>(every);
    CountedMovie movie(static_cast<Coder>(bench.range(1)));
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
