// Structure diagram control: properties, labels, layout, drawing, painting
// and the mouse. The searches near a point and the layout optimiser are in
// PYX_ChemGrph_search.cpp.
#include "molkit/PYX_ChemGrph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "molkit/PYX_CData.h"
#include "vcl/System.h"

namespace PYX_ChemGrph {

using namespace PYX_cstruct;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;

namespace {

// Screen coordinates stay within this range, so that no later sum overflows
// however wild the structure's coordinates are.
constexpr int32_t kScreenLimit = 1 << 22;

// Converts a transformed coordinate to a pixel value: NaN becomes 0 and anything beyond ±2^22
// (4194304) is clamped first, so 1e12 gives 4194304 and sums of a few such values still fit in 32
// bits.
int32_t ToScreen(double v) noexcept
{
    if (std::isnan(v)) return 0;
    v = std::clamp(v, double(-kScreenLimit), double(kScreenLimit));
    return vcl::SatRound(v);
}

// Builds the charge suffix with the magnitude before the sign: -2 gives "2-", +1 gives "+", 0
// gives the empty string.
std::string ChargeText(int c)
{
    if (c == 0) return {};
    const char sign = c > 0 ? '+' : '-';
    const int m = c > 0 ? c : -c;
    return m == 1 ? std::string(1, sign) : std::to_string(m) + sign;
}

// Builds the hydrogen count text: 1 gives "H", 3 gives "H3", and zero or a negative count gives
// nothing.
std::string HText(int h)
{
    if (h <= 0) return {};
    return h == 1 ? std::string("H") : "H" + std::to_string(h);
}

// Compares in 64 bits so that large half sizes cannot overflow. The inequalities are strict, so
// boxes that only touch do not overlap: X 10 and 20 with half widths 5 and 5 give 10 < 10, which
// is false.
bool BoxesOverlap(const TDiagramLabel& a, const TDiagramLabel& b) noexcept
{
    return std::abs(int64_t(a.X) - b.X) < int64_t(a.HalfWidth) + b.HalfWidth &&
           std::abs(int64_t(a.Y) - b.Y) < int64_t(a.HalfHeight) + b.HalfHeight;
}

// Pulls the end P (towards Q) back to the border of a box of the given half
// sizes around P. Vertical lines move by hh, horizontal ones by hw; others
// along the line to the border the line crosses.
TPoint PullBack(TPoint p, TPoint q, int hw, int hh) noexcept
{
    // Differences are taken in 64 bits because both points may lie near the ±2^22 screen limit.
    const int64_t dx = int64_t(q.X) - p.X, dy = int64_t(q.Y) - p.Y;
    // Coincident ends have no direction, and a box of zero size has no border, so P stays where it
    // is.
    if ((dx == 0 && dy == 0) || (hw == 0 && hh == 0)) return p;
    if (dx == 0) return {p.X, int32_t(p.Y + (dy > 0 ? hh : -hh))};
    if (dy == 0) return {int32_t(p.X + (dx > 0 ? hw : -hw)), p.Y};
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // The line is steeper than the box's diagonal, so it leaves through the top or bottom edge.
    // Example: P (0,0), Q (10,30), hw 12, hh 6 gives 60 < 360, so y moves by 6 and x by
    // round(6·10/30) = 2, giving (2,6).
    if (adx * hh < ady * hw) {
        const double ny = double(dy > 0 ? hh : -hh);
        return {int32_t(p.X + vcl::SatRound(ny * double(dx) / double(dy))), int32_t(p.Y + ny)};
    }
    // Otherwise it leaves through the left or right edge: x moves by hw and y by the matching
    // share of it.
    const double nx = double(dx > 0 ? hw : -hw);
    return {int32_t(p.X + nx), int32_t(p.Y + vcl::SatRound(nx * double(dy) / double(dx)))};
}

// The piece of line left between the ends, measured along the bond.
double VisibleLength(const TDiagramBond& b, TPoint a0, TPoint b0) noexcept
{
    // Projects the drawn segment P1→P2 onto the unit atom-to-atom direction. Atoms (0,0) and
    // (100,0) with P1 (12,0) and P2 (88,0) give 76. If the pulled ends pass each other, the result
    // is negative.
    const double ux = double(b0.X) - a0.X, uy = double(b0.Y) - a0.Y;
    const double len = std::hypot(ux, uy);
    // Atoms on the same pixel have no direction, and their bond counts as invisible (length 0).
    if (len == 0) return 0;
    return ((double(b.P2.X) - b.P1.X) * ux + (double(b.P2.Y) - b.P1.Y) * uy) / len;
}

} // namespace

// --- Layout checks ---------------------------------------------------------------------

bool TDiagramLayout::LabelsOverlap() const noexcept
{
    // Checks every pair of shown labels once (i < j), so the cost is quadratic in the number of
    // labels.
    for (std::size_t i = 0; i < Labels.size(); ++i) {
        if (!Labels[i].Shown) continue;
        for (std::size_t j = i + 1; j < Labels.size(); ++j)
            if (Labels[j].Shown && BoxesOverlap(Labels[i], Labels[j])) return true;
    }
    return false;
}

int TDiagramLayout::ShortestBond() const noexcept
{
    // Starts at the largest int, so a layout without bonds reports INT_MAX and always passes the
    // minimum-length test. Atom numbers in bonds are 1-based.
    double best = std::numeric_limits<int>::max();
    for (const TDiagramBond& b : Bonds) {
        const TPoint a0 = Atoms[std::size_t(b.A - 1)], b0 = Atoms[std::size_t(b.B - 1)];
        best = std::min(best, VisibleLength(b, a0, b0));
    }
    // Rounds down, so 5.9 pixels counts as 5 against MinVisibleBond, and a negative visible length
    // stays negative.
    return int(std::floor(best));
}

// --- Construction and properties -------------------------------------------------------

TChemGraph::TChemGraph(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner)
{
    // The control owns its table. Every change to it is routed through StructureHasChanged to
    // Changed, which repaints.
    structure_ = new TCTab(nullptr);
    structure_->OnChange = [this](vcl::TObject* Sender) { StructureHasChanged(Sender); };
    SetParentFont(false);
    // Defaults are a Courier New font at size 14 and a 300 × 200 bounds rectangle.
    Font().SetName("Courier New");
    Font().SetSize(14);
    Font().SetStyle({});
    SetBounds(0, 0, 300, 200);
}

TChemGraph::~TChemGraph()
{
    // The handler is cleared before the delete, so the table holds no callback into this control
    // while it is destroyed.
    structure_->OnChange = nullptr;
    delete structure_;
}

void TChemGraph::Changed()
{
    // This is the single repaint gate for the setters. While painting is suppressed, changes are
    // only stored.
    if (!suppressPaint_) Repaint();
}

void TChemGraph::SetColorBkg(TColor c)
{
    // An unchanged value returns early, so assigning the same value twice does not repaint.
    if (c == colorBkg_) return;
    colorBkg_ = c;
    Changed();
}

void TChemGraph::SetColorStructure(TColor c)
{
    if (c == colorStructure_) return;
    colorStructure_ = c;
    Changed();
}

void TChemGraph::SetColorScheme(PYX_pyxbase::TColorScheme s)
{
    // Values beyond csSystem are ignored rather than stored.
    if (s == colorScheme_ || s > PYX_pyxbase::csSystem) return;
    colorScheme_ = s;
    Changed();
}

void TChemGraph::SetDisplayMode(TCGDispMode m)
{
    // Modes beyond dmNumbers are ignored.
    if (m == displayMode_ || m > dmNumbers) return;
    displayMode_ = m;
    Changed();
}

void TChemGraph::SetFrameStyle(PYX_pyxbase::TFrameStyle s)
{
    // Frame styles beyond fsEngraved are ignored.
    if (s == frameStyle_ || s > PYX_pyxbase::fsEngraved) return;
    frameStyle_ = s;
    Changed();
}

void TChemGraph::SetMaxBondLeng(int v)
{
    // Any value is stored without a range check. It is passed to FitIntoBox as BondLimit, where 0
    // or less means no cap.
    if (v == maxBondLeng_) return;
    maxBondLeng_ = v;
    Changed();
}

void TChemGraph::SetSuppressPaint(bool v)
{
    // Turning suppression on does not repaint. Turning it off repaints at once, so that changes
    // made meanwhile show.
    if (v == suppressPaint_) return;
    suppressPaint_ = v;
    if (!v) Repaint();
}

void TChemGraph::SetDrawAsIs(bool v)
{
    if (v == drawAsIs_) return;
    drawAsIs_ = v;
    Changed();
}

TColor TChemGraph::GetAtColor(int a) const noexcept
{
    // The Display word keeps the atom's colour in its low 26 bits (mask 0x03FFFFFF). An atom
    // number out of range gives 0.
    if (a < 1 || a > structure_->GetNumAtoms()) return 0;
    return structure_->GetAtomEntries(a).Display & 0x03FFFFFFu;
}

void TChemGraph::SetAtColor(int a, TColor c)
{
    if (a < 1 || a > structure_->GetNumAtoms()) return;
    // A system colour would not survive the mask: use what it stands for.
    const TColor rgb = vcl::ColorToRGB(c);
    CTElem r = structure_->GetAtomEntries(a);
    // Keeps only the attribute bits 28..30 next to the new colour. Bit 31 is cleared, and a set
    // bit 31 makes DrawLabel use the structure colour, so after this call the atom is drawn in its
    // own colour.
    r.Display = (r.Display & 0x70000000u) | (rgb & 0x03FFFFFFu);
    structure_->SetAtomEntries(a, r); // fires OnChange, which repaints
}

int TChemGraph::GetVisAttrib(int a) const noexcept
{
    if (a < 1 || a > structure_->GetNumAtoms()) return 0;
    // Returns bits 28..30 as 0..7. DrawLabel reads bit 0 as bold, bit 1 as inverse (a filled box)
    // and bit 2 as italic.
    return int((structure_->GetAtomEntries(a).Display >> 28) & 7u);
}

void TChemGraph::SetVisAttrib(int a, int v)
{
    if (a < 1 || a > structure_->GetNumAtoms()) return;
    CTElem r = structure_->GetAtomEntries(a);
    // Only the low three bits of v are used, so 5 sets bold and italic and 9 acts as 1. Bit 31 and
    // the colour stay as they are.
    r.Display = (r.Display & 0x8FFFFFFFu) | ((uint32_t(v) & 7u) << 28);
    structure_->SetAtomEntries(a, r);
}

int TChemGraph::GetClipBoundary(TDirection d) const noexcept
{
    // Directions past diBottom read as 0 instead of indexing clip_ out of range.
    return d <= diBottom ? clip_[d] : 0;
}

void TChemGraph::SetClipBoundary(TDirection d, int v) noexcept
{
    // Directions past diBottom are ignored.
    if (d <= diBottom) clip_[d] = v;
}

void TChemGraph::StructureHasChanged(vcl::TObject*)
{
    Changed();
}

void TChemGraph::MoveOverStruct(int Atom, double Dist, vcl::TShiftState Shift, double x, double y)
{
    // Nothing happens unless a handler is assigned.
    if (OnMoveOverStruct) OnMoveOverStruct(this, Atom, Dist, Shift, x, y);
}

TColor TChemGraph::Shadow() const noexcept
{
    // The black-white-grey scheme uses fixed grey. Other schemes use the system button shadow
    // colour converted to RGB.
    return colorScheme_ == PYX_pyxbase::csBWG ? TColor(0x808080) : vcl::ColorToRGB(vcl::clBtnShadow);
}

TColor TChemGraph::Highlight() const noexcept
{
    // The black-white-grey scheme uses fixed white. Other schemes use the system highlight colour
    // converted to RGB.
    return colorScheme_ == PYX_pyxbase::csBWG ? TColor(0xFFFFFF) : vcl::ColorToRGB(vcl::clBtnHighlight);
}

void TChemGraph::SetBestView(bool v)
{
    if (v == bestView_) return;
    bestView_ = v;
    Changed();
}

double TChemGraph::ViewX(int a) const noexcept
{
    // Without a turned view, the structure's first coordinate is used as is. Otherwise it is the
    // dot product of the first view row with the three coordinates.
    if (!viewTurned_) return structure_->GetCoords(a, 1);
    const auto& r = view_[0];
    return r[0] * structure_->GetCoords(a, 1) + r[1] * structure_->GetCoords(a, 2) +
           r[2] * structure_->GetCoords(a, 3);
}

double TChemGraph::ViewY(int a) const noexcept
{
    // The same as ViewX, but with the second view row.
    if (!viewTurned_) return structure_->GetCoords(a, 2);
    const auto& r = view_[1];
    return r[0] * structure_->GetCoords(a, 1) + r[1] * structure_->GetCoords(a, 2) +
           r[2] * structure_->GetCoords(a, 3);
}

void TChemGraph::ChooseView()
{
    // The projection is reset to the plain x/y view first, so every early return below leaves that
    // view in place.
    viewTurned_ = false;
    view_ = {{{1, 0, 0}, {0, 1, 0}}};
    const TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    // A single atom, or bestView off, keeps the plain view.
    if (!bestView_ || n < 2) return;
    bool depth = false;
    // If every third coordinate is 0, the structure is flat and the plain view already shows it.
    for (int a = 1; a <= n && !depth; ++a) depth = t.GetCoords(a, 3) != 0;
    if (!depth) return;
    struct V3 {
        double x, y, z;
    };
    std::vector<V3> bonds; // bond vectors
    std::vector<V3> pts(static_cast<std::size_t>(n));
    for (int a = 1; a <= n; ++a) {
        pts[std::size_t(a - 1)] = {t.GetCoords(a, 1), t.GetCoords(a, 2), t.GetCoords(a, 3)};
        // Any non-finite coordinate abandons the turn and keeps the plain view.
        if (!std::isfinite(pts[std::size_t(a - 1)].x) || !std::isfinite(pts[std::size_t(a - 1)].y) ||
            !std::isfinite(pts[std::size_t(a - 1)].z))
            return;
    }
    // Each bond is taken once (from its lower-numbered atom) as a unit vector. A connection list
    // ends at its first 0, and zero-length bonds are skipped.
    for (int a = 1; a <= n; ++a)
        for (int k = 1; k <= MaxConn; ++k) {
            const int c = t.GetConnTo(a, k);
            if (c == 0) break;
            if (c <= a || c > n) continue;
            const V3 p = pts[std::size_t(a - 1)], q = pts[std::size_t(c - 1)];
            const V3 d{q.x - p.x, q.y - p.y, q.z - p.z};
            const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len > 0 && std::isfinite(len)) bonds.push_back({d.x / len, d.y / len, d.z / len});
        }
    // The view direction: of a fixed spread of directions over the half
    // sphere, the one whose shortest projected bond (as a share of its real
    // length) is longest; on near ties the one seeing the most bond length.
    constexpr int kDirs = 256;
    V3 bestDir{0, 0, 1};
    double bestMin = -1, bestSum = -1;
    for (int i = 0; i < kDirs; ++i) {
        // Heights run from 1 − 0.5/256 down to 0.5/256, so the 256 directions cover the upper half
        // sphere in a spiral.
        const double zz = 1 - (i + 0.5) / kDirs; // 1 .. 0: the upper half sphere
        const double r = std::sqrt(std::max(0.0, 1 - zz * zz));
        // The golden angle in radians. Stepping by it spreads the spiral's points evenly around
        // the axis.
        const double phi = i * 2.39996322972865332; // golden angle
        const V3 d{r * std::cos(phi), r * std::sin(phi), zz};
        // With no bonds, every direction gives mn 1 and sum 0, so the first direction tried is
        // kept.
        double mn = 1, sum = 0;
        for (const V3& b : bonds) {
            const double dot = b.x * d.x + b.y * d.y + b.z * d.z;
            // The projected length of a unit bond is sqrt(1 − dot²). A bond along the view
            // direction shows as 0, and one across it shows as 1.
            const double proj = std::sqrt(std::max(0.0, 1 - dot * dot));
            mn = std::min(mn, proj);
            sum += proj;
        }
        // A direction wins if its shortest projection beats the best by more than 0.02, or comes
        // within 0.02 of it while seeing more total length. bestMin never drops: if the best is
        // 0.50 and a candidate has 0.49 with a larger sum, the candidate is taken but the bar
        // stays 0.50.
        if (mn > bestMin + 0.02 || (mn > bestMin - 0.02 && sum > bestSum)) {
            if (mn > bestMin + 0.02 || sum > bestSum) {
                bestMin = std::max(mn, bestMin);
                bestSum = sum;
                bestDir = d;
            }
        }
    }
    // Two axes across the direction, then turned in that plane so that the
    // widest spread of the atoms runs along x.
    V3 u = std::fabs(bestDir.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    {
        // Removes the part of u along the view direction and normalises it, so u lies in the view
        // plane.
        const double dot = u.x * bestDir.x + u.y * bestDir.y + u.z * bestDir.z;
        u = {u.x - dot * bestDir.x, u.y - dot * bestDir.y, u.z - dot * bestDir.z};
        const double l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        u = {u.x / l, u.y / l, u.z / l};
    }
    // v is the cross product of the view direction and u, so u, v and the view direction form a
    // right-handed orthonormal set.
    const V3 v{bestDir.y * u.z - bestDir.z * u.y, bestDir.z * u.x - bestDir.x * u.z, bestDir.x * u.y - bestDir.y * u.x};
    // The mean of the atoms projected onto u and v, so the spread below is measured about the
    // centre.
    double mx = 0, my = 0;
    for (const V3& p : pts) {
        mx += p.x * u.x + p.y * u.y + p.z * u.z;
        my += p.x * v.x + p.y * v.y + p.z * v.z;
    }
    mx /= n;
    my /= n;
    // Second moments of the projected atoms, which give the orientation of their widest spread.
    double sxx = 0, syy = 0, sxy = 0;
    for (const V3& p : pts) {
        const double px = p.x * u.x + p.y * u.y + p.z * u.z - mx, py = p.x * v.x + p.y * v.y + p.z * v.z - my;
        sxx += px * px;
        syy += py * py;
        sxy += px * py;
    }
    // The principal-axis angle of the 2 × 2 covariance. Turning u and v by it puts the largest
    // spread along screen x.
    const double ang = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double c = std::cos(ang), sn = std::sin(ang);
    // The two view rows are the turned axes. ViewX and ViewY use them from now on.
    view_[0] = {c * u.x + sn * v.x, c * u.y + sn * v.y, c * u.z + sn * v.z};
    view_[1] = {-sn * u.x + c * v.x, -sn * u.y + c * v.y, -sn * u.z + c * v.z};
    viewTurned_ = true;
}

// --- Labels ------------------------------------------------------------------------------

int TChemGraph::ConstructElemSymb(int a, std::string& Text) const
{
    // Returns the length of Text, which is 0 with an empty Text for an atom out of range.
    Text.clear();
    const TCTab& t = *structure_;
    if (a < 1 || a > t.GetNumAtoms()) return 0;
    const int z = t.GetAtNum(a);
    const int charge = t.GetCharge(a);
    // The key k is 10 × charge plus the sum of the bond types. A neutral N with three single bonds
    // gives 3, and an N+ with one single bond gives 11.
    int k = 10 * charge;
    bool aromatic = false;
    int explicitH = 0;
    for (int s = 1; s <= MaxConn; ++s) {
        const int c = t.GetConnTo(a, s);
        if (c == 0) break;
        const int ty = t.GetTypConn(a, s);
        k += ty;
        aromatic = aromatic || ty == 4;
        // Counts hydrogen neighbours drawn as atoms, so the derived label does not count them a
        // second time.
        if (t.GetAtNum(c) == 1) ++explicitH;
    }
    // Atomic numbers below 1 show as "?".
    Text = z >= 1 ? PYX_CData::CElemSymb(z) : std::string("?");
    // Hydrogen with mass 2 or 3 shows as D or T.
    if (z == 1 && (t.GetAtWeight(a) == 2 || t.GetAtWeight(a) == 3)) Text = t.GetAtWeight(a) == 2 ? "D" : "T";
    const bool np = z == 7 || z == 15, os = z == 8 || z == 16;
    // Only N, P, O and S get hydrogens in their label. Every other element shows its symbol plus
    // its charge.
    if (!np && !os) {
        Text += ChargeText(charge);
        return int(Text.size());
    }
    // The hydrogens the valence rules give, for the cases the fixed table
    // below does not know (aromatic bonds, unusual bond sums, lone O and S).
    auto derived = [&] { return HText(t.NrHAtoms(a) - explicitH) + ChargeText(charge); };
    // Aromatic bonds (type 4) do not fit the table's bond sums, so the valence rules decide
    // instead.
    if (aromatic) {
        Text += derived();
        return int(Text.size());
    }
    // A table suffix already contains the charge sign wherever the charge is not zero. An empty
    // suffix adds the charge itself.
    const char* suffix = nullptr; // nullptr: k not in the table
    if (np) {
        switch (k) {
        // N/P by key: neutral k 0..3 gives NH3, NH2, NH and N. k 10..14 gives the cations, and
        // -9..-7 the anions, so k 11 gives "NH3+".
        case 0: suffix = "H3"; break;
        case 1: suffix = "H2"; break;
        case 2: suffix = "H"; break;
        case 3: suffix = ""; break;
        case 10: suffix = "H4+"; break;
        case 11: suffix = "H3+"; break;
        case 12: suffix = "H2+"; break;
        case 13: suffix = "H+"; break;
        case 14: suffix = "+"; break;
        case -9: suffix = "H-"; break;
        case -8: suffix = "-"; break;
        case -7: suffix = "-"; break;
        default: break;
        }
    } else {
        switch (k) {
        // O/S by key: one single bond gives OH and two give O. A charge of +1 gives OH2+ or OH+,
        // and a charge of -1 gives O-.
        case 1: suffix = "H"; break;
        case 2: suffix = ""; break;
        case 11: suffix = "H2+"; break;
        case 12: suffix = "H+"; break;
        case -9: suffix = "-"; break;
        case -8: suffix = "-"; break;
        default: break;
        }
    }
    // Keys the table does not know (a lone O, odd bond sums, high charges) fall back to the
    // derived hydrogens.
    if (suffix == nullptr) {
        Text += derived();
    } else {
        Text += suffix;
        if (*suffix == '\0') Text += ChargeText(charge);
    }
    return int(Text.size());
}

bool TChemGraph::Labelled(int a, TCGDispMode Mode) const noexcept
{
    const TCTab& t = *structure_;
    switch (Mode) {
    // Skeleton mode labels only isolated or charged atoms. Hetero mode labels every non-carbon
    // plus isolated or charged carbons. Every other mode labels all atoms.
    case dmSkeleton: return t.GetNBonds(a) == 0 || t.GetCharge(a) != 0;
    case dmHeteroOnly: return t.GetAtNum(a) != 6 || t.GetNBonds(a) == 0 || t.GetCharge(a) != 0;
    default: return true;
    }
}

int TChemGraph::LabelLength(int a, TCGDispMode Mode) const
{
    const TCTab& t = *structure_;
    // Atom numbers are counted as one or two characters, so 100 and above also count as 2.
    if (Mode == dmNumbers) return a < 10 ? 1 : 2;
    // These are the atoms whose bonds are pulled back. An isolated neutral carbon in skeleton mode
    // is labelled but gets length 0, so its bonds are not pulled.
    const bool pulled = Mode == dmAllAtoms || (Mode == dmSkeleton && t.GetCharge(a) != 0) ||
                        (Mode == dmHeteroOnly && (t.GetAtNum(a) != 6 || t.GetCharge(a) != 0));
    if (!pulled) return 0;
    std::string s;
    return ConstructElemSymb(a, s);
}

// --- Layout ------------------------------------------------------------------------------

TDiagramLayout TChemGraph::MakeLayout(TCGDispMode Mode, double Scale, double XOff, double YOff, int FontSize,
                                      TCanvas& Canvas) const
{
    const TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    // The layout records its own transform, so it can be drawn or hit-tested later without the
    // control's fields.
    TDiagramLayout L;
    L.Scale = Scale;
    L.XOff = XOff;
    L.YOff = YOff;
    L.Atoms.resize(std::size_t(n));
    for (int a = 1; a <= n; ++a)
        L.Atoms[std::size_t(a - 1)] = {ToScreen(ViewX(a) * Scale + XOff), ToScreen(ViewY(a) * Scale + YOff)};

    // The labels and their text widths are the same at every font size but
    // the widths; lengths in characters decide how far bonds are pulled back.
    std::vector<int> pull(std::size_t(n) + 1, 0); // characters, by atom
    // Maps an atom to its label's index, or -1 for an atom without a label.
    std::vector<int> labelOf(std::size_t(n) + 1, -1);
    for (int a = 1; a <= n; ++a) {
        if (Mode != dmNumbers) pull[std::size_t(a)] = LabelLength(a, Mode);
        else pull[std::size_t(a)] = a < 10 ? 1 : 2;
        if (!Labelled(a, Mode)) continue;
        TDiagramLabel lab;
        lab.Atom = a;
        if (Mode == dmNumbers) lab.Text = std::to_string(a);
        else ConstructElemSymb(a, lab.Text);
        lab.X = L.Atoms[std::size_t(a - 1)].X;
        lab.Y = L.Atoms[std::size_t(a - 1)].Y;
        labelOf[std::size_t(a)] = int(L.Labels.size());
        L.Labels.push_back(std::move(lab));
    }
    struct BondRef {
        int a, b, type;
    };
    // Each bond is taken once with its lower-numbered atom first. Connections to atom numbers
    // above n are skipped.
    std::vector<BondRef> bonds;
    for (int a = 1; a <= n; ++a)
        for (int s = 1; s <= MaxConn; ++s) {
            const int c = t.GetConnTo(a, s);
            if (c == 0) break;
            if (c > a && c <= n) bonds.push_back({a, c, t.GetTypConn(a, s)});
        }

    // The canvas font size is changed while measuring and restored before returning.
    vcl::TFont& font = Canvas.Font();
    const int savedSize = font.GetSize();
    auto place = [&](int size) {
        // u is both the label's half height and its half width per character. Size 14 gives u 8,
        // so "NH3+" (4 characters) gets a half width of max(32, text width / 2 + 1).
        const int u = size / 2 + 1;
        font.SetSize(size);
        for (TDiagramLabel& lab : L.Labels) {
            const int chars = std::max(pull[std::size_t(lab.Atom)], int(lab.Text.size()));
            const int tw = Canvas.TextWidth(lab.Text);
            lab.HalfWidth = std::max(chars * u, tw / 2 + 1);
            lab.HalfHeight = u;
        }
        L.FontSize = size;
    };
    auto makeBonds = [&] {
        L.Bonds.clear();
        for (const BondRef& r : bonds) {
            TDiagramBond b;
            b.A = r.a;
            b.B = r.b;
            b.Type = r.type;
            const TPoint pa = L.Atoms[std::size_t(r.a - 1)], pb = L.Atoms[std::size_t(r.b - 1)];
            b.P1 = pa;
            b.P2 = pb;
            const int la = labelOf[std::size_t(r.a)], lb = labelOf[std::size_t(r.b)];
            // Coincident atoms are not pulled back, because PullBack has no direction for them.
            if (!(pa == pb)) {
                // An end is pulled back only if its label is shown and has a nonzero pull length.
                // Hidden labels leave the full line.
                if (la >= 0 && L.Labels[std::size_t(la)].Shown && pull[std::size_t(r.a)] > 0)
                    b.P1 = PullBack(pa, pb, L.Labels[std::size_t(la)].HalfWidth, L.Labels[std::size_t(la)].HalfHeight);
                if (lb >= 0 && L.Labels[std::size_t(lb)].Shown && pull[std::size_t(r.b)] > 0)
                    b.P2 = PullBack(pb, pa, L.Labels[std::size_t(lb)].HalfWidth, L.Labels[std::size_t(lb)].HalfHeight);
            }
            L.Bonds.push_back(b);
        }
    };
    // A size fits if no shown labels overlap and every bond keeps at least MinVisibleBond pixels
    // of line.
    auto fits = [&] { return !L.LabelsOverlap() && L.ShortestBond() >= MinVisibleBond; };

    // Leaves out labels that cover an earlier one, then labels that leave a
    // bond without a visible line; with OnlyH only hydrogen labels.
    auto drop = [&](bool OnlyH) {
        auto isH = [&](const TDiagramLabel& l) { return t.GetAtNum(l.Atom) == 1; };
        // First pass: a label that overlaps an earlier shown one is hidden. With OnlyH, a
        // non-hydrogen is kept and the overlapping hydrogen goes, and two non-hydrogens both stay.
        // The inner loop stops once label i is hidden.
        for (std::size_t i = 0; i < L.Labels.size(); ++i)
            for (std::size_t j = 0; j < i && L.Labels[i].Shown; ++j) {
                if (!L.Labels[j].Shown || !BoxesOverlap(L.Labels[i], L.Labels[j])) continue;
                if (!OnlyH || isH(L.Labels[i])) L.Labels[i].Shown = false;
                else if (isH(L.Labels[j])) L.Labels[j].Shown = false;
            }
        // Second pass: for the first bond left too short, the label at its B end is hidden (or
        // else the one at A). The bonds are then rebuilt. Each round hides one label, so the loop
        // ends.
        for (bool again = true; again;) {
            again = false;
            makeBonds();
            for (const TDiagramBond& b : L.Bonds) {
                const TPoint a0 = L.Atoms[std::size_t(b.A - 1)], b0 = L.Atoms[std::size_t(b.B - 1)];
                if (VisibleLength(b, a0, b0) >= MinVisibleBond) continue;
                for (int atom : {b.B, b.A}) {
                    const int li = labelOf[std::size_t(atom)];
                    if (li >= 0 && L.Labels[std::size_t(li)].Shown && pull[std::size_t(atom)] > 0 &&
                        (!OnlyH || isH(L.Labels[std::size_t(li)]))) {
                        L.Labels[std::size_t(li)].Shown = false;
                        again = true;
                        break;
                    }
                }
                if (again) break;
            }
        }
    };
    // The font shrinks to a size still easy to read; where that is not
    // enough, crowded hydrogen labels go first (their atoms are drawn all
    // the same), then the font shrinks further and, at the smallest size,
    // other labels that still collide go as well.
    constexpr int kReadable = 7;
    // The largest size that fits, found by halving the range (smaller
    // labels never collide more).
    auto tryAt = [&](int z) {
        place(z);
        makeBonds();
        return fits();
    };
    // The size is at least 1.
    int size = std::max(FontSize, 1);
    // floor is the smallest size tried before labels are dropped: 7, or MinLabelFontSize if
    // larger, but never above the requested size.
    const int floor = std::min(size, std::max(kReadable, MinLabelFontSize));
    if (!tryAt(size) && size > floor) {
        // Binary search for the largest fitting size between floor and size − 1. With 14 failing
        // and 7 fitting, mid is first (7 + 13 + 1) / 2 = 10.
        int lo = floor, hi = size - 1; // hi: largest size not yet known to fail
        // If even floor fails, no search is run and floor is used.
        if (tryAt(lo)) {
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (tryAt(mid)) lo = mid;
                else hi = mid - 1;
            }
        }
        size = lo;
        // The last size tried may have been a failing mid, so the chosen size is placed again.
        tryAt(size);
    }
    // The Shown flags are not reset by place, so hydrogens hidden here stay hidden while the font
    // shrinks below.
    if (!fits()) drop(true);
    // Shrinks one step at a time, from floor down to MinLabelFontSize.
    while (!fits() && size > MinLabelFontSize) {
        place(--size);
        makeBonds();
    }
    // At the smallest size, any labels that still collide are hidden too.
    if (!fits()) drop(false);
    for (const TDiagramLabel& lab : L.Labels) L.DroppedLabels += lab.Shown ? 0 : 1;
    font.SetSize(savedSize);
    return L;
}

