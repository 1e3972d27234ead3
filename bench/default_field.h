#pragma once

// The field the study's benchmarks play: the default settings, seed 0, as the window's first run.

#include "study/field_player.h"
#include "thread_clock.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace kristall::bench {

// Plays field as field 0 of a sweep; a file that could not be written ends the benchmark.
inline void playField(study::FieldPlayer& player, const study::Field& field,
                      study::OrderedOutput& ordered) {
    if (const std::string error = player.play(0, field, ordered, [] {}); !error.empty()) {
        throw std::runtime_error(error);
    }
}

// Plays the default field with player and returns the processor seconds it took. The text goes
// nowhere: what is measured is making it.
inline double playDefaultField(study::FieldPlayer& player) {
    study::OrderedOutput discarded({}, 1, {}, {});
    study::Field field;
    field.seed = Random::DEFAULT_SEED;
    const ThreadClock::time_point start = ThreadClock::now();
    playField(player, field, discarded);
    return secondsSince(start);
}

} // namespace kristall::bench
