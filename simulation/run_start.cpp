#include "simulation.h"

#include <cassert>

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

void SETZEN(SimulationState& state, Picture& picture, std::uint8_t NR) {
    assert(NR >= 1 && NR <= MAXSTART);
    const std::int32_t X = state.random.draw(GROESSE);
    const std::int32_t Y = state.random.draw(GROESSE);
    TFELD& cell = cellAt(state, X, Y);
    if (cell.KRISTALL) {
        return;
    }
    ++state.ANZAHL;
    ++state.KNR;
    state.seeds[NR] = {X, Y, state.SCHRITT};
    TV& speeds = state.VK[NR];
    for (std::int8_t& speed : speeds) {
        speed = static_cast<std::int8_t>(state.random.draw(state.SPEEDANZ));
    }
    cell.NR = NR;
    cell.KRISTALL = true;
    cell.NEU = true;
    state.front.add(X, Y);
    cell.GRAU = static_cast<std::uint8_t>(state.random.draw(GREY_LEVEL_COUNT) + DARKEST_GREY);
    MARKIEREN(picture, X, Y, cell.GRAU);
    startCountdowns(cell, speeds);
}

void startRun(SimulationState& state, Surroundings& surroundings) {
    state.ANZAHL = 0;
    state.ALLE = CELL_COUNT;

    const Settings settings = surroundings.readSettings();
    assert(SPEED_RANGE.contains(settings.speed));
    assert(CRYSTAL_COUNT_RANGE.contains(settings.crystalCount));
    assert(PAUSE_RANGE.contains(settings.pause));
    state.SPEEDANZ = lowByte(settings.speed);
    state.KANZ = lowByte(settings.crystalCount);
    state.PAUSE = lowByte(settings.pause);

    // A free cell's NR is left as it was: it is read only once the cell is seeded or claimed,
    // and both write it first.
    const auto countdown = static_cast<std::int8_t>(state.SPEEDANZ);
    for (auto& column : state.KFELD) {
        for (TFELD& cell : column) {
            cell.KRISTALL = false;
            cell.NEU = false;
            cell.GRAU = 0;
            startCountdowns(cell, TV{countdown, countdown, countdown, countdown});
        }
    }
    state.front.clear();
    state.KNR = 0;

    Picture& picture = surroundings.picture();
    picture.reset();
    // Before the first seed, which is recorded as a seed of step 0.
    state.SCHRITT = 0;
    SETZEN(state, picture, static_cast<std::uint8_t>(state.KNR + 1));
    surroundings.setTimerEnabled(true);
}

} // namespace kristall
