#pragma once

// The three settings a run starts with, and the ranges their number fields allow.

namespace kristall {

struct SettingRange {
    int minimum;
    int maximum;
    int initial;

    constexpr bool contains(int value) const { return minimum <= value && value <= maximum; }
};

// "Max Speeddiff:": speeds are drawn from 0 to this value - 1.
inline constexpr SettingRange SPEED_RANGE{1, 20, 10};
// "Max. Anz. K-Punkte:": the largest number of crystals of a run.
inline constexpr SettingRange CRYSTAL_COUNT_RANGE{1, 200, 100};
// The largest number of crystals a run may be given without a window.
inline constexpr int MAX_CRYSTALS = 100'000'000;
// "Pause zw. KrisStart": a seed is tried every this many steps.
inline constexpr SettingRange PAUSE_RANGE{1, 20, 1};

// The values of the three number fields, each within its range above (the crystals up to
// MAX_CRYSTALS where no window shows the run).
struct Settings {
    int speed = SPEED_RANGE.initial;
    int crystalCount = CRYSTAL_COUNT_RANGE.initial;
    int pause = PAUSE_RANGE.initial;
};

} // namespace kristall
