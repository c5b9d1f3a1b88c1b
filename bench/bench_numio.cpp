// The numeric inputs and displays.
//
// Scan/*: the number formats' scanners over 4096 texts against the standard
// library's std::from_chars on the same texts (floats, integers, hexadecimal).
// Format/*: fixed and exponential texts against std::to_chars with the same
// precision.
// SevenSegRepaint: one repaint of a seven-segment display from its cache
// (background, 8 cells, points, frame, copy) against one Draw of a bitmap of
// the control's size onto the same form.
// Typing: 1,000 digit keys into the self-drawn input (each key checked,
// reported and repainted); the cost per keystroke, and the last hundred keys
// against the first hundred (the text grows; the ratio shows how the cost
// scales with its length).
//
// Both sides of a comparison run in alternating rounds within one benchmark,
// timed in thread CPU time; the counters give the median ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/System.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_NumIO.h"
#include "widgetkit/PYX_sevenseg.h"

using namespace vcl;

namespace {

// Thread CPU time excludes time spent by other threads and processes and time while blocked, so
// load elsewhere on the machine adds little to either side of a comparison.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes the vector by value so the sort leaves the caller's data alone; for an even count it
// returns the upper middle value, e.g. four values give the third smallest, and it needs at least
// one value.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each scan and format benchmark runs over this many texts or values per round, and the per-text
// counters divide the round's time by it.
constexpr int kTexts = 4096;

// With a fixed seed every call yields the same numbers, a signed mantissa times a power of ten, so
// each scan benchmark gets the same values and the magnitudes vary widely.
std::vector<double> Values()
{
    SplitMix64 rng(18);
    std::vector<double> v;
    for (int i = 0; i < kTexts; ++i) {
        const double m = rng.NextDouble() * 2 - 1;
        v.push_back(m * std::pow(10.0, rng.NextInt(20) - 6));
    }
    return v;
}

// Kind 0 gives fixed texts with four decimals, 1 scientific with six, 2 the value times 1000
// truncated to an integer (-1.2345 becomes -1234), and any other kind gives 32-bit random numbers
// in hexadecimal without a prefix.
std::vector<std::string> Texts(int kind)
{
    std::vector<std::string> t;
    SplitMix64 rng(7);
    for (double x : Values()) {
        char buf[64];
        std::to_chars_result r{};
        if (kind == 0) r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
        else if (kind == 1) r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 6);
        else if (kind == 2) r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(x * 1000));
        else r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(rng.Next()), 16);
        // The text ends where to_chars stopped writing; nothing is written past that point, so the
        // buffer is never read as a C string.
        t.emplace_back(buf, r.ptr);
    }
    return t;
}

// Both sides run in each round, the standard one first, so a slow stretch on the machine tends to
// hit both; only our side's time goes to SetIterationTime, which with UseManualTime is the time
// the benchmark reports.
template <class Ours, class Theirs>
void Compare(benchmark::State& state, Ours ours, Theirs theirs, const char* unit)
{
    std::vector<double> ratios, ourTimes, theirTimes;
    for (auto _ : state) {
        double t0 = CpuSeconds();
        theirs();
        const double b = CpuSeconds() - t0;
        t0 = CpuSeconds();
        ours();
        const double a = CpuSeconds() - t0;
        ourTimes.push_back(a);
        theirTimes.push_back(b);
        // Each round's own ratio is kept, so the median ratio is not skewed by a round where only
        // one side was slowed.
        ratios.push_back(a / b);
        state.SetIterationTime(a);
    }
    // The counter names are built from the unit, e.g. "ns_per_text" and "ns_per_text_std", giving
    // nanoseconds per item for the median round of each side.
    state.counters[std::string("ns_per_") + unit] = Median(ourTimes) / kTexts * 1e9;
    state.counters[std::string("ns_per_") + unit + "_std"] = Median(theirTimes) / kTexts * 1e9;
    state.counters["ratio_median"] = Median(ratios);
}

void BM_ScanFloat(benchmark::State& state, int kind)
{
    const auto texts = Texts(kind);
    double sink = 0;
    Compare(
        state,
        [&] {
            for (const auto& s : texts) {
                // Each text gets a fresh position of 1, so one scan's end position never carries
                // over into the next text.
                int32_t pos = 1;
                sink += PYX_NumIO::ScanFloat(s, true, PYX_pyxbase::dsDot, pos);
            }
        },
        [&] {
            for (const auto& s : texts) {
                double v = 0;
                std::from_chars(s.data(), s.data() + s.size(), v);
                sink += v;
            }
        },
        "text");
    // The sums feed DoNotOptimize so that neither side's results can be dropped as unused.
    benchmark::DoNotOptimize(sink);
}

void BM_ScanInt(benchmark::State& state)
{
    const auto texts = Texts(2);
    int64_t sink = 0;
    Compare(
        state,
        [&] {
            for (const auto& s : texts) {
                int32_t pos = 1;
                sink += PYX_NumIO::ScanInt(s, pos);
            }
        },
        [&] {
            for (const auto& s : texts) {
                int64_t v = 0;
                std::from_chars(s.data(), s.data() + s.size(), v);
                sink += v;
            }
        },
        "text");
    benchmark::DoNotOptimize(sink);
}

void BM_ScanHex(benchmark::State& state)
{
    const auto texts = Texts(3);
    uint64_t sink = 0;
    Compare(
        state,
        [&] {
            for (const auto& s : texts) {
                int32_t pos = 1;
                sink += PYX_NumIO::ScanHexNum(s, pos);
            }
        },
        [&] {
            for (const auto& s : texts) {
                uint32_t v = 0;
                std::from_chars(s.data(), s.data() + s.size(), v, 16);
                sink += v;
            }
        },
        "text");
    benchmark::DoNotOptimize(sink);
}

