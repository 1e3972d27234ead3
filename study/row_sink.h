#pragma once

// The tables' rows as values, for a caller that keeps them as columns rather than as text.

#include "tables/table_declarations.h"
#include "tables/table_row.h"

#include <cstdint>

namespace kristall::study {

// Receives the rows of the fields one thread plays: beginField(i), then field i's rows of every
// table the plan produces, in the order the text would hold them.
class RowSink {
public:
    RowSink() = default;
    virtual ~RowSink() = default;
    RowSink(const RowSink&) = delete;
    RowSink& operator=(const RowSink&) = delete;

    virtual void beginField(std::int64_t index) = 0;
    virtual void append(tables::TableKind table, const tables::TableRow& row) = 0;
};

} // namespace kristall::study
