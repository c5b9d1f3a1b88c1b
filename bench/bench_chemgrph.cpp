// Drawing structure diagrams: the molecules of a 5,000-record SD file drawn
// into 300 x 300 pictures by the structure diagram control, beside RDKit's
// Cairo drawer on the same molecules at the same size (where RDKit's C++
// libraries are installed), and pyxmol drawing a grid of 100 molecules end
// to end.
//
// The file is made at run time by repeating the records of the SD files
// under /usr/share/RDKit that a connection table holds (at most 63 atoms).
// Both sides read the file before the clock starts; the figures are CPU
// times of this process (or of pyxmol), so ratios hold on a loaded machine.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "molkit/PYX_ChemGrph.h"
#include "vcl/Graphics.h"
#include "vcl/Streams.h"

#ifdef PYX_BENCH_RDKIT
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/MolDraw2D/MolDraw2DCairo.h>
#include <GraphMol/MolDraw2D/MolDraw2DUtils.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/RWMol.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int NumRecords = 5000;
constexpr int GridRecords = 100;
constexpr int Side = 300;

struct Files {
    std::string sdf, grid, gridOut;
    int records = 0;
};

int CountAtoms(const std::string& rec)
{
    // The counts line is the fourth line.
    std::size_t p = 0;
    for (int i = 0; i < 3; ++i) {
        p = rec.find('\n', p);
        if (p == std::string::npos) return 0;
        ++p;
    }
    if (p + 3 > rec.size()) return 0;
    return std::atoi(rec.substr(p, 3).c_str());
}

const Files& TestFiles()
{
    static Files files;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> records;
        std::vector<fs::path> sources;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator("/usr/share/RDKit", ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->path().extension() == ".sdf") sources.push_back(it->path());
        std::sort(sources.begin(), sources.end());
        for (const fs::path& p : sources) {
            std::ifstream in(p, std::ios::binary);
            std::string line, rec;
            while (std::getline(in, line)) {
                rec += line + '\n';
                if (line == "$$$$" || line == "$$$$\r") {
                    const int n = CountAtoms(rec);
                    if (n >= 1 && n <= PYX_cstruct::MaxAtoms) records.push_back(rec);
                    rec.clear();
                }
            }
        }
        if (records.empty()) return;
        const fs::path dir = fs::temp_directory_path() / ("pyx_bench_chemgrph_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        files.sdf = (dir / "bench.sdf").string();
        files.grid = (dir / "grid.sdf").string();
        files.gridOut = (dir / "grid.png").string();
        std::ofstream out(files.sdf, std::ios::binary);
        for (int i = 0; i < NumRecords; ++i) out << records[static_cast<std::size_t>(i) % records.size()];
        std::ofstream grid(files.grid, std::ios::binary);
        // Every 37th record, so the grid shows the different files.
        for (int i = 0; i < GridRecords; ++i) grid << records[static_cast<std::size_t>(i) * 37 % records.size()];
        files.records = NumRecords;
        std::atexit([] { fs::remove_all(fs::path(files.sdf).parent_path()); });
    });
    return files;
}

double ProcessCPU()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ChildrenCPU()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return sec(ru.ru_utime) + sec(ru.ru_stime);
}

// The tables of the file, read once.
const std::vector<std::unique_ptr<PYX_cstruct::TCTab>>& Tables()
{
    static std::vector<std::unique_ptr<PYX_cstruct::TCTab>> tables;
    static std::once_flag once;
    std::call_once(once, [] {
        const Files& f = TestFiles();
        if (f.sdf.empty()) return;
        vcl::TFileStream s(f.sdf, vcl::fmOpenRead);
        PYX_cstruct::TPropArray props;
        for (;;) {
            auto t = std::make_unique<PYX_cstruct::TCTab>(nullptr);
            const bool ok = t->ReadFromMDLSDStream(s, props);
            if (t->GetReadStatus() == PYX_cstruct::rsEndOfFile) break;
            if (ok || t->GetReadStatus() == PYX_cstruct::rsDoubtful) tables.push_back(std::move(t));
        }
    });
    return tables;
}

