#pragma once

// The fields of a sweep: every combination of the settings and seeds asked for, in a fixed order,
// or one part of them.

#include "simulation/laws.h"
#include "study/plan.h"
#include "tables/field_label.h"

#include <cstdint>
#include <string>

namespace kristall::study {

// One field: three settings, the update rule, the field's shape and the seed of its random
// sequence.
struct Field {
    Settings settings;
    UpdateRule update = UpdateRule::InPlace;
    FieldShape shape = DEFAULT_SHAPE;
    NucleationLaw nucleation = NucleationLaw::Continuous;
    std::int32_t attempts = 1;
    DelayLaw delays = DelayLaw::PerDirection;
    // The rule, the size, the edges and the laws are named in the field's label, tag and tables.
    bool namesUpdateRule = false;
    bool namesSize = false;
    bool namesEdges = false;
    bool namesNucleation = false;
    bool namesAttempts = false;
    bool namesDelays = false;
    std::uint32_t seed = 0;

    // "10/100/1 seed 7", or "10/100/1 next-step 256x256 periodic seed 7" with the rule, size and
    // edges named: how run lines name the field.
    std::string label() const;
    // "10-100-1-seed-7", or "10-100-1-next-step-256x256-periodic-seed-7": how file names carry
    // the field.
    std::string fileTag() const;

private:
    tables::FieldSettings named() const;
};

class Sweep {
public:
    explicit Sweep(const SweepPlan& plan);

    // The fields of the plan's part, numbered 0 to fieldCount() - 1 in the whole sweep's order:
    // speed varies slowest, then crystals, pause, the update rule, the size and the edges; the
    // seed fastest.
    std::int64_t fieldCount() const { return count_; }
    Field fieldAt(std::int64_t index) const;

private:
    ValueSeries speed_;
    ValueSeries crystals_;
    ValueSeries pause_;
    std::vector<UpdateRule> updates_;
    bool namesUpdateRule_;
    std::vector<FieldSize> sizes_;
    bool namesSize_;
    std::vector<Edges> edges_;
    bool namesEdges_;
    std::vector<NucleationLaw> nucleations_;
    bool namesNucleation_;
    ValueSeries attempts_;
    bool namesAttempts_;
    std::vector<DelayLaw> delays_;
    bool namesDelays_;
    ValueSeries seed_;
    Part part_;
    std::int64_t count_;
};

// path with "-" + tag before its extension: "out.png" -> "out-10-100-1-seed-7.png". An extension
// is a dot in the last path component that does not start it.
std::string withFieldTag(const std::string& path, const std::string& tag);

// Where one of field's files goes: path as given for a single field, tagged when the plan names
// its fields.
std::string fieldFilePath(const SweepPlan& plan, const std::string& path, const Field& field);

} // namespace kristall::study
