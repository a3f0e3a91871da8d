/*
 * Checks the text of the window title, from single numbers up to the whole buffer. formatGeneral
 * turns a value into at most six significant digits and returns the text's length, and buildTitle
 * sets five such numbers behind labels at fixed columns. The title tests compare bytes by
 * position, so blanks and zero bytes count as much as the digits.
 */
#include "shell/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    double value;
    const char* expected;
};

class FormatGeneral : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatGeneral, SixSignificantDigitsPointKept) {
    // The longest text expected here, -1.23457e+006, takes 13 characters and a terminator, which
    // fits; the returned length leaves the terminator out.
    char out[16];
    const int length = formatGeneral(GetParam().value, out);
    EXPECT_STREQ(out, GetParam().expected) << GetParam().value;
    EXPECT_EQ(length, static_cast<int>(std::string(GetParam().expected).size()));
}

// The notation follows the value after rounding to six digits: from 0.1 to below a million it is
// plain, otherwise it has an exponent of at least three digits. Zero is plain too. Trailing zeros
// go but the point stays, so 100 gives "100." and 1e-5 gives "1.e-005".
INSTANTIATE_TEST_SUITE_P(Cases, FormatGeneral,
                         ::testing::Values(FormatCase{0.0, "0."}, FormatCase{12.0, "12."}, FormatCase{100.0, "100."},
                                           FormatCase{-12.5, "-12.5"}, FormatCase{3.14159265, "3.14159"},
                                           FormatCase{0.5, "0.5"}, FormatCase{-0.5, "-0.5"}, FormatCase{0.1, "0.1"},
                                           FormatCase{0.0999999999, "0.1"},  // rounds up into plain notation
                                           FormatCase{0.099999, "9.9999e-002"}, FormatCase{1e-5, "1.e-005"},
                                           FormatCase{-2.5e-7, "-2.5e-007"}, FormatCase{1e-300, "1.e-300"},
                                           FormatCase{123456.4, "123456."}, FormatCase{999999.4, "999999."},
                                           FormatCase{999999.5, "1.e+006"},  // rounds up into exponent notation
                                           FormatCase{1234567.0, "1.23457e+006"},
                                           FormatCase{-1234567.0, "-1.23457e+006"},
                                           FormatCase{59.9401, "59.9401"}));

// A field: label, a blank, then the number, padded with blanks to `width` bytes.
std::string field(const std::string& label, const std::string& number, std::size_t width) {
    // The resize also cuts text that is longer than the width, which the Aux field in
    // TypicalValues relies on.
    std::string text = label + number;
    text.resize(width, ' ');
    return text;
}

// Copies the array by its full size, because a string built from the pointer alone would stop at
// the first zero byte and hide the tail.
std::string titleOf(double x, double y, double time, double rate, double aux) {
    char title[kTitleSize];
    buildTitle(title, x, y, time, rate, aux);
    return std::string(title, title + kTitleSize);
}

TEST(Title, AllZero) {
    const std::string expected = field("X: ", "0.", 20) + field("Y: ", "0.", 20) + field("Time:", "0.", 20) +
                                 field("Fps:", "0.", 20) + field("Aux:", "0.", 6) + std::string(14, '\0');
    EXPECT_EQ(titleOf(0, 0, 0, 0, 0), expected);
}

TEST(Title, TypicalValues) {
    // "Aux:1.e-005" is cut to "Aux:1." by the width of 6, and "e-005" is added back by hand. With
    // nine zeros the total is 80 + 6 + 5 + 9 = 100 bytes, as in AllZero.
    const std::string expected = field("X: ", "-3.", 20) + field("Y: ", "12.", 20) + field("Time:", "123.457", 20) +
                                 field("Fps:", "59.9401", 20) + field("Aux:", "1.e-005", 6) +
                                 std::string("e-005") + std::string(9, '\0');
    EXPECT_EQ(titleOf(-3.0, 12.0, 123.4567, 59.9401, 1e-5), expected);
}

TEST(Title, LongestNumbersStayInTheirGapsAndTheBufferStaysTerminated) {
    const std::string big = "-1.23457e+006";
    // Thirteen characters from column 84 end at column 96, so the next byte must be the
    // terminator.
    const std::string title = titleOf(-1234567, -1234567, -1234567, -1234567, -1234567);
    EXPECT_EQ(title.substr(0, 3), "X: ");
    EXPECT_EQ(title.substr(3, big.size()), big);
    EXPECT_EQ(title.substr(20, 3), "Y: ");
    EXPECT_EQ(title.substr(40, 5), "Time:");
    EXPECT_EQ(title.substr(60, 4), "Fps:");
    EXPECT_EQ(title.substr(80, 4), "Aux:");
    EXPECT_EQ(title.substr(84, big.size()), big);
    // The aux number runs past the blanks into the zero tail; the last byte stays 0.
    EXPECT_EQ(title[84 + big.size()], '\0');
    EXPECT_EQ(title[kTitleSize - 1], '\0');
}

}  // namespace
