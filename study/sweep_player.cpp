#include "study/sweep_player.h"

#include "study/field_player.h"
#include "study/ordered_output.h"
#include "study/sweep.h"

#include "output/messages.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace kristall::study {

namespace {

// How many fields a thread may start beyond the oldest field still being played.
constexpr std::int64_t FIELDS_AHEAD_PER_JOB = 2;

} // namespace

SweepOutcome playSweep(const StudyPlan& plan, const Channels& channels, const SweepHooks& hooks) {
    const Sweep sweep(plan.sweep);
    const std::int64_t fieldCount = sweep.fieldCount();
    const auto jobs =
        static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(plan.jobs, fieldCount)));

    std::mutex hookMutex;
    std::atomic<std::int64_t> runsDone{0};
    std::atomic<std::int64_t> fieldsDone{0};
    const auto reportProgress = [&] {
        if (hooks.onProgress) {
            const std::lock_guard lock(hookMutex);
            hooks.onProgress(fieldsDone.load(), runsDone.load());
        }
    };
    OrderedOutput ordered(
        channels, FIELDS_AHEAD_PER_JOB * jobs,
        [&] {
            if (hooks.beforeTextWrite) {
                const std::lock_guard lock(hookMutex);
                hooks.beforeTextWrite();
            }
        },
        [&](std::int64_t written) { fieldsDone.store(written); });
    // Runs on the thread that requests the stop, or here when it was requested already.
    const std::stop_callback stopOnRequest(hooks.stop,
                                           [&ordered] { ordered.stop(SWEEP_STOPPED_ON_REQUEST); });

    std::atomic<std::int64_t> nextField{0};
    const auto playFields = [&] {
        const std::unique_ptr<FieldFiles> files =
            hooks.makeFieldFiles ? hooks.makeFieldFiles() : nullptr;
        RowSink* rows = nullptr;
        if (hooks.makeRowSink) {
            const std::lock_guard lock(hookMutex);
            rows = hooks.makeRowSink();
        }
        FieldPlayer player(plan, files.get(), rows);
        for (;;) {
            const std::int64_t index = nextField.fetch_add(1);
            if (index >= fieldCount || !ordered.beginField(index)) {
                return;
            }
            const std::string error = player.play(index, sweep.fieldAt(index), ordered, [&] {
                runsDone.fetch_add(1);
                reportProgress();
            });
            if (!error.empty()) {
                ordered.stop(error);
                return;
            }
        }
    };
    // A thread that runs out of memory stops the sweep as a failed write does, rather than
    // ending the process with its files in the making; the stop itself takes no memory.
    const auto work = [&] {
        try {
            playFields();
        } catch (const std::bad_alloc&) {
            ordered.stopFor(output::OUT_OF_MEMORY);
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(jobs));
    try {
        for (int job = 1; job < jobs; ++job) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error& error) {
        ordered.stop("cannot start " + std::to_string(jobs) +
                     " threads: " + error.code().message());
    }
    if (!ordered.stopping()) {
        work();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!ordered.stopping()) {
        ordered.finish();
    }
    return {ordered.stopping(), ordered.failure()};
}

} // namespace kristall::study
