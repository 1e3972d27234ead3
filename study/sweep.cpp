/*
 * Numbers the fields of a sweep and builds each one from its index alone, so no list of fields is
 * kept. The constructor copies the plan's series and works out how many fields its part holds.
 * fieldAt turns an index within the part into a number in the whole sweep, then splits that number
 * into one position per series. The label, the file tag and the tagged path all derive from the
 * Field it returns.
 */
#include "study/sweep.h"

#include "tables/field_label.h"

#include <functional>
#include <numeric>

namespace kristall::study {

namespace {

// The number of the whole sweep's fields, 0 to total - 1, that fall into part.
std::int64_t fieldsInPart(std::int64_t total, const Part& part) {
    // Parts are numbered from 1, and part p takes the numbers p - 1, p - 1 + count and so on.
    const std::int64_t first = part.number - 1;
    // Rounds up, so that a last incomplete round still counts. Ten fields in 3 parts give 12 / 3 =
    // 4, 11 / 3 = 3 and 10 / 3 = 3, together 10.
    return total <= first ? 0 : (total - first + part.count - 1) / part.count;
}

// The whole sweep's count of fields; the plan check refuses a sweep whose count 64 bits do not
// hold.
std::int64_t wholeFieldCount(const SweepPlan& plan) {
    const auto sizes = seriesSizes(plan);
    // This product has to cover the same series that fieldAt takes digits for; otherwise some
    // combinations would be left out or repeated.
    return std::reduce(sizes.begin(), sizes.end(), std::int64_t{1}, std::multiplies<>());
}

// A number taken apart into the digits of a mixed radix, lowest first: each call gives the next
// digit, in the base given.
class MixedRadixDigits {
public:
    explicit MixedRadixDigits(std::int64_t number)
        : rest_(number) {}

    // The base must not be 0, and the number must not be negative or the digit would be too.
    // Starting from 17, base 5 gives 2 and leaves 3; base 3 then gives 0 and leaves 1.
    std::int64_t next(std::int64_t base) {
        const std::int64_t digit = rest_ % base;
        rest_ /= base;
        return digit;
    }

    std::size_t nextIndex(std::int64_t base) { return static_cast<std::size_t>(next(base)); }

private:
    std::int64_t rest_;
};

} // namespace

// An empty optional marks a setting that is not to be named. Size and edges are decided separately
// although both come from shape.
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

// Built from the same named() settings as label(), so a setting shows up in both or in neither.
std::string Field::fileTag() const {
    return tables::fieldLabel(named(), seed, tables::IN_FILE_NAMES);
}

// count_ is computed from part_, which works because part_ is declared before it and members are
// initialised in declaration order.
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
    , count_(fieldsInPart(wholeFieldCount(plan), part_)) {}

// For part 2 of 3, indexes 0, 1 and 2 become fields 1, 4 and 7 of the whole sweep. The index must
// lie in 0 to fieldCount() - 1; past the whole sweep's end the leftover is dropped and earlier
// fields come round again.
Field Sweep::fieldAt(std::int64_t index) const {
    // The whole sweep's field number: the seed changes fastest, the speed slowest.
    MixedRadixDigits digits(part_.number - 1 + index * part_.count);
    // The order of these calls is the order of the fields, since each one consumes its digit.
    // Moving a line would renumber the fields and change which ones a part holds. Delays, attempts
    // and nucleation vary between the seed and the edges.
    const std::int64_t seed = digits.next(seed_.size());
    const std::size_t delays = digits.nextIndex(std::ssize(delays_));
    const std::int64_t attempts = digits.next(attempts_.size());
    const std::size_t nucleation = digits.nextIndex(std::ssize(nucleations_));
    const std::size_t edges = digits.nextIndex(std::ssize(edges_));
    const std::size_t size = digits.nextIndex(std::ssize(sizes_));
    const std::size_t update = digits.nextIndex(std::ssize(updates_));
    const std::int64_t pause = digits.next(pause_.size());
    const std::int64_t crystals = digits.next(crystals_.size());
    const std::int64_t speed = digits.next(speed_.size());
    Field field;
    // The digits are positions in the series; at() turns them into the values themselves.
    field.settings = {static_cast<int>(speed_.at(speed)), static_cast<int>(crystals_.at(crystals)),
                      static_cast<int>(pause_.at(pause))};
    field.update = updates_[update];
    field.namesUpdateRule = namesUpdateRule_;
    const FieldSize& fieldSize = sizes_[size];
    field.shape = {fieldSize.width, fieldSize.height, edges_[edges]};
    field.namesSize = namesSize_;
    field.namesEdges = namesEdges_;
    field.nucleation = nucleations_[nucleation];
    field.namesNucleation = namesNucleation_;
    field.attempts = static_cast<std::int32_t>(attempts_.at(attempts));
    field.namesAttempts = namesAttempts_;
    field.delays = delays_[delays];
    field.namesDelays = namesDelays_;
    field.seed = static_cast<std::uint32_t>(seed_.at(seed));
    return field;
}

std::string withFieldTag(const std::string& path, const std::string& tag) {
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = path.rfind('.');
    // A dot at or before the name's start is no extension: "v1.2/out" and "v1.2/.out" get the tag
    // at the end, while "a.tar.gz" gets it before ".gz".
    if (dot == std::string::npos || dot <= nameStart) {
        return path + "-" + tag;
    }
    return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

std::string fieldFilePath(const SweepPlan& plan, const std::string& path, const Field& field) {
    // When the plan does not name its fields, each field gets the same path back, so telling files
    // apart rests on namesFields.
    return plan.namesFields ? withFieldTag(path, field.fileTag()) : path;
}

} // namespace kristall::study
