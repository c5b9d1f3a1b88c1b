// pyxmol: a small command-line tool for chemists built on molkit.
//
//   pyxmol [--csv] [--sub QUERY.mol [--bonds]] [--count] [--progress | --no-progress] FILE
//       Lists every record of an SD file (or a single molfile): name,
//       molecular formula, average weight, monoisotopic mass, ring count,
//       total charge and the data items. --csv writes one row per record with
//       one column per data item name found in the file. --sub keeps only
//       the records that contain the structure of a molfile (atoms and
//       connectivity; with --bonds bond types must agree too); a record
//       whose search stops at the step limit is neither listed nor dropped
//       silently but reported on standard error and counted in the summary.
//       --count prints only the number of records listed. Bad records are
//       reported on standard error and skipped; the listing goes on. When no
//       record at all can be read (an empty file, one without records, one
//       that is not an SD file), pyxmol says so and exits with status 1.
//   pyxmol ... --png DIR [--size N | --size WxH] [--mode MODE] FILE
//       Also draws every record listed (after --sub) as a structure diagram
//       into DIR/NNNN.png, NNNN the record number (300 x 300 by default;
//       MODE is skeleton, hetero (default), atoms or numbers).
//   pyxmol ... --grid FILE.png [--size N] [--cols N] FILE
//       Draws the records listed as one picture: a grid of diagrams (cells of
//       N x N, 250 by default; 4 columns by default) with each record's name
//       and formula below its diagram.
//   pyxmol --mass MASS [--tol TOL] [--elements SYMBOLS] [--max N]
//       Lists the formulas whose monoisotopic mass lies within TOL (default
//       0.003) of MASS, built from the given elements (default "C H N O"),
//       that satisfy H + halogens <= 2 C + N + 2, at most N of them (100).
//
// Texts are printed with the bytes found in the file. The monoisotopic mass
// weighs an atom labelled with an isotope (13C, D, M  ISO) as that isotope
// and every other atom as the isotope the element table lists for its element
// (for the common elements the most abundant one); charges do not change
// weights. Lines may end in LF, CR LF or CR.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "molkit/PYX_CData.h"
#include "molkit/PYX_ChemGrph.h"
#include "molkit/PYX_cform.h"
#include "molkit/PYX_cstruct.h"
#include "vcl/Graphics.h"
#include "vcl/Streams.h"
#include "vcl/TextFile.h"

using namespace PYX_cstruct;

