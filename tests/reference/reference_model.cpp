/*
 * Grows crystals on a grid by scanning the whole field in each step, and compares the result with
 * the engine's state. WachsenButtonClick() clears the field, sets the first crystals and starts
 * the timer; KristallTimerTimer() then does one step per call and stops the timer when the field
 * is full. Both work on the one state s, and the order in which they draw random numbers is part
 * of the result. differences() puts that state beside a SimulationState and names the first thing
 * that differs.
 */
#include "reference_model.h"

#include <algorithm>
#include <string>

namespace kristall::reference {

// Columns lie one after another: in a field 4 high, cell (2, 1) is at 2 * 4 + 1 = 9. at() checks
// the index alone, so a CY past the height could land in the next column; callers have to keep the
// coordinates in range.
const ReferenceCell& ReferenceState::cell(std::int32_t CX, std::int32_t CY) const {
    return KFELD.at(static_cast<std::size_t>(CX) * static_cast<std::size_t>(shape.height) +
                    static_cast<std::size_t>(CY));
}

ReferenceCell& ReferenceModel::cell(std::int32_t CX, std::int32_t CY) {
    return const_cast<ReferenceCell&>(s.cell(CX, CY));
}

std::vector<bool>::reference ReferenceModel::claimedThisStep(std::int32_t CX, std::int32_t CY) {
    return claimedThisStep_.at(static_cast<std::size_t>(CX * s.shape.height + CY));
}

void ReferenceModel::MARKIEREN(std::int32_t MX, std::int32_t MY, std::uint8_t GRAU) {
    // Puts the same value in three bytes: 25 gives 0x191919.
    const Colour colour = ((Colour{GRAU} * 256 + GRAU) * 256) + GRAU;
    surroundings_.picture().set(MX, MY, pixelOf(colour));
}

void ReferenceModel::SETZEN(std::uint32_t CRYSTAL) {
    const std::int32_t SX = s.random.draw(s.shape.width);
    const std::int32_t SY = s.random.draw(s.shape.height);
    ReferenceCell& C = cell(SX, SY);
    // A taken cell costs the two draws and the attempt is lost, with KNR unchanged, so the same
    // number is tried next time.
    if (C.KRISTALL) {
        return;
    }
    s.ANZAHL = s.ANZAHL + 1;
    s.KNR = s.KNR + 1;
    // Crystal numbers start at 1 and index VK directly, so crystal 1 needs two entries; max keeps
    // the list from shrinking.
    s.VK.resize(std::max<std::size_t>(s.VK.size(), CRYSTAL + 1));
    // One draw here against four in the other branch, so the law chosen also shifts the random
    // numbers that follow.
    if (s.delays == DelayLaw::PerCrystal) {
        const auto SPEED = static_cast<std::int8_t>(s.random.draw(s.SPEEDANZ));
        for (std::size_t J = 0; J < 4; ++J) {
            s.VK.at(CRYSTAL).at(J) = SPEED;
        }
    } else {
        for (std::size_t J = 0; J < 4; ++J) {
            s.VK.at(CRYSTAL).at(J) = static_cast<std::int8_t>(s.random.draw(s.SPEEDANZ));
        }
    }
    C.NR = CRYSTAL;
    C.KRISTALL = true;
    C.NEU = true;
    C.GRAU = static_cast<std::uint8_t>(s.random.draw(200) + 25);
    MARKIEREN(SX, SY, C.GRAU);
    C.V1 = s.VK.at(CRYSTAL).at(0);
    C.V2 = s.VK.at(CRYSTAL).at(1);
    C.V3 = s.VK.at(CRYSTAL).at(2);
    C.V4 = s.VK.at(CRYSTAL).at(3);
}

void ReferenceModel::WachsenButtonClick() {
    s.ANZAHL = 0;
    s.ALLE = s.shape.width * s.shape.height;
    const Settings settings = surroundings_.readSettings();
    s.SPEEDANZ = static_cast<std::uint8_t>(settings.speed);
    s.KANZ = static_cast<std::uint32_t>(settings.crystalCount);
    s.PAUSE = static_cast<std::uint8_t>(settings.pause);
    s.KFELD.assign(static_cast<std::size_t>(s.ALLE), ReferenceCell{});
    claimedThisStep_.assign(static_cast<std::size_t>(s.ALLE), false);
    for (X = 0; X <= s.shape.width - 1; ++X) {
        for (Y = 0; Y <= s.shape.height - 1; ++Y) {
            ReferenceCell& C = cell(X, Y);
            C.KRISTALL = false;
            C.NEU = false;
            C.GRAU = 0;
            C.V1 = static_cast<std::int8_t>(s.SPEEDANZ);
            C.V2 = static_cast<std::int8_t>(s.SPEEDANZ);
            C.V3 = static_cast<std::int8_t>(s.SPEEDANZ);
            C.V4 = static_cast<std::int8_t>(s.SPEEDANZ);
        }
    }
    s.KNR = 0;
    surroundings_.picture().reset(s.shape.width, s.shape.height);
    // These are attempts and not crystals: one that hits a taken cell sets nothing, so KNR can end
    // below KANZ.
    const std::int64_t TRIES =
        s.nucleation == NucleationLaw::Saturation ? std::int64_t{s.KANZ} : std::int64_t{s.ATTEMPTS};
    for (std::int64_t TRY = 1; TRY <= TRIES; ++TRY) {
        if (s.KNR < s.KANZ) {
            SETZEN(s.KNR + 1);
        }
    }
    s.SCHRITT = 0;
    surroundings_.setTimerEnabled(true);
}

// Takes the neighbour for the crystal of C. The new cell's countdowns start afresh from VK, since
// those in C have already been running down.
void ReferenceModel::claim(ReferenceCell& C, std::int32_t NX, std::int32_t NY) {
    ReferenceCell& N = cell(NX, NY);
    N.KRISTALL = true;
    s.ANZAHL = s.ANZAHL + 1;
    N.NR = C.NR;
    N.NEU = true;
    N.GRAU = C.GRAU;
    MARKIEREN(NX, NY, C.GRAU);
    NR = C.NR;
    N.V1 = s.VK.at(NR).at(0);
    N.V2 = s.VK.at(NR).at(1);
    N.V3 = s.VK.at(NR).at(2);
    N.V4 = s.VK.at(NR).at(3);
    claimedThisStep(NX, NY) = true;
}

void ReferenceModel::tryNeighbour(ReferenceCell& C, std::int8_t V, std::int32_t NX,
                                  std::int32_t NY) {
    const std::int32_t W = s.shape.width;
    const std::int32_t H = s.shape.height;
    if (NX < 0 || NX > W - 1 || NY < 0 || NY > H - 1) {
        if (s.shape.edges == Edges::Closed) {
            return;
        }
        // Adding the size first keeps the remainder from being negative: in a width of 5, NX = -1
        // becomes 4 and NX = 5 becomes 0.
        NX = (NX + W) % W;
        NY = (NY + H) % H;
    }
    // A direction fires in the step its countdown is 0; afterwards it goes below zero and does not
    // fire again.
    if (V == 0 && !cell(NX, NY).KRISTALL) {
        claim(C, NX, NY);
    }
}

void ReferenceModel::KristallTimerTimer() {
    s.SCHRITT = s.SCHRITT + 1;
    if (s.nucleation == NucleationLaw::Continuous && s.SCHRITT % s.PAUSE == 0) {
        for (std::int32_t TRY = 1; TRY <= s.ATTEMPTS; ++TRY) {
            if (s.KNR < s.KANZ) {
                SETZEN(s.KNR + 1);
            }
        }
    }
    // SETZEN() does not mark the cells it fills, so crystals set at the start of this step already
    // grow in it.
    std::fill(claimedThisStep_.begin(), claimedThisStep_.end(), false);
    for (X = 0; X <= s.shape.width - 1; ++X) {
        for (Y = 0; Y <= s.shape.height - 1; ++Y) {
            ReferenceCell& C = cell(X, Y);
            if (!C.NEU) {
                continue;
            }
            // The scan goes up in X and Y, so a cell claimed to the right or below can be reached
            // later in this same step. NextStep makes it wait; otherwise it is worked on at once.
            if (s.update == UpdateRule::NextStep && claimedThisStep(X, Y)) {
                continue;
            }
            tryNeighbour(C, C.V1, X, Y - 1);
            tryNeighbour(C, C.V2, X + 1, Y);
            tryNeighbour(C, C.V3, X, Y + 1);
            tryNeighbour(C, C.V4, X - 1, Y);
            // Lowered after the tries, so a countdown of 2 fires in the cell's third turn. Once
            // all four are below zero the cell has nothing left to do and leaves the front.
            C.V1 = static_cast<std::int8_t>(C.V1 - 1);
            C.V2 = static_cast<std::int8_t>(C.V2 - 1);
            C.V3 = static_cast<std::int8_t>(C.V3 - 1);
            C.V4 = static_cast<std::int8_t>(C.V4 - 1);
            if (C.V1 < 0 && C.V2 < 0 && C.V3 < 0 && C.V4 < 0) {
                C.NEU = false;
            }
        }
    }
    const std::string text = std::to_string(s.SCHRITT);
    surroundings_.showStepText(text);
    if (s.ANZAHL == s.ALLE) {
        surroundings_.setTimerEnabled(false);
    }
}

namespace {

// What differs in cell (x, y), or nullptr.
const char* cellDifference(const SimulationState& engine, const ReferenceState& reference,
                           std::int32_t x, std::int32_t y) {
    const TFELD& mine = cellAt(engine, x, y);
    const ReferenceCell& theirs = reference.cell(x, y);
    if (crystalOf(mine) != (theirs.KRISTALL ? theirs.NR : NO_CRYSTAL)) {
        return "crystal";
    }
    if (mine.V1 != theirs.V1 || mine.V2 != theirs.V2 || mine.V3 != theirs.V3 ||
        mine.V4 != theirs.V4) {
        return "countdowns";
    }
    if (engine.front.contains(x, y) != theirs.NEU) {
        return "front";
    }
    // The engine keeps one grey per crystal, the reference one per cell.
    if (theirs.KRISTALL && engine.GRAU.at(theirs.NR) != theirs.GRAU) {
        return "grey";
    }
    return nullptr;
}

} // namespace

// Returns an empty text when both agree. The shape comes first because the loops use the
// reference's coordinates on the engine's cells.
std::string differences(const SimulationState& engine, const ReferenceState& reference) {
    if (engine.KFELD.shape() != reference.shape) {
        return "field shape";
    }
    std::int32_t onFront = 0;
    for (std::int32_t x = 0; x < reference.shape.width; ++x) {
        for (std::int32_t y = 0; y < reference.shape.height; ++y) {
            if (const char* difference = cellDifference(engine, reference, x, y)) {
                return std::string(difference) + " at " + std::to_string(x) + ", " +
                       std::to_string(y);
            }
            onFront += reference.cell(x, y).NEU ? 1 : 0;
        }
    }
    if (engine.front.count() != onFront) {
        return "front count " + std::to_string(engine.front.count()) + " for " +
               std::to_string(onFront) + " cells";
    }
    // Starts at 1, as number 0 is given to no crystal.
    for (std::uint32_t n = 1; n <= reference.KNR; ++n) {
        if (engine.VK.at(n) != reference.VK.at(n)) {
            return "speeds of crystal " + std::to_string(n);
        }
    }
    if (engine.KNR != reference.KNR || engine.KANZ != reference.KANZ ||
        engine.PAUSE != reference.PAUSE || engine.SPEEDANZ != reference.SPEEDANZ ||
        engine.ANZAHL != reference.ANZAHL || engine.ALLE != reference.ALLE ||
        engine.SCHRITT != reference.SCHRITT || engine.update != reference.update) {
        return "counters";
    }
    if (!(engine.random == reference.random)) {
        return "random sequence";
    }
    return {};
}

} // namespace kristall::reference
