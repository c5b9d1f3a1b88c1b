// The numeric table editor's text rules: cell formatting, the precision
// cycle, the clipboard number scanner, extraction, typed numbers and
// spreadsheet text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/PYX_univconst.h"
#include "widgetkit/PYX_ntabed.h"

using namespace PYX_ntabed;

// The cases trace the switch: 999999.99 still fits fixed text at 2 places, while 1e6 and 0.004 at
// 2 places and 0.5 at 0 places become exponential with one decimal. A positive exponential text
// starts with a blank where the minus stands, so " 1.0E+06" and "-1.0E+06" have equal width.
// Places of 9, 10 and 255 give exponential text even for 1.5.
TEST(NTabEdText, CellFormattingSwitchesToExponentialOutsideNineDigits)
{
    struct Case {
        double x;
        uint8_t d;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "0.00"},           {1.5, 2, "1.50"},         {-2.25, 1, "-2.2"},   {999999.99, 2, "999999.99"},
        {1e6, 2, " 1.0E+06"},     {0.004, 2, " 4.0E-03"},   {0.01, 2, "0.01"},    {123456789, 0, "123456789"},
        {1e9, 0, " 1.0E+09"},     {0.5, 0, " 5.0E-01"},     {1.5, 9, " 1.5E+00"}, {1.5, 10, " 1.5E+00"},
        {1.5, 255, " 1.5E+00"},   {-0.5, 8, "-0.50000000"}, {-1e6, 2, "-1.0E+06"},
    };
    // The middle argument is 1 in every case; d is streamed through int because a uint8_t would
    // print as a character.
    for (const Case& c : cases) EXPECT_EQ(FormatCellValue(c.x, 1, c.d), c.text) << c.x << " d=" << int(c.d);
}

// Each call is fed its own result, so the chain from 1 reads 0, 255, 10, 9, 8, 7: it leaves the
// fixed places for the settings that the test above shows as exponential.
TEST(NTabEdText, PrecisionCycleRunsThroughExponentialPlaces)
{
    std::vector<int> seen;
    uint8_t d = 1;
    for (int i = 0; i < 6; ++i) seen.push_back(d = NextPrecision(d));
    EXPECT_EQ(seen, (std::vector<int>{0, 255, 10, 9, 8, 7}));
}

