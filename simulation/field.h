#pragma once

// The crystal field and the crystal speed table: fixed sizes, fixed widths.

#include <array>
#include <cstdint>

namespace kristall {

// Side of the square field; both indices run from 0 to GROESSE - 1.
inline constexpr std::int16_t GROESSE = 500;
// Number of cells of the field (the value of ALLE once a run has started).
inline constexpr std::int32_t CELL_COUNT = std::int32_t{GROESSE} * GROESSE;
// Entries of the crystal speed table; crystal numbers run from 1 to MAXSTART.
inline constexpr std::uint8_t MAXSTART = 200;

// One cell. Eight one-byte fields, in this order; the countdowns V1..V4 belong to the directions
// up, right, down, left.
struct TFELD {
    bool KRISTALL;     // the cell belongs to a crystal
    bool NEU;          // the cell is on the growth front (implies KRISTALL)
    std::uint8_t GRAU; // grey level of the cell's crystal
    std::uint8_t NR;   // number of the cell's crystal
    std::int8_t V1;    // countdown for growth up,    into (X, Y - 1)
    std::int8_t V2;    // countdown for growth right, into (X + 1, Y)
    std::int8_t V3;    // countdown for growth down,  into (X, Y + 1)
    std::int8_t V4;    // countdown for growth left,  into (X - 1, Y)
};
static_assert(sizeof(TFELD) == 8, "a cell is eight one-byte fields");

// Crystal numbers start at 1; 0 stands for no crystal.
inline constexpr std::uint8_t NO_CRYSTAL = 0;

// The number of the crystal that a cell belongs to, NO_CRYSTAL for a free cell. A free cell's NR
// is whatever an earlier run left there and means nothing.
constexpr std::uint8_t crystalOf(const TFELD& cell) { return cell.KRISTALL ? cell.NR : NO_CRYSTAL; }

// The four speeds of a crystal, in the direction order up, right, down, left: entry i - 1 is the
// start value of countdown Vi.
using TV = std::array<std::int8_t, 4>;

// KFELD[X][Y] is the cell in picture column X and row Y. The cells of one column lie together,
// Y varying fastest, so a loop with X outside and Y inside walks the field in storage order.
using TKFELD = std::array<std::array<TFELD, GROESSE>, GROESSE>;
static_assert(sizeof(TKFELD) == sizeof(TFELD) * CELL_COUNT, "the field is one dense block");

// VK[n] holds the speeds of crystal n. Entry 0 is never used, so that crystal numbers 1 to
// MAXSTART index the table directly.
using TVK = std::array<TV, MAXSTART + 1>;

// Starts a cell's four countdowns at its crystal's speeds.
constexpr void startCountdowns(TFELD& cell, const TV& speeds) {
    cell.V1 = speeds[0];
    cell.V2 = speeds[1];
    cell.V3 = speeds[2];
    cell.V4 = speeds[3];
}

// Position of cell (X, Y) in storage order.
constexpr std::int32_t cellIndex(std::int32_t X, std::int32_t Y) { return X * GROESSE + Y; }

} // namespace kristall