bool TChemGraph::FitIntoBox(int Left, int Top, int Right, int Bottom, int BondLimit, double& Scale, double& XOff,
                            double& YOff, int& FontSize) const noexcept
{
    // These are the results on failure: scale 0 (which turns off atom finding) and font size 8.
    Scale = 0;
    XOff = YOff = 0;
    FontSize = 8;
    const TCTab& t = *structure_;
    if (t.GetNumAtoms() == 0) return false;
    double minX, minY, maxX, maxY, meanX, meanY, b;
    // A single atom has zero extent and no bond length.
    if (t.GetNumAtoms() == 1) {
        // A lone atom is centred on itself.
        minX = maxX = ViewX(1);
        minY = maxY = ViewY(1);
        b = 0;
    } else if (!viewTurned_) {
        // b is taken as the mean bond length, the same measure the turned branch computes.
        b = t.CalcMolExtents(minX, minY, maxX, maxY, meanX, meanY);
    } else {
        // The same measures in the plane of the view.
        minX = maxX = ViewX(1);
        minY = maxY = ViewY(1);
        double len = 0;
        int bonds = 0;
        for (int a = 1; a <= t.GetNumAtoms(); ++a) {
            minX = std::min(minX, ViewX(a));
            maxX = std::max(maxX, ViewX(a));
            minY = std::min(minY, ViewY(a));
            maxY = std::max(maxY, ViewY(a));
            for (int k = 1; k <= MaxConn; ++k) {
                const int c = t.GetConnTo(a, k);
                if (c == 0) break;
                if (c > t.GetNumAtoms()) continue;
                len += std::hypot(ViewX(c) - ViewX(a), ViewY(c) - ViewY(a));
                ++bonds;
            }
        }
        b = bonds > 0 ? len / bonds : 0;
    }
    // The box size is computed in double, so Right − Left cannot overflow.
    const double w = double(Right) - Left, h = double(Bottom) - Top;
    const double ex = maxX - minX, ey = maxY - minY;
    if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(b)) return false;
    // A zero extent along an axis scales by the box size itself, so a single atom gets scale w or
    // h.
    const double sx = ex > 0 ? w / ex : w;
    const double sy = ey > 0 ? h / ey : h;
    double s = std::min(sx, sy);
    // Caps the scale so that a mean bond is at most BondLimit pixels. A box 284 wide with extent
    // 10 gives 28.4. With b 1.5 and a limit of 30 the cap is 20, so s is 20.
    if (BondLimit > 0) s = std::min(s, b > 0 ? BondLimit / b : double(BondLimit));
    if (!(s > 0) || !std::isfinite(s)) return false;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    // Moves the scaled centre of the extents to the box centre. Left + Right is added in 64 bits.
    const double xo = (int64_t(Left) + Right) / 2 - s * cx;
    const double yo = (int64_t(Top) + Bottom) / 2 - s * cy;
    if (!std::isfinite(xo) || !std::isfinite(yo)) return false;
    Scale = s;
    XOff = xo;
    YOff = yo;
    // The font follows the drawn bond length: b 1.5 at scale 20 gives 30/5 + 4 = 10. The result is
    // clamped to 8..20.
    FontSize = std::clamp(vcl::SatRound(b / 5 * s) + 4, 8, 20);
    return true;
}

