/*
 * Gathers neighbour statistics of grains per setting, one run at a time. addGrain and addPair only
 * store; endRun does the work: it sorts the grains so that pairs can be matched by binary search,
 * sums over each grain's partners, then adds the inside grains to the setting's totals. Both
 * stores are emptied at the end of each run, so crystal numbers need to be distinct only within a
 * run.
 */
#include "report/grain_topology.h"

#include <algorithm>
#include <optional>

namespace kristall::report {
namespace {

// Where crystal is among grains sorted by crystal; nullopt when it is not.
std::optional<std::size_t> indexOf(const std::vector<TopologyGrain>& grains, std::int64_t crystal) {
    // The grains must already be sorted. lower_bound gives the first grain not below crystal,
    // which may be a later one, hence the equality test.
    const auto at = std::lower_bound(
        grains.begin(), grains.end(), crystal,
        [](const TopologyGrain& grain, std::int64_t wanted) { return grain.crystal < wanted; });
    if (at == grains.end() || at->crystal != crystal) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - grains.begin());
}

// Makes every per-n vector of topology long enough for n.
void makeRoomFor(SettingTopology& topology, std::size_t n) {
    // The three vectors grow together, so the length of one stands for all.
    if (topology.grainsWith.size() <= n) {
        topology.grainsWith.resize(n + 1);
        topology.relativeArea.resize(n + 1);
        topology.aboavWeaire.resize(n + 1);
    }
}

} // namespace

void GrainTopology::addGrain(const Setting& setting, const TopologyGrain& grain) {
    setting_ = setting;
    grains_.push_back(grain);
}

void GrainTopology::addPair(std::int64_t crystal, std::int64_t neighbour) {
    pairs_.push_back({crystal, neighbour});
}

void GrainTopology::endRun() {
    // Pairs are dropped here too, or they would be matched against the next run's grains.
    if (grains_.empty()) {
        pairs_.clear();
        return;
    }
    std::stable_sort(
        grains_.begin(), grains_.end(),
        [](const TopologyGrain& a, const TopologyGrain& b) { return a.crystal < b.crystal; });
    // Only the latest setting is compared, so a setting that came back after another would get a
    // second entry.
    if (settings_.empty() || settings_.back().setting != setting_) {
        settings_.push_back(SettingTopology{setting_, 0, 0, {}, {}, {}});
    }
    SettingTopology& topology = settings_.back();
    ++topology.runs;

    // Per grain: how many pairs it is in, and the sum of its partners' neighbour counts.
    std::vector<std::int64_t> partners(grains_.size());
    std::vector<std::int64_t> partnersNeighbours(grains_.size());
    for (const Pair& pair : pairs_) {
        const std::optional<std::size_t> a = indexOf(grains_, pair.crystal);
        const std::optional<std::size_t> b = indexOf(grains_, pair.neighbour);
        // A grain paired with itself would otherwise count as its own neighbour.
        if (!a || !b || *a == *b) {
            continue;
        }
        // A pair counts for both sides: if a has 3 neighbours and b has 5, a's sum gains 5 and b's
        // gains 3.
        ++partners[*a];
        ++partners[*b];
        partnersNeighbours[*a] += grains_[*b].neighbours;
        partnersNeighbours[*b] += grains_[*a].neighbours;
    }

    std::int64_t cells = 0;
    for (const TopologyGrain& grain : grains_) {
        cells += grain.area;
    }
    const double meanArea = static_cast<double>(cells) / static_cast<double>(grains_.size());
    for (std::size_t i = 0; i < grains_.size(); ++i) {
        const TopologyGrain& grain = grains_[i];
        // Border grains are skipped only now, after the pairs have used their neighbour counts and
        // the mean their areas. A negative count would turn into a huge index in the cast below.
        if (grain.borderEdges != 0 || grain.neighbours < 0) {
            continue;
        }
        const auto n = static_cast<std::size_t>(grain.neighbours);
        makeRoomFor(topology, n);
        ++topology.grainsWith[n];
        ++topology.insideGrains;
        // When no grain has cells, the grain is still counted in grainsWith but gives no relative
        // area.
        if (meanArea > 0) {
            topology.relativeArea[n].add(static_cast<double>(grain.area) / meanArea);
        }
        if (n >= 1 && partners[i] > 0) {
            // The mean is taken over the partners found, not over n, so a left-out pair does not
            // pull it down: with n = 4 and three partners summing to 18, it is 6 and the value
            // added is 24.
            const double meanOfNeighbours =
                static_cast<double>(partnersNeighbours[i]) / static_cast<double>(partners[i]);
            topology.aboavWeaire[n].add(static_cast<double>(n) * meanOfNeighbours);
        }
    }
    grains_.clear();
    pairs_.clear();
}

} // namespace kristall::report
