// The small routines: floor, scanners, hexadecimal and angle texts, random
// decisions, array sorting and insertion, great-circle distance; plus the
// matrix and vector containers.
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "numkit/numkit.h"

using namespace numkit;
using namespace PYX_pyxbase;

namespace {

// Quiet NaN and infinity drive the edge cases below: IntNeg maps NaN to 0 and the infinities to
// the int32 ends, SortIntoArray refuses NaN, DegreeToStr spells them out, BRandom(NaN) is never
// true and SphereGreatCircleDist answers -1.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// IntNeg floors towards minus infinity, so -0.0001 gives -1 while -0.0 gives 0. Anything outside
// the int32 range, infinities included, is clamped to INT32_MIN or INT32_MAX.
TEST(IntNeg, FloorsAlsoNegativeValuesAndSaturates)
{
    struct Case { double x; int32_t want; } cases[] = {
        {2.5, 2}, {2.0, 2}, {-2.5, -3}, {-3.0, -3}, {-0.0001, -1}, {-0.0, 0}, {0.9999999, 0},
        {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {NaN, 0}, {Inf, INT32_MAX}, {-Inf, INT32_MIN},
    };
    for (auto c : cases) EXPECT_EQ(IntNeg(c.x), c.want) << c.x;
}

// Positions are 1-based. Leading blanks are skipped, then an optional sign that must touch a
// digit. On success pos ends on the first character after the digits: "  42abc" read from 1 skips
// two blanks, reads 42 and leaves pos at 5. Without a digit, or with pos outside 1..length, the
// result is 0 and pos is untouched. Overflow saturates but still consumes every digit, so 23 nines
// leave pos at 24.
TEST(Scanners, DecimalReadsSignAndDigitsAndLeavesPosBehind)
{
    struct Case { const char* s; int32_t pos; int32_t want; int32_t posAfter; } cases[] = {
        {"  42abc", 1, 42, 5},
        {"-17", 1, -17, 4},
        {"+8)", 1, 8, 3},
        {"x12y", 2, 12, 4},
        {"C6H12O6", 2, 6, 3},
        {"3000000000", 1, INT32_MAX, 11},
        {"-3000000000", 1, INT32_MIN, 12},
        {"99999999999999999999999", 1, INT32_MAX, 24},
        // No digit: 0 and the position stays.
        {"abc", 1, 0, 1},
        {"  -", 1, 0, 1},
        {"- 5", 1, 0, 1},
        {"   ", 2, 0, 2},
        {"", 1, 0, 1},
        {"12", 0, 0, 0},
        {"12", 3, 0, 3},
        {"12", -5, 0, -5},
    };
    for (auto c : cases) {
        int32_t pos = c.pos;
        EXPECT_EQ(ScanDecimal(c.s, pos), c.want) << c.s;
        EXPECT_EQ(pos, c.posAfter) << c.s;
    }
}

// This is the same scanner on 64 bits. One past INT64_MAX, or one below INT64_MIN, clamps to the
// bound while pos still passes every digit; a lone sign is no number, so pos stays at 1.
TEST(Scanners, Decimal64SaturatesAtTheInt64Range)
{
    struct Case { const char* s; int64_t want; int32_t posAfter; } cases[] = {
        {"3000000000", 3000000000, 11},
        {"9223372036854775807", INT64_MAX, 20},
        {"9223372036854775808", INT64_MAX, 20},
        {"-9223372036854775808", INT64_MIN, 21},
        {"-9223372036854775809", INT64_MIN, 21},
        {"99999999999999999999999999", INT64_MAX, 27},
        {"-", 0, 1},
    };
    for (auto c : cases) {
        int32_t pos = 1;
        EXPECT_EQ(ScanDecimal64(c.s, pos), c.want) << c.s;
        EXPECT_EQ(pos, c.posAfter) << c.s;
    }
}

// Up to eight hex digits fit. "123456789" has nine, so it saturates to 0xFFFFFFFF with pos behind
// all of them. Blanks before the digits are skipped, and a "$" with no digit after it reads
// nothing.
TEST(Scanners, HexReadsEitherCaseAndALeadingDollar)
{
    struct Case { const char* s; int32_t pos; uint32_t want; int32_t posAfter; } cases[] = {
        {"$FF0000", 1, 0xFF0000, 8},
        {"  ff\"", 1, 0xFF, 5},
        {"00aBcD12x", 1, 0xABCD12, 9},
        {"123456789", 1, 0xFFFFFFFF, 10},
        {"x$1F", 2, 0, 2}, // "$" counts only as the first character of the text
        {"g", 1, 0, 1},
        {"", 1, 0, 1},
        {"$", 1, 0, 1},
    };
    for (auto c : cases) {
        int32_t pos = c.pos;
        EXPECT_EQ(ScanHex(c.s, pos), c.want) << c.s;
        EXPECT_EQ(pos, c.posAfter) << c.s;
    }
}

// Hex pads with zeros up to the width but never cuts digits off. The number of digits follows the
// argument's type: int32_t -1 fills 8, int64_t -2 fills 16, and a width of 40 on a 64-bit value
// stops at 16.
TEST(Hex, UpperCaseZeroPaddedNeverTruncated)
{
    EXPECT_EQ(Hex(255, 4), "00FF");
    EXPECT_EQ(Hex(255, 1), "FF");
    EXPECT_EQ(Hex(0, 0), "0");
    EXPECT_EQ(Hex(0xFF0000u, 8), "00FF0000");
    EXPECT_EQ(Hex(int32_t(-1), 2), "FFFFFFFF");
    EXPECT_EQ(Hex(int64_t(-2), 1), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(Hex(uint64_t(0xABCDEF), 40), "0000000000ABCDEF");
    // Round trip with the scanner.
    int32_t pos = 1;
    // ScanHex must read back all eight digits Hex wrote, the set high bit included.
    EXPECT_EQ(ScanHex(Hex(0x80000005u, 8), pos), 0x80000005u);
}

TEST(DegreeToStr, FormatsRoundsAndCarries)
{
    struct Case { double v; TDegreeFormat f; int32_t dec; const char* want; } cases[] = {
        {48.2, dfDegMin, 0, "48\xB0" "12'"},
        {48.2, dfDegMinSec, 0, "48\xB0" "12'00\""},
        {48.2, dfDeg, 2, "48.20\xB0"},
        {48.2, dfNumeric, 3, "48.200"},
        {59.99999, dfDegMin, 0, "60\xB0" "00'"},
        {10.999999, dfDegMinSec, 1, "11\xB0" "00'00.0\""},
        {0.5, dfDegMin, 1, "0\xB0" "30.0'"},
        {1.0 / 3, dfDegMinSec, 2, "0\xB0" "20'00.00\""},
        {16.3725, dfDegMinSec, 0, "16\xB0" "22'21\""},
        {7.0125, dfDegMin, 2, "7\xB0" "00.75'"},
        {-12.25, dfNumeric, 1, "-12.2"}, // an exact half goes to the even digit
        {-12.35, dfDeg, 0, "-12\xB0"},
        {-33.5, dfDegMin, 0, "-33\xB0" "30'"},
        {-0.0001, dfDeg, 2, "0.00\xB0"},
        {-0.0001, dfDegMinSec, 0, "0\xB0" "00'00\""},
        {180, dfDegMinSec, 0, "180\xB0" "00'00\""},
        {45.5, dfDeg, -3, "46\xB0"}, // negative decimals count as 0; 45.5 -> 46 (even)
        {1.5, dfDeg, 30, "1.500000000\xB0"},
        {NaN, dfDegMin, 0, "NAN"},
        {Inf, dfDeg, 0, "+INF"},
        {-Inf, dfDeg, 0, "-INF"},
    };
    for (auto c : cases) EXPECT_EQ(DegreeToStr(c.v, c.f, c.dec), c.want) << c.v << " " << int(c.f);
}

TEST(ExChange, SwapsBothKinds)
{
    double a = 1.5, b = -2;
    ExChange(a, b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1.5);
    int32_t i = 3, j = 4;
    ExChange(i, j);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 3);
}

// The first half pins BRandom(p) to the shared generator. Re-seeded with 1234, each call must
// answer draws[i] < 0.3 and leave the seed where the 200 Random() calls left it. The rest checks
// the ends (p <= 0 or NaN is never true, p = 1 always is) and that p = 0.25 over 10000 calls hits
// 2500 within 150. That margin is about 3.5 standard deviations of sqrt(10000 * 0.25 * 0.75) =
// 43.3.
TEST(BRandom, FollowsTheSharedSeededGenerator)
{
    vcl::SetRandSeed(1234);
    std::vector<double> draws;
    for (int i = 0; i < 200; ++i) draws.push_back(vcl::Random());
    const uint64_t after = vcl::GetRandSeed();
    vcl::SetRandSeed(1234);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(BRandom(0.3), draws[i] < 0.3) << i;
    EXPECT_EQ(vcl::GetRandSeed(), after) << "one draw per call";

    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_FALSE(BRandom(0));
        EXPECT_FALSE(BRandom(-1));
        EXPECT_FALSE(BRandom(NaN));
        EXPECT_TRUE(BRandom(1));
        hits += BRandom(0.25);
    }
    EXPECT_NEAR(hits, 2500, 150);
}

// Passing false sorts descending and true sorts ascending; the empty span only has to pass without
// failure.
TEST(SortArray, AscendingAndDescending)
{
    std::array<int32_t, 8> places = {0, 3, 1, 0, 4, 1, 0, 2};
    SortArray(places, false);
    EXPECT_EQ(places, (std::array<int32_t, 8>{4, 3, 2, 1, 1, 0, 0, 0}));
    SortArray(places, true);
    EXPECT_EQ(places, (std::array<int32_t, 8>{0, 0, 0, 1, 1, 2, 3, 4}));
    std::span<int32_t> none;
    SortArray(none, true);
}

// SortIntoArray returns the 1-based place where it put the value, shifting the rest back and
// dropping the last; InsertIntoArray repeats that shift in the parallel atom array. Trace with the
// 2e9 fillers: 5 goes to 1, 2 to 1, 7 to 3, the second 2 to 2 behind the first (after = true), 1
// to 1, and 9, behind all three, is refused. That leaves atoms 5, 2, 4, with atom 2 ahead of its
// equal atom 4.
TEST(SortIntoArray, KeepsTheNearestWithEarlierFirstOnTies)
{
    // The six-nearest-atoms pattern: distances and atom numbers side by side.
    std::array<double, 3> dist;
    dist.fill(2e9);
    std::array<int32_t, 3> atom = {0, 0, 0};
    const double d[] = {5, 2, 7, 2, 1, 9};
    for (int a = 1; a <= 6; ++a) {
        const int32_t at = SortIntoArray(d[a - 1], dist, true, true);
        if (at > 0) { EXPECT_TRUE(InsertIntoArray(a, at, atom)); }
    }
    EXPECT_EQ(dist, (std::array<double, 3>{1, 2, 2}));
    EXPECT_EQ(atom, (std::array<int32_t, 3>{5, 2, 4}));
}

// With after = true a value equal to entries goes behind them, with false in front of them: 3
// lands at 4 or at 2 in {1, 3, 3, 5}. A value whose place is behind the last entry, including 5
// after the equal last 5, returns -1 and changes nothing; so do NaN and an empty span.
TEST(SortIntoArray, PlacesAndRefusals)
{
    struct Case {
        double v;
        bool asc, after;
        int32_t want;
        std::array<double, 4> result;
    } cases[] = {
        {3, true, true, 4, {1, 3, 3, 3}},
        {3, true, false, 2, {1, 3, 3, 3}},
        {0, true, true, 1, {0, 1, 3, 3}},
        {4, true, true, 4, {1, 3, 3, 4}},
        {9, true, true, -1, {1, 3, 3, 5}},  // belongs behind the last: the array is full
        {5, true, true, -1, {1, 3, 3, 5}},
        {5, true, false, 4, {1, 3, 3, 5}},
        {NaN, true, true, -1, {1, 3, 3, 5}},
    };
    for (auto c : cases) {
        std::array<double, 4> a = {1, 3, 3, 5};
        EXPECT_EQ(SortIntoArray(c.v, a, c.asc, c.after), c.want) << c.v;
        EXPECT_EQ(a, c.result) << c.v;
    }
    // In descending order the same rule holds: 5 goes behind both 5s at place 4, and 7 goes in
    // front of them at place 2.
    std::array<double, 4> desc = {9, 5, 5, 1};
    EXPECT_EQ(SortIntoArray(5, desc, false, true), 4);
    EXPECT_EQ(desc, (std::array<double, 4>{9, 5, 5, 5}));
    EXPECT_EQ(SortIntoArray(7, desc, false, false), 2);
    EXPECT_EQ(desc, (std::array<double, 4>{9, 7, 5, 5}));
    std::span<double> none;
    EXPECT_EQ(SortIntoArray(1, none, true, true), -1);
}

// Places run from 1 to the size. The later entries move back one and the last falls off; place 0
// or size + 1 is refused, with the array left as it was.
TEST(InsertIntoArray, ShiftsAndDropsTheLast)
{
    std::array<int32_t, 4> a = {1, 2, 3, 4};
    EXPECT_TRUE(InsertIntoArray(9, 1, a));
    EXPECT_EQ(a, (std::array<int32_t, 4>{9, 1, 2, 3}));
    EXPECT_TRUE(InsertIntoArray(8, 4, a));
    EXPECT_EQ(a, (std::array<int32_t, 4>{9, 1, 2, 8}));
    EXPECT_FALSE(InsertIntoArray(7, 0, a));
    EXPECT_FALSE(InsertIntoArray(7, 5, a));
    EXPECT_EQ(a, (std::array<int32_t, 4>{9, 1, 2, 8}));
}

// ---------------------------------------------------------------------------
// Great-circle distance against the haversine formula (in long double) on the
// same sphere. The haversine's arcsine is ill-conditioned next to the
// antipode, so there the reference is pi*R minus the distance to the antipode.

constexpr double R = 6378000;

// The min with 1 keeps the arcsine's argument in range when rounding lifts h just above 1.
long double Haversine(long double lat1, long double lon1, long double lat2, long double lon2)
{
    const long double k = std::numbers::pi_v<long double> / 180;
    const long double a = std::sin((lat2 - lat1) * k / 2), b = std::sin((lon2 - lon1) * k / 2);
    const long double h = a * a + std::cos(lat1 * k) * std::cos(lat2 * k) * b * b;
    return 2 * R * std::asin(std::sqrt(std::min<long double>(h, 1)));
}

// Near the antipode the reference is pi * R minus the haversine distance from the first point to
// the antipode (-lat2, lon2 + 180) of the second. Each case also runs with the points swapped, and
// the two results must agree to a micrometre.
TEST(SphereGreatCircleDist, AgreesWithHaversineToAMillimetre)
{
    struct Case { const char* what; double lat1, lon1, lat2, lon2; bool nearAntipode; } cases[] = {
        {"same point", 48.2, 16.37, 48.2, 16.37, false},
        {"1e-6 deg of longitude at the equator", 0, 10, 0, 10 + 1e-6, false},
        {"1e-6 deg of longitude at 48 N", 48, 16, 48, 16 + 1e-6, false},
        {"1e-7 deg diagonal", -33.9, 151.2, -33.9 + 1e-7, 151.2 - 1e-7, false},
        {"Vienna to Sydney", 48.2, 16.37, -33.87, 151.21, false},
        {"across the date line", 10, 179.9999, 10, -179.9999, false},
        {"across the date line, south", -45, -179.5, -44, 179.5, false},
        {"longitudes beyond 180", 20, 540.5, 20, -179.5, false},
        {"over the pole", 89.9, 0, 89.9, 180, false},
        {"quarter circle", 0, 0, 0, 90, false},
        {"antipodes on the equator", 0, 0, 0, 180, true},
        {"antipodes", 30, 40, -30, -140, true},
        {"near antipodes", 30, 40, -30 + 1e-4, -140 + 1e-4, true},
        {"near antipodes across the date line", -12, 179.99, 12 + 1e-5, -0.01, true},
        {"pole to pole", 90, 0, -90, 0, true},
    };
    for (const auto& c : cases) {
        long double want;
        if (c.nearAntipode)
            want = std::numbers::pi_v<long double> * R - Haversine(c.lat1, c.lon1, -c.lat2, c.lon2 + 180);
        else
            want = Haversine(c.lat1, c.lon1, c.lat2, c.lon2);
        // Worked size: 1e-6 degrees of longitude at 48 N is 6378000 * pi / 180 * 1e-6 * cos 48,
        // about 0.0745 m, the value checked after the loop.
        const double got = SphereGreatCircleDist(R, c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(got, double(want), 1e-3) << c.what;
        EXPECT_NEAR(SphereGreatCircleDist(R, c.lat2, c.lon2, c.lat1, c.lon1), got, 1e-6) << c.what << " reversed";
    }
    // Short distances are not lost (the law of cosines gives 0 here).
    EXPECT_NEAR(SphereGreatCircleDist(R, 48, 16, 48, 16 + 1e-6), 0.0745, 1e-3);
    EXPECT_NEAR(SphereGreatCircleDist(1, 0, 0, 0, 90), std::numbers::pi / 2, 1e-15);
}

// A negative or non-finite radius, or any non-finite coordinate, gives -1; a radius of 0 is
// accepted and gives 0.
TEST(SphereGreatCircleDist, BadInputGivesMinusOne)
{
    struct Case { double r, a, b, c, d; } cases[] = {
        {-1, 0, 0, 1, 1}, {NaN, 0, 0, 1, 1}, {Inf, 0, 0, 1, 1}, {R, NaN, 0, 1, 1},
        {R, 0, Inf, 1, 1}, {R, 0, 0, -Inf, 1}, {R, 0, 0, 1, NaN},
    };
    for (auto c : cases) EXPECT_EQ(SphereGreatCircleDist(c.r, c.a, c.b, c.c, c.d), -1);
    EXPECT_EQ(SphereGreatCircleDist(0, 0, 0, 10, 10), 0);
}

// ---------------------------------------------------------------------------

TEST(Matrix, ResizeKeepsValuesAndRefusesBadSizes)
{
    // TMatrix takes columns then rows and counts both from 1. Resize keeps the values whose
    // indices survive, e.g. (1,1) = 11 and (2,2) = 22 when going from 2x3 to 3x2, and zero-fills
    // new cells. A refused size leaves the matrix as it was. Reads outside give 0 and writes
    // outside are dropped.
    TMatrix m(2, 3);
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 3; ++r) m.SetVal(c, r, c * 10 + r);
    ASSERT_TRUE(m.Resize(3, 2));
    EXPECT_EQ(m.GetNrOfColumns(), 3);
    EXPECT_EQ(m.GetNrOfRows(), 2);
    EXPECT_EQ(m.GetVal(1, 1), 11);
    EXPECT_EQ(m.GetVal(2, 2), 22);
    EXPECT_EQ(m.GetVal(3, 1), 0);
    EXPECT_EQ(m.GetVal(1, 3), 0) << "outside";
    EXPECT_FALSE(m.Resize(-1, 2));
    EXPECT_FALSE(m.Resize(1 << 15, 1 << 14)) << "beyond MaxElements";
    EXPECT_EQ(m.GetNrOfColumns(), 3);
    EXPECT_EQ(m.GetVal(2, 2), 22);
    m.SetVal(0, 1, 5);
    m.SetVal(4, 1, 5);
    m.SetVal(1, 3, 5);
    EXPECT_EQ(m.GetVal(0, 1) + m.GetVal(4, 1) + m.GetVal(1, 3), 0);
    TMatrix copy;
    // Clone gives separate storage: filling the copy leaves m's cell (3,2) at 0.
    copy.Clone(m);
    EXPECT_EQ(copy, m);
    copy.Fill(2);
    EXPECT_EQ(copy.GetVal(3, 2), 2);
    EXPECT_EQ(m.GetVal(3, 2), 0);
    // Zero rows is an allowed size, after which every read is outside and gives 0.
    ASSERT_TRUE(m.Resize(4, 0));
    EXPECT_EQ(m.GetNrOfColumns(), 4);
    EXPECT_EQ(m.GetVal(1, 1), 0);
}

TEST(Vector, SizeAndIndicesFromOne)
{
    // The rules follow TMatrix: indices run from 1, writes at 0 or size + 1 are dropped, growing
    // keeps values and zero-fills, and a negative size is refused.
    TVector v(3);
    v.SetVal(1, 1.5);
    v.SetVal(3, 3.5);
    v.SetVal(0, 9);
    v.SetVal(4, 9);
    EXPECT_EQ(v.GetVal(1), 1.5);
    EXPECT_EQ(v.GetVal(3), 3.5);
    EXPECT_EQ(v.GetVal(4), 0);
    ASSERT_TRUE(v.SetVecSize(5));
    EXPECT_EQ(v.GetVal(3), 3.5);
    EXPECT_EQ(v.GetVal(5), 0);
    EXPECT_FALSE(v.SetVecSize(-1));
    EXPECT_EQ(v.GetVecSize(), 5);
    TVector w;
    w.Clone(v);
    EXPECT_EQ(w, v);
}

} // namespace
