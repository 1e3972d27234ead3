/*
 * Checks that appendReal and appendInteger add a number to the end of a string in one fixed
 * spelling. Reals are compared with what printf writes for %.6g, then tried under a decimal comma,
 * set first in the global C++ locale and then in the C locale; integers are compared with literal
 * text. Both locale tests change state of the whole process, so they restore it before they check
 * the result.
 */
#include "tables/cell_text.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>

namespace kristall::tables {
namespace {

// snprintf follows the C locale, so this is a valid reference only while that has a decimal point;
// the locale tests compare with a literal instead. The longest results, such as -1.79769e+308,
// take 13 characters.
std::string printfReal(double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.6g", value);
    return text.data();
}

class RealText : public ::testing::TestWithParam<double> {};

TEST_P(RealText, MatchesPrintfG6) {
    std::string out = "a;";
    appendReal(out, GetParam());
    EXPECT_EQ(out, "a;" + printfReal(GetParam()));
}

// The values straddle the changes of notation: 0.0001 stays plain but 0.00001 becomes 1e-05, and
// 999999.5 rounds up to 1e+06.
INSTANTIATE_TEST_SUITE_P(Table, RealText,
                         ::testing::Values(0.0, -0.0, 1.0, -1.0, 0.1, 2.5, -2.5, 1e-7, -2.5e-5,
                                           0.0001, 0.00001, 123456789.0, 1234567.0, 999999.5,
                                           9999995.0, 100000.0, 1e6, 1e21, -273.15, 2.0 / 3.0,
                                           3.14159265358979, 5e-324,
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::lowest()));

// A decimal comma, as many locales have.
class CommaPunctuation : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

TEST(RealTextLocale, IgnoresTheGlobalCppLocale) {
    // The new locale owns the facet and deletes it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    std::string out;
    appendReal(out, 2.5);
    std::locale::global(previous);
    EXPECT_EQ(out, "2.5");
}

TEST(RealTextLocale, IgnoresTheProcessCLocale) {
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    std::string out;
    appendReal(out, 2.5);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(out, "2.5") << "in locale " << chosen;
}

struct IntegerCase {
    std::int64_t value;
    std::string text;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, IsPlainDecimal) {
    std::string out = "a;";
    appendInteger(out, GetParam().value);
    EXPECT_EQ(out, "a;" + GetParam().text);
}

// The minimum has no positive counterpart in 64 bits, so negating it first would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerText,
    ::testing::Values(IntegerCase{0, "0"}, IntegerCase{-1, "-1"}, IntegerCase{250000, "250000"},
                      IntegerCase{std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
                      IntegerCase{std::numeric_limits<std::int64_t>::min(),
                                  "-9223372036854775808"}));

} // namespace
} // namespace kristall::tables
