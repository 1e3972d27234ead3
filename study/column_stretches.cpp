#include "study/column_stretches.h"

#include <cstddef>

namespace kristall::study {

void cutColumn(const FieldColumn& column, std::uint8_t crystals, ColumnStretches& stretches) {
    const auto counted = [crystals](std::uint8_t number) {
        return number <= crystals ? number : NO_CRYSTAL;
    };
    std::uint8_t number = crystalOf(column[0]);
    stretches.first[0] = 0;
    stretches.crystal[0] = counted(number);
    std::size_t count = 1;
    // Every cell of the field passes here once per measure, and a column crosses only a few
    // crystals, in long stretches: the loop does no more per cell than compare its number with
    // its upper neighbour's, a branch that is almost never taken. Whether a number counts is
    // asked once per change of number, not per cell.
    for (std::int32_t Y = 1; Y < GROESSE; ++Y) {
        const std::uint8_t next = crystalOf(column[static_cast<std::size_t>(Y)]);
        if (next == number) {
            continue;
        }
        number = next;
        const std::uint8_t crystal = counted(next);
        if (crystal != stretches.crystal[count - 1]) {
            stretches.first[count] = Y;
            stretches.crystal[count] = crystal;
            ++count;
        }
    }
    stretches.first[count] = GROESSE;
    stretches.count = static_cast<std::int32_t>(count);
}

} // namespace kristall::study
