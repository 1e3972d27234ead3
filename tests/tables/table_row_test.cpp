// The tables' declarations, and a row's text written and read back through them.

#include "tables/table_row.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kristall::tables {
namespace {

// The form decides which columns a header has: crystals has 19 in BEFORE_TOPOLOGY and 22 in TODAY,
// which adds neighbours, boundary and border.
constexpr TableForm TODAY{false, true};
constexpr TableForm NAMED_RULE{true, true};
constexpr TableForm BEFORE_TOPOLOGY{false, false};

// The headers a command writes, byte for byte: stored tables and scripts depend on them.
TEST(TableDeclarations, HeadersAreTheStoredOnes) {
    // The texts are written out in full and not built from the declarations, so that a column
    // renamed or moved there fails here.
    const std::vector<std::tuple<TableKind, TableForm, std::string>> headers{
        {TableKind::Runs, TODAY,
         "speed,crystals,pause,seed,run,steps,seeded,cells,finished,mean_area,avrami_n,avrami_k"},
        {TableKind::Runs, NAMED_RULE,
         "speed,crystals,pause,update,seed,run,steps,seeded,cells,finished,mean_area,avrami_n,"
         "avrami_k"},
        {TableKind::Steps, TODAY, "speed,crystals,pause,seed,run,step,cells,seeded,front"},
        {TableKind::Crystals, BEFORE_TOPOLOGY,
         "speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,area,min_x,min_y,"
         "max_x,max_y"},
        {TableKind::Crystals, TODAY,
         "speed,crystals,pause,seed,run,crystal,grey,up,right,down,left,x,y,step,area,min_x,min_y,"
         "max_x,max_y,neighbours,boundary,border"},
        {TableKind::Boundaries, TODAY, "speed,crystals,pause,seed,run,crystal,neighbour,edges"},
    };
    for (const auto& [kind, form, header] : headers) {
        EXPECT_EQ(headerOf(declarationOf(kind), form), header);
        const std::optional<RecognisedHeader> recognised = recogniseHeader(header);
        // The optional is dereferenced below, so a header that is not recognised ends the test
        // here.
        ASSERT_TRUE(recognised.has_value()) << header;
        EXPECT_EQ(recognised->table->kind, kind);
        // The form is compared through the header it gives: one with another flag would pass if
        // its header were the same text.
        EXPECT_EQ(headerOf(*recognised->table, recognised->form), header);
    }
    // Only a whole header counts: the first columns alone are not recognised, nor is a full header
    // with a comma after it.
    EXPECT_EQ(recogniseHeader("speed,crystals,pause"), std::nullopt);
    EXPECT_EQ(recogniseHeader(headerOf(RUNS_TABLE, TODAY) + ","), std::nullopt);
}

struct RoundTrip {
    const char* name;
    TableKind kind;
    TableForm form;
    std::string line;
};

class RowText : public ::testing::TestWithParam<RoundTrip> {};

// A row read and written again is the same text.
TEST_P(RowText, ReadsAndWritesAlike) {
    const TableDeclaration& table = declarationOf(GetParam().kind);
    TableRow row;
    // An empty result means the line was read; row is worth writing only then.
    ASSERT_EQ(parseRow(table, GetParam().form, GetParam().line, row), "");
    std::string written;
    appendRow(written, table, GetParam().form, row);
    // appendRow ends the row with a newline, which the case's line does not have.
    EXPECT_EQ(written, GetParam().line + "\n");
}

// The comparison is by text, so each line must spell its numbers as appendRow does. Edge cases are
// a run without a fit, whose last two cells are empty, and a crystal with area 0, whose box runs
// from min 500 to max -1 and must be accepted all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, RowText,
    ::testing::Values(
        RoundTrip{"fitted_run", TableKind::Runs, TODAY,
                  "5,100,1,1,1,217,73,250000,1,3424.66,2.00609,0.000132028"},
        RoundTrip{"unfitted_run", TableKind::Runs, TODAY, "20,1,20,0,1,5,1,30,0,30,,"},
        RoundTrip{"run_with_its_rule", TableKind::Runs, NAMED_RULE,
                  "20,1,20,next-step,0,1,5,1,30,0,30,,"},
        RoundTrip{"step", TableKind::Steps, TODAY, "10,100,1,0,1,17,1234,5,678"},
        RoundTrip{"crystal_without_cells", TableKind::Crystals, BEFORE_TOPOLOGY,
                  "5,100,1,1,1,2,0,0,0,0,0,0,0,0,0,500,500,-1,-1"},
        RoundTrip{"crystal_with_topology", TableKind::Crystals, NAMED_RULE,
                  "5,100,1,in-place,1,1,1,85,3,4,0,0,208,498,0,753,169,479,234,499,6,140,67"},
        RoundTrip{"pair", TableKind::Boundaries, TODAY, "5,100,1,1,1,3,17,42"}),
    fixtures::caseName<RoundTrip>);

// The message is compared whole, so its wording, quotes and numbers are all fixed by these cases.
struct Refusal {
    const char* name;
    TableKind kind;
    TableForm form;
    std::string line;
    std::string message;
};

class RowRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(RowRefusal, NamesWhatIsWrong) {
    TableRow row;
    EXPECT_EQ(parseRow(declarationOf(GetParam().kind), GetParam().form, GetParam().line, row),
              GetParam().message);
}

// Each line has one fault. 21 and 0 lie one outside their ranges; half_a_fit has avrami_n 1.5 but
// an empty avrami_k, where each cell alone would be acceptable. rule_not_a_rule needs NAMED_RULE:
// in TODAY its 10 cells would be one too many for a steps table.
INSTANTIATE_TEST_SUITE_P(
    Table, RowRefusal,
    ::testing::Values(Refusal{"speed_out_of_range", TableKind::Steps, TODAY,
                              "21,100,1,0,1,17,1234,5,678", "speed is \"21\", not from 1 to 20"},
                      Refusal{"too_few_columns", TableKind::Steps, TODAY, "10,100,1,0,1,17,1234,5",
                              "8 columns, where a steps table has 9"},
                      Refusal{"rule_not_a_rule", TableKind::Steps, NAMED_RULE,
                              "10,100,1,sideways,0,1,17,1234,5,678",
                              "update is \"sideways\", not in-place or next-step"},
                      Refusal{"half_a_fit", TableKind::Runs, TODAY, "20,1,20,0,1,5,1,30,0,30,1.5,",
                              "avrami_n and avrami_k are either both given or both empty"},
                      Refusal{"mean_area_no_number", TableKind::Runs, TODAY,
                              "20,1,20,0,1,5,1,30,0,x,,", "mean_area is \"x\", not a number"},
                      Refusal{"no_edges", TableKind::Boundaries, TODAY, "5,100,1,1,1,3,17,0",
                              "edges is \"0\", not from 1 to 499000"}),
    fixtures::caseName<Refusal>);

} // namespace
} // namespace kristall::tables
