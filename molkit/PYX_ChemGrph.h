// Structure diagrams: a window-less control that draws the connection table
// it owns as a two-dimensional diagram (bonds as lines, double and triple
// bonds as parallel lines, aromatic bonds dashed, atom labels with their
// hydrogens and charges in per-atom colours and styles), fitted into the
// control inside a frame. It reports the atom under the mouse, finds the ring
// or chain near a point, draws the structure into a box of any canvas and
// improves a layout by a random search.
//
// The drawing is computed first as a layout (screen points of the atoms, label
// boxes and the shortened bond lines) and then painted from it. The layout
// guarantees what a reader needs: no two shown labels overlap and every bond
// keeps a visible piece of line outside the labels of its ends. To get there
// the label font shrinks below the size the fit suggests (down to
// MinLabelFontSize), crowded hydrogen labels going first; labels that still
// collide (atoms drawn on top of each other, or too many labels for a small
// picture) are left out and their atoms marked by a dot in the label's
// colour.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corekit/PYX_pyxbase.h"
#include "molkit/PYX_cstruct.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace PYX_ChemGrph {

enum TCGDispMode : uint8_t { dmSkeleton, dmHeteroOnly, dmAllAtoms, dmNumbers };
enum TDirection : uint8_t { diLeft, diTop, diRight, diBottom };

using TMoveOverStructEvent = std::function<void(vcl::TObject* Sender, int ClosestAtom, double Dist,
                                                vcl::TShiftState Shift, double rMousePosX, double rMousePosY)>;

// The smallest label font (points) the layout shrinks to.
inline constexpr int MinLabelFontSize = 4;
// The shortest piece of a bond (pixels) left visible between the labels of
// its ends.
inline constexpr int MinVisibleBond = 2;

// One label of a layout: the atom, its text, its centre and its box (the
// rectangle bonds stop at; the text lies inside it).
struct TDiagramLabel {
    int Atom = 0;
    std::string Text;
    int X = 0, Y = 0;
    int HalfWidth = 0, HalfHeight = 0;
    // False when the label was left out because it would cover another.
    bool Shown = true;
};

// One bond of a layout: its atoms (A < B), its type and its line after
// shortening around the labels.
struct TDiagramBond {
    int A = 0, B = 0, Type = 0;
    vcl::TPoint P1, P2;
};

// A diagram as drawn with a given transform and label font size.
struct TDiagramLayout {
    double Scale = 1.0, XOff = 0.0, YOff = 0.0;
    int FontSize = 0;
    // Screen point of atom a at index a-1.
    std::vector<vcl::TPoint> Atoms;
    std::vector<TDiagramLabel> Labels;
    std::vector<TDiagramBond> Bonds;
    // Labels left out (see above).
    int DroppedLabels = 0;
    // Whether two shown label boxes overlap, or a bond has less than
    // MinVisibleBond pixels of line; false for every layout the control makes
    // by fitting, unless atoms lie on top of each other.
    bool LabelsOverlap() const noexcept;
    int ShortestBond() const noexcept; // pixels, rounded down; a large number without bonds
};

class TChemGraph : public vcl::TGraphicControl {
public:
    explicit TChemGraph(vcl::TComponent* AOwner);
    ~TChemGraph() override;

    // The structure drawn; its OnChange repaints the control.
    PYX_cstruct::TCTab& Structure() noexcept { return *structure_; }
    const PYX_cstruct::TCTab& Structure() const noexcept { return *structure_; }

    // --- Published properties -----------------------------------------------------
    vcl::TColor GetColorBkg() const noexcept { return colorBkg_; }
    void SetColorBkg(vcl::TColor c);
    vcl::TColor GetColorStructure() const noexcept { return colorStructure_; }
    void SetColorStructure(vcl::TColor c);
    PYX_pyxbase::TColorScheme GetColorScheme() const noexcept { return colorScheme_; }
    void SetColorScheme(PYX_pyxbase::TColorScheme s);
    TCGDispMode GetDisplayMode() const noexcept { return displayMode_; }
    void SetDisplayMode(TCGDispMode m);
    PYX_pyxbase::TFrameStyle GetFrameStyle() const noexcept { return frameStyle_; }
    void SetFrameStyle(PYX_pyxbase::TFrameStyle s);
    // Upper limit of the drawn mean bond length in pixels; 0 or less: none.
    int GetMaxBondLeng() const noexcept { return maxBondLeng_; }
    void SetMaxBondLeng(int v);

