/*
 * Gathers a sweep's rows without the playing threads sharing a table, then puts them in field
 * order. Each thread appends to its own copy of the empty tables and notes, at each field's start,
 * how many rows they already hold. inFieldOrder() cuts the threads' tables at those marks and
 * joins the pieces by field index, so it must wait until the threads have ended.
 */
#include "python/sweep_rows.h"

#include <algorithm>

namespace kristall::python {

namespace {

std::size_t slotOf(tables::TableKind table) { return static_cast<std::size_t>(table); }

} // namespace

SweepRows::SweepRows(const std::vector<const tables::TableDeclaration*>& tables,
                     tables::TableForm form) {
    for (const tables::TableDeclaration* table : tables) {
        empty_[slotOf(table->kind)].emplace(*table, form);
    }
}

study::RowSink* SweepRows::newThreadSink() {
    // The vector holds pointers, so its growth for a later thread leaves sinks already handed out
    // where they are.
    threads_.push_back(std::make_unique<ThreadRows>(empty_));
    return threads_.back().get();
}

SweepRows::ThreadRows::ThreadRows(Tables empty)
    : tables(std::move(empty)) {}

void SweepRows::ThreadRows::beginField(std::int64_t index) {
    FieldStart start{index, {}};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // A table that was not asked for has no columns here and gets 0; append() and
        // inFieldOrder() take only tables that were asked for.
        start.firstRow[t] = tables[t] ? tables[t]->rowCount() : 0;
    }
    fields.push_back(start);
}

void SweepRows::ThreadRows::append(tables::TableKind table, const tables::TableRow& row) {
    tables[slotOf(table)]->append(row);
}

TableColumns SweepRows::inFieldOrder(const tables::TableDeclaration& table) const {
    const std::size_t t = slotOf(table.kind);
    // Each field's stretch of rows: its index, the thread that played it, its rows.
    struct Stretch {
        std::int64_t field;
        const TableColumns* rows;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Stretch> stretches;
    for (const std::unique_ptr<ThreadRows>& thread : threads_) {
        const TableColumns& rows = *thread->tables[t];
        for (std::size_t f = 0; f < thread->fields.size(); ++f) {
            // A field's rows end where the thread's next field begins, the last one's at the
            // table's end: starts 0, 12, 12 in 20 rows give 0 to 12, an empty stretch, and 12 to
            // 20.
            const std::size_t end =
                f + 1 < thread->fields.size() ? thread->fields[f + 1].firstRow[t] : rows.rowCount();
            stretches.push_back(
                {thread->fields[f].index, &rows, thread->fields[f].firstRow[t], end});
        }
    }
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.field < b.field; });
    TableColumns ordered = *empty_[t];
    for (const Stretch& stretch : stretches) {
        ordered.append(*stretch.rows, stretch.begin, stretch.end);
    }
    return ordered;
}

} // namespace kristall::python