namespace {

int Usage()
{
    std::fputs("usage: pyxmol [--csv] [--sub QUERY.mol [--bonds]] [--count] [--progress|--no-progress]\n"
               "              [--png DIR] [--grid FILE.png] [--size N|WxH] [--cols N] [--mode MODE] FILE\n"
               "       pyxmol --mass MASS [--tol TOL] [--elements \"C H N O\"] [--max N]\n",
               stderr);
    return 2;
}

std::string Num(double v, int decimals)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

double ParseNumber(const std::string& s)
{
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        throw std::invalid_argument("not a number: \"" + s + "\"");
    return v;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string Csv(const std::string& s)
{
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

std::string FormulaText(const PYX_cform::TMolFormModel& f)
{
    std::string s;
    for (int i = 1; i <= f.GetNumAtoms(); ++i) s += PYX_cform::TMolFormModel::ChemElem(f.GetAtNum(i), f.GetAtWgt(i), f.GetAtCnt(i), 0);
    return s;
}

// Progress on standard error: a bar of 40 marks, redrawn when it grows.
class Progress {
public:
    Progress(bool On, int64_t Total) : on_(On && Total > 0), total_(Total) {}
    void Show(int64_t Pos)
    {
        if (!on_) return;
        const int marks = static_cast<int>(40 * Pos / total_);
        if (marks == shown_) return;
        shown_ = marks;
        std::fprintf(stderr, "\r[%-40s] %3d%%", std::string(static_cast<std::size_t>(marks), '#').c_str(),
                     static_cast<int>(100 * Pos / total_));
    }
    void Done()
    {
        if (on_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
    }

private:
    bool on_;
    int64_t total_;
    int shown_ = -1;
};

// Names of all data items of a file, in order of first appearance.
std::vector<std::string> ItemNames(const std::string& File)
{
    vcl::TFileStream S(File, vcl::fmOpenRead);
    TCTab t;
    TPropArray props;
    TSDDataItems items;
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (;;) {
        t.ReadFromMDLSDStream(S, props, &items);
        if (t.GetReadStatus() == rsEndOfFile) break;
        for (const TSDDataItem& d : items)
            if (seen.insert(d.Name).second) names.push_back(d.Name);
    }
    return names;
}

struct Options {
    bool csv = false, count = false, bonds = false;
    int progress = -1; // -1: when standard error is a terminal and the file is large
    std::string file, query;
    std::string pngDir, gridFile;
    int width = 0, height = 0, cols = 4;
    PYX_ChemGrph::TCGDispMode mode = PYX_ChemGrph::dmHeteroOnly;
};

// Pictures of the records: one file per record and the grid.
class Pictures {
public:
    explicit Pictures(const Options& o) : o_(o), graph_(nullptr)
    {
        graph_.SetFrameStyle(PYX_pyxbase::fsNone);
        graph_.SetColorBkg(vcl::clWhite);
        graph_.SetDisplayMode(o.mode);
        graph_.SetMaxBondLeng(0);
        if (!o.pngDir.empty()) std::filesystem::create_directories(o.pngDir);
    }

    // Draws the record (t: the structure, formula: its formula or nullptr).
    void Add(int64_t Record, const TCTab& t, const PYX_cform::TFormulaRec* formula)
    {
        if (!o_.pngDir.empty()) {
            const int w = o_.width > 0 ? o_.width : 300, h = o_.height > 0 ? o_.height : 300;
            graph_.Structure().CopyFrom(t);
            graph_.SetBounds(0, 0, w, h);
            vcl::TBitmap pic;
            graph_.RenderTo(pic);
            char name[32];
            std::snprintf(name, sizeof name, "/%04lld.png", static_cast<long long>(Record));
            pic.SavePNG(o_.pngDir + name);
        }
        if (!o_.gridFile.empty()) {
            Cell c;
            c.name = t.GetStrucName().empty() ? "record " + std::to_string(Record) : t.GetStrucName();
            c.table = std::make_unique<TCTab>(nullptr);
            c.table->CopyFrom(t);
            if (formula) c.formula = *formula;
            c.haveFormula = formula != nullptr;
            cells_.push_back(std::move(c));
        }
    }

    // Writes the grid; false when there is nothing to draw.
    bool WriteGrid()
    {
        if (o_.gridFile.empty() || cells_.empty()) return false;
        const int side = o_.width > 0 ? o_.width : 250;
        const int cols = std::max(1, std::min<int>(o_.cols, static_cast<int>(cells_.size())));
        const int rows = static_cast<int>((cells_.size() + static_cast<std::size_t>(cols) - 1) / cols);
        vcl::TBitmap probe(1, 1);
        probe.Canvas().Font().SetName("Liberation Sans");
        probe.Canvas().Font().SetSize(9);
        const int line = probe.Canvas().TextHeight("Mg");
        PYX_cform::TMolForm form(nullptr);
        form.Font().SetName("Liberation Sans");
        form.Font().SetSize(10);
        form.SetColorBkg(vcl::clWhite);
        form.SetWidth(side - 4);
        vcl::TBitmap fpic;
        form.RenderTo(fpic);
        const int fh = fpic.GetHeight();
        const int cellH = side + line + fh + 6;
        vcl::TBitmap grid(cols * side, rows * cellH);
        vcl::TCanvas& g = grid.Canvas();
        g.Brush().SetColor(vcl::clWhite);
        g.FillRect({0, 0, grid.GetWidth(), grid.GetHeight()});
        g.Font().SetName("Liberation Sans");
        g.Font().SetSize(9);
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const Cell& c = cells_[i];
            const int x = static_cast<int>(i % static_cast<std::size_t>(cols)) * side;
            const int y = static_cast<int>(i / static_cast<std::size_t>(cols)) * cellH;
            g.Pen().SetColor(0xD0D0D0);
            g.Brush().SetStyle(vcl::bsClear);
            g.Rectangle(x, y, x + side + 1, y + cellH + 1);
            graph_.Structure().CopyFrom(*c.table);
            graph_.ShowMoleculeInABox(g, o_.mode, x + 10, y + 10, x + side - 10, y + side - 10, side / 7);
            // The name, shortened with "..." to the cell's width.
            std::string name = c.name;
            if (g.TextWidth(name) > side - 8) {
                while (!name.empty() && g.TextWidth(name + "...") > side - 8) name.pop_back();
                name += "...";
            }
            g.Font().SetColor(vcl::clBlack);
            g.TextOut(x + (side - g.TextWidth(name)) / 2, y + side, name);
            if (c.haveFormula) {
                form.Formula().SetFromFormulaRec(c.formula);
                form.RenderTo(fpic);
                g.Draw(x + 2, y + side + line + 2, fpic);
            }
        }
        grid.SavePNG(o_.gridFile);
        return true;
    }

private:
    struct Cell {
        std::string name;
        std::unique_ptr<TCTab> table;
        PYX_cform::TFormulaRec formula;
        bool haveFormula = false;
    };
    const Options& o_;
    PYX_ChemGrph::TChemGraph graph_;
    std::vector<Cell> cells_;
};

int ListFile(const Options& o)
{
    TCTab query;
    if (!o.query.empty()) {
        vcl::TTextFile Q(o.query);
        Q.Reset();
        if (!query.ReadFromMDLMolFile(Q) && query.GetReadStatus() != rsDoubtful) {
            std::fprintf(stderr, "pyxmol: %s: %s\n", o.query.c_str(), query.GetReadError().c_str());
            return 2;
        }
    }
    const std::vector<std::string> columns = o.csv && !o.count ? ItemNames(o.file) : std::vector<std::string>{};
    vcl::TFileStream S(o.file, vcl::fmOpenRead);
    const int64_t size = S.GetSize();
    Progress bar(o.progress == 1 || (o.progress < 0 && ::isatty(2) && size > (4 << 20)), size);
    if (o.csv && !o.count) {
        std::string head = "record,name,formula,weight,monoisotopic,rings,charge";
        for (const std::string& c : columns) head += ',' + Csv(c);
        std::puts(head.c_str());
    }
    TCTab t;
    TPropArray props;
    TSDDataItems items;
    std::array<uint8_t, MaxAtoms> flags{};
    Pictures pictures(o);
    int64_t record = 0, listed = 0, bad = 0, undecided = 0;
    for (;;) {
        const bool ok = t.ReadFromMDLSDStream(S, props, &items);
        bar.Show(S.GetPosition());
        const TReadStatus st = t.GetReadStatus();
        if (st == rsEndOfFile) break;
        ++record;
        if (!ok && st != rsDoubtful) {
            ++bad;
            bar.Done();
            std::fprintf(stderr, "pyxmol: record %lld: %s\n", static_cast<long long>(record), t.GetReadError().c_str());
            continue;
        }
        if (!ok)
            std::fprintf(stderr, "pyxmol: record %lld (%s): %s\n", static_cast<long long>(record),
                         t.GetStrucName().c_str(), t.GetReadError().c_str());
        if (!o.query.empty()) {
            const bool found = t.SearchSubStruc(query, flags, o.bonds);
            if (t.GetSearchAborted()) {
                ++undecided;
                bar.Done();
                std::fprintf(stderr,
                             "pyxmol: record %lld (%s): the search stopped at its limit of %lld steps; "
                             "whether the structure contains the query is not known\n",
                             static_cast<long long>(record), t.GetStrucName().c_str(),
                             static_cast<long long>(TCTab::MaxSearchSteps));
                continue;
            }
            if (!found) continue;
        }
        ++listed;
        if (o.count) continue;
        PYX_cform::TFormulaRec rec;
        PYX_cform::TMolFormModel f;
        const bool haveFormula = t.CalcMolecularFormula(rec);
        if (haveFormula) f.SetFromFormulaRec(rec);
        pictures.Add(record, t, haveFormula ? &rec : nullptr);
        int charge = 0;
        for (int a = 1; a <= t.GetNumAtoms(); ++a) charge += t.GetCharge(a);
        const std::string formula = haveFormula ? FormulaText(f) : "?";
        const std::string weight = haveFormula ? Num(static_cast<double>(f.ChemMolWgt()), 3) : "";
        const std::string mono = haveFormula ? Num(static_cast<double>(f.IsotopeExactMolWgt()), 6) : "";
        const int rings = t.RingsInMolecule();
        if (o.csv) {
            std::string row = std::to_string(record) + ',' + Csv(t.GetStrucName()) + ',' + formula + ',' + weight + ',' +
                              mono + ',' + std::to_string(rings) + ',' + std::to_string(charge);
            for (const std::string& c : columns) {
                row += ',';
                for (const TSDDataItem& d : items)
                    if (d.Name == c) {
                        row += Csv(d.Value);
                        break;
                    }
            }
            std::puts(row.c_str());
        } else {
            bar.Done();
            std::printf("%lld  %s\n  formula %s  weight %s  monoisotopic %s  rings %d  charge %d\n",
                        static_cast<long long>(record), t.GetStrucName().c_str(), formula.c_str(), weight.c_str(),
                        mono.c_str(), rings, charge);
            for (const TSDDataItem& d : items) {
                std::string v = d.Value;
                for (std::size_t p = 0; (p = v.find('\n', p)) != std::string::npos; p += 5) v.replace(p, 1, "\n    ");
                std::printf("  %s: %s\n", d.Name.c_str(), v.c_str());
            }
        }
    }
    bar.Done();
    if (record == 0) {
        std::fprintf(stderr, "pyxmol: %s: %s\n", o.file.c_str(),
                     size == 0 ? "the file is empty" : "the file holds no structure records (only blank lines)");
        return 1;
    }
    if (record == bad) {
        std::fprintf(stderr, "pyxmol: %s: no record could be read (%lld tried); is it an SD file or a molfile?\n",
                     o.file.c_str(), static_cast<long long>(record));
        return 1;
    }
    if (o.count) std::printf("%lld\n", static_cast<long long>(listed));
    if (!o.gridFile.empty() && !pictures.WriteGrid())
        std::fprintf(stderr, "pyxmol: %s: no record listed, no grid written\n", o.gridFile.c_str());
    std::string summary = "pyxmol: " + std::to_string(record) + " records, " + std::to_string(listed) + " listed, " +
                          std::to_string(bad) + " not readable";
    if (!o.query.empty()) summary += ", " + std::to_string(undecided) + " not searched to the end (step limit)";
    std::fprintf(stderr, "%s\n", summary.c_str());
    return 0;
}

int MassSearch(double mass, double tol, const std::string& elements, int maxHits)
{
    PYX_cform::TFormulaRec lo, hi;
    std::string sym;
    auto add = [&](const std::string& s) {
        if (s.empty()) return true;
        const int z = PYX_CData::AtomicNumber(s);
        if (z == 0 || hi.NumAtoms >= PYX_cform::MaxFormEntries || PYX_CData::ExactAtWeight(z) <= 0) return false;
        const auto i = static_cast<std::size_t>(hi.NumAtoms++);
        lo.NumAtoms = hi.NumAtoms;
        hi.AtNum[i] = lo.AtNum[i] = static_cast<uint8_t>(z);
        hi.AtWgt[i] = lo.AtWgt[i] = static_cast<uint16_t>(PYX_CData::IntAtWeight(z));
        lo.AtCnt[i] = 0;
        const double n = std::floor((mass + tol) / static_cast<double>(PYX_CData::ExactAtWeight(z)));
        hi.AtCnt[i] = static_cast<uint16_t>(std::clamp(n, 0.0, static_cast<double>(PYX_cform::MaxFormNumber)));
        return true;
    };
    for (char c : elements + " ") {
        if (c == ' ' || c == ',') {
            if (!add(sym)) {
                std::fprintf(stderr, "pyxmol: unknown element \"%s\"\n", sym.c_str());
                return 2;
            }
            sym.clear();
        } else {
            sym += c;
        }
    }
    PYX_cform::TMolFormModel f;
    if (!f.InitFindFormula(mass, tol, lo, hi)) {
        std::fputs("pyxmol: no elements to search with\n", stderr);
        return 2;
    }
    int hits = 0;
    while (hits < maxHits && f.FindFormulaExactMass(true)) {
        PYX_cform::TMolFormModel g;
        PYX_cform::TFormulaRec r = f.AsFormulaRec();
        // Leave out the elements with count 0.
        PYX_cform::TFormulaRec shown;
        for (int i = 0; i < r.NumAtoms; ++i)
            if (r.AtCnt[static_cast<std::size_t>(i)] > 0) {
                const auto k = static_cast<std::size_t>(shown.NumAtoms++);
                shown.AtNum[k] = r.AtNum[static_cast<std::size_t>(i)];
                shown.AtWgt[k] = r.AtWgt[static_cast<std::size_t>(i)];
                shown.AtCnt[k] = r.AtCnt[static_cast<std::size_t>(i)];
            }
        g.SetFromFormulaRec(shown);
        const double m = static_cast<double>(g.ExactMolWgt());
        const std::string diff = Num(m - mass, 6);
        std::printf("%-20s %s  %s%s\n", FormulaText(g).c_str(), Num(m, 6).c_str(), m - mass < 0 ? "" : "+", diff.c_str());
        ++hits;
    }
    if (hits == 0) std::puts("no formula found");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    double mass = -1, tol = 0.003;
    int maxHits = 100;
    std::string elements = "C H N O";
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--csv") o.csv = true;
            else if (a == "--count") o.count = true;
            else if (a == "--bonds") o.bonds = true;
            else if (a == "--progress") o.progress = 1;
            else if (a == "--no-progress") o.progress = 0;
            else if (a == "--sub") o.query = next();
            else if (a == "--png") o.pngDir = next();
            else if (a == "--grid") o.gridFile = next();
            else if (a == "--size") {
                const std::string v = next();
                const std::size_t x = v.find('x');
                o.width = static_cast<int>(ParseNumber(v.substr(0, x)));
                o.height = x == std::string::npos ? o.width : static_cast<int>(ParseNumber(v.substr(x + 1)));
                if (o.width < 20 || o.height < 20 || o.width > 4000 || o.height > 4000)
                    throw std::invalid_argument("--size takes 20 to 4000 pixels");
            } else if (a == "--cols") {
                o.cols = static_cast<int>(ParseNumber(next()));
                if (o.cols < 1 || o.cols > 100) throw std::invalid_argument("--cols takes 1 to 100");
            } else if (a == "--mode") {
                const std::string v = next();
                if (v == "skeleton") o.mode = PYX_ChemGrph::dmSkeleton;
                else if (v == "hetero") o.mode = PYX_ChemGrph::dmHeteroOnly;
                else if (v == "atoms") o.mode = PYX_ChemGrph::dmAllAtoms;
                else if (v == "numbers") o.mode = PYX_ChemGrph::dmNumbers;
                else throw std::invalid_argument("--mode takes skeleton, hetero, atoms or numbers");
            }
            else if (a == "--mass") mass = ParseNumber(next());
            else if (a == "--tol") tol = ParseNumber(next());
            else if (a == "--elements") elements = next();
            else if (a == "--max") maxHits = static_cast<int>(ParseNumber(next()));
            else if (!a.empty() && a[0] == '-') return Usage();
            else if (o.file.empty()) o.file = a;
            else return Usage();
        }
        if (mass >= 0) return MassSearch(mass, tol, elements, maxHits);
        if (o.file.empty()) return Usage();
        return ListFile(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pyxmol: %s\n", e.what());
        return 2;
    }
}
