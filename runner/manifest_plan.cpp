/*
 * Turns a checked study plan into an ordered JSON record and hashes that record's compact text
 * into the plan's identity. Small helpers render number series, chosen rules and field sizes, and
 * planRecord puts their results under fixed keys. The hash covers the text itself, so the order of
 * the keys, the spelling of the names and the form of the values are all part of the identity.
 */
#include "runner/manifest_plan.h"

#include "output/file_digest.h"
#include "simulation/field_shape.h"
#include "simulation/laws.h"
#include "simulation/play.h"
#include "simulation/update_rule.h"
#include "study/sweep.h"

#include <vector>

namespace kristall::runner {

namespace {

using Json = nlohmann::ordered_json;

Json seriesRecord(const study::ValueSeries& series) {
    Json ranges = Json::array();
    // Ranges are recorded as they stand and not expanded, so a long series costs one entry per
    // range.
    for (const study::ValueRange& range : series.ranges()) {
        ranges.push_back({{"first", range.first}, {"last", range.last}, {"step", range.step}});
    }
    return ranges;
}

// A choice's numeric value is its index into names, so the enumeration and its table of names must
// keep the same order.
template <class Choice, class Names>
Json namesRecord(const std::vector<Choice>& chosen, const Names& names) {
    Json list = Json::array();
    for (const Choice choice : chosen) {
        list.push_back(names[static_cast<std::size_t>(choice)]);
    }
    return list;
}

// A square field keeps both sides: 500 by 500 is written 500x500, not 500.
Json sizesRecord(const std::vector<study::FieldSize>& sizes) {
    Json list = Json::array();
    for (const study::FieldSize& size : sizes) {
        list.push_back(std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    return list;
}

} // namespace

Json planRecord(const study::StudyPlan& plan, std::int32_t frameMs) {
    const study::SweepPlan& sweep = plan.sweep;
    // Only this copy loses its part, so the field count below is that of the whole sweep and the
    // parts of a split sweep share one record.
    study::SweepPlan whole = sweep;
    whole.part = study::Part{};
    Json record;
    record["speed"] = seriesRecord(sweep.speed);
    record["crystals"] = seriesRecord(sweep.crystals);
    record["pause"] = seriesRecord(sweep.pause);
    record["update"] = namesRecord(sweep.updates, UPDATE_RULE_NAMES);
    record["size"] = sizesRecord(sweep.sizes);
    record["edges"] = namesRecord(sweep.edges, EDGES_NAMES);
    record["nucleation"] = namesRecord(sweep.nucleations, NUCLEATION_NAMES);
    record["attempts"] = seriesRecord(sweep.attempts);
    record["delays"] = namesRecord(sweep.delays, DELAY_NAMES);
    record["seed"] = seriesRecord(sweep.seed);
    record["named"] = {{"fields", sweep.namesFields},
                       {"update", sweep.namesUpdateRule},
                       {"size", sweep.namesSize},
                       {"edges", sweep.namesEdges},
                       {"nucleation", sweep.namesNucleation},
                       {"attempts", sweep.namesAttempts},
                       {"delays", sweep.namesDelays}};
    record["runs"] = plan.runs;
    // A plan without a step limit gets null instead of the marker number used inside the program.
    record["stop_after"] = plan.stopAfter == NO_STEP_LIMIT ? Json() : Json(plan.stopAfter);
    record["every"] = plan.every;
    record["frame_ms"] = frameMs;
    record["fields"] = study::Sweep(whole).fieldCount();
    return record;
}

// dump() without arguments adds no white space and keeps the keys in the order they were inserted,
// so adding, renaming or moving a key changes the identity of every plan.
std::string planIdentity(const Json& record) { return output::sha256Of(record.dump()); }

} // namespace kristall::runner
