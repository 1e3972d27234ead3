#pragma once

// Which pixels of the picture were painted since a reader last took them.

#include "field_bits.h"

#include <cstdint>

namespace kristall {

// The picture fills this set only while asked to (Picture::notePaintedPixels): a reader that
// must know exactly which pixels changed, such as a movie, then looks at those few pixels
// instead of comparing every pixel of the changed rectangle. A reader takes the pixels row by
// row, the order the picture stores them in.
class PaintedPixels {
public:
    // An empty set for a picture of width x height pixels.
    void reshape(std::int32_t width, std::int32_t height) {
        rows_.reshape(height, width);
        all_ = false;
    }
    // Adding a pixel twice counts it once.
    void add(std::int32_t x, std::int32_t y) { rows_.add(y, x); }
    // Every pixel counts as painted until the set is cleared.
    void addAll() { all_ = true; }
    bool all() const { return all_; }

    // Calls visit(x, y) for every pixel painted, row by row from the top, each row from the
    // left, and leaves the set empty. Only for a set that does not hold all pixels.
    template <class Visit> void takeEach(Visit&& visit) {
        rows_.takeEach([&visit](std::int32_t y, std::int32_t x) { visit(x, y); });
    }
    void clear() {
        rows_.clear();
        all_ = false;
    }

private:
    // Noted by rows although the engine paints column by column: the 32 KiB of words stay in
    // the first-level cache either way, and a reader then takes them as they are. Noting by
    // columns and turning them into rows when taken cost a default run 5 % for the noting and
    // its movie 0.37 of the run with a frame every 10th step; by rows it is 3.5 % and 0.32
    // (kristall_bench BM_EngineNotingPaintedPixels, kristall_bench_movie).
    FieldBits rows_;
    bool all_ = false;
};

} // namespace kristall
