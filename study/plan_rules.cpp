/*
 * Counts the processors in the calling thread's affinity mask, else takes hardware_concurrency,
 * which may be 0, and returns at least 1.
 */
#include "study/plan_rules.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace kristall::study {

int processorCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

} // namespace kristall::study
