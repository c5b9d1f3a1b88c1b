// Number formats of the numeric inputs: validity while typing, the edit
// field's conversion, values of texts and the formatters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "corekit/PYX_univconst.h"
#include "vcl/System.h"
#include "widgetkit/PYX_NumIO.h"

using namespace PYX_NumIO;
using PYX_pyxbase::dsBoth;
using PYX_pyxbase::dsComma;
using PYX_pyxbase::dsDot;
using PYX_pyxbase::dsSystem;

namespace {

// Thirty-two ones, the widest binary text that fits 32 bits; the case with one more digit must
// fail.
const std::string kOnes32(32, '1');

// IsValidText judges a text as it stands while being typed, so unfinished states such as "1E-" or
// a lone sign pass wherever the format allows them. The limits in the cases: an exponent of 4200
// passes and 4201 fails, and leading zeros in the exponent do not count. Integers must fit int64,
// and hex, octal and binary texts must fit 32 bits.
TEST(NumFormats, ValidityWhileTyping)
{
    struct Case {
        TInFormat f;
        std::string s;
        TDecPSep sep;
        // The decimal places that itFixPoint demands; 2 in every case.
        int fix;
        bool valid;
    } cases[] = {
        // Exponent being typed; the mantissa must have begun.
        {itExp, "1E", dsBoth, 2, true},
        {itExp, "1E-", dsBoth, 2, true},
        {itExp, "1.5E+3", dsBoth, 2, true},
        {itExp, "-", dsBoth, 2, false},
        {itExp, "E5", dsBoth, 2, false},
        {itExp, "1E4200", dsBoth, 2, true},
        {itExp, "1E4201", dsBoth, 2, false},
        {itExp, "1E-00004200", dsBoth, 2, true},
        {itExp, "1E5E", dsBoth, 2, false},
        {itExp, "", dsBoth, 2, false},
        // Plain floats: every reached state accepts.
        {itFloat, "-", dsBoth, 2, true},
        {itFloat, "+", dsBoth, 2, true},
        {itFloat, ".", dsBoth, 2, true},
        {itFloat, "1.", dsBoth, 2, true},
        {itFloat, "-.5", dsBoth, 2, true},
        {itFloat, "1,5", dsBoth, 2, true},
        {itFloat, "1.2.3", dsBoth, 2, false},
        {itFloat, "1e5", dsBoth, 2, false},
        {itFloat, " 1", dsBoth, 2, false},
        {itFloat, "--1", dsBoth, 2, false},
        {itFloat, "1-", dsBoth, 2, false},
        {itFloat, "", dsBoth, 2, false},
        {itFloat, "1,5", dsDot, 2, false},
        {itFloat, "1.5", dsComma, 2, false},
        {itFloat, "1,5", dsComma, 2, true},
        // Fixed point: the separator of the setting, exactly so many places.
        {itFixPoint, "3.14", dsBoth, 2, true},
        {itFixPoint, ".25", dsBoth, 2, true},
        {itFixPoint, "3.1", dsBoth, 2, false},
        {itFixPoint, "3.141", dsBoth, 2, false},
        {itFixPoint, "3", dsBoth, 2, false},
        {itFixPoint, "3,14", dsComma, 2, true},
        {itFixPoint, "3.14", dsComma, 2, false},
        // Integers within the int64 range.
        {itInt, "-42", dsBoth, 2, true},
        {itInt, "7", dsBoth, 2, true},
        {itInt, "-", dsBoth, 2, false},
        {itInt, "4-2", dsBoth, 2, false},
        {itInt, "1.0", dsBoth, 2, false},
        {itInt, "9223372036854775807", dsBoth, 2, true},
        {itInt, "9223372036854775808", dsBoth, 2, false},
        {itInt, "-9223372036854775808", dsBoth, 2, true},
        {itInt, "-9223372036854775809", dsBoth, 2, false},
        {itInt, "0009223372036854775807", dsBoth, 2, true},
        {itInt, "99999999999999999999", dsBoth, 2, false},
        // Radix texts within 32 bits; leading zeros do not count.
        {itHex, "ff", dsBoth, 2, true},
        {itHex, "FFFFFFFF", dsBoth, 2, true},
        {itHex, "000000FFF", dsBoth, 2, true},
        {itHex, "100000000", dsBoth, 2, false},
        {itHex, "g", dsBoth, 2, false},
        {itHex, "", dsBoth, 2, false},
        {itOct, "37777777777", dsBoth, 2, true},
        {itOct, "40000000000", dsBoth, 2, false},
        {itOct, "8", dsBoth, 2, false},
        {itBin, kOnes32, dsBoth, 2, true},
        {itBin, kOnes32 + "1", dsBoth, 2, false},
        {itBin, "102", dsBoth, 2, false},
        // Dynamic: by prefix, otherwise a plain float.
        {itDynamic, "$ff", dsBoth, 2, true},
        {itDynamic, "%101", dsBoth, 2, true},
        {itDynamic, "&17", dsBoth, 2, true},
        {itDynamic, "2.5", dsBoth, 2, true},
        {itDynamic, "$", dsBoth, 2, false},
        {itDynamic, "%2", dsBoth, 2, false},
        {itDynamic, "&8", dsBoth, 2, false},
        {itDynamic, "1e5", dsBoth, 2, false},
    };
    // The format prints as its int value, and the text is quoted so that leading blanks show.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidText(c.f, c.s, c.sep, c.fix), c.valid) << int(c.f) << " '" << c.s << "'";
}

// ConvertText returns whether the text is accepted and writes the value. An exponent still being
// typed is dropped, so "1e" and "1e-" give 1. Blanks before the number pass, but a blank inside it
// fails. itInt takes 3000000000, which is beyond 32 bits, and itHex takes a $ prefix but refuses
// nine digits.
TEST(NumFormats, EditFieldConversion)
{
    struct Case {
        TInFormat f;
        std::string s;
        TDecPSep sep;
        bool valid;
        double value;
    } cases[] = {
        // An exponent still being typed is ignored for the check.
        {itExp, "1e", dsBoth, true, 1},
        {itExp, "1e-", dsBoth, true, 1},
        {itExp, "1E+", dsBoth, true, 1},
        {itExp, "1e5", dsBoth, true, 100000},
        {itExp, "-1.5E3", dsBoth, true, -1500},
        {itExp, "  12", dsBoth, true, 12},
        {itExp, "1 2", dsBoth, false, 0},
        {itExp, "", dsBoth, false, 0},
        {itExp, "   ", dsBoth, false, 0},
        {itExp, "-", dsBoth, false, 0},
        {itExp, "e5", dsBoth, false, 0},
        {itExp, "1e4201", dsBoth, false, 0},
        {itExp, "1e-e", dsBoth, false, 0},
        {itDynamic, "$ff", dsBoth, true, 255},
        {itDynamic, "$FF", dsBoth, true, 255},
        {itDynamic, "%101", dsBoth, true, 5},
        {itDynamic, "&17", dsBoth, true, 15},
        {itDynamic, "2.5", dsBoth, true, 2.5},
        {itDynamic, "$", dsBoth, false, 0},
        {itFloat, "1,5", dsComma, true, 1.5},
        {itFloat, "1.5", dsComma, false, 0},
        {itFloat, "1.", dsDot, true, 1},
        {itFloat, "1e5", dsDot, false, 0},
        {itInt, "-42", dsBoth, true, -42},
        {itInt, "3000000000", dsBoth, true, 3e9},
        {itInt, "+", dsBoth, false, 0},
        {itHex, "$1A", dsBoth, true, 26},
        {itHex, "123456789", dsBoth, false, 0},
        {itOct, "777", dsBoth, true, 511},
        {itOct, "778", dsBoth, false, 0},
        {itBin, "1011", dsBoth, true, 11},
    };
    for (const auto& c : cases) {
        // -1 is no expected value, so the check proves that v is written, and set to 0, on each
        // rejected text.
        double v = -1;
        EXPECT_EQ(ConvertText(c.f, c.s, c.sep, v), c.valid) << int(c.f) << " '" << c.s << "'";
        EXPECT_DOUBLE_EQ(v, c.value) << c.s;
    }
}

// The platform separator is shared state. It is set to a comma and then back to a dot, and EXPECT
// rather than ASSERT keeps a failure from skipping that reset. dsBoth reports the dot.
TEST(NumFormats, SystemSeparatorFollowsThePlatformSetting)
{
    vcl::SetDecimalSeparator(',');
    EXPECT_EQ(SeparatorChar(dsSystem), ',');
    double v = 0;
    EXPECT_TRUE(ConvertText(itFloat, "2,5", dsSystem, v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(IsValidText(itFloat, "2.5", dsSystem, 2));
    vcl::SetDecimalSeparator('.');
    EXPECT_EQ(SeparatorChar(dsSystem), '.');
    EXPECT_TRUE(IsValidText(itFloat, "2.5", dsSystem, 2));
    EXPECT_EQ(SeparatorChar(dsBoth), '.');
}

// TextToValue has no failure result: unreadable texts such as "-", "" and "abc" give 0, "1E" gives
// 1, and ten hex digits saturate at 4294967295.
TEST(NumFormats, ValuesOfTexts)
{
    struct Case {
        TInFormat f;
        std::string s;
        double value;
    } cases[] = {
        {itFloat, "-", 0},         {itFloat, "", 0},          {itFloat, "1,25", 1.25},   {itExp, "1E", 1},
        {itExp, "2.5E-3", 0.0025}, {itFixPoint, "3,14", 3.14}, {itInt, "abc", 0},       {itInt, "-17", -17},
        {itHex, "000000FF", 255},  {itOct, "00000000017", 15}, {itBin, "101", 5},       {itDynamic, "$FF", 255},
        {itDynamic, "%11", 3},     {itDynamic, "&10", 8},     {itDynamic, "-2.5", -2.5},
        {itHex, "FFFFFFFFFF", 4294967295.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToValue(c.f, c.s, dsBoth, 2), c.value) << c.s;
}

// Each scanner starts at position 1 and leaves it on the first character it did not use. On
// overflow the value saturates at the int64 or 32-bit maximum while every digit is still consumed,
// so the position lands past the text. A lone "-" gives 0 and leaves the position at 1. Octal "
// 178" reads 17, which is 15, and stops on the 8 at 4.
TEST(NumFormats, ScannersStopOnTheFirstUnusedCharacter)
{
    struct Case {
        int kind; // 0 int, 1 hex, 2 oct, 3 bin
        std::string s;
        double value;
        int32_t posAfter;
    } cases[] = {
        {0, "  -12x", -12, 6}, {0, "-", 0, 1},        {0, "99999999999999999999", 9223372036854775807.0, 21},
        {1, "$fFz", 255, 4},   {1, "x", 0, 1},        {1, "FFFFFFFFF", 4294967295.0, 10},
        {2, " 178", 15, 4},    {2, "9", 0, 1},        {2, "7777777777777", 4294967295.0, 14},
        {3, "1012", 5, 4},     {3, "", 0, 1},         {3, " ", 0, 1},
    };
    for (const auto& c : cases) {
        int32_t pos = 1;
        double v = 0;
        switch (c.kind) {
        // Cast so that every kind is compared as a double.
        case 0: v = static_cast<double>(ScanInt(c.s, pos)); break;
        case 1: v = ScanHexNum(c.s, pos); break;
        case 2: v = ScanOct(c.s, pos); break;
        default: v = ScanBin(c.s, pos); break;
        }
        EXPECT_DOUBLE_EQ(v, c.value) << c.s;
        EXPECT_EQ(pos, c.posAfter) << c.s;
    }
    int32_t pos = 1;
    // With the comma setting, "1,5;" reads 1.5 and stops on the semicolon at 4. With true, the
    // exponent of 1e99999 is read and the value is clamped.
    EXPECT_DOUBLE_EQ(ScanFloat("1,5;", false, dsComma, pos), 1.5);
    EXPECT_EQ(pos, 4);
    pos = 1;
    EXPECT_DOUBLE_EQ(ScanFloat("1e99999", true, dsDot, pos), static_cast<double>(PYX_univconst::uc_MaxDouble));
}

// FormatFixed rounds 2.5 to 2 and 3.5 to 4, drops the sign when -0.001 rounds to zero, writes NaN
// as zero and takes the separator as an optional third argument. FormatExp at width 12 keeps three
// decimals even with a three-digit exponent, width 14 gives five decimals, and negative zero loses
// its sign. FormatRadix pads to the given digit count, truncates 2.5 to 2, writes NaN as zeros and
// saturates 1e300, yet gives 101 for 2^32 + 5.
TEST(NumFormats, Formatters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string got, want;
    } cases[] = {
        {FormatFixed(3.14159, 2), "3.14"},
        {FormatFixed(2.5, 0), "2"},
        {FormatFixed(3.5, 0), "4"},
        {FormatFixed(0.125, 2), "0.12"}, // the exact binary half goes to even
        {FormatFixed(0.375, 2), "0.38"},
        {FormatFixed(-0.001, 2), "0.00"},
        {FormatFixed(-1.5, 1, ','), "-1,5"},
        {FormatFixed(nan, 1), "0.0"},
        {FormatExp(1.5, 12), "1.500E+00"},
        {FormatExp(1.2345, 12, ','), "1,234E+00"},
        {FormatExp(1e150, 12), "1.000E+150"},
        {FormatExp(-1.23456e-7, 14), "-1.23456E-07"},
        {FormatExp(0, 12), "0.000E+00"},
        {FormatExp(-0.0, 12), "0.000E+00"},
        {FormatExp(1e-300, 12), "1.000E-300"},
        {FormatRadix(255, 16, 8), "000000FF"},
        {FormatRadix(15, 8, 11), "00000000017"},
        {FormatRadix(-1, 16, 8), "FFFFFFFF"},
        {FormatRadix(2.5, 16, 1), "2"},
        {FormatRadix(nan, 16, 8), "00000000"},
        {FormatRadix(1e300, 16, 8), "FFFFFFFF"},
        {FormatRadix(4294967296.0 + 5, 2, 1), "101"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // Infinity is written as a long digit text rather than a word, and minus infinity keeps its
    // sign.
    EXPECT_EQ(FormatFixed(inf, 0).substr(0, 4), "1699");
    EXPECT_EQ(FormatFixed(-inf, 0).substr(0, 5), "-1699");
    // A width of 32 pads 5 to 29 zeros followed by 101.
    EXPECT_EQ(FormatRadix(5, 2, 32), std::string(29, '0') + "101");
}

// Every double has an exponential text of width 12 that reads back as a
// valid number near it (a four-digit exponent no longer becomes asterisks).
TEST(NumFormats, ExponentialTextsReadBack)
{
    // The values include the largest double, the smallest normal and the smallest subnormal. A
    // ratio tolerance of 1e-3 allows for the few digits that a width-12 text keeps.
    for (const double x : {1e150, -1e150, 1.7e308, 4.9e-324, 2.2250738585072014e-308, 1e-100, 123456.0, -0.5}) {
        const std::string t = FormatExp(x, 12);
        EXPECT_EQ(t.find('*'), std::string::npos) << t;
        EXPECT_TRUE(IsValidText(itExp, t, dsBoth, 2)) << t;
        const double back = TextToValue(itExp, t, dsBoth, 2);
        EXPECT_NEAR(back / x, 1.0, 1e-3) << t;
    }
}

} // namespace
