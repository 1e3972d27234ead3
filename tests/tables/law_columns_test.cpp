// The run key's columns of the engine's laws, nucleation, attempts and delays: the forms that
// hold them, the values a table without them stands for, their bounds, and every form's header
// told apart from every other's.

#include "tables/table_row.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kristall::tables {
namespace {

constexpr TableForm LAWS{.updateRule = false,
                         .topology = true,
                         .size = false,
                         .edges = false,
                         .nucleation = true,
                         .attempts = true,
                         .delays = true};
constexpr TableForm EVERY{.updateRule = true,
                          .topology = true,
                          .size = true,
                          .edges = true,
                          .nucleation = true,
                          .attempts = true,
                          .delays = true};

TEST(LawColumns, HeadersNameTheLawsAfterTheEdgesAndBeforeTheSeed) {
    const std::vector<std::tuple<TableKind, TableForm, std::string>> headers{
        {TableKind::Runs, LAWS,
         "speed,crystals,pause,nucleation,attempts,delays,seed,run,steps,seeded,cells,finished,"
         "mean_area,avrami_n,avrami_k"},
        {TableKind::Steps,
         {.nucleation = true},
         "speed,crystals,pause,nucleation,seed,run,step,cells,seeded,front"},
        {TableKind::Steps,
         {.attempts = true},
         "speed,crystals,pause,attempts,seed,run,step,cells,seeded,front"},
        {TableKind::Boundaries,
         {.delays = true},
         "speed,crystals,pause,delays,seed,run,crystal,neighbour,edges"},
        {TableKind::Crystals, EVERY,
         "speed,crystals,pause,update,width,height,edges,nucleation,attempts,delays,seed,run,"
         "crystal,grey,up,right,down,left,x,y,step,area,min_x,min_y,max_x,max_y,neighbours,"
         "boundary,border"},
    };
    for (const auto& [kind, form, header] : headers) {
        EXPECT_EQ(headerOf(declarationOf(kind), form), header);
        const std::optional<RecognisedHeader> recognised = recogniseHeader(header);
        ASSERT_TRUE(recognised.has_value()) << header;
        EXPECT_EQ(recognised->table->kind, kind);
        EXPECT_EQ(recognised->form, form) << header;
    }
}

// Each of the 2^7 forms of the crystals table, and the 2^6 of the tables without the topology's
// columns, has a header of its own, recognised as that form.
TEST(LawColumns, EveryFormIsRecognisedByItsHeader) {
    for (const TableDeclaration* table : TABLES) {
        const bool hasTopology = table->kind == TableKind::Crystals;
        std::set<std::string> seen;
        for (unsigned f = 0; f < 128; ++f) {
            const auto part = [f](unsigned bit) { return (f >> bit & 1U) != 0; };
            const TableForm form{part(0), !part(1), part(2), part(3), part(4), part(5), part(6)};
            if (!hasTopology && !form.topology) {
                continue;
            }
            const std::string header = headerOf(*table, form);
            EXPECT_TRUE(seen.insert(header).second) << header;
            const std::optional<RecognisedHeader> recognised = recogniseHeader(header);
            ASSERT_TRUE(recognised.has_value()) << header;
            EXPECT_EQ(recognised->table, table);
            EXPECT_EQ(recognised->form, form) << header;
        }
        EXPECT_EQ(seen.size(), hasTopology ? 128U : 64U);
    }
}

// A row of a table without the columns holds continuous nucleation, one attempt and a delay per
// direction, read alike by parseRow and the row parser.
TEST(LawColumns, RowsOfTablesWithoutThemHoldTheWindowsLaws) {
    const std::string line = "10,100,1,0,1,0,1,1,1";
    TableRow byRow;
    ASSERT_EQ(parseRow(STEPS_TABLE, {}, line, byRow), "");
    TableRow byParser;
    byParser.whole.fill(7);
    ASSERT_EQ(RowParser(STEPS_TABLE, {}).parse(line, byParser), "");
    for (const TableRow& row : {byRow, byParser}) {
        EXPECT_EQ(static_cast<NucleationLaw>(row.whole[NUCLEATION_COLUMN]),
                  NucleationLaw::Continuous);
        EXPECT_EQ(row.whole[ATTEMPTS_COLUMN], 1);
        EXPECT_EQ(static_cast<DelayLaw>(row.whole[DELAYS_COLUMN]), DelayLaw::PerDirection);
        EXPECT_FALSE(row.has(NUCLEATION_COLUMN) || row.has(ATTEMPTS_COLUMN) ||
                     row.has(DELAYS_COLUMN));
    }
}

struct LawCase {
    const char* name;
    const char* laws;    // "NUCLEATION,ATTEMPTS,DELAYS"
    const char* refusal; // empty: the row is good
};

class LawCells : public ::testing::TestWithParam<LawCase> {};

// A runs row of the form LAWS: read alike by parseRow and the row parser, and written back as
// read.
TEST_P(LawCells, AreReadAndWrittenAlike) {
    const LawCase& given = GetParam();
    const std::string line =
        std::string("5,40,2,") + given.laws + ",7,1,12,40,3072,1,76.8,2.1,-5.5";
    TableRow byRow;
    EXPECT_EQ(parseRow(RUNS_TABLE, LAWS, line, byRow), given.refusal) << line;
    TableRow byParser;
    EXPECT_EQ(RowParser(RUNS_TABLE, LAWS).parse(line, byParser), given.refusal) << line;
    if (std::string(given.refusal).empty()) {
        EXPECT_EQ(byParser.whole, byRow.whole);
        EXPECT_EQ(byParser.present, byRow.present);
        std::string written;
        appendRow(written, RUNS_TABLE, LAWS, byRow);
        EXPECT_EQ(written, line + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LawCells,
    ::testing::Values(LawCase{"window_laws", "continuous,1,per-direction", ""},
                      LawCase{"saturation", "saturation,1,per-crystal", ""},
                      LawCase{"most_attempts", "continuous,1000000,per-direction", ""},
                      LawCase{"no_attempts", "continuous,0,per-direction",
                              "attempts is \"0\", not from 1 to 1000000"},
                      LawCase{"past_attempts", "continuous,1000001,per-direction",
                              "attempts is \"1000001\", not from 1 to 1000000"},
                      LawCase{"unknown_nucleation", "Saturation,1,per-direction",
                              "nucleation is \"Saturation\", not continuous or saturation"},
                      LawCase{"unknown_delays", "continuous,1,per-cell",
                              "delays is \"per-cell\", not per-direction or per-crystal"}),
    fixtures::caseName<LawCase>);

} // namespace
} // namespace kristall::tables