// --- Drawing -------------------------------------------------------------------------------

void TChemGraph::DrawBond(const TDiagramBond& B, TCanvas& Canvas)
{
    const TPoint p = B.P1, q = B.P2;
    const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y;
    const double len = std::hypot(dx, dy);
    double nx = 0, ny = 0;
    if (len > 0) {
        // Picks one of the two unit normals by the sign of dx·dy. Double and triple lines are
        // offset to both sides, so their spread is symmetric.
        if (dx * dy >= 0) {
            nx = dy / len;
            ny = -dx / len;
        } else {
            nx = -dy / len;
            ny = dx / len;
        }
    }
    auto line = [&](double off) {
        const int ox = vcl::SatRound(nx * off), oy = vcl::SatRound(ny * off);
        Canvas.MoveTo(p.X + ox, p.Y + oy);
        Canvas.LineTo(q.X + ox, q.Y + oy);
    };
    switch (B.Type) {
    case 1: line(0); break;
    case 2:
        line(1.65);
        line(-1.65);
        break;
    case 3:
        line(0);
        line(3);
        line(-3);
        break;
    case 4: {
        const int w = Canvas.Pen().GetWidth();
        Canvas.Pen().SetStyle(vcl::psDash);
        Canvas.Pen().SetWidth(1);
        line(0);
        Canvas.Pen().SetStyle(vcl::psSolid);
        Canvas.Pen().SetWidth(w);
        break;
    }
    default: break;
    }
}

