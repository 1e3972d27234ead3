// The layout of --help: paragraphs filled to the width, lines set in kept, long words cut, and
// an option's text beside or below its label; no line ever wider than the width.

#include "cli/text_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

namespace {

using kristall::cli::wrapEntry;
using kristall::cli::wrapText;

// Counts bytes without the newline, so it equals the width seen only for plain ASCII text. An
// empty text gives 0.
std::size_t widestLine(const std::string& text) {
    std::istringstream lines(text);
    std::size_t widest = 0;
    for (std::string line; std::getline(lines, line);) {
        widest = std::max(widest, line.size());
    }
    return widest;
}

struct WrapCase {
    const char* name;
    const char* text;
    std::size_t width;
    std::size_t indent;
    const char* laidOut;
};

class WrapTextTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, FillsEachParagraphToTheWidth) {
    const WrapCase& given = GetParam();
    const std::string laidOut = wrapText(given.text, given.width, given.indent);
    EXPECT_EQ(laidOut, given.laidOut);
    // A width below NARROWEST_WIDTH is laid out as if it were that width, so the case of width 5
    // may fill lines beyond 5.
    EXPECT_LE(widestLine(laidOut), std::max(given.width, kristall::cli::NARROWEST_WIDTH));
}

// At width 20, "aaaa bbbb cccc dddd" takes 19 and a fifth word would need 24, while 9 + 1 + 10
// fits exactly. The 26 letters are cut into 20 and 6, starting on a line of their own. The indent
// counts towards the width: 4 + 14 leaves no room for another " dddd".
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, WrapTextTest,
    testing::Values(WrapCase{"fits", "one two three", 20, 0, "one two three\n"},
                    WrapCase{"breaks between words", "aaaa bbbb cccc dddd eeee ffff", 20, 0,
                             "aaaa bbbb cccc dddd\neeee ffff\n"},
                    WrapCase{"a word exactly to the edge", "aaaaaaaaa bbbbbbbbbb", 20, 0,
                             "aaaaaaaaa bbbbbbbbbb\n"},
                    WrapCase{"a line a paragraph, empty lines kept", "aaa\n\nbbb ccc", 20, 0,
                             "aaa\n\nbbb ccc\n"},
                    WrapCase{"a line set in keeps its indentation",
                             "said:\n  run R: steps S, crystals K", 20, 0,
                             "said:\n  run R: steps S,\n  crystals K\n"},
                    WrapCase{"a word wider than a line is cut", "x abcdefghijklmnopqrstuvwxyz", 20,
                             0, "x\nabcdefghijklmnopqrst\nuvwxyz\n"},
                    WrapCase{"indented", "aaaa bbbb cccc dddd eeee", 20, 4,
                             "    aaaa bbbb cccc\n    dddd eeee\n"},
                    WrapCase{"narrower than the narrowest is the narrowest",
                             "aaaa bbbb cccc dddd eeee", 5, 0, "aaaa bbbb cccc dddd\neeee\n"}),
    [](const testing::TestParamInfo<WrapCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            // GoogleTest takes only letters, digits and underscores in these names, and they must
            // still differ after the replacement. The cast matters because isalnum is undefined
            // for negative values.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// The text starts at column 18: a margin of 2, the label column of 14 and a gap of 2.
TEST(WrapEntryTest, PutsTheTextBesideTheLabelInItsColumn) {
    EXPECT_EQ(wrapEntry("--speed <N>", "Max speed: from 1 to 20, or a series of them.", 14, 64),
              "  --speed <N>     Max speed: from 1 to 20, or a series of them.\n");
    // The first line fills the width exactly, 18 + 45 = 63, so "default" has to move down, under
    // the text and not under the label.
    EXPECT_EQ(wrapEntry("--speed <N>", "Max speed: from 1 to 20, or a series of them, default 10.",
                        14, 63),
              "  --speed <N>     Max speed: from 1 to 20, or a series of them,\n"
              "                  default 10.\n");
}

TEST(WrapEntryTest, StartsTheTextBelowALabelWiderThanItsColumn) {
    // The label's 23 characters exceed its column of 14, yet the text keeps its usual start at 18.
    EXPECT_EQ(wrapEntry("--boundaries-csv <FILE>", "Write a table.", 14, 60),
              "  --boundaries-csv <FILE>\n                  Write a table.\n");
}

TEST(WrapEntryTest, PutsTheTextBelowTheLabelOnANarrowTerminal) {
    // The label would fit its column of 26, but text beside it would start at 30 and have only 10
    // of the 40 left. It goes below, set in by 6.
    const std::string laidOut =
        wrapEntry("--speed <N>", "Max speed: from 1 to 20, or a series of them.", 26, 40);
    EXPECT_EQ(laidOut,
              "  --speed <N>\n      Max speed: from 1 to 20, or a\n      series of them.\n");
    EXPECT_LE(widestLine(laidOut), 40U);
}

TEST(WrapEntryTest, AFlagWithoutTextIsItsLabel) {
    // No padding and no empty line may follow the label.
    EXPECT_EQ(wrapEntry("--version", "", 26, 80), "  --version\n");
}

} // namespace