void BM_Draw300_Ours(benchmark::State& state)
{
    const auto& tables = Tables();
    if (tables.empty()) {
        state.SkipWithError("no SD files under /usr/share/RDKit");
        return;
    }
    PYX_ChemGrph::TChemGraph g(nullptr);
    g.SetBounds(0, 0, Side, Side);
    g.SetMaxBondLeng(0);
    g.SetFrameStyle(PYX_pyxbase::fsNone);
    g.SetColorBkg(vcl::clWhite);
    g.SetDisplayMode(PYX_ChemGrph::dmHeteroOnly);
    vcl::TBitmap pic;
    int64_t ink = 0;
    for (auto _ : state) {
        const double t0 = ProcessCPU();
        for (const auto& t : tables) {
            g.Structure().CopyFrom(*t);
            g.RenderTo(pic);
            ink += pic.Canvas().GetPixel(Side / 2, Side / 2);
        }
        state.SetIterationTime(ProcessCPU() - t0);
    }
    benchmark::DoNotOptimize(ink);
    state.counters["molecules"] = static_cast<double>(tables.size());
    state.counters["molecules/s"] =
        benchmark::Counter(static_cast<double>(tables.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Draw300_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

#ifdef PYX_BENCH_RDKIT
// RDKit's molecules of the same file, sanitised, hydrogens kept (as drawn
// by ours); Prepared: also made ready for drawing (Kekulé form, wedges),
// which RDKit otherwise does inside every drawing.
const std::vector<std::unique_ptr<RDKit::ROMol>>& RDKitMols(bool Prepared)
{
    static std::vector<std::unique_ptr<RDKit::ROMol>> mols[2];
    static std::once_flag once[2];
    std::call_once(once[Prepared ? 1 : 0], [Prepared] {
        const Files& f = TestFiles();
        if (f.sdf.empty()) return;
        RDKit::SDMolSupplier sup(f.sdf, true, false, false);
        while (!sup.atEnd()) {
            std::unique_ptr<RDKit::ROMol> m;
            try {
                m.reset(sup.next());
            } catch (...) {
                continue;
            }
            if (!m) continue;
            if (Prepared) {
                RDKit::RWMol rw(*m);
                RDKit::MolDraw2DUtils::prepareMolForDrawing(rw);
                m = std::make_unique<RDKit::ROMol>(rw);
            }
            mols[Prepared ? 1 : 0].push_back(std::move(m));
        }
    });
    return mols[Prepared ? 1 : 0];
}

void DrawRDKit(benchmark::State& state, bool Prepared)
{
    const auto& mols = RDKitMols(Prepared);
    if (mols.empty()) {
        state.SkipWithError("no SD files under /usr/share/RDKit");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        const double t0 = ProcessCPU();
        for (const auto& m : mols) {
            RDKit::MolDraw2DCairo d(Side, Side);
            d.drawOptions().prepareMolsBeforeDrawing = !Prepared;
            d.drawMolecule(*m);
            d.finishDrawing();
            ++bytes;
        }
        state.SetIterationTime(ProcessCPU() - t0);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["molecules"] = static_cast<double>(mols.size());
    state.counters["molecules/s"] =
        benchmark::Counter(static_cast<double>(mols.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Draw300_RDKitCairo(benchmark::State& state) { DrawRDKit(state, false); }
BENCHMARK(BM_Draw300_RDKitCairo)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
void BM_Draw300_RDKitCairoPrepared(benchmark::State& state) { DrawRDKit(state, true); }
BENCHMARK(BM_Draw300_RDKitCairoPrepared)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
#endif

#ifdef PYX_PYXMOL
// pyxmol reading 100 records and writing them as one grid picture.
void BM_PyxmolGrid100(benchmark::State& state)
{
    const Files& f = TestFiles();
    if (f.grid.empty()) {
        state.SkipWithError("no SD files under /usr/share/RDKit");
        return;
    }
    const std::string cmd = std::string("'") + PYX_PYXMOL + "' --no-progress --grid '" + f.gridOut + "' '" + f.grid +
                            "' >/dev/null 2>&1";
    for (auto _ : state) {
        const double t0 = ChildrenCPU();
        const int rc = std::system(cmd.c_str());
        state.SetIterationTime(ChildrenCPU() - t0);
        if (rc != 0) {
            state.SkipWithError(("command failed: " + cmd).c_str());
            return;
        }
    }
}
BENCHMARK(BM_PyxmolGrid100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace
