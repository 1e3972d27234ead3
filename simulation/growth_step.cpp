#include "simulation.h"

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>

namespace kristall {

namespace {

// The four countdowns V1..V4 of a cell, read as one 32-bit word: V1 in the lowest byte, as they
// lie in memory.
using Countdowns = std::uint32_t;
constexpr Countdowns ONES = 0x01010101U;
constexpr Countdowns SIGNS = 0x80808080U;
constexpr std::size_t COUNTDOWNS_OFFSET = offsetof(TFELD, V1);
static_assert(offsetof(TFELD, V2) == COUNTDOWNS_OFFSET + 1 &&
                  offsetof(TFELD, V3) == COUNTDOWNS_OFFSET + 2 &&
                  offsetof(TFELD, V4) == COUNTDOWNS_OFFSET + 3,
              "the countdowns lie side by side, V1 first");
static_assert(std::endian::native == std::endian::little, "V1 is the word's lowest byte");

// Whether any of the four bytes is 0. The classic test: a byte becomes 0x80 or more in
// (w - ONES) & ~w only below a borrow chain that starts at a zero byte, so the answer "some byte
// is 0" is exact, whichever bytes it marks.
constexpr bool anyZero(Countdowns w) { return ((w - ONES) & ~w & SIGNS) != 0; }

// Each byte lowered by 1 on its own, with no borrow from one byte into the next: every byte is
// first lifted to 0x80 or more, so subtracting 1 cannot borrow, and the top bits are put right
// afterwards.
constexpr Countdowns eachLowered(Countdowns w) { return ((w | SIGNS) - ONES) ^ (~w & SIGNS); }

constexpr std::int8_t countdown(Countdowns w, int direction) {
    return static_cast<std::int8_t>(w >> (8 * direction));
}

// The whole growth sweep of one step, in storage order over the front cells only. Kept in one
// object so that the field, the speed table and the picture stay in registers; ANZAHL and the
// changed rectangle are counted here and stored once at the end. A sweep of its own for a
// picture that notes its painted pixels keeps the noting out of the sweep that needs none, one
// of its own per update rule keeps the in-place sweep exactly as it is without the other, and one
// per kind of edges keeps the closed field's tests free of the wrapping.
enum class Painted { Unnoted, Noted };
template <Painted painted, UpdateRule rule, Edges edges> class Sweep {
public:
    Sweep(SimulationState& state, Picture& picture)
        : state_(state)
        , cells_(state.KFELD.data())
        , speeds_(state.VK.data())
        , greys_(state.GRAU.data())
        , pixels_(picture.data())
        , painted_(picture.painted())
        , claimed_(state.ANZAHL)
        , width_(state.KFELD.width())
        , height_(state.KFELD.height())
        , lastX_(state.KFELD.width() - 1)
        , lastY_(state.KFELD.height() - 1)
        , minX_(state.KFELD.width())
        , minY_(state.KFELD.height()) {}

    void run(Picture& picture) {
        if constexpr (rule == UpdateRule::InPlace) {
            state_.front.forEachInSweepOrder(
                [this](std::int32_t X, std::int32_t Y) { processFrontCell(X, Y); });
        } else {
            state_.front.forEachPresentInSweepOrder(
                [this](std::int32_t X, std::int32_t Y) { processFrontCell(X, Y); });
        }
        state_.ANZAHL = claimed_;
        if (minX_ <= maxX_) {
            picture.markChanged({minX_, minY_, maxX_ + 1, maxY_ + 1});
        }
    }

private:
    // One processing of a front cell: each direction whose countdown reads exactly 0 claims its
    // neighbour if that is there and free (up, right, down, left, in this order); then all four
    // countdowns fall by 1, and the cell leaves the front once all are negative. Claims write
    // other cells only, so the countdowns read at the start stay valid. (On a periodic field one
    // column or row wide, a cell is its own neighbour across the wrap: taken, so never claimed.)
    void processFrontCell(std::int32_t X, std::int32_t Y) {
        const std::int32_t index = X * height_ + Y;
        // Under next-step no cell arrives freshly written by its own claim, as cells ahead do in
        // place; the cell to the right is often on the front and is tried by the claims of this
        // cell either way. Fetching its line a column early took the cost per processed cell
        // of a default run from 1.17 to 1.10 times in-place's (kristall_bench,
        // BM_UpdateRulesPerProcessedCell).
        if constexpr (rule == UpdateRule::NextStep) {
            if (X < lastX_) {
                __builtin_prefetch(&cells_[index + height_]);
            }
        }
        TFELD& cell = cells_[index];
        Countdowns countdowns = 0;
        std::memcpy(&countdowns, &cell.V1, sizeof countdowns);

        // Most visits only count down. With no countdown at 0 nothing fires; each byte is then
        // 1 or more, or negative but above -20, so one subtraction lowers all four without a
        // borrow; and a front cell has a countdown of 0 or more, so one of 1 or more here, and
        // it stays on the front.
        if (!anyZero(countdowns)) {
            countdowns -= ONES;
            std::memcpy(&cell.V1, &countdowns, sizeof countdowns);
            return;
        }

        const CrystalNumber claimer = cell.NR;
        const std::int32_t columnStep = height_;
        if (countdown(countdowns, 0) == 0) {
            if (Y > 0) {
                claimIfFree(claimer, X, Y - 1, index - 1);
            } else if constexpr (edges == Edges::Periodic) {
                claimIfFree(claimer, X, lastY_, index + lastY_);
            }
        }
        if (countdown(countdowns, 1) == 0) {
            if (X < lastX_) {
                claimIfFree(claimer, X + 1, Y, index + columnStep);
            } else if constexpr (edges == Edges::Periodic) {
                claimIfFree(claimer, 0, Y, Y);
            }
        }
        if (countdown(countdowns, 2) == 0) {
            if (Y < lastY_) {
                claimIfFree(claimer, X, Y + 1, index + 1);
            } else if constexpr (edges == Edges::Periodic) {
                claimIfFree(claimer, X, 0, index - lastY_);
            }
        }
        if (countdown(countdowns, 3) == 0) {
            if (X > 0) {
                claimIfFree(claimer, X - 1, Y, index - columnStep);
            } else if constexpr (edges == Edges::Periodic) {
                claimIfFree(claimer, lastX_, Y, lastX_ * columnStep + Y);
            }
        }

        countdowns = eachLowered(countdowns);
        std::memcpy(&cell.V1, &countdowns, sizeof countdowns);
        if ((countdowns & SIGNS) == SIGNS) {
            state_.front.remove(X, Y);
        }
    }

    // The claimed cell is written in one store: the claimer's crystal and the countdowns at the
    // full speeds of that crystal. In place it enters the front at once, so the sweep reaches it
    // if it lies ahead; under NextStep it joins the front, which this sweep does not visit, while
    // its crystal already turns away later claims on it. Inlined by force: left to itself the
    // compiler calls it from the sweep that notes painted pixels, and noting then cost 8 % of a
    // default run instead of 5 % (kristall_bench, BM_EngineNotingPaintedPixels).
    [[gnu::always_inline]] void claimIfFree(CrystalNumber claimer, std::int32_t X, std::int32_t Y,
                                            std::int32_t index) {
        TFELD& cell = cells_[index];
        if (isCrystallised(cell)) {
            return;
        }
        TFELD claimed{claimer, 0, 0, 0, 0};
        startCountdowns(claimed, speeds_[claimer]);
        cell = claimed;
        ++claimed_;
        if constexpr (rule == UpdateRule::InPlace) {
            state_.front.add(X, Y);
        } else {
            state_.front.join(X, Y);
        }
        pixels_[static_cast<std::size_t>(width_) * static_cast<std::size_t>(Y) +
                static_cast<std::size_t>(X)] = greyPixel(greys_[claimer]);
        if constexpr (painted == Painted::Noted) {
            painted_.add(X, Y);
        }
        minX_ = std::min(minX_, X);
        maxX_ = std::max(maxX_, X);
        minY_ = std::min(minY_, Y);
        maxY_ = std::max(maxY_, Y);
    }

    SimulationState& state_;
    // The vectors' memory, held here: stores to the cells' one-byte countdowns may alias any
    // memory, so the vectors' own pointers would be read again after each of them.
    TFELD* cells_;
    const TV* speeds_;
    const std::uint8_t* greys_;
    Pixel* pixels_;
    PaintedPixels& painted_;
    std::int32_t claimed_;
    std::int32_t width_;  // the field's, the pixels from one picture row to the next
    std::int32_t height_; // the field's, the cells from one column to the next
    std::int32_t lastX_;
    std::int32_t lastY_;
    std::int32_t minX_;
    std::int32_t maxX_ = -1;
    std::int32_t minY_;
    std::int32_t maxY_ = -1;
};

// One growth step under one update rule. Each rule's step is a function of its own, never
// inlined into the choice between them, so that the compiler lays out the in-place step just as
// it did when there was no other rule: with both sweeps inlined side by side in one function,
// its register allocation changed and a default in-place run took 3.6 % more instructions
// (cachegrind).
template <UpdateRule rule, Edges edges>
[[gnu::noinline]] void stepUnder(SimulationState& state, Surroundings& surroundings) {
    Picture& picture = surroundings.picture();
    ++state.SCHRITT;

    if (state.nucleation == NucleationLaw::Continuous && state.SCHRITT % state.PAUSE == 0) {
        trySeeds(state, picture, static_cast<std::uint32_t>(state.ATTEMPTS));
    }

    // In place, the sweep works in storage order: a cell claimed below or to the right of the
    // cell in hand lies ahead and is processed in this very sweep, one claimed above or to the
    // left lies behind and waits for the next step. Under NextStep every claimed cell waits.
    // Visiting only the front cells, in the same order, gives the same result as testing every
    // cell of the field.
    if (picture.notesPaintedPixels()) {
        Sweep<Painted::Noted, rule, edges>(state, picture).run(picture);
    } else {
        Sweep<Painted::Unnoted, rule, edges>(state, picture).run(picture);
    }

    std::array<char, 12> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), state.SCHRITT);
    surroundings.showStepText({digits.data(), written.ptr});

    if (state.ANZAHL == state.ALLE) {
        surroundings.setTimerEnabled(false);
    }
}

} // namespace

void growthStep(SimulationState& state, Surroundings& surroundings) {
    assert(state.PAUSE >= 1 && "growthStep before the first startRun");
    const bool periodic = state.KFELD.edges() == Edges::Periodic;
    if (state.update == UpdateRule::InPlace) {
        if (periodic) {
            stepUnder<UpdateRule::InPlace, Edges::Periodic>(state, surroundings);
        } else {
            stepUnder<UpdateRule::InPlace, Edges::Closed>(state, surroundings);
        }
    } else if (periodic) {
        stepUnder<UpdateRule::NextStep, Edges::Periodic>(state, surroundings);
    } else {
        stepUnder<UpdateRule::NextStep, Edges::Closed>(state, surroundings);
    }
}

} // namespace kristall
