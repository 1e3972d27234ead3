#include "study/sweep.h"

#include "tables/field_label.h"

namespace kristall::study {

namespace {

// The number of the whole sweep's fields, 0 to total - 1, that fall into part.
std::int64_t fieldsInPart(std::int64_t total, const Part& part) {
    const std::int64_t first = part.number - 1;
    return total <= first ? 0 : (total - first + part.count - 1) / part.count;
}

} // namespace

tables::FieldSettings Field::named() const {
    return {settings.speed,
            settings.crystalCount,
            settings.pause,
            namesUpdateRule ? std::optional(update) : std::nullopt,
            namesSize ? std::optional(tables::FieldSize{shape.width, shape.height}) : std::nullopt,
            namesEdges ? std::optional(static_cast<std::int64_t>(shape.edges)) : std::nullopt,
            namesNucleation ? std::optional(nucleation) : std::nullopt,
            namesAttempts ? std::optional(std::int64_t{attempts}) : std::nullopt,
            namesDelays ? std::optional(delays) : std::nullopt};
}

std::string Field::label() const { return tables::fieldLabel(named(), seed); }

std::string Field::fileTag() const {
    return tables::fieldLabel(named(), seed, tables::IN_FILE_NAMES);
}

Sweep::Sweep(const SweepPlan& plan)
    : speed_(plan.speed)
    , crystals_(plan.crystals)
    , pause_(plan.pause)
    , updates_(plan.updates)
    , namesUpdateRule_(plan.namesUpdateRule)
    , sizes_(plan.sizes)
    , namesSize_(plan.namesSize)
    , edges_(plan.edges)
    , namesEdges_(plan.namesEdges)
    , nucleations_(plan.nucleations)
    , namesNucleation_(plan.namesNucleation)
    , attempts_(plan.attempts)
    , namesAttempts_(plan.namesAttempts)
    , delays_(plan.delays)
    , namesDelays_(plan.namesDelays)
    , seed_(plan.seed)
    , part_(plan.part)
    ,
    // The plan check refuses a sweep whose fields a 64-bit count does not hold.
    count_(fieldsInPart(speed_.size() * crystals_.size() * pause_.size() *
                            static_cast<std::int64_t>(updates_.size()) *
                            static_cast<std::int64_t>(sizes_.size()) *
                            static_cast<std::int64_t>(edges_.size()) *
                            static_cast<std::int64_t>(nucleations_.size()) * attempts_.size() *
                            static_cast<std::int64_t>(delays_.size()) * seed_.size(),
                        part_)) {}

Field Sweep::fieldAt(std::int64_t index) const {
    std::int64_t whole = part_.number - 1 + index * part_.count;
    const std::int64_t seed = whole % seed_.size();
    whole /= seed_.size();
    const auto delayLaws = static_cast<std::int64_t>(delays_.size());
    const std::int64_t delays = whole % delayLaws;
    whole /= delayLaws;
    const std::int64_t attempts = whole % attempts_.size();
    whole /= attempts_.size();
    const auto nucleationLaws = static_cast<std::int64_t>(nucleations_.size());
    const std::int64_t nucleation = whole % nucleationLaws;
    whole /= nucleationLaws;
    const auto edgeKinds = static_cast<std::int64_t>(edges_.size());
    const std::int64_t edges = whole % edgeKinds;
    whole /= edgeKinds;
    const auto sizes = static_cast<std::int64_t>(sizes_.size());
    const std::int64_t size = whole % sizes;
    whole /= sizes;
    const auto rules = static_cast<std::int64_t>(updates_.size());
    const std::int64_t update = whole % rules;
    whole /= rules;
    const std::int64_t pause = whole % pause_.size();
    whole /= pause_.size();
    const std::int64_t crystals = whole % crystals_.size();
    whole /= crystals_.size();
    Field field;
    field.settings = {static_cast<int>(speed_.at(whole)), static_cast<int>(crystals_.at(crystals)),
                      static_cast<int>(pause_.at(pause))};
    field.update = updates_[static_cast<std::size_t>(update)];
    field.namesUpdateRule = namesUpdateRule_;
    const FieldSize& fieldSize = sizes_[static_cast<std::size_t>(size)];
    field.shape = {fieldSize.width, fieldSize.height, edges_[static_cast<std::size_t>(edges)]};
    field.namesSize = namesSize_;
    field.namesEdges = namesEdges_;
    field.nucleation = nucleations_[static_cast<std::size_t>(nucleation)];
    field.namesNucleation = namesNucleation_;
    field.attempts = static_cast<std::int32_t>(attempts_.at(attempts));
    field.namesAttempts = namesAttempts_;
    field.delays = delays_[static_cast<std::size_t>(delays)];
    field.namesDelays = namesDelays_;
    field.seed = static_cast<std::uint32_t>(seed_.at(seed));
    return field;
}

std::string withFieldTag(const std::string& path, const std::string& tag) {
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        return path + "-" + tag;
    }
    return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

std::string fieldFilePath(const SweepPlan& plan, const std::string& path, const Field& field) {
    return plan.namesFields ? withFieldTag(path, field.fileTag()) : path;
}

} // namespace kristall::study
