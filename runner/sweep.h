#pragma once

// The fields of a sweep: every combination of the settings and seeds asked for, in a fixed order.

#include "options.h"

#include <cstdint>
#include <string>

namespace kristall::runner {

// One field: three settings and the seed of its random sequence.
struct Field {
    Settings settings;
    std::uint32_t seed = 0;

    // "10/100/1 seed 7": how run lines and plots name the field.
    std::string label() const;
    // "10-100-1-seed-7": how file names carry the field.
    std::string fileTag() const;
};

class Sweep {
public:
    explicit Sweep(const RunnerOptions& options);

    // Speed varies slowest, then crystals, then pause; the seed fastest.
    std::int64_t fieldCount() const { return count_; }
    Field fieldAt(std::int64_t index) const;

private:
    ValueRange speed_;
    ValueRange crystals_;
    ValueRange pause_;
    ValueRange seed_;
    std::int64_t count_;
};

// Field i of a sweep belongs to part (i mod N) + 1 of N: round robin, so that slow and fast
// settings spread evenly over the parts, and the N parts together hold every field once.
// How many of fieldCount fields part holds:
std::int64_t partFieldCount(std::int64_t fieldCount, SweepPart part);
// The sweep's index of part's field number k (0 <= k < partFieldCount()).
std::int64_t partFieldIndex(SweepPart part, std::int64_t k);

// path with "-" + tag before its extension: "out.png" -> "out-10-100-1-seed-7.png". An extension
// is a dot in the last path component that does not start it.
std::string withFieldTag(const std::string& path, const std::string& tag);

// Where one of field's files goes: path as given for a single field, tagged in a sweep.
std::string fieldFilePath(const RunnerOptions& options, const std::string& path,
                          const Field& field);

} // namespace kristall::runner
