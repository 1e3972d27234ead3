#include "study/topology.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <utility>

namespace kristall::study {

namespace {

constexpr std::uint64_t keyOf(CrystalNumber a, CrystalNumber b) {
    return std::uint64_t{std::min(a, b)} << 32 | std::max(a, b);
}

// Fibonacci hashing: the key times 2^64 / golden ratio, its top bits the slot.
constexpr std::uint64_t HASH_FACTOR = 0x9E3779B97F4A7C15ULL;
constexpr std::size_t FIRST_SLOTS = 1024;

} // namespace

std::size_t PairEdges::slotOf(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((key * HASH_FACTOR) >> shift_);
    while (slots_[slot].key != key && slots_[slot].key != 0) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void PairEdges::add(CrystalNumber a, CrystalNumber b, std::int32_t edges) {
    // At most half full, so that a search ends soon at an empty slot.
    if (2 * (used_.size() + 1) > slots_.size()) {
        grow();
    }
    const std::uint64_t key = keyOf(a, b);
    const std::size_t slot = slotOf(key);
    if (slots_[slot].key == 0) {
        slots_[slot].key = key;
        used_.push_back(static_cast<std::uint32_t>(slot));
    }
    slots_[slot].edges += edges;
}

void PairEdges::grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = std::max(FIRST_SLOTS, 2 * old.size());
    slots_.assign(size, Slot{});
    shift_ = 64 - std::countr_zero(size);
    std::vector<std::uint32_t> oldUsed = std::move(used_);
    used_.clear();
    used_.reserve(size / 2);
    for (const std::uint32_t slot : oldUsed) {
        const Slot& entry = old[slot];
        const std::size_t now = slotOf(entry.key);
        slots_[now] = entry;
        used_.push_back(static_cast<std::uint32_t>(now));
    }
}

void PairEdges::takeAll(std::vector<CrystalPair>& out) {
    out.clear();
    for (const std::uint32_t slot : used_) {
        Slot& entry = slots_[slot];
        out.push_back({static_cast<CrystalNumber>(entry.key >> 32),
                       static_cast<CrystalNumber>(entry.key & 0xFFFFFFFFU), entry.edges});
        entry = Slot{};
    }
    used_.clear();
}

void CrystalTopology::measure(const SimulationState& state) {
    startPass(measuredCrystals(state), state.KFELD.shape());
    pass_.run(state, crystals_,
              [this](std::int32_t X, const ColumnStretches& column, const ColumnStretches* left) {
                  addColumn(X, column, left);
              });
    finishPass(pass_);
}

void CrystalTopology::startPass(CrystalNumber crystals, const FieldShape& shape) {
    crystals_ = crystals;
    shape_ = shape;
    const std::size_t entries = static_cast<std::size_t>(crystals) + 1;
    if (contacts_.size() < entries) {
        contacts_.resize(entries);
    }
    std::fill(contacts_.begin(), contacts_.begin() + static_cast<std::ptrdiff_t>(entries),
              CrystalContacts{});
}

// The pass's work lies in cutting the columns (one look at each cell); what follows is done per
// stretch, and a column has few. Every edge between two cells is counted exactly once: an edge
// inside a column where one stretch ends and the next begins, an edge between columns X - 1
// and X on the rows where a stretch of each lies side by side; on a closed field an edge of the
// frame at a column's first and last row and along the whole of the first and last column; on a
// periodic field the edge between a column's last and first row, and (in finishPass) the edges
// between the last and the first column.
void CrystalTopology::addColumn(std::int32_t X, const ColumnStretches& column,
                                const ColumnStretches* left) {
    const auto count = static_cast<std::size_t>(column.count);
    const bool periodic = shape_.edges == Edges::Periodic;
    // A column on the field's side has its cells' outer edges on the frame; a field one column
    // wide has both.
    const std::int32_t framedSides =
        periodic ? 0 : (X == 0 ? 1 : 0) + (X == shape_.width - 1 ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        const CrystalNumber crystal = column.crystal[i];
        if (crystal == NO_CRYSTAL) {
            continue;
        }
        if (!periodic) {
            CrystalContacts& contacts = contacts_[crystal];
            contacts.border += (i == 0 ? 1 : 0) + (i + 1 == count ? 1 : 0);
            contacts.border += framedSides * (column.first[i + 1] - column.first[i]);
        }
        // Neighbouring stretches belong to different crystals, or one of them is free.
        if (i + 1 < count && column.crystal[i + 1] != NO_CRYSTAL) {
            found_.add(crystal, column.crystal[i + 1], 1);
        }
    }
    if (periodic && count > 1) {
        const CrystalNumber top = column.crystal[0];
        const CrystalNumber bottom = column.crystal[count - 1];
        if (top != bottom && top != NO_CRYSTAL && bottom != NO_CRYSTAL) {
            found_.add(top, bottom, 1);
        }
    }
    if (left != nullptr) {
        addSideBySide(*left, column);
    }
}

void CrystalTopology::addSideBySide(const ColumnStretches& left, const ColumnStretches& right) {
    std::size_t i = 0; // the stretch of the left column at row `from`
    std::size_t j = 0; // the stretch of the right column at row `from`
    std::int32_t from = 0;
    const std::int32_t height = shape_.height;
    while (from < height) {
        const std::int32_t to = std::min(left.first[i + 1], right.first[j + 1]);
        const CrystalNumber a = left.crystal[i];
        const CrystalNumber b = right.crystal[j];
        if (a != b && a != NO_CRYSTAL && b != NO_CRYSTAL) {
            found_.add(a, b, to - from);
        }
        if (left.first[i + 1] == to) {
            ++i;
        }
        if (right.first[j + 1] == to) {
            ++j;
        }
        from = to;
    }
}

void CrystalTopology::finishPass(const ColumnPass& pass) {
    // A field one column wide touches itself across its side edges: every row is one crystal
    // there, and addSideBySide counts no edge between a stretch and itself.
    if (shape_.edges == Edges::Periodic) {
        addSideBySide(pass.last(), pass.first());
    }
    found_.takeAll(pairs_);
    std::sort(pairs_.begin(), pairs_.end(), [](const CrystalPair& p, const CrystalPair& q) {
        return keyOf(p.crystal, p.neighbour) < keyOf(q.crystal, q.neighbour);
    });
    for (const CrystalPair& pair : pairs_) {
        ++contacts_[pair.crystal].neighbours;
        ++contacts_[pair.neighbour].neighbours;
        contacts_[pair.crystal].boundary += pair.edges;
        contacts_[pair.neighbour].boundary += pair.edges;
    }
}

std::int32_t CrystalTopology::sharedEdges(CrystalNumber a, CrystalNumber b) const {
    const std::uint64_t key = keyOf(a, b);
    const auto found = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                        [](const CrystalPair& pair, std::uint64_t wanted) {
                                            return keyOf(pair.crystal, pair.neighbour) < wanted;
                                        });
    if (a == b || found == pairs_.end() || keyOf(found->crystal, found->neighbour) != key) {
        return 0;
    }
    return found->edges;
}

} // namespace kristall::study
