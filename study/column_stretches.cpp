#include "study/column_stretches.h"

#include <cstddef>

namespace kristall::study {

void cutColumn(const TFELD* column, std::int32_t height, CrystalNumber crystals,
               ColumnStretches& stretches) {
    const auto size = static_cast<std::size_t>(height);
    if (stretches.crystal.size() < size) {
        stretches.first.resize(size + 1);
        stretches.crystal.resize(size);
    }
    const auto counted = [crystals](CrystalNumber number) {
        return number <= crystals ? number : NO_CRYSTAL;
    };
    CrystalNumber number = crystalOf(column[0]);
    stretches.first[0] = 0;
    stretches.crystal[0] = counted(number);
    std::size_t count = 1;
    // Every cell of the field passes here once per measure, and a column crosses only a few
    // crystals, in long stretches: the loop does no more per cell than compare its number with
    // its upper neighbour's, a branch that is almost never taken. Whether a number counts is
    // asked once per change of number, not per cell.
    for (std::int32_t Y = 1; Y < height; ++Y) {
        const CrystalNumber next = crystalOf(column[static_cast<std::size_t>(Y)]);
        if (next == number) {
            continue;
        }
        number = next;
        const CrystalNumber crystal = counted(next);
        if (crystal != stretches.crystal[count - 1]) {
            stretches.first[count] = Y;
            stretches.crystal[count] = crystal;
            ++count;
        }
    }
    stretches.first[count] = height;
    stretches.count = static_cast<std::int32_t>(count);
}

} // namespace kristall::study
