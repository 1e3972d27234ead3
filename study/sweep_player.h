#pragma once

// Playing a whole sweep: every field of the plan on the plan's threads, its text written in field
// order to the outputs given, its own files to the FieldFiles each thread is given.

#include "output/checked_file.h"
#include "study/field_files.h"
#include "study/field_text.h"
#include "study/plan.h"
#include "study/row_sink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace kristall::study {

// What the player tells and asks its caller. Each callback may be empty; the player never calls
// two of them at once.
struct SweepHooks {
    // A FieldFiles for one thread; called once per thread before it plays.
    std::function<std::unique_ptr<FieldFiles>()> makeFieldFiles;
    // A RowSink for one thread, called once per thread before it plays: the tables' rows then
    // reach it as values, and the tables' channels receive no text. The caller owns the sink.
    std::function<RowSink*()> makeRowSink;
    // Before text reaches an output, for instance to erase a progress line on the same terminal.
    std::function<void()> beforeTextWrite;
    // After each run, with the fields written in full and the runs played so far.
    std::function<void(std::int64_t fieldsDone, std::int64_t runsDone)> onProgress;
    // Asks the sweep from outside to end early: once a stop is requested, no further run
    // starts, every thread ends after its current run, and the sweep returns as stopped with
    // SWEEP_STOPPED_ON_REQUEST as its failure. Without a stop source the sweep is never asked.
    std::stop_token stop;
};

inline constexpr const char* SWEEP_STOPPED_ON_REQUEST = "the sweep was stopped on request";

struct SweepOutcome {
    // The sweep was cut short by a failure; its outputs are incomplete.
    bool stopped = false;
    // Why, when the reason is not an output's own: a field's file, a thread that could not be
    // started. Empty when an output of outputs failed: its error() tells why.
    std::string failure;
};

// Plays plan's sweep. Each output of channels[c] receives channel c, compressed as that channel
// says; nothing is committed here.
// Returns once every thread has ended.
SweepOutcome playSweep(const StudyPlan& plan, const Channels& channels, const SweepHooks& hooks);

} // namespace kristall::study
