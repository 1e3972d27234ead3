#include "report/grain_sizes.h"

#include <numeric>

namespace kristall::report {

void GrainSizes::addCrystal(const Row& row) {
    const RunKey run = row.runKey();
    if (!areas_.empty() && run != run_) {
        countRun();
    }
    if (areas_.empty()) {
        run_ = run;
        setting_ = row.setting();
    }
    areas_.push_back(row.whole[tables::CRYSTALS_TABLE.column("area")]);
}

void GrainSizes::finish() {
    if (!areas_.empty()) {
        countRun();
    }
}

void GrainSizes::countRun() {
    if (histograms_.empty() || histograms_.back().setting != setting_) {
        histograms_.push_back(GrainHistogram{setting_, 0, std::vector<std::int64_t>(BIN_COUNT)});
    }
    GrainHistogram& histogram = histograms_.back();
    const std::int64_t total = std::accumulate(areas_.begin(), areas_.end(), std::int64_t{0});
    if (total > 0) {
        // area / (total / count) / BIN_WIDTH in whole numbers, so that a bin's edge is exact.
        const auto count = static_cast<std::int64_t>(areas_.size());
        for (const std::int64_t area : areas_) {
            const auto bin = static_cast<std::size_t>(area * count * BINS_PER_MEAN / total);
            if (bin < BIN_COUNT) {
                ++histogram.binCounts[bin];
            }
        }
        histogram.crystals += static_cast<std::int64_t>(areas_.size());
    }
    areas_.clear();
}

} // namespace kristall::report
