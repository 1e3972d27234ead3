#pragma once

// A table's line as the report parses it, for the report's unit tests.

#include "report/table_row.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kristall::report::testing {

// line as a row of the table of kind, in the form without optional columns unless form says
// otherwise. The row keeps its own copy of the line's text.
inline Row parsed(TableKind kind, const std::string& line,
                  tables::TableForm form = {false, false}) {
    static std::vector<std::unique_ptr<std::string>> texts;
    texts.push_back(std::make_unique<std::string>(line));
    Row row;
    row.table = &tables::declarationOf(kind);
    row.form = form;
    row.text = *texts.back();
    EXPECT_EQ(tables::parseRow(*row.table, form, line, row), "") << line;
    return row;
}

} // namespace kristall::report::testing