void TChemGraph::DrawLabel(const TDiagramLabel& L, TCanvas& Canvas)
{
    const uint32_t word = structure_->GetAtomEntries(L.Atom).Display;
    // Bit 31 selects the structure colour. Otherwise the atom's own 26-bit colour is used.
    const TColor own = (word & 0x80000000u) ? colorStructure_ : TColor(word & 0x03FFFFFFu);
    if (!L.Shown) {
        // A label left out for want of room: a dot in its colour, so that the
        // atom is not taken for a carbon (hydrogens need none).
        if (structure_->GetAtNum(L.Atom) == 1) return;
        Canvas.Brush().SetStyle(vcl::bsSolid);
        Canvas.Brush().SetColor(own);
        Canvas.FillRect({L.X - 1, L.Y - 1, L.X + 2, L.Y + 2});
        Canvas.Brush().SetStyle(vcl::bsClear);
        return;
    }
    vcl::TFont& f = Canvas.Font();
    const vcl::TFontStyles savedStyle = f.GetStyle();
    vcl::TFontStyles st;
    // Bit 28 makes the label bold and bit 30 italic. Bit 29, below, inverts it.
    if (word & 0x10000000u) st.Include(vcl::fsBold);
    if (word & 0x40000000u) st.Include(vcl::fsItalic);
    f.SetStyle(st);
    // Inverted labels are drawn as text in the background colour on a box filled with the atom's
    // colour.
    if (word & 0x20000000u) {
        Canvas.Brush().SetStyle(vcl::bsSolid);
        Canvas.Brush().SetColor(own);
        f.SetColor(colorBkg_);
    } else {
        Canvas.Brush().SetStyle(vcl::bsClear);
        f.SetColor(own);
    }
    // The text is centred on the atom's position.
    const vcl::TPoint ext = Canvas.TextExtent(L.Text);
    Canvas.TextOut(L.X - ext.X / 2, L.Y - ext.Y / 2, L.Text);
    f.SetStyle(savedStyle);
    Canvas.Brush().SetStyle(vcl::bsClear);
}

