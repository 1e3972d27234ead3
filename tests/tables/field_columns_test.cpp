// The run key's field columns, width, height and edges: the forms that hold them, and the columns
// bounded by a row's own field, each at its limit and one past it, read alike by parseRow and by
// the row parser.

#include "tables/table_row.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kristall::tables {
namespace {

// The topology flag stays true even for the runs, whose header has no column for it: the form that
// recogniseHeader returns is compared whole with this one.
constexpr TableForm SIZED{.updateRule = false, .topology = true, .size = true, .edges = false};
constexpr TableForm WITH_EDGES{.updateRule = false, .topology = true, .size = false, .edges = true};
// The form of all the bound cases. goodRow writes its cells for exactly these columns and withCell
// counts by them, so a change here needs the same change in goodRow.
constexpr TableForm FIELD{.updateRule = false, .topology = true, .size = true, .edges = true};
// Every column but those of the laws: nucleation, attempts and delays keep their defaults here,
// and the header expected for this form has none of them.
constexpr TableForm EVERY{.updateRule = true, .topology = true, .size = true, .edges = true};

TEST(FieldColumns, HeadersNameTheSizeAndTheEdgesInTheRunKey) {
    const std::vector<std::tuple<TableKind, TableForm, std::string>> headers{
        {TableKind::Runs, SIZED,
         "speed,crystals,pause,width,height,seed,run,steps,seeded,cells,finished,mean_area,"
         "avrami_n,avrami_k"},
        {TableKind::Steps, WITH_EDGES,
         "speed,crystals,pause,edges,seed,run,step,cells,seeded,front"},
        {TableKind::Crystals, EVERY,
         "speed,crystals,pause,update,width,height,edges,seed,run,crystal,grey,up,right,down,left,"
         "x,y,step,area,min_x,min_y,max_x,max_y,neighbours,boundary,border"},
        {TableKind::Crystals,
         {.updateRule = false, .topology = false, .size = true, .edges = true},
         "speed,crystals,pause,width,height,edges,seed,run,crystal,grey,up,right,down,left,x,y,"
         "step,area,min_x,min_y,max_x,max_y"},
        {TableKind::Boundaries, FIELD,
         "speed,crystals,pause,width,height,edges,seed,run,crystal,neighbour,edges"},
    };
    for (const auto& [kind, form, header] : headers) {
        // Each header is checked in both directions: written from the form, then recognised as the
        // same table and form.
        EXPECT_EQ(headerOf(declarationOf(kind), form), header);
        const std::optional<RecognisedHeader> recognised = recogniseHeader(header);
        // An assertion that ends the test, since the lines below dereference the result.
        ASSERT_TRUE(recognised.has_value()) << header;
        EXPECT_EQ(recognised->table->kind, kind);
        EXPECT_EQ(recognised->form, form) << header;
    }
    // The count is of declared columns, not of those a form holds: the 26 in the header for EVERY
    // above, and nucleation, attempts and delays.
    EXPECT_EQ(CRYSTALS_TABLE.columnCount, 29U);
    // One flag, size, stands for both width and height, so no form has this header, and it must be
    // refused rather than matched to the nearest form.
    EXPECT_EQ(recogniseHeader("speed,crystals,pause,width,seed,run,step,cells,seeded,front"),
              std::nullopt)
        << "the width without the height";
}

// A row of a table without the field's columns holds a 500 × 500 closed field.
TEST(FieldColumns, RowsOfTablesWithoutThemHoldTheDefaultField) {
    // Nine cells, for speed, crystals, pause, seed, run, step, cells, seeded and front.
    const std::string line = "10,100,1,0,1,0,1,1,1";
    TableRow byRow;
    ASSERT_EQ(parseRow(STEPS_TABLE, {}, line, byRow), "");
    TableRow byParser;
    // Stands for what an earlier row left behind. A parser that skipped the columns missing from
    // the line would leave a width of 7 here instead of 500.
    byParser.whole.fill(7);
    ASSERT_EQ(RowParser(STEPS_TABLE, {}).parse(line, byParser), "");
    for (const TableRow& row : {byRow, byParser}) {
        EXPECT_EQ(row.field(), DEFAULT_FIELD);
        // Pins the numbers themselves, so that changing DEFAULT_FIELD alone does not pass
        // unnoticed.
        EXPECT_EQ(row.field(), (FieldShape{500, 500, CLOSED_EDGES}));
        // The values are filled in, yet the row still tells that its line did not hold them.
        EXPECT_FALSE(row.has(WIDTH_COLUMN) || row.has(HEIGHT_COLUMN) || row.has(EDGES_COLUMN));
    }
}

// One cell of a row that is good in any field, set to a value at or past its limit.
struct BoundCase {
    const char* name;
    TableKind kind;
    const char* field; // "W,H,EDGES"
    const char* column;
    const char* cell;
    // Compared as a whole, so the column's name, the quoted cell and both limits must all match.
    const char* refusal; // empty: the row is good
};

// Rows good in any field, even 1 × 1, in the form FIELD, "W,H,EDGES" standing for the field.
std::string goodRow(TableKind kind) {
    // The placeholder takes three cells, as a real field does, so places counted in commas stay
    // the same once it is replaced. Its spelling must match the text that FieldBound searches for.
    const std::string key = "5,3,1,W,H,EDGES,0,1,";
    switch (kind) {
    case TableKind::Runs:
        // The last two cells, avrami_n and avrami_k, are empty, which a good row may have.
        return key + "10,1,1,1,1,,";
    case TableKind::Steps:
        return key + "0,1,1,1";
    case TableKind::Crystals:
        // One cell of area at 0,0 with neighbours, boundary and border all 0: a single closed cell
        // has no inner edge, and a periodic field has no frame.
        return key + "1,85,3,4,0,0,0,0,0,1,0,0,0,0,0,0,0";
    case TableKind::Boundaries:
        return key + "1,2,1";
    }
    // Every case above returns, so this is reached only for a kind without a case.
    return {};
}

// line with its cell in the column called name set to cell; a name the key shares with the
// table's own columns is the table's own.
std::string withCell(const TableDeclaration& table, std::string line, std::string_view name,
                     std::string_view cell) {
    std::size_t held = 0;
    std::size_t place = 0;
    for (std::size_t c = 0; c < table.columnCount; ++c) {
        // Only columns the form holds have a cell in the line. The crystals table declares update
        // before width, but FIELD leaves it out, so width is at place 3, not 4.
        if (FIELD.holds(table.columns[c].presence)) {
            if (table.columns[c].name == name) {
                // The search goes on after a match, so the last one wins: in the boundaries table
                // edges is found at place 5 and again at 10, and 10 stays. The name must be one
                // the form holds, as place otherwise remains 0, the first cell.
                place = held;
            }
            ++held;
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < place; ++i) {
        // Each round steps past one comma, so place 0 leaves start at the beginning of the line.
        // The line must hold at least place commas.
        start = line.find(',', start) + 1;
    }
    // The last cell has no comma after it: find then gives npos, and the minimum cuts it to the
    // end of the line.
    const std::size_t end = std::min(line.find(',', start), line.size());
    return line.replace(start, end - start, cell);
}

class FieldBound : public ::testing::TestWithParam<BoundCase> {};

// Builds one line from a good row, the case's field and the case's cell, then gives it to both
// readers. They must agree on the refusal, or on the whole row, which must also be written back as
// it was read.
TEST_P(FieldBound, IsTheRowsOwnFieldsForParseRowAndTheRowParserAlike) {
    const BoundCase& given = GetParam();
    const TableDeclaration& table = declarationOf(given.kind);
    std::string line = goodRow(given.kind);
    line.replace(line.find("W,H,EDGES"), std::string_view("W,H,EDGES").size(), given.field);
    // The cases about the field's own columns set a cell to the value it already has, such as
    // speed to 5, so that the field is the only thing to refuse.
    line = withCell(table, line, given.column, given.cell);
    TableRow byRow;
    EXPECT_EQ(parseRow(table, FIELD, line, byRow), given.refusal) << line;
    TableRow byParser;
    // Unlike byRow, this row starts with old values, so a column the parser fails to set shows up
    // as a difference below.
    byParser.whole.fill(7);
    EXPECT_EQ(RowParser(table, FIELD).parse(line, byParser), given.refusal) << line;
    // After a refusal only the message is compared, not what the rows hold.
    if (std::string(given.refusal).empty()) {
        // Goes over all declared columns, including those FIELD leaves out, whose defaults must
        // agree too.
        for (std::size_t c = 0; c < table.columnCount; ++c) {
            EXPECT_EQ(byParser.whole[c], byRow.whole[c]) << line << " column " << c;
        }
        EXPECT_EQ(byParser.present, byRow.present) << line;
        std::string written;
        appendRow(written, table, FIELD, byRow);
        // The text must come back exactly, so the cell of a good case has to be spelled the way
        // appendRow writes it.
        EXPECT_EQ(written, line + "\n");
    }
}

// A closed field of W × H cells has W(H - 1) + H(W - 1) inner edges, for 16384 × 3 that is 32768 +
// 49149 = 81917, and a frame of 2(W + H). A periodic one has 2WH inner edges, 14 for 1 × 7. An
// empty box is why min_x may reach the width and max_x may be -1. The cells are not checked
// against each other: min_x 1 is good beside max_x 0, and a hundred million seeded beside 3
// crystals. Neighbours stop one short of the most crystals, since a crystal does not neighbour
// itself.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldBound,
    ::testing::Values(
        // A field one cell wide and seven high, closed: 7 cells, 6 inner edges, a frame of 16.
        BoundCase{"narrow_last_x", TableKind::Crystals, "1,7,closed", "x", "0", ""},
        BoundCase{"narrow_past_x", TableKind::Crystals, "1,7,closed", "x", "1",
                  "x is \"1\", not from 0 to 0"},
        BoundCase{"narrow_last_y", TableKind::Crystals, "1,7,closed", "y", "6", ""},
        BoundCase{"narrow_past_y", TableKind::Crystals, "1,7,closed", "y", "7",
                  "y is \"7\", not from 0 to 6"},
        BoundCase{"narrow_whole_area", TableKind::Crystals, "1,7,closed", "area", "7", ""},
        BoundCase{"narrow_past_area", TableKind::Crystals, "1,7,closed", "area", "8",
                  "area is \"8\", not from 0 to 7"},
        BoundCase{"narrow_empty_box_x", TableKind::Crystals, "1,7,closed", "min_x", "1", ""},
        BoundCase{"narrow_empty_box_y", TableKind::Crystals, "1,7,closed", "min_y", "7", ""},
        BoundCase{"narrow_past_box_x", TableKind::Crystals, "1,7,closed", "min_x", "2",
                  "min_x is \"2\", not from 0 to 1"},
        BoundCase{"narrow_box_right", TableKind::Crystals, "1,7,closed", "max_x", "-1", ""},
        BoundCase{"narrow_past_box_bottom", TableKind::Crystals, "1,7,closed", "max_y", "7",
                  "max_y is \"7\", not from -1 to 6"},
        BoundCase{"narrow_boundary", TableKind::Crystals, "1,7,closed", "boundary", "6", ""},
        BoundCase{"narrow_past_boundary", TableKind::Crystals, "1,7,closed", "boundary", "7",
                  "boundary is \"7\", not from 0 to 6"},
        BoundCase{"narrow_frame", TableKind::Crystals, "1,7,closed", "border", "16", ""},
        BoundCase{"narrow_past_frame", TableKind::Crystals, "1,7,closed", "border", "17",
                  "border is \"17\", not from 0 to 16"},
        BoundCase{"narrow_mean_area", TableKind::Runs, "1,7,closed", "mean_area", "7", ""},
        BoundCase{"narrow_past_mean_area", TableKind::Runs, "1,7,closed", "mean_area", "7.5",
                  "mean_area is \"7.5\", not from 0 to 7"},
        BoundCase{"narrow_past_cells", TableKind::Runs, "1,7,closed", "cells", "8",
                  "cells is \"8\", not from 0 to 7"},
        BoundCase{"narrow_past_front", TableKind::Steps, "1,7,closed", "front", "8",
                  "front is \"8\", not from 0 to 7"},
        BoundCase{"narrow_pair_edges", TableKind::Boundaries, "1,7,closed", "edges", "6", ""},
        BoundCase{"narrow_past_pair_edges", TableKind::Boundaries, "1,7,closed", "edges", "7",
                  "edges is \"7\", not from 1 to 6"},
        // Periodic, the same field has no frame, and each cell's four edges are inner ones.
        BoundCase{"periodic_no_frame", TableKind::Crystals, "1,7,periodic", "border", "1",
                  "border is \"1\", not from 0 to 0"},
        BoundCase{"periodic_boundary", TableKind::Crystals, "1,7,periodic", "boundary", "14", ""},
        BoundCase{"periodic_past_boundary", TableKind::Crystals, "1,7,periodic", "boundary", "15",
                  "boundary is \"15\", not from 0 to 14"},
        // The widest field, three cells high: 49152 cells, 81917 inner edges closed.
        BoundCase{"wide_last_x", TableKind::Crystals, "16384,3,closed", "x", "16383", ""},
        BoundCase{"wide_past_y", TableKind::Crystals, "16384,3,closed", "y", "3",
                  "y is \"3\", not from 0 to 2"},
        BoundCase{"wide_whole_area", TableKind::Crystals, "16384,3,closed", "area", "49152", ""},
        BoundCase{"wide_boundary", TableKind::Crystals, "16384,3,closed", "boundary", "81917", ""},
        BoundCase{"wide_past_boundary", TableKind::Crystals, "16384,3,closed", "boundary", "81918",
                  "boundary is \"81918\", not from 0 to 81917"},
        BoundCase{"wide_periodic_pair_edges", TableKind::Boundaries, "16384,3,periodic", "edges",
                  "98304", ""},
        BoundCase{"wide_periodic_past_pair_edges", TableKind::Boundaries, "16384,3,periodic",
                  "edges", "98305", "edges is \"98305\", not from 1 to 98304"},
        // A named 500 × 500 field is bounded as the tables without the columns are.
        BoundCase{"square_past_cells", TableKind::Runs, "500,500,closed", "cells", "250001",
                  "cells is \"250001\", not from 0 to 250000"},
        // The field's own columns.
        BoundCase{"no_width", TableKind::Steps, "0,7,closed", "speed", "5",
                  "width is \"0\", not from 1 to 16384"},
        BoundCase{"past_height", TableKind::Steps, "7,16385,closed", "speed", "5",
                  "height is \"16385\", not from 1 to 16384"},
        BoundCase{"edges_no_word", TableKind::Boundaries, "7,7,open", "crystal", "1",
                  "edges is \"open\", not closed or periodic"},
        // Crystals are counted to a hundred million in any field.
        BoundCase{"most_crystals", TableKind::Runs, "1,1,closed", "crystals", "100000000", ""},
        BoundCase{"past_most_crystals", TableKind::Runs, "1,1,closed", "crystals", "100000001",
                  "crystals is \"100000001\", not from 1 to 100000000"},
        BoundCase{"most_seeded", TableKind::Runs, "1,1,closed", "seeded", "100000000", ""},
        BoundCase{"last_crystal", TableKind::Boundaries, "1,2,closed", "neighbour", "100000000",
                  ""},
        BoundCase{"most_neighbours", TableKind::Crystals, "1,1,closed", "neighbours", "99999999",
                  ""},
        BoundCase{"past_most_neighbours", TableKind::Crystals, "1,1,closed", "neighbours",
                  "100000000", "neighbours is \"100000000\", not from 0 to 99999999"}),
    fixtures::caseName<BoundCase>);

} // namespace
} // namespace kristall::tables
