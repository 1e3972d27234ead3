#include "simulation.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace kristall {

namespace {

// A crystal's grey level is drawn from GREY_LEVEL_COUNT levels starting at DARKEST_GREY: 25 to
// 224, so no crystal is as black as the frame or as white as the free field.
constexpr std::int32_t GREY_LEVEL_COUNT = 200;
constexpr std::int32_t DARKEST_GREY = 25;

// A setting is stored as the low 8 bits of its field's value; within the ranges nothing is lost.
std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(value); }

} // namespace

void MARKIEREN(Picture& picture, std::int32_t X, std::int32_t Y, std::uint8_t GRAU) {
    picture.set(X, Y, pixelOf(greyColour(GRAU)));
}

void SETZEN(SimulationState& state, Picture& picture, CrystalNumber NR) {
    assert(NR == state.KNR + 1 && NR <= state.KANZ);
    const std::int32_t X = state.random.draw(state.KFELD.width());
    const std::int32_t Y = state.random.draw(state.KFELD.height());
    TFELD& cell = cellAt(state, X, Y);
    if (isCrystallised(cell)) {
        return;
    }
    ++state.ANZAHL;
    ++state.KNR;
    // Within the capacity the run start reserved: no allocation.
    state.seeds.push_back({X, Y, state.SCHRITT});
    TV& speeds = state.VK.emplace_back();
    if (state.delays == DelayLaw::PerCrystal) {
        speeds.fill(static_cast<std::int8_t>(state.random.draw(state.SPEEDANZ)));
    } else {
        for (std::int8_t& speed : speeds) {
            speed = static_cast<std::int8_t>(state.random.draw(state.SPEEDANZ));
        }
    }
    cell.NR = NR;
    state.front.add(X, Y);
    const auto grey = static_cast<std::uint8_t>(state.random.draw(GREY_LEVEL_COUNT) + DARKEST_GREY);
    state.GRAU.push_back(grey);
    MARKIEREN(picture, X, Y, grey);
    startCountdowns(cell, speeds);
}

void trySeeds(SimulationState& state, Picture& picture, std::uint32_t tries) {
    for (std::uint32_t made = 0; made < tries && state.KNR < state.KANZ; ++made) {
        SETZEN(state, picture, state.KNR + 1);
    }
}

namespace {

// Empties a per-crystal table to its unused entry 0 and makes room for entries 1 to crystals.
template <class Entry> void prepareCrystalTable(std::vector<Entry>& table, std::size_t crystals) {
    table.assign(1, Entry{});
    table.reserve(crystals + 1);
}

} // namespace

void startRun(SimulationState& state, Surroundings& surroundings) {
    const Settings settings = surroundings.readSettings();
    assert(SPEED_RANGE.contains(settings.speed));
    assert(settings.crystalCount >= 1 && settings.crystalCount <= MAX_CRYSTALS);
    assert(PAUSE_RANGE.contains(settings.pause));
    assert(state.shape.valid());
    assert(state.ATTEMPTS >= 1 && state.ATTEMPTS <= MAX_ATTEMPTS);
    state.SPEEDANZ = lowByte(settings.speed);
    state.KANZ = static_cast<std::uint32_t>(settings.crystalCount);
    state.PAUSE = lowByte(settings.pause);

    if (state.KFELD.shape() != state.shape) {
        state.KFELD.reshape(state.shape);
        state.front.reshape(state.shape.width, state.shape.height);
    }
    state.ANZAHL = 0;
    state.ALLE = state.KFELD.cellCount();

    // A run seeds at most one crystal per cell.
    const auto seedable = std::min<std::size_t>(state.KANZ, static_cast<std::size_t>(state.ALLE));
    prepareCrystalTable(state.VK, seedable);
    prepareCrystalTable(state.GRAU, seedable);
    prepareCrystalTable(state.seeds, seedable);

    const auto countdown = static_cast<std::int8_t>(state.SPEEDANZ);
    TFELD freeCell{NO_CRYSTAL, 0, 0, 0, 0};
    startCountdowns(freeCell, TV{countdown, countdown, countdown, countdown});
    std::fill(state.KFELD.begin(), state.KFELD.end(), freeCell);
    state.front.clear();
    state.KNR = 0;

    Picture& picture = surroundings.picture();
    picture.reset(state.shape.width, state.shape.height);
    // Before the first seeds, which are recorded as seeds of step 0.
    state.SCHRITT = 0;
    trySeeds(state, picture,
             state.nucleation == NucleationLaw::Saturation
                 ? state.KANZ
                 : static_cast<std::uint32_t>(state.ATTEMPTS));
    surroundings.setTimerEnabled(true);
}

} // namespace kristall