void TChemGraph::DrawLayout(const TDiagramLayout& L, bool ClipTest, TCanvas& Canvas)
{
    // The pen, brush and font state is saved here and restored at the end, so the caller's canvas
    // settings come back unchanged.
    const vcl::TBrushStyle bs = Canvas.Brush().GetStyle();
    const TColor pc = Canvas.Pen().GetColor(), bc = Canvas.Brush().GetColor();
    const TColor fc = Canvas.Font().GetColor();
    const vcl::TPenMode pm = Canvas.Pen().GetMode();
    const int fsize = Canvas.Font().GetSize();
    Canvas.Pen().SetColor(colorStructure_);
    Canvas.Font().SetColor(colorStructure_);
    Canvas.Pen().SetMode(vcl::pmCopy);
    Canvas.Brush().SetStyle(vcl::bsClear);
    Canvas.Font().SetSize(L.FontSize);
    for (const TDiagramBond& b : L.Bonds) {
        if (ClipTest) {
            // With ClipTest, clip_ only grows over every bond end. Nothing here resets it first.
            clip_[diLeft] = std::min({clip_[diLeft], b.P1.X, b.P2.X});
            clip_[diTop] = std::min({clip_[diTop], b.P1.Y, b.P2.Y});
            clip_[diRight] = std::max({clip_[diRight], b.P1.X, b.P2.X});
            clip_[diBottom] = std::max({clip_[diBottom], b.P1.Y, b.P2.Y});
        }
        DrawBond(b, Canvas);
    }
    for (const TDiagramLabel& lab : L.Labels) {
        // With ClipTest, a label is drawn only if it lies more than 40 px inside the grown box.
        // Left 100 and right 300 allow X from 141 to 259.
        if (ClipTest && !(lab.X > clip_[diLeft] + 40 && lab.X < clip_[diRight] - 40 && lab.Y > clip_[diTop] + 40 &&
                          lab.Y < clip_[diBottom] - 40))
            continue;
        DrawLabel(lab, Canvas);
    }
    Canvas.Font().SetSize(fsize);
    Canvas.Brush().SetStyle(bs);
    Canvas.Brush().SetColor(bc);
    Canvas.Pen().SetColor(pc);
    Canvas.Font().SetColor(fc);
    Canvas.Pen().SetMode(pm);
}