void BM_FormatFixed(benchmark::State& state)
{
    const auto values = Values();
    size_t sink = 0;
    Compare(
        state, [&] { for (double x : values) sink += PYX_NumIO::FormatFixed(x, 4).size(); },
        [&] {
            for (double x : values) {
                char buf[400];
                sink += std::string(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4).ptr).size();
            }
        },
        "value");
    benchmark::DoNotOptimize(sink);
}

void BM_FormatExp(benchmark::State& state)
{
    const auto values = Values();
    size_t sink = 0;
    Compare(
        state, [&] { for (double x : values) sink += PYX_NumIO::FormatExp(x, 12).size(); },
        [&] {
            for (double x : values) {
                char buf[64];
                sink += std::string(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 3).ptr)
                            .size();
            }
        },
        "value");
    benchmark::DoNotOptimize(sink);
}

void BM_SevenSegRepaint(benchmark::State& state)
{
    // Fifty draws or repaints per side and round are averaged, so each timed span is long enough
    // for the clock to resolve.
    constexpr int kReps = 50;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 640, 200);
    auto* seg = new PYX_sevenseg::TSevenSeg(form.get());
    seg->SetParent(form.get());
    seg->SetBounds(10, 10, 432, 152);
    seg->SetNumDigits(8);
    seg->SetCaption("-12.34:5\xB0" "8.");
    form->PaintPending();
    // The cache count is taken after the first paint has built the cache; if it changes during the
    // loop, a repaint rebuilt the cache rather than copying from it, and the run is marked as
    // failed.
    const int builds = seg->GetCacheBuilds();
    // The bitmap matches the control's size and is drawn at its position, 10,10, so the reference
    // covers the same area as one repaint.
    TBitmap picture(432, 152);
    std::vector<double> ratios, ours, draws;
    for (auto _ : state) {
        double t0 = CpuSeconds();
        for (int i = 0; i < kReps; ++i) form->BackBuffer().Canvas().Draw(10, 10, picture);
        const double d = (CpuSeconds() - t0) / kReps;
        t0 = CpuSeconds();
        for (int i = 0; i < kReps; ++i) seg->Repaint();
        const double r = (CpuSeconds() - t0) / kReps;
        ours.push_back(r);
        draws.push_back(d);
        // A ratio of 2 means one repaint costs as much as two plain draws of a bitmap of that
        // size.
        ratios.push_back(r / d);
        state.SetIterationTime(r);
    }
    if (seg->GetCacheBuilds() != builds) {
        state.SkipWithError("a repaint rebuilt the cache");
        return;
    }
    state.counters["us_repaint"] = Median(ours) * 1e6;
    state.counters["us_draw"] = Median(draws) * 1e6;
    state.counters["draw_multiple_median"] = Median(ratios);
}

void BM_Typing(benchmark::State& state)
{
    // The fixed font stays on for every round, so each keystroke measures the same text widths.
    SetForceFixedFont(true);
    std::vector<double> perKey, scaling;
    for (auto _ : state) {
        // A new form and input in each round start the text empty, so every round types the same
        // 1,000 keys.
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 100);
        auto* n = new PYX_NumIO::TNumIO2(form.get());
        n->SetParent(form.get());
        n->SetBounds(10, 10, 300, 28);
        test::SetFocus(*n);
        form->PaintPending();
        std::vector<double> keyTimes;
        for (int i = 0; i < 1000; ++i) {
            const double t0 = CpuSeconds();
            // The keys cycle through '1' to '9': i = 0 gives '1', i = 8 gives '9' and i = 9 gives
            // '1' again.
            const uint16_t k = static_cast<uint16_t>('1' + i % 9);
            test::KeyDown(*n, k);
            test::KeyUp(*n, k);
            form->PaintPending();
            keyTimes.push_back(CpuSeconds() - t0);
        }
        // Exactly 1,000 characters proves that every key was taken; otherwise the per-key times
        // would describe fewer keys.
        if (n->GetText().size() != 1000) {
            state.SkipWithError("not every key was taken");
            return;
        }
        double first = 0, last = 0, all = 0;
        // Keys 0 to 99 and 900 to 999 are summed; a result near 1 means the cost per key does not
        // grow with the text, and 2 means the last hundred took twice as long.
        for (int i = 0; i < 100; ++i) {
            first += keyTimes[static_cast<size_t>(i)];
            last += keyTimes[static_cast<size_t>(900 + i)];
        }
        for (double t : keyTimes) all += t;
        perKey.push_back(all / 1000);
        scaling.push_back(last / first);
        state.SetIterationTime(all);
    }
    SetForceFixedFont(false);
    state.counters["us_per_keystroke"] = Median(perKey) * 1e6;
    state.counters["last100_over_first100"] = Median(scaling);
}

} // namespace

// The fixed number of rounds keeps the medians over the same count in every run.
BENCHMARK_CAPTURE(BM_ScanFloat, fixed, 0)->Name("Scan/float_fixed")->UseManualTime()->Iterations(25);
BENCHMARK_CAPTURE(BM_ScanFloat, exponent, 1)->Name("Scan/float_exponent")->UseManualTime()->Iterations(25);
BENCHMARK(BM_ScanInt)->Name("Scan/int")->UseManualTime()->Iterations(25);
BENCHMARK(BM_ScanHex)->Name("Scan/hex")->UseManualTime()->Iterations(25);
BENCHMARK(BM_FormatFixed)->Name("Format/fixed")->UseManualTime()->Iterations(25);
BENCHMARK(BM_FormatExp)->Name("Format/exponential")->UseManualTime()->Iterations(25);
BENCHMARK(BM_SevenSegRepaint)->Name("SevenSegRepaint")->UseManualTime()->Iterations(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typing)->Name("Typing1000")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
