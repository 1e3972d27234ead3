// The row parser of many rows against parseRow, which reads one row at a time: for good rows and
// for rows broken in every way a cell can be, both give the same values and the same refusal.

#include "tables/table_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kristall::tables {
namespace {

// A case holds no expected results, because parseRow supplies them line by line; good and broken
// lines can therefore stand together in any order.
struct ParserCase {
    const char* name;
    const TableDeclaration* table;
    TableForm form;
    std::vector<std::string> lines;
};

class RowParserAgrees : public ::testing::TestWithParam<ParserCase> {};

TEST_P(RowParserAgrees, WithParseRowOnEveryLine) {
    const ParserCase& given = GetParam();
    // One parser and one byParser serve all lines of a case, so whatever a refused line leaves in
    // them meets the next line; byRow starts anew each time.
    const RowParser parser(*given.table, given.form);
    TableRow byParser;
    // Values left over from a row before must not show through in the table's columns.
    byParser.whole.fill(7);
    byParser.real.fill(7.0);
    // Sets every bit, so that a parser that only sets bits and clears none is caught as soon as
    // parseRow leaves one at 0.
    byParser.present = ~0U;
    for (const std::string& line : given.lines) {
        TableRow byRow;
        // An empty text means the row was read; otherwise it says why not, and the parser must
        // give that same wording.
        const std::string expected = parseRow(*given.table, given.form, line, byRow);
        EXPECT_EQ(parser.parse(line, byParser), expected) << line;
        if (expected.empty()) {
            EXPECT_EQ(byParser.present, byRow.present) << line;
            for (std::size_t c = 0; c < given.table->columnCount; ++c) {
                EXPECT_EQ(byParser.whole[c], byRow.whole[c]) << line << " column " << c;
                EXPECT_EQ(byParser.real[c], byRow.real[c]) << line << " column " << c;
            }
        }
    }
}

// The first flag adds the update column after pause, so a runs line has 12 cells in PLAIN and 13
// in NAMED; the second adds the three topology columns that the crystals lines in OLD, with 19
// cells, do without.
constexpr TableForm PLAIN{false, true};
constexpr TableForm NAMED{true, true};
constexpr TableForm OLD{false, false};

// Many lines differ from a good one in a single cell or comma. One more comma after a full runs
// line makes 13 cells instead of 12; in steps, 1234567890123456789 fits a signed 64-bit integer
// and the 20-digit 12345678901234567890 does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowParserAgrees,
    ::testing::Values(
        ParserCase{"runs",
                   &RUNS_TABLE,
                   PLAIN,
                   {"10,100,1,0,1,377,100,250000,1,2500,1.98655,5.90661e-05",
                    "10,100,1,0,1,377,100,250000,1,2500,,", "10,100,1,0,1,377,100,250000,1,2500,1,",
                    "10,100,1,0,1,377,100,250000,2,2500,1,1", "10,100,1,0,1,377,100,250000,1,x,1,1",
                    "10,100,1,0,1,377,100,250000,1,2500,1,1,",
                    "10,100,1,0,1,377,100,250000,1,2500,1",
                    "10,100,1,0,1,377,100,250000,1,2500,inf,1",
                    "10,100,1,0,1,-0,100,250000,1,2500,,", "10,100,1,0,1,0377,100,250000,1,1e3,,",
                    "10,100,1,0,1,377,100,250000,1,2500,,\r", "", ","}},
        ParserCase{"runs_with_the_rule",
                   &RUNS_TABLE,
                   NAMED,
                   {"5,7,1,next-step,3,1,40,7,9000,0,1285.71,,",
                    "5,7,1,sideways,3,1,40,7,9000,0,1285.71,,", "5,7,1,,3,1,40,7,9000,0,1285.71,,",
                    "5,7,1,in-place,3,1,40,7,9000,0,1285.71,,"}},
        ParserCase{"steps",
                   &STEPS_TABLE,
                   PLAIN,
                   {"10,100,1,0,1,0,1,1,1", "10,100,1,0,1,1234567890123456789,1,1,1",
                    "10,100,1,0,1,12345678901234567890,1,1,1", "21,100,1,0,1,0,1,1,1",
                    "10,100,1,0,1,0,1,1", "10,100,1,0,1,0,1,1,1,1", "10,100,1,0,1,0,1,1, 1",
                    "-10,100,1,0,1,0,1,1,1", "10,100,1,0,1,0,1,1,-"}},
        ParserCase{"crystals_before_topology",
                   &CRYSTALS_TABLE,
                   OLD,
                   {"10,100,1,0,1,1,133,1,2,3,4,274,296,0,2500,250,270,300,320",
                    "10,100,1,0,1,1,133,1,2,3,4,274,296,0,2500,500,270,-1,320"}}),
    [](const ::testing::TestParamInfo<ParserCase>& given) {
        return std::string(given.param.name);
    });

} // namespace
} // namespace kristall::tables