void TChemGraph::DrawMolRaw(TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip, TCanvas& Canvas)
{
    // Stores the transform the mouse uses. The layout is kept for AtomAt.
    scale_ = Scale;
    xOff_ = XOff;
    yOff_ = YOff;
    // The canvas's own font size is the starting size for the label search.
    lastLayout_ = MakeLayout(Mode, Scale, XOff, YOff, Canvas.Font().GetSize(), Canvas);
    drawnFontSize_ = lastLayout_.FontSize;
    DrawLayout(lastLayout_, Clip, Canvas);
}

void TChemGraph::DispElemSymb(int a, TCGDispMode Mode, double Scale, double XOff, double YOff, bool ClipTest,
                              TCanvas& Canvas)
{
    if (a < 1 || a > structure_->GetNumAtoms()) return;
    // The full layout is built so that the single label gets the same size and Shown state as in
    // the whole drawing.
    TDiagramLayout L = MakeLayout(Mode, Scale, XOff, YOff, Canvas.Font().GetSize(), Canvas);
    std::erase_if(L.Labels, [a](const TDiagramLabel& x) { return x.Atom != a; });
    if (L.Labels.empty()) {
        // Drawn on request even in modes that would not label the atom.
        TDiagramLabel lab;
        lab.Atom = a;
        if (Mode == dmNumbers) lab.Text = std::to_string(a);
        else ConstructElemSymb(a, lab.Text);
        lab.X = L.Atoms[std::size_t(a - 1)].X;
        lab.Y = L.Atoms[std::size_t(a - 1)].Y;
        L.Labels.push_back(lab);
    }
    // Bonds are removed, so only the label is drawn.
    L.Bonds.clear();
    DrawLayout(L, ClipTest, Canvas);
}

