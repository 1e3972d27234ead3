#pragma once

// What a study plays: which fields, how many runs each, and what it measures. The command line
// fills it in; the study never sees the command line itself.

#include "simulation/field_shape.h"
#include "simulation/laws.h"
#include "simulation/play.h"
#include "simulation/random.h"
#include "simulation/settings.h"
#include "simulation/update_rule.h"
#include "study/field_text.h"
#include "tables/columns.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kristall::study {

// The whole numbers first, first + step, first + 2 step, ... up to last, which is one of them: an
// inclusive range, with step 1 the range A..B of a command line; a single number is a range of
// one. step is never 0; a negative step counts down.
struct ValueRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t step = 1;

    constexpr std::int64_t size() const { return (last - first) / step + 1; }
    constexpr std::int64_t at(std::int64_t index) const { return first + index * step; }
};

// The values a sweep gives one setting, in order: those of each range, one range after the
// other. A command line gives one range; a list of numbers is a range of one each.
class ValueSeries {
public:
    // A range is a series of itself alone, so a range may stand wherever a series is asked.
    ValueSeries(ValueRange range)
        : ValueSeries(std::vector<ValueRange>{range}) {}
    ValueSeries(std::int64_t first, std::int64_t last)
        : ValueSeries(ValueRange{first, last}) {}
    // At least one range.
    explicit ValueSeries(std::vector<ValueRange> ranges);

    std::int64_t size() const { return ends_.back(); }
    // Value number index, 0 to size() - 1.
    std::int64_t at(std::int64_t index) const;
    // The largest value.
    std::int64_t maximum() const;
    // The ranges as given, in order.
    const std::vector<ValueRange>& ranges() const { return ranges_; }

private:
    std::vector<ValueRange> ranges_;
    std::vector<std::int64_t> ends_; // ends_[i]: the values of ranges 0 to i together
};

// Part number of count of a sweep's fields (1 <= number <= count): the fields whose index in
// the whole sweep's order leaves the remainder number - 1 when divided by count. The parts
// together hold every field exactly once, and each part is spread evenly over the settings, so
// parts that vary speed or pause take about the same time.
struct Part {
    std::int64_t number = 1;
    std::int64_t count = 1;
};

// A field's width and height.
struct FieldSize {
    std::int32_t width = GROESSE;
    std::int32_t height = GROESSE;

    friend constexpr bool operator==(const FieldSize&, const FieldSize&) = default;
};

// Every combination of the values and rules is a field; speed varies slowest, then crystals,
// pause, the update rule, the size, the edges, the nucleation law, the attempts and the delay
// law; the seed fastest. Each setting's values are in
// its range and distinct (the command line and the Python module check them).
struct SweepPlan {
    ValueSeries speed{SPEED_RANGE.initial, SPEED_RANGE.initial};
    ValueSeries crystals{CRYSTAL_COUNT_RANGE.initial, CRYSTAL_COUNT_RANGE.initial};
    ValueSeries pause{PAUSE_RANGE.initial, PAUSE_RANGE.initial};
    // The update rules played, in the order of the rules, each once.
    std::vector<UpdateRule> updates{UpdateRule::InPlace};
    // The command named its rules: fields, lines, file names and tables carry them.
    bool namesUpdateRule = false;
    // The sizes played, in the order given, each once; named as the rules are.
    std::vector<FieldSize> sizes{FieldSize{}};
    bool namesSize = false;
    // The edges played, in the order of the edges, each once; named as the rules are.
    std::vector<Edges> edges{DEFAULT_EDGES};
    bool namesEdges = false;
    // The nucleation laws played, in the order of the laws, each once; named as the rules are.
    std::vector<NucleationLaw> nucleations{DEFAULT_NUCLEATION};
    bool namesNucleation = false;
    // The tries at each moment of continuous nucleation; named when given.
    ValueSeries attempts{1, 1};
    bool namesAttempts = false;
    // The delay laws played, in the order of the laws, each once; named as the rules are.
    std::vector<DelayLaw> delays{DEFAULT_DELAYS};
    bool namesDelays = false;
    ValueSeries seed{Random::DEFAULT_SEED, Random::DEFAULT_SEED};
    Part part;
    // Run lines and per-field files name their field ("10/100/1 seed 7 run 1: ...",
    // "out-10-100-1-seed-7.png"): the form of a sweep, also for a sweep of one field.
    bool namesFields = false;
};

// The number of values each of a sweep's ten series holds; their product is the sweep's count of
// fields.
inline constexpr std::size_t SWEEP_SERIES = 10;
std::array<std::int64_t, SWEEP_SERIES> seriesSizes(const SweepPlan& sweep);

struct StudyPlan {
    SweepPlan sweep;
    std::int32_t runs = 1;                      // runs per field, on one random sequence
    std::int32_t stopAfter = NO_STEP_LIMIT;     // steps after which every run is cut
    int jobs = 1;                               // threads
    std::array<bool, CHANNEL_COUNT> produces{}; // the text streams asked for
    tables::TableForm tableForm;                // the optional columns the tables hold
    std::int32_t every = 1;                     // a frame after every this many steps
};

} // namespace kristall::study