TEST(NTabEdText, ScannerStatesValuesAndStopPositions)
{
    const auto maxd = static_cast<double>(PYX_univconst::uc_MaxDouble);
    struct Case {
        const char* text;
        int32_t from;
        double value;
        int32_t end;  // position after the number, counted from 1
        bool found;
    };
    // End positions are 1-based and name the first character not taken: "2.5Ex" has taken the E
    // and stops on the x at 5, and "1.2.3" stops on the second dot at 4. The last case starts on
    // the blank at 2 and skips it.
    const Case cases[] = {
        {"1,5", 1, 1.5, 4, true},
        {"2.5e3 x", 1, 2500, 6, true},
        {"  -3", 1, -3, 5, true},
        {"+4", 1, 4, 3, true},
        {"5.", 1, 5, 3, true},
        {".25", 1, 0.25, 4, true},
        {"1E+5;", 1, 1e5, 5, true},
        {"7x", 1, 7, 2, true},
        // An exponent mark followed by a letter is an unfinished number: 0.
        {"2.5Ex", 1, 0, 5, true},
        // A second separator, and a blank or second mark in the exponent, are errors.
        {"1.2.3", 1, 0, 4, true},
        {"1E 5", 1, 0, 3, true},
        {"1EE5", 1, 0, 3, true},
        {"1E+-5", 1, 0, 4, true},
        // Out of range: clamped; tiny values flush to zero.
        {"1e99999", 1, maxd, 8, true},
        {"-1e400", 1, -maxd, 7, true},
        {"1e-5000", 1, 0, 8, true},
        {"123456789012345678901234567890", 1, 1.2345678901234568e29, 31, true},
        // No digits: not a number.
        {"-x", 1, 0, 2, false},
        {"abc", 1, 0, 1, false},
        {"9 8", 2, 8, 4, true},
    };
    for (const Case& c : cases) {
        int32_t pos = c.from;
        // found starts opposite to the expected answer, so each case proves that the scanner wrote
        // the flag.
        bool found = !c.found;
        const double v = ScanClipNumber(c.text, pos, &found);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
}

// Columns are the widest row and rows the line count, so "T = 20 K\n\nP: 1e5 Pa" gives 1 by 3.
// Text without any number still reports 1 by 1 but returns false.
TEST(NTabEdText, ExtractionFillsRowsByLines)
{
    using Rows = std::vector<std::vector<double>>;
    struct Case {
        const char* text;
        Rows rows;
        int32_t cols, nrows;
        bool any;
    };
    const Case cases[] = {
        {"1,5 2.5e3\n-3", {{1.5, 2500}, {-3}}, 2, 2, true},
        // Spreadsheet text: tabs and CR LF; the final line break adds no row.
        {"1\t2\t3\r\n4\t5\t6\r\n", {{1, 2, 3}, {4, 5, 6}}, 3, 2, true},
        {"1,5\t2,25\r\n", {{1.5, 2.25}}, 2, 1, true},
        // Words between numbers are skipped; empty lines keep their row.
        {"T = 20 K\n\nP: 1e5 Pa", {{20}, {}, {1e5}}, 1, 3, true},
        {"no numbers here\n", {}, 1, 1, false},
        {"", {}, 1, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractNumbers(c.text), c.rows) << c.text;
        int32_t cols = 0, rows = 0;
        EXPECT_EQ(ClipMatrixSize(c.text, cols, rows), c.any) << c.text;
        EXPECT_EQ(cols, c.cols) << c.text;
        EXPECT_EQ(rows, c.nrows) << c.text;
    }
}

// A whole decimal text passes with its blanks trimmed and either a comma or a dot; inf, nan, hex,
// digit grouping, a lone sign or separator and an unfinished exponent are refused.
TEST(NTabEdText, TypedNumbersAcceptOnlyDecimalText)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const auto maxd = static_cast<double>(PYX_univconst::uc_MaxDouble);
    const Case cases[] = {
        {"3,25", true, 3.25}, {" -2.5E3 ", true, -2500}, {"+.5", true, 0.5}, {"7.", true, 7},
        {"1e400", true, maxd}, {"-1e400", true, -maxd},
        {"abc", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0}, {"1e", false, 0},
        {"", false, 0}, {"  ", false, 0}, {"1.2.3", false, 0}, {"1 000", false, 0}, {".", false, 0},
        {"-", false, 0}, {"1,000.5", false, 0},
    };
    for (const Case& c : cases) {
        // A failed parse must leave this marker untouched.
        double v = -123;
        EXPECT_EQ(ParseCellNumber(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -123) << c.text;
    }
}

TEST(NTabEdText, SpreadsheetTextKeepsEmptyFieldsInPlace)
{
    // Tabs split fields and CR LF splits rows, with the final break adding no row. An empty field
    // keeps its column as csEmpty and n/a becomes csNaN, so the rows keep 3 and 2 fields.
    const auto rows = ParseTabText("1,5\t\tn/a\r\n\t2\r\n");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][0].Value, 1.5);
    EXPECT_EQ(rows[0][0].State, 0);
    EXPECT_EQ(rows[0][1].State, numkit::csEmpty);
    EXPECT_EQ(rows[0][2].State, numkit::csNaN);
    ASSERT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(rows[1][0].State, numkit::csEmpty);
    EXPECT_EQ(rows[1][1].Value, 2);
    // Unlike ClipMatrixSize, which reports 1 by 1 for empty text, this gives no rows at all.
    EXPECT_TRUE(ParseTabText("").empty());
}