void TChemGraph::DrawConnections(int a, bool OnlyHigher, TCGDispMode Mode, double Scale, double XOff, double YOff,
                                 bool ClipTrack, TCanvas& Canvas)
{
    if (a < 1 || a > structure_->GetNumAtoms()) return;
    TDiagramLayout L = MakeLayout(Mode, Scale, XOff, YOff, Canvas.Font().GetSize(), Canvas);
    // Bonds are stored with A below B, so OnlyHigher keeps only the bonds to higher-numbered
    // atoms.
    std::erase_if(L.Bonds, [&](const TDiagramBond& b) { return !(b.A == a || (!OnlyHigher && b.B == a)); });
    L.Labels.clear();
    // Grows clip_ over the kept bonds before drawing them. DrawLayout itself is called without the
    // clip test.
    if (ClipTrack) {
        for (const TDiagramBond& b : L.Bonds) {
            clip_[diLeft] = std::min({clip_[diLeft], b.P1.X, b.P2.X});
            clip_[diTop] = std::min({clip_[diTop], b.P1.Y, b.P2.Y});
            clip_[diRight] = std::max({clip_[diRight], b.P1.X, b.P2.X});
            clip_[diBottom] = std::max({clip_[diBottom], b.P1.Y, b.P2.Y});
        }
    }
    DrawLayout(L, false, Canvas);
}

bool TChemGraph::FitAndLayout(TCGDispMode Mode, int Left, int Top, int Right, int Bottom, int BondLimit,
                              TCanvas& Canvas, TDiagramLayout& L) const
{
    double s, xo, yo;
    int fsize;
    // A structure that cannot be fitted gives false and leaves L unchanged.
    if (!FitIntoBox(Left, Top, Right, Bottom, BondLimit, s, xo, yo, fsize)) return false;
    L = MakeLayout(Mode, s, xo, yo, fsize, Canvas);
    // The fit places the atoms; labels at the border may reach out of the
    // box. Fit once more into the box made smaller by what they reach out.
    int64_t dl = 0, dt = 0, dr = 0, db = 0;
    // Measures how far the shown labels reach past each side of the box. Zero means they stay
    // inside.
    for (const TDiagramLabel& lab : L.Labels) {
        if (!lab.Shown) continue;
        dl = std::max<int64_t>(dl, int64_t(Left) - (int64_t(lab.X) - lab.HalfWidth));
        dt = std::max<int64_t>(dt, int64_t(Top) - (int64_t(lab.Y) - lab.HalfHeight));
        dr = std::max<int64_t>(dr, int64_t(lab.X) + lab.HalfWidth - Right);
        db = std::max<int64_t>(db, int64_t(lab.Y) + lab.HalfHeight - Bottom);
    }
    if (dl + dt + dr + db == 0) return true;
    // Both sides shrink alike, so the centre stays.
    const int64_t dx = std::max(dl, dr), dy = std::max(dt, db);
    const int64_t l2 = Left + dx, t2 = Top + dy, r2 = Right - dx, b2 = Bottom - dy;
    // If the smaller box would lose half the width or height, the first layout is kept, overhang
    // and all.
    if (r2 - l2 < (int64_t(Right) - Left) / 2 || b2 - t2 < (int64_t(Bottom) - Top) / 2) return true;
    // If the smaller box cannot be fitted, the first layout also stays, and the result is still
    // true.
    if (!FitIntoBox(int(l2), int(t2), int(r2), int(b2), BondLimit, s, xo, yo, fsize)) return true;
    L = MakeLayout(Mode, s, xo, yo, fsize, Canvas);
    return true;
}

void TChemGraph::ShowMoleculeInABox(TCanvas& Canvas, TCGDispMode Mode, int Left, int Top, int Right, int Bottom,
                                    int BondLimit)
{
    // The control's own transform and layout belong to its own drawing (the
    // mouse is mapped through them): they are not touched.
    ChooseView();
    // The canvas font name is set to Courier New for this drawing and set back afterwards.
    vcl::TFont& font = Canvas.Font();
    const std::string name = font.GetName();
    font.SetName("Courier New");
    TDiagramLayout L;
    if (FitAndLayout(Mode, Left, Top, Right, Bottom, BondLimit, Canvas, L)) DrawLayout(L, false, Canvas);
    font.SetName(name);
}

