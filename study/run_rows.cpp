/*
 * Builds each row by copying a key row and setting the table's own columns on the copy. The key
 * from runKey identifies field and run and is never changed by the other functions, so one key
 * serves all rows of a run. Single rows are returned, while the crystals and boundaries tables
 * hand theirs to take one at a time instead of collecting them.
 */
#include "study/run_rows.h"

#include <optional>

namespace kristall::study {

namespace {

using tables::BOUNDARIES_TABLE;
using tables::CRYSTALS_TABLE;
using tables::RUNS_TABLE;
using tables::STEPS_TABLE;
using tables::TableRow;

} // namespace

// Enumerations go in as their underlying numbers, so renumbering one changes the values that
// readers of these columns get.
TableRow runKey(const Field& field, std::int32_t run) {
    TableRow key;
    key.setWhole(tables::SPEED_COLUMN, field.settings.speed);
    key.setWhole(tables::CRYSTALS_COLUMN, field.settings.crystalCount);
    key.setWhole(tables::PAUSE_COLUMN, field.settings.pause);
    key.setWhole(tables::UPDATE_COLUMN, static_cast<std::int64_t>(field.update));
    key.setWhole(tables::WIDTH_COLUMN, field.shape.width);
    key.setWhole(tables::HEIGHT_COLUMN, field.shape.height);
    key.setWhole(tables::EDGES_COLUMN, static_cast<std::int64_t>(field.shape.edges));
    key.setWhole(tables::NUCLEATION_COLUMN, static_cast<std::int64_t>(field.nucleation));
    key.setWhole(tables::ATTEMPTS_COLUMN, field.attempts);
    key.setWhole(tables::DELAYS_COLUMN, static_cast<std::int64_t>(field.delays));
    key.setWhole(tables::SEED_COLUMN, field.seed);
    key.setWhole(tables::RUN_COLUMN, run);
    return key;
}

// Reads the state as it is now, so it has to be called before the next step changes the counts.
TableRow stepRow(const TableRow& key, const SimulationState& state) {
    TableRow row = key;
    row.setWhole(STEPS_TABLE.column("step"), state.SCHRITT);
    row.setWhole(STEPS_TABLE.column("cells"), state.ANZAHL);
    row.setWhole(STEPS_TABLE.column("seeded"), state.KNR);
    row.setWhole(STEPS_TABLE.column("front"), state.front.count());
    return row;
}

// The mean area is divided as double to keep its fraction: 7 cells in 2 crystals give 3.5.
TableRow runRow(const TableRow& key, const RunResult& result,
                std::span<const std::int32_t> cellsAfterStep, std::int32_t fieldCells) {
    TableRow row = key;
    row.setWhole(RUNS_TABLE.column("steps"), result.steps);
    row.setWhole(RUNS_TABLE.column("seeded"), result.crystals);
    row.setWhole(RUNS_TABLE.column("cells"), result.cells);
    row.setWhole(RUNS_TABLE.column("finished"), result.finished ? 1 : 0);
    // A run always seeds its first crystal, so the mean area exists.
    row.setReal(RUNS_TABLE.column("mean_area"),
                static_cast<double>(result.cells) / result.crystals);
    // Without a fit both Avrami columns are left unset rather than filled with a number.
    if (const std::optional<AvramiFit> fit = fitAvrami(cellsAfterStep, fieldCells)) {
        row.setReal(RUNS_TABLE.column("avrami_n"), fit->n);
        row.setReal(RUNS_TABLE.column("avrami_k"), fit->k);
    }
    return row;
}

void crystalRows(const TableRow& key, const SimulationState& state, const CrystalExtents& extents,
                 const CrystalTopology& topology, const TakeRow& take) {
    // Crystal numbers start at 1 and index the arrays directly, so slot 0 is not read, and a state
    // with KNR 0 gives no rows. extents and topology must have been measured from this same state,
    // or the rows would mix two moments.
    for (CrystalNumber crystal = 1; crystal <= state.KNR; ++crystal) {
        const auto n = static_cast<std::size_t>(crystal);
        const SeedRecord& seed = state.seeds[n];
        const CrystalExtent& extent = extents[n];
        const TV& speeds = state.VK[n];
        // A fresh copy for each crystal, which ends with the loop's pass: take must copy whatever
        // it keeps.
        TableRow row = key;
        row.setWhole(CRYSTALS_TABLE.column("crystal"), crystal);
        row.setWhole(CRYSTALS_TABLE.column("grey"), state.GRAU[n]);
        // The four speeds are stored clockwise from up, and the indices below depend on that
        // order.
        row.setWhole(CRYSTALS_TABLE.column("up"), speeds[0]);
        row.setWhole(CRYSTALS_TABLE.column("right"), speeds[1]);
        row.setWhole(CRYSTALS_TABLE.column("down"), speeds[2]);
        row.setWhole(CRYSTALS_TABLE.column("left"), speeds[3]);
        row.setWhole(CRYSTALS_TABLE.column("x"), seed.x);
        row.setWhole(CRYSTALS_TABLE.column("y"), seed.y);
        row.setWhole(CRYSTALS_TABLE.column("step"), seed.step);
        row.setWhole(CRYSTALS_TABLE.column("area"), extent.area);
        row.setWhole(CRYSTALS_TABLE.column("min_x"), extent.minX);
        row.setWhole(CRYSTALS_TABLE.column("min_y"), extent.minY);
        row.setWhole(CRYSTALS_TABLE.column("max_x"), extent.maxX);
        row.setWhole(CRYSTALS_TABLE.column("max_y"), extent.maxY);
        const CrystalContacts& contacts = topology.contacts(crystal);
        row.setWhole(CRYSTALS_TABLE.column("neighbours"), contacts.neighbours);
        row.setWhole(CRYSTALS_TABLE.column("boundary"), contacts.boundary);
        row.setWhole(CRYSTALS_TABLE.column("border"), contacts.border);
        take(row);
    }
}

void boundaryRows(const TableRow& key, const CrystalTopology& topology, const TakeRow& take) {
    // Rows keep the order of pairs(), and a topology without pairs calls take not at all.
    for (const CrystalPair pair : topology.pairs()) {
        TableRow row = key;
        row.setWhole(BOUNDARIES_TABLE.column("crystal"), pair.crystal);
        row.setWhole(BOUNDARIES_TABLE.column("neighbour"), pair.neighbour);
        row.setWhole(BOUNDARIES_TABLE.column("edges"), pair.edges);
        take(row);
    }
}

} // namespace kristall::study
