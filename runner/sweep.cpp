/*
 * Turns a field's index into its settings and seed, shares the indexes out among parts, and names
 * each field's files. Nothing is stored per field: a part's own number k becomes a sweep index
 * through partFieldIndex, and Sweep::fieldAt computes the field from that.
 */
#include "sweep.h"

namespace kristall::runner {

std::string Field::label() const {
    return std::to_string(settings.speed) + "/" + std::to_string(settings.crystalCount) + "/" +
           std::to_string(settings.pause) + " seed " + std::to_string(seed);
}

std::string Field::fileTag() const {
    return std::to_string(settings.speed) + "-" + std::to_string(settings.crystalCount) + "-" +
           std::to_string(settings.pause) + "-seed-" + std::to_string(seed);
}

Sweep::Sweep(const RunnerOptions& options)
    : speed_(options.speed)
    , crystals_(options.crystals)
    , pause_(options.pause)
    , seed_(options.seed)
    ,
    // At most 20 * 200 * 20 * 2^32 fields: well within 64 bits.
    count_(speed_.size() * crystals_.size() * pause_.size() * seed_.size()) {}

// Reads index as a number with mixed digits, the seed being the lowest. With 3 seeds, 2 pauses and
// 2 crystal counts, index 10 gives seed 1, pause 1, crystals 1 and speed 0, each an offset from
// its range's first value. The index is not checked: it must be at least 0 and below fieldCount().
Field Sweep::fieldAt(std::int64_t index) const {
    const std::int64_t seed = index % seed_.size();
    index /= seed_.size();
    const std::int64_t pause = index % pause_.size();
    index /= pause_.size();
    const std::int64_t crystals = index % crystals_.size();
    index /= crystals_.size();
    Field field;
    field.settings = {static_cast<int>(speed_.first + index),
                      static_cast<int>(crystals_.first + crystals),
                      static_cast<int>(pause_.first + pause)};
    field.seed = static_cast<std::uint32_t>(seed_.first + seed);
    return field;
}

// Rounds up the division of what is left from the part's first field on. Part 3 of 4 of 10 fields
// holds (10 - 2 + 3) / 4 = 2 of them, indexes 2 and 6; of 2 fields it holds none.
std::int64_t partFieldCount(std::int64_t fieldCount, SweepPart part) {
    const std::int64_t firstIndex = part.number - 1;
    return fieldCount > firstIndex ? (fieldCount - firstIndex + part.count - 1) / part.count : 0;
}

std::int64_t partFieldIndex(SweepPart part, std::int64_t k) {
    return part.number - 1 + k * part.count;
}

std::string withFieldTag(const std::string& path, const std::string& tag) {
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string::size_type dot = path.rfind('.');
    // The last dot may lie in a folder's name, as in "a.b/out", or start the file's name, as in
    // ".out". Neither begins an extension, so the tag goes at the end.
    if (dot == std::string::npos || dot <= nameStart) {
        return path + "-" + tag;
    }
    return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

std::string fieldFilePath(const RunnerOptions& options, const std::string& path,
                          const Field& field) {
    return options.sweep ? withFieldTag(path, field.fileTag()) : path;
}

} // namespace kristall::runner
