#pragma once

// A study plan as a manifest records it: every setting as the plan check accepted it, and an
// identity that two commands share exactly when they play the same sweep, however it is split
// into parts and wherever its outputs go.

#include "study/plan.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kristall::runner {

// The plan's settings, in a fixed order of keys: each series as its ranges
// ({"first", "last", "step"}), each list of rules or laws by their names, the sizes as
// "WIDTHxHEIGHT", which settings the fields' names carry, the runs, the steps after which a run
// is cut (null: none), the frame interval and time, and the whole sweep's field count. The part
// and the threads are left out: they do not change what the whole sweep writes.
nlohmann::ordered_json planRecord(const study::StudyPlan& plan, std::int32_t frameMs);

// The SHA-256 of planRecord's compact text: the plan's identity.
std::string planIdentity(const nlohmann::ordered_json& record);

} // namespace kristall::runner