void TChemGraph::RenderTo(vcl::TBitmap& Picture)
{
    // Negative control sizes give an empty picture.
    const int W = std::max(GetWidth(), 0), H = std::max(GetHeight(), 0);
    Picture.SetSize(W, H);
    TCanvas& c = Picture.Canvas();
    // The picture uses the control's font.
    c.Font().Assign(&Font());
    const TColor bkg = vcl::ColorToRGB(colorBkg_);
    c.Brush().SetStyle(vcl::bsSolid);
    c.Brush().SetColor(bkg);
    c.Pen().SetColor(bkg);
    c.Pen().SetStyle(vcl::psSolid);
    c.Pen().SetWidth(1);
    c.FillRect({0, 0, W, H});
    // Frame.
    using namespace PYX_pyxbase;
    c.Brush().SetStyle(vcl::bsClear);
    c.Pen().SetColor(frameStyle_ == fsNone ? bkg : frameStyle_ == fsEmbossed ? Highlight() : Shadow());
    // No frame and the simple frame both draw a full-size rectangle. With no frame it is in the
    // background colour and does not show.
    if (frameStyle_ == fsNone || frameStyle_ == fsSimple) {
        c.Rectangle(0, 0, W, H);
    } else {
        // Other styles draw a rectangle 1 px smaller, then a top-left edge and a bottom-right edge
        // in the colours chosen below.
        c.Rectangle(0, 0, W - 1, H - 1);
        TColor tl = 0, br = 0;
        switch (frameStyle_) {
        case fsLowered: tl = 0x000000; br = Highlight(); break;
        case fsRaised: tl = Highlight(); br = 0x000000; break;
        case fsEmbossed: tl = br = Shadow(); break;
        default: tl = br = Highlight(); break;
        }
        c.Pen().SetColor(tl);
        c.MoveTo(1, H - 3);
        c.LineTo(1, 1);
        c.LineTo(W - 2, 1);
        c.Pen().SetColor(br);
        c.MoveTo(1, H - 1);
        c.LineTo(W - 1, H - 1);
        c.LineTo(W - 1, 0);
    }
    // The previous layout is cleared, so AtomAt finds nothing unless this paint lays the structure
    // out.
    lastLayout_ = {};
    // An empty structure shows a centred text, and scale 0 turns off the mouse search.
    if (structure_->GetNumAtoms() == 0) {
        scale_ = 0;
        const std::string text = "no structure loaded";
        c.Font().SetColor(colorStructure_);
        c.TextOut((W - c.TextWidth(text)) / 2 + 2, (H - c.TextHeight(text)) / 2, text);
        return;
    }
    ChooseView();
    // Drawn as is, the coordinates are used as pixels directly: scale 1 and no offset.
    if (drawAsIs_) {
        DrawMolRaw(displayMode_, 1.0, 0, 0, false, c);
        return;
    }
    // A margin of 8 on every side: the scale fits W - 16 by H - 16 and the
    // centre goes to (W div 2, H div 2).
    TDiagramLayout L;
    // The structure is fitted into the area 8 px inside each edge. maxBondLeng_ caps the bond
    // length.
    if (!FitAndLayout(displayMode_, 8, 8, W - 8, H - 8, maxBondLeng_, c, L)) {
        // Too small to draw (or coordinates that cannot be fitted): nothing
        // is drawn and the mouse finds no atom.
        scale_ = 0;
        xOff_ = yOff_ = 0;
        return;
    }
    // The mouse and AtomAt use this layout's transform and labels.
    scale_ = L.Scale;
    xOff_ = L.XOff;
    yOff_ = L.YOff;
    drawnFontSize_ = L.FontSize;
    lastLayout_ = std::move(L);
    DrawLayout(lastLayout_, false, c);
}

void TChemGraph::Paint()
{
    // Suppressed or hidden controls skip painting.
    if (suppressPaint_ || !GetVisible()) return;
    vcl::TBitmap pic;
    // The picture is composed in an off-screen bitmap and reaches the control's canvas in one
    // copy.
    RenderTo(pic);
    Canvas().Draw(0, 0, pic);
}

// --- Mouse ---------------------------------------------------------------------------------

void TChemGraph::MouseMove(vcl::TShiftState Shift, int X, int Y)
{
    // The base handling runs first.
    vcl::TGraphicControl::MouseMove(Shift, X, Y);
    int atom = 0;
    // If no atom is found, the event receives atom 0 and the largest double as distance.
    double dist = std::numeric_limits<double>::max();
    double rx = 0, ry = 0;
    // Maps the mouse back to structure coordinates only when the last paint set a usable scale.
    if (scale_ > 0 && std::isfinite(scale_)) {
        rx = (X - xOff_) / scale_;
        ry = (Y - yOff_) / scale_;
        if (!viewTurned_) {
            // With the plain view, the table's own search in x and y is used.
            structure_->FindClosestAtom(rx, ry, 0, atom, dist);
        } else {
            // With a turned view, the search is a linear scan for the nearest atom in the view
            // plane. The first atom fills the empty result.
            for (int a = 1; a <= structure_->GetNumAtoms(); ++a) {
                const double d = std::hypot(ViewX(a) - rx, ViewY(a) - ry);
                if (atom == 0 || d < dist) {
                    atom = a;
                    dist = d;
                }
            }
        }
    }
    // The event fires on every move, also when no atom was searched.
    MoveOverStruct(atom, dist, Shift, rx, ry);
}

int TChemGraph::AtomAt(int X, int Y) const noexcept
{
    const TDiagramLayout& L = lastLayout_;
    // A shown label's box, edges included, takes the hit first, before any atom distance.
    for (const TDiagramLabel& lab : L.Labels)
        if (lab.Shown && std::abs(int64_t(X) - lab.X) <= lab.HalfWidth && std::abs(int64_t(Y) - lab.Y) <= lab.HalfHeight)
            return lab.Atom;
    // Unlabelled atoms: within a radius of the label's half height, but never
    // as far as 40 % of the shortest drawn bond, so that the middle of a bond
    // belongs to neither end.
    double r = L.FontSize / 2 + 1;
    for (const TDiagramBond& b : L.Bonds) {
        const TPoint p = L.Atoms[std::size_t(b.A - 1)], q = L.Atoms[std::size_t(b.B - 1)];
        r = std::min(r, 0.4 * std::hypot(double(q.X) - p.X, double(q.Y) - p.Y));
    }
    // The radius is at least 2 px.
    r = std::max(r, 2.0);
    int best = 0;
    double bestD = r * r;
    for (std::size_t i = 0; i < L.Atoms.size(); ++i) {
        const double dx = double(X) - L.Atoms[i].X, dy = double(Y) - L.Atoms[i].Y;
        const double d = dx * dx + dy * dy;
        // The nearest atom within r wins, and on a tie the earlier one. The radius itself is
        // included.
        if (d <= bestD && (best == 0 || d < bestD)) {
            best = int(i) + 1;
            bestD = d;
        }
    }
    // Returns a 1-based atom number, or 0 if no atom is hit.
    return best;
}

} // namespace PYX_ChemGrph
