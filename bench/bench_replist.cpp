// Report lists at a million rows.
//
// Fill: 1,000,000 rows x 8 columns written cell by cell; the counter gives
// the memory per row (resident growth over the rows).
// SortText: sorting by a text column against std::sort on the same keys
// (lower-cased copies of the column's texts), in alternating rounds; the
// ratio counter should stay below 2.
// Repaint / ScrollStep: one repaint of the visible rows, and one scroll step
// with its repaint, of a view of 1,000,000 rows against the same view of 100
// rows; the ratio counters should stay below 1.2.
// Clipboard: 100,000 rows x 8 columns copied as tab-separated text.
//
// The compared sides run in alternating rounds timed in thread CPU time, so
// that load on the machine hurts both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Clipboard.h"
#include "vcl/Cp1252.h"
#include "vcl/Forms.h"
#include "vcl/System.h"
#include "widgetkit/PYX_replist.h"

using namespace PYX_replist;

namespace {

constexpr int kCols = 8;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

// A word of 4..12 letters from a private generator, the same on every run.
std::string Word(vcl::SplitMix64& g)
{
    const int n = 4 + static_cast<int>(g.Next() % 9);
    std::string s(static_cast<std::size_t>(n), 'a');
    for (char& ch : s) ch = static_cast<char>((g.Next() % 2 ? 'a' : 'A') + g.Next() % 26);
    return s;
}

void FillTable(TRLData& d, int rows)
{
    vcl::SplitMix64 g(42);
    d.SetNrCols(kCols);
    d.SetNrRows(rows);
    for (int r = 1; r <= rows; ++r) {
        d.SetElem(1, r, Word(g));
        d.SetElem(2, r, std::to_string(r));
        for (int c = 3; c <= kCols; ++c) d.SetElem(c, r, "c" + std::to_string(c) + "-" + std::to_string(r % 1000));
    }
}

void BM_Fill(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    double perRow = 0;
    for (auto _ : state) {
        const long before = ResidentBytes();
        auto d = std::make_unique<TRLData>(nullptr);
        FillTable(*d, rows);
        perRow = static_cast<double>(ResidentBytes() - before) / rows;
        benchmark::DoNotOptimize(d.get());
    }
    state.counters["bytes_per_row"] = perRow;
}
BENCHMARK(BM_Fill)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortText(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TRLData d(nullptr);
    FillTable(d, rows);
    std::vector<std::string> keys(static_cast<std::size_t>(rows));
    double ours = 0, ref = 0;
    int rounds = 0;
    for (auto _ : state) {
        for (int r = 1; r <= rows; ++r) keys[static_cast<std::size_t>(r - 1)] = vcl::AsciiLowerCase(d.GetElem(1, r));
        double t0 = CpuSeconds();
        std::sort(keys.begin(), keys.end());
        ref += CpuSeconds() - t0;
        d.UnSort();
        t0 = CpuSeconds();
        d.Sort(1, -1, true);
        ours += CpuSeconds() - t0;
        ++rounds;
    }
    state.counters["sort_s"] = ours / rounds;
    state.counters["std_sort_s"] = ref / rounds;
    state.counters["ratio"] = ours / ref;
}
BENCHMARK(BM_SortText)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct ViewPair {
    std::unique_ptr<vcl::TForm> formBig, formSmall;
    TReportListView* big = nullptr;
    TReportListView* small = nullptr;
    ViewPair()
    {
        auto make = [](std::unique_ptr<vcl::TForm>& f, int rows) {
            f = std::make_unique<vcl::TForm>(nullptr);
            f->SetBounds(0, 0, 700, 520);
            auto* v = new TReportListView(f.get());
            v->SetParent(f.get());
            v->SetBounds(0, 0, 700, 520);
            v->SetNrCols(kCols);
            FillTable(v->Data(), rows);
            v->SetNrRows(rows);
            v->SetColPattern(2);
            f->PaintPending();
            return v;
        };
        big = make(formBig, 1000000);
        small = make(formSmall, 100);
    }
};

ViewPair& Views()
{
    static ViewPair p;
    return p;
}

void BM_Repaint(benchmark::State& state)
{
    ViewPair& p = Views();
    double big = 0, small = 0;
    for (auto _ : state) {
        double t0 = CpuSeconds();
        p.big->Invalidate();
        p.formBig->PaintPending();
        big += CpuSeconds() - t0;
        t0 = CpuSeconds();
        p.small->Invalidate();
        p.formSmall->PaintPending();
        small += CpuSeconds() - t0;
    }
    state.counters["big_ms"] = 1e3 * big / static_cast<double>(state.iterations());
    state.counters["small_ms"] = 1e3 * small / static_cast<double>(state.iterations());
    state.counters["ratio"] = big / small;
    state.counters["cells"] = p.big->LastPaintCellCount();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScrollStep(benchmark::State& state)
{
    ViewPair& p = Views();
    double big = 0, small = 0;
    // Both views scroll within rows 1..60 of their data, down and back.
    int step = 0;
    for (auto _ : state) {
        const int top = 1 + (step % 60 < 30 ? step % 30 : 30 - step % 30);
        ++step;
        double t0 = CpuSeconds();
        p.big->SetTopRow(top);
        p.formBig->PaintPending();
        big += CpuSeconds() - t0;
        t0 = CpuSeconds();
        p.small->SetTopRow(top);
        p.formSmall->PaintPending();
        small += CpuSeconds() - t0;
    }
    state.counters["big_ms"] = 1e3 * big / static_cast<double>(state.iterations());
    state.counters["small_ms"] = 1e3 * small / static_cast<double>(state.iterations());
    state.counters["ratio"] = big / small;
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Clipboard(benchmark::State& state)
{
    TRLData d(nullptr);
    FillTable(d, 100000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        d.CopyToClipBoard(1, 1, kCols, 100000, true, true);
        bytes = vcl::Clipboard().GetAsText().size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Clipboard)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