    // --- Public state -------------------------------------------------------------
    bool GetSuppressPaint() const noexcept { return suppressPaint_; }
    // While set, painting does nothing; clearing it repaints.
    void SetSuppressPaint(bool v);
    bool GetDrawAsIs() const noexcept { return drawAsIs_; }
    void SetDrawAsIs(bool v);
    // Label colour of atom a (bits 0..25 of its display word). A system
    // colour is resolved to its RGB value first.
    vcl::TColor GetAtColor(int a) const noexcept;
    void SetAtColor(int a, vcl::TColor c);
    // Label style of atom a: 1 bold, 2 inverse, 4 italic (values above 7 keep
    // their low three bits).
    int GetVisAttrib(int a) const noexcept;
    void SetVisAttrib(int a, int v);
    int GetClipBoundary(TDirection d) const noexcept;
    void SetClipBoundary(TDirection d, int v) noexcept;
    // The transform of the last drawing on the control: screen = structure x
    // scale + offset. Scale 0 after a drawing that could not be fitted.
    double GetDrawScale() const noexcept { return scale_; }
    double GetDrawXOff() const noexcept { return xOff_; }
    double GetDrawYOff() const noexcept { return yOff_; }
    // The label font size of the last drawing.
    int GetDrawnFontSize() const noexcept { return drawnFontSize_; }
    // Structures with depth (an atom with z != 0) are drawn as seen from the
    // direction that leaves the shortest bond longest, turned so that the
    // widest extent runs across; flat ones are drawn as they are. Off: the
    // x-y plane as stored, bonds along z collapse. On by default. While a
    // turned view is drawn, the structure point the mouse reports is in the
    // view's plane.
    bool GetBestView() const noexcept { return bestView_; }
    void SetBestView(bool v);
    // The plane drawn: view x = R[0] . (x, y, z), view y = R[1] . (x, y, z)
    // (the identity for flat structures).
    const std::array<std::array<double, 3>, 2>& GetViewRows() const noexcept { return view_; }

    // --- Operations -----------------------------------------------------------------
    void StructureHasChanged(vcl::TObject* Sender);
    // The label of atom a ("NH2", "O-", "Cl"); returns its length (0 and
    // an empty text for a out of range).
    int ConstructElemSymb(int a, std::string& Text) const;
    // Draws the label of atom a with the canvas's font. With ClipTest the
    // label is drawn only when it lies more than 40 pixels inside the clip
    // boundary.
    void DispElemSymb(int a, TCGDispMode Mode, double Scale, double XOff, double YOff, bool ClipTest,
                      vcl::TCanvas& Canvas);
    // Draws the bonds of atom a (with OnlyHigher only those to higher atom
    // numbers). With ClipTrack the clip boundary grows to hold the lines.
    void DrawConnections(int a, bool OnlyHigher, TCGDispMode Mode, double Scale, double XOff, double YOff,
                         bool ClipTrack, vcl::TCanvas& Canvas);
    // Draws the whole structure with the given transform and the canvas's
    // font (which may shrink, see above), keeping the canvas's settings.
    void DrawMolRaw(TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip, vcl::TCanvas& Canvas);
    // Fits the structure into the rectangle (no margins, no background, no
    // frame) and draws it. BondLimit > 0 limits the mean bond to that many
    // pixels. The control's own transform is not changed.
    void ShowMoleculeInABox(vcl::TCanvas& Canvas, TCGDispMode Mode, int Left, int Top, int Right, int Bottom,
                            int BondLimit);
    // What Paint draws, into a bitmap of the control's size: background,
    // frame and the fitted structure. Sets the control's transform.
    void RenderTo(vcl::TBitmap& Picture);

