#pragma once

// The field the study's benchmarks play: the default settings, seed 0, as the window's first run.

#include "study/field_player.h"
#include "thread_clock.h"

#include <chrono>

namespace kristall::bench {

// Plays the default field with player and returns the processor seconds it took. The text goes
// nowhere: what is measured is making it.
inline double playDefaultField(study::FieldPlayer& player) {
    study::OrderedOutput discarded({}, 1, {}, {});
    study::Field field;
    field.seed = Random::DEFAULT_SEED;
    const ThreadClock::time_point start = ThreadClock::now();
    player.play(0, field, discarded, [] {});
    return secondsSince(start);
}

} // namespace kristall::bench
