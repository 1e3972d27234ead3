#pragma once

// The rows of a sweep's tables, gathered as values on the threads that play its fields and put
// in field order afterwards: the tables kristall-run writes as text, as columns.

#include "python/table_columns.h"
#include "study/row_sink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kristall::python {

class SweepRows {
public:
    // The tables asked for, in form.
    SweepRows(const std::vector<const tables::TableDeclaration*>& tables, tables::TableForm form);

    // A sink for one more thread, owned by this object (the sweep player asks under its lock).
    study::RowSink* newThreadSink();

    // The rows of table, every field's in field order.
    TableColumns inFieldOrder(const tables::TableDeclaration& table) const;

private:
    using Tables = std::array<std::optional<TableColumns>, tables::TABLE_KIND_COUNT>;

    // One thread's rows, and where each of its fields' rows begin.
    class ThreadRows : public study::RowSink {
    public:
        explicit ThreadRows(Tables empty);

        void beginField(std::int64_t index) override;
        void append(tables::TableKind table, const tables::TableRow& row) override;

        struct FieldStart {
            std::int64_t index;
            std::array<std::size_t, tables::TABLE_KIND_COUNT> firstRow;
        };
        Tables tables;
        std::vector<FieldStart> fields;
    };

    Tables empty_;
    std::vector<std::unique_ptr<ThreadRows>> threads_;
};

} // namespace kristall::python