    // The layout DrawMolRaw would draw, with the label font FontSize.
    TDiagramLayout MakeLayout(TCGDispMode Mode, double Scale, double XOff, double YOff, int FontSize,
                              vcl::TCanvas& Canvas) const;
    // The fit of the structure into a rectangle: scale, offsets and label
    // font size. False (scale 0) when the rectangle is too small or the
    // coordinates cannot be fitted (not finite, too large).
    bool FitIntoBox(int Left, int Top, int Right, int Bottom, int BondLimit, double& Scale, double& XOff,
                    double& YOff, int& FontSize) const noexcept;

    // The ring near a point (structure coordinates); Size 0 when none.
    void FindRingNextToCursor(double x, double y, PYX_cstruct::RingType& Ring);
    // The chain through the chain atom (at most two bonds) nearest to the
    // point, from left to right; returns its number of atoms (0 without
    // chain atoms). A closed ring of two-bonded atoms ends where it returns.
    int FindChainNexttoCursor(double x, double y, PYX_cstruct::AtListType& List) const;
    // Improves the layout by a random search with bond length BondLen; the
    // score of the layout never decreases. Uses the shared random generator.
    void OptimizeMolShape(int BondLen);
    // The score OptimizeMolShape maximises.
    double LayoutScore(int BondLen) const noexcept;
    void MoveOverStruct(int Atom, double Dist, vcl::TShiftState Shift, double x, double y);
    // The atom drawn at a point of the control (inside its shown label, or
    // near its point when it has none, never halfway along a bond), as the
    // last drawing on the control placed it; 0 when there is none.
    int AtomAt(int X, int Y) const noexcept;
    // The layout of the last drawing on the control.
    const TDiagramLayout& GetLastLayout() const noexcept { return lastLayout_; }

    TMoveOverStructEvent OnMoveOverStruct;

protected:
    void Paint() override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;

private:
    void Changed();
    void DrawLayout(const TDiagramLayout& L, bool ClipTest, vcl::TCanvas& Canvas);
    // FitIntoBox and MakeLayout, fitted once more when labels reach out of
    // the box.
    bool FitAndLayout(TCGDispMode Mode, int Left, int Top, int Right, int Bottom, int BondLimit,
                      vcl::TCanvas& Canvas, TDiagramLayout& L) const;
    void DrawBond(const TDiagramBond& B, vcl::TCanvas& Canvas);
    void DrawLabel(const TDiagramLabel& L, vcl::TCanvas& Canvas);
    int LabelLength(int a, TCGDispMode Mode) const;
    bool Labelled(int a, TCGDispMode Mode) const noexcept;
    vcl::TColor Shadow() const noexcept;
    // Chooses view_ for the structure as it is now.
    void ChooseView();
    double ViewX(int a) const noexcept;
    double ViewY(int a) const noexcept;
    vcl::TColor Highlight() const noexcept;

    PYX_cstruct::TCTab* structure_ = nullptr;
    vcl::TColor colorBkg_ = vcl::clBtnFace;
    vcl::TColor colorStructure_ = 0x000080;
    PYX_pyxbase::TColorScheme colorScheme_ = PYX_pyxbase::csBWG;
    TCGDispMode displayMode_ = dmSkeleton;
    PYX_pyxbase::TFrameStyle frameStyle_ = PYX_pyxbase::fsRaised;
    int maxBondLeng_ = 30;
    bool suppressPaint_ = false;
    bool drawAsIs_ = false;
    std::array<int, 4> clip_{0, 0, 800, 600};
    double scale_ = 1.0, xOff_ = 0.0, yOff_ = 0.0;
    int drawnFontSize_ = 14;
    TDiagramLayout lastLayout_;
    bool bestView_ = true;
    bool viewTurned_ = false;
    std::array<std::array<double, 3>, 2> view_{{{1, 0, 0}, {0, 1, 0}}};
};

} // namespace PYX_ChemGrph
