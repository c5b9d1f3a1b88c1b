// Molecular formulas: parsing, text, weights, comparison and the search by mass.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "molkit/PYX_CData.h"
#include "molkit/PYX_cform.h"

using namespace PYX_cform;

namespace {

using Entry = std::tuple<int, int, int>; // atomic number, mass number, count

// Lists the entries through the 1-based accessors as (atomic number, mass number, count), so whole
// formulas compare with a single EXPECT_EQ.
std::vector<Entry> Entries(const TMolFormModel& f)
{
    std::vector<Entry> v;
    for (int i = 1; i <= f.GetNumAtoms(); ++i) v.emplace_back(f.GetAtNum(i), f.GetAtWgt(i), f.GetAtCnt(i));
    return v;
}

// Parse errors are not checked here; callers read GetLastParseOK when it matters.
TMolFormModel Formula(const std::string& text)
{
    TMolFormModel f;
    f.SetMolFormula(text);
    return f;
}

// TFormulaRec uses 0-based arrays, unlike the model's 1-based accessors. The values are narrowed
// to uint8_t and uint16_t, so callers must keep atomic numbers below 256 and mass numbers and
// counts below 65536.
TFormulaRec Rec(std::vector<Entry> entries)
{
    TFormulaRec r;
    r.NumAtoms = static_cast<int32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        r.AtNum[i] = static_cast<uint8_t>(std::get<0>(entries[i]));
        r.AtWgt[i] = static_cast<uint16_t>(std::get<1>(entries[i]));
        r.AtCnt[i] = static_cast<uint16_t>(std::get<2>(entries[i]));
    }
    return r;
}

// Counts the model hands out call after call until the search reports none.
std::vector<std::vector<int>> AllHits(TMolFormModel& f, bool nominal, bool check, std::size_t limit = 100000)
{
    std::vector<std::vector<int>> hits;
    // limit stops the loop if a search never reports the end. Each successful FindFormulaIntern
    // call writes the found counts into the model's entries.
    while (hits.size() < limit && f.FindFormulaIntern(nominal, check)) {
        std::vector<int> counts;
        for (int i = 1; i <= f.GetNumAtoms(); ++i) counts.push_back(f.GetAtCnt(i));
        hits.push_back(counts);
    }
    return hits;
}

} // namespace

// A fresh model holds water. GetMolFormula writes mass numbers, while AsString(0) leaves them out,
// and both follow every entry with a blank. The default tolerance is 0.05 and the default target
// mass 0.
TEST(MolFormModel, InitialStateIsWater)
{
    TMolFormModel f;
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{1, 1, 2}, {8, 16, 1}}));
    EXPECT_EQ(f.GetFormulaText(), "H2O");
    EXPECT_EQ(f.GetMolFormula(), "1H2 16O ");
    EXPECT_EQ(f.AsString(0), "H2 O ");
    EXPECT_EQ(f.GetTolerance(), 0.05);
    EXPECT_EQ(f.GetTargetMass(), 0.0);
}

TEST(MolFormModel, Parsing)
{
    struct Case {
        const char* text;
        std::vector<Entry> entries;
        bool whole;
    };
    // Going by these cases, the parser accepts lower case and separates elements by blanks,
    // commas, dots or digits. "CH4" fails as a whole, while "CO" and "HO" read as cobalt and
    // holmium. A leading number is a mass number and overrides D's 2. A count of 0 on an element
    // reads as 1.
    const Case cases[] = {
        {"C6 H12 O6", {{6, 12, 6}, {1, 1, 12}, {8, 16, 6}}, true},
        {"C6H12O6", {{6, 12, 6}, {1, 1, 12}, {8, 16, 6}}, true},
        {"c6h12o6", {{6, 12, 6}, {1, 1, 12}, {8, 16, 6}}, true},
        {"CH4", {}, false},
        {"C,H4", {{6, 12, 1}, {1, 1, 4}}, true},
        {"C.H4", {{6, 12, 1}, {1, 1, 4}}, true},
        {"C1H4", {{6, 12, 1}, {1, 1, 4}}, true},
        {"CO", {{27, 59, 1}}, true},
        {"HO", {{67, 165, 1}}, true},
        {"D2O", {{1, 2, 2}, {8, 16, 1}}, true},
        {"3D", {{1, 3, 1}}, true},
        {"13C6 H12 O6", {{6, 13, 6}, {1, 1, 12}, {8, 16, 6}}, true},
        {"13 C", {{6, 13, 1}}, true},
        {"2H2", {{1, 2, 2}}, true},
        {"C0", {{6, 12, 1}}, true},
        {"(C H3)2 C O", {{6, 12, 2}, {1, 1, 6}, {6, 12, 1}, {8, 16, 1}}, true},
        {"(C H3)3 N", {{6, 12, 3}, {1, 1, 9}, {7, 14, 1}}, true},
        {"(C H3) 2 N", {{6, 12, 2}, {1, 1, 6}, {7, 14, 1}}, true},
        {"C2 H5 O H", {{6, 12, 2}, {1, 1, 5}, {8, 16, 1}, {1, 1, 1}}, true},
        // A group without a number counts once.
        {"(C H3) N", {{6, 12, 1}, {1, 1, 3}, {7, 14, 1}}, true},
        // Blanks before a group do not end the formula.
        {"C O (C H3)2", {{6, 12, 1}, {8, 16, 1}, {6, 12, 2}, {1, 1, 6}}, true},
        {"N (C H3)3", {{7, 14, 1}, {6, 12, 3}, {1, 1, 9}}, true},
        {"H2 O ", {{1, 1, 2}, {8, 16, 1}}, true},
        {"", {}, true},
        {"   ", {}, true},
        {"Xx2 O", {}, false},
        {"O Xx2", {{8, 16, 1}}, false},
        {"Ca(OH)2", {{20, 40, 1}}, false},
        {"Ca(O H)2", {{20, 40, 1}, {8, 16, 2}, {1, 1, 2}}, true},
        // Wide mass numbers and counts.
        {"Fm", {{100, 257, 1}}, true},
        {"C300 H602", {{6, 12, 300}, {1, 1, 602}}, true},
        {"C9999", {{6, 12, 9999}}, true},
        {"C10000", {}, false},
        {"O C99999999999999999999", {{8, 16, 1}}, false},
        {"99999999999C", {}, false},
        {"(C H3)5000", {{6, 12, 5000}}, false},
        {"(C H3)0", {}, false},
        // A number standing alone after an isotope is not an element.
        {"13 5C", {}, false},
        {"C2 O1 H", {{6, 12, 2}, {8, 16, 1}, {1, 1, 1}}, true},
    };
    // A group in parentheses adds its members as separate entries with multiplied counts and is
    // not merged with equal entries outside it. A group count of 0 is refused. Once a count would
    // pass 9999, or an unknown symbol appears, parsing stops and keeps the entries already added.
    for (const Case& c : cases) {
        TMolFormModel f;
        f.SetMolFormula(c.text);
        EXPECT_EQ(Entries(f), c.entries) << c.text;
        EXPECT_EQ(f.GetLastParseOK(), c.whole) << c.text;
        // The text is stored as given, even when parsing fails.
        EXPECT_EQ(f.GetFormulaText(), c.text);
    }
}

TEST(MolFormModel, MoreThanTwentyPartsStopAtTwenty)
{
    std::string text;
    // 21 pairs make 42 entries, more than the model holds.
    for (int i = 0; i < 21; ++i) text += "C H ";
    TMolFormModel f;
    f.SetMolFormula(text);
    // The first twenty entries are kept (the twentieth is hydrogen) and the parse is marked as
    // failed.
    EXPECT_EQ(f.GetNumAtoms(), 20);
    EXPECT_FALSE(f.GetLastParseOK());
    EXPECT_EQ(f.GetAtNum(20), 1);
    EXPECT_FALSE(f.ReadFromString(text));
    EXPECT_EQ(f.GetNumAtoms(), 20);
}

TEST(MolFormModel, ScanMolFormulaAppends)
{
    // ScanMolFormula adds to the existing entries and leaves the stored text as it was.
    TMolFormModel f = Formula("C2");
    EXPECT_TRUE(f.ScanMolFormula("H6"));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 2}, {1, 1, 6}}));
    EXPECT_EQ(f.GetFormulaText(), "C2");
}

TEST(MolFormModel, ReadFromStringHasNoGroups)
{
    TMolFormModel f;
    EXPECT_TRUE(f.ReadFromString("C2 H5 O H"));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 2}, {1, 1, 5}, {8, 16, 1}, {1, 1, 1}}));
    // Parentheses are refused. Only C2 is left afterwards, so the entries are cleared before
    // reading and kept up to the error.
    EXPECT_FALSE(f.ReadFromString("C2 (H3)"));
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 2}}));
    // Empty text succeeds with no entries.
    EXPECT_TRUE(f.ReadFromString(""));
    EXPECT_EQ(f.GetNumAtoms(), 0);
}

TEST(MolFormModel, ScanNextFormPartPosition)
{
    // pos is 1-based. Position 0, or a position past the end, makes ScanNextFormPart return false.
    int pos = 1, z = 0, m = 0, n = 0;
    const std::string t = "13C6 Cl(";
    ASSERT_TRUE(TMolFormModel::ScanNextFormPart(t, pos, z, m, n));
    // Position 5 is the blank after "13C6", so pos is left on the character that ended the entry.
    EXPECT_EQ(std::make_tuple(z, m, n, pos), std::make_tuple(6, 13, 6, 5)); // ends on the blank
    ASSERT_TRUE(TMolFormModel::ScanNextFormPart(t, pos, z, m, n));
    // A symbol without a mass number gets the listed isotope, 35 for chlorine. At "(" the scan
    // stops, and the next call fails without moving pos.
    EXPECT_EQ(std::make_tuple(z, m, n, pos), std::make_tuple(17, 35, 1, 8)); // ends on "("
    EXPECT_FALSE(TMolFormModel::ScanNextFormPart(t, pos, z, m, n));
    EXPECT_EQ(pos, 8);
    pos = 9;
    EXPECT_FALSE(TMolFormModel::ScanNextFormPart(t, pos, z, m, n));
    pos = 0;
    EXPECT_FALSE(TMolFormModel::ScanNextFormPart(t, pos, z, m, n));
}

TEST(MolFormModel, CountOneIsWrittenWhenMassNumbersPrecedeTheNextEntry)
{
    // With mass numbers written, a count of 1 is still written when another entry follows. The
    // last entry, and mode 0 or 2, leave it out.
    EXPECT_EQ(Formula("C O").GetMolFormula(), "12C1 16O ");
    EXPECT_EQ(Formula("C O").AsString(0), "C O ");
    EXPECT_EQ(Formula("H2 O").GetMolFormula(), "1H2 16O ");
    EXPECT_EQ(Formula("C O").AsString(2), "C O ");
}

TEST(MolFormModel, EntryText)
{
    struct Case {
        int z, m, n, mode;
        const char* text;
    };
    // Mode 1 writes the mass number. Mode 0 leaves it out, but hydrogen 2 is still written as D,
    // so mode 1 gives "2D2". A count of 0, or an atomic number outside 1..103, gives no text.
    const Case cases[] = {{6, 13, 6, 1, "13C6"}, {6, 13, 6, 0, "C6"},  {1, 2, 2, 0, "D2"},  {1, 2, 2, 1, "2D2"},
                          {1, 3, 1, 1, "3H"},    {17, 35, 1, 0, "Cl"}, {6, 12, 0, 0, ""},   {0, 12, 1, 0, ""},
                          {104, 1, 1, 0, ""},    {100, 257, 300, 1, "257Fm300"}};
    for (const Case& c : cases) EXPECT_EQ(TMolFormModel::ChemElem(c.z, c.m, c.n, c.mode), c.text);
}

TEST(MolFormModel, TextReadsBackToTheSameEntries)
{
    for (const char* text : {"C6 H12 O6", "D2 O", "13C6 H12 O6", "(C H3)2 C O", "Fm C300 H602", "3H Cl", "C O", "13C Cl D"}) {
        const TMolFormModel f = Formula(text);
        // Mode 1 text must read back to identical entries. Mode 0 drops mass numbers other than
        // D's, so only the text is compared.
        for (int mode : {0, 1}) {
            const TMolFormModel g = Formula(f.AsString(mode));
            EXPECT_TRUE(g.GetLastParseOK()) << text;
            if (mode == 1) EXPECT_EQ(Entries(g), Entries(f)) << text;
            else EXPECT_EQ(g.AsString(0), f.AsString(0)) << text; // mass numbers are not written
        }
    }
}

// Weights of common molecules. The exact masses are published monoisotopic
// masses; the chemical weights are sums of the older standard atomic weights.
TEST(MolFormModel, WeightsOfCommonMolecules)
{
    struct Case {
        const char* text;
        double exact;
        double chem;
        int64_t nominal;
        double isotopic; // 0: the same as exact
    };
    // These are the chemical weights of the element table, so the sums can be compared to 1e-9.
    const double H = 1.00797, C = 12.01115, N = 14.0067, O = 15.9994, S = 32.064, Cl = 35.453, Na = 22.9898,
                 Br = 79.909, I = 126.9044, P = 30.9738;
    // Nuclide masses of the labelled atoms (atomic mass evaluation).
    const double D = 2.014101778, C13 = 13.003354835, Cl37 = 36.965902602, O18 = 17.999159612;
    // The exact weight ignores labels and uses each element's listed isotope. The nominal weight
    // adds the mass numbers (C D Cl3: 12+2+3·35 = 119). The isotopic weight adds nuclide masses
    // and uses the mass number itself for an unknown nuclide (300I adds 300). Technetium has no
    // chemical weight, so Tc O4 gets only 4·O.
    const Case cases[] = {
        {"H2 O", 18.010565, 2 * H + O, 18, 0},
        {"C6 H12 O6", 180.063388, 6 * C + 12 * H + 6 * O, 180, 0},
        {"C8 H10 N4 O2", 194.080376, 8 * C + 10 * H + 4 * N + 2 * O, 194, 0},
        {"C6 H6", 78.046950, 6 * C + 6 * H, 78, 0},
        {"Na Cl", 57.958622, Na + Cl, 58, 0},
        {"C2 H6 O", 46.041865, 2 * C + 6 * H + O, 46, 0},
        {"C H Cl3", 117.914383, C + H + 3 * Cl, 118, 0},
        {"H2 S O4", 97.967380, 2 * H + S + 4 * O, 98, 0},
        {"C9 H8 O4", 180.042259, 9 * C + 8 * H + 4 * O, 180, 0},
        {"C6 H5 Br", 155.957462, 6 * C + 5 * H + Br, 156, 0},
        {"C H3 I", 141.927947, C + 3 * H + I, 142, 0},
        {"C18 H15 P", 262.091137, 18 * C + 15 * H + P, 262, 0},
        // Labelled compounds: the chemical and exact weights are those of the
        // unlabelled ones, the nominal weight follows the mass numbers and the
        // isotopic exact weight the nuclide masses.
        {"C D Cl3", 117.914383, C + H + 3 * Cl, 119, 12 + D + 3 * 34.968854},
        {"13C6 H12 O6", 180.063388, 6 * C + 12 * H + 6 * O, 186, 6 * C13 + 12 * 1.007825 + 6 * 15.994915},
        {"D2 O", 18.010565, 2 * H + O, 20, 2 * D + 15.994915},
        {"C D3 O D", 32.026215, C + 4 * H + O, 36, 12 + 4 * D + 15.994915},
        {"13C6 H6", 78.046950, 6 * C + 6 * H, 84, 6 * C13 + 6 * 1.007825},
        {"C H3 37Cl", 49.992329, C + 3 * H + Cl, 52, 12 + 3 * 1.007825 + Cl37},
        {"H2 18O", 18.010565, 2 * H + O, 20, 2 * 1.007825 + O18},
        {"12C H4", 16.0313, C + 4 * H, 16, 0}, // the listed isotope, labelled
        {"C H3 300I", 141.927947, C + 3 * H + I, 315, 12 + 3 * 1.007825 + 300}, // unknown nuclide
        {"Tc O4", 96.905 + 4 * 15.994915, 4 * O, 161, 0},
    };
    for (const Case& c : cases) {
        const TMolFormModel f = Formula(c.text);
        ASSERT_TRUE(f.GetLastParseOK()) << c.text;
        EXPECT_NEAR(static_cast<double>(f.ExactMolWgt()), c.exact, 1e-5) << c.text;
        EXPECT_NEAR(static_cast<double>(f.ChemMolWgt()), c.chem, 1e-9) << c.text;
        EXPECT_EQ(f.NominalMolWgt(), c.nominal) << c.text;
        EXPECT_NEAR(static_cast<double>(f.IsotopeExactMolWgt()), c.isotopic != 0 ? c.isotopic : c.exact, 1e-5)
            << c.text;
    }
    TMolFormModel empty;
    empty.Clear();
    EXPECT_EQ(empty.ExactMolWgt(), 0.0L);
    EXPECT_EQ(empty.IsotopeExactMolWgt(), 0.0L);
    EXPECT_EQ(empty.NominalMolWgt(), 0);
    // Mass number 0 stands for the listed isotope.
    TMolFormModel methane;
    // A mass number of 0 in a record counts as the listed isotope: 12 + 4·1.007825 = 16.0313.
    methane.SetFromFormulaRec(Rec({{6, 0, 1}, {1, 1, 4}}));
    EXPECT_NEAR(static_cast<double>(methane.IsotopeExactMolWgt()), 16.0313, 1e-9);
}

// Going by these cases: the result is 0 for the same composition, whatever the order or grouping.
// It is 1 when a has at least as much of each nuclide as b, 2 when b has at least as much as a,
// and -1 otherwise (D2 O against H2 O). It is -2 when either side is empty, and "CH4" parses to
// nothing.
TEST(MolFormModel, Comparison)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"C2 H6", "C2 H4", 1},         {"C2 H6", "C3 H8", 2},  {"C2 H6", "C3 H4", -1}, {"C2 H6", "", -2},
        {"", "C2 H6", -2},             {"(C H3)2 C O", "C3 H6 O", 0}, {"C3 H6 O", "O H6 C3", 0},
        {"D2 O", "H2 O", -1},          {"CH4", "C H4", -2}, {"13C,H4", "C,H4", -1},
        {"C2 H6 O", "C2 H6", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Formula(c.a).CompareTo(Formula(c.b)), c.result) << c.a << " / " << c.b;
}

TEST(MolFormModel, EntryAccessorsIgnoreBadArguments)
{
    TMolFormModel f = Formula("C6 H6");
    // Each setter ignores a bad index or value: 0 or 21 entries, atomic numbers 0 and 104, an
    // index past the count, and counts of -1 or 65536. The getters return 0 for a bad index.
    f.SetNumAtoms(0);
    f.SetNumAtoms(21);
    EXPECT_EQ(f.GetNumAtoms(), 2);
    f.SetAtNum(1, 0);
    f.SetAtNum(1, 104);
    f.SetAtNum(3, 7);
    f.SetAtCnt(0, 5);
    f.SetAtCnt(1, -1);
    f.SetAtCnt(1, 65536);
    f.SetAtWgt(3, 14);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 6}, {1, 1, 6}}));
    EXPECT_EQ(f.GetAtNum(0), 0);
    EXPECT_EQ(f.GetAtNum(3), 0);
    EXPECT_EQ(f.GetAtCnt(-1), 0);
    f.SetAtNum(2, 7);
    f.SetAtWgt(2, 15);
    // 65535 is the largest count a setter accepts.
    f.SetAtCnt(2, 65535);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{6, 12, 6}, {7, 15, 65535}}));
    f.Clear();
    EXPECT_EQ(f.GetNumAtoms(), 0);
    EXPECT_EQ(f.GetFormulaText(), "");
    EXPECT_EQ(f.AsString(1), "");
    // After Clear, growing the list gives zeroed entries.
    f.SetNumAtoms(1);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{0, 0, 0}}));
}

TEST(MolFormModel, RecordFormAndAssign)
{
    TMolFormModel f = Formula("13C6 H12 O6");
    // The record holds the entries 0-based, so AtWgt[0] is the mass number of the first entry.
    const TFormulaRec r = f.AsFormulaRec();
    EXPECT_EQ(r.NumAtoms, 3);
    EXPECT_EQ(r.AtWgt[0], 13);
    TMolFormModel g;
    g.SetFromFormulaRec(r);
    EXPECT_EQ(Entries(g), Entries(f));
    // SetFromFormulaRec replaces the entries but keeps the old text, here that of the default
    // water model.
    EXPECT_EQ(g.GetFormulaText(), "H2O"); // the text is not rebuilt

    TMolFormModel h;
    h.Assign(&f);
    EXPECT_EQ(Entries(h), Entries(f));
    EXPECT_EQ(h.GetFormulaText(), "13C6 H12 O6");
    vcl::TPersistent other;
    // Assign copies the entries and the text, and throws EConvertError when the source is not a
    // formula model.
    EXPECT_THROW(h.Assign(&other), vcl::EConvertError);
}

TEST(MolFormSearch, NominalMass28)
{
    TMolFormModel f;
    // The minimum and maximum records give the entries to search and each count's range.
    // InitFindFormula does not change the model's entries.
    ASSERT_TRUE(f.InitFindFormula(28, 0.05, Rec({{6, 12, 0}, {1, 1, 0}, {7, 14, 0}, {8, 16, 0}}),
                                  Rec({{6, 12, 2}, {1, 1, 4}, {7, 14, 2}, {8, 16, 1}})));
    for (bool pruning : {true, false}) {
        f.SetSearchPruning(pruning);
        const auto hits = AllHits(f, true, false);
        // Pruning must not change the finds or their order.
        EXPECT_EQ(hits, (std::vector<std::vector<int>>{{2, 4, 0, 0}, {1, 2, 1, 0}, {1, 0, 0, 1}, {0, 0, 2, 0}}));
        // Every entry is followed by its blank even when a count of 0 gives no symbol, hence the
        // blanks around N2.
        EXPECT_EQ(f.AsString(0), "  N2  "); // the last find; entries with count 0 give no text
        // After the last find the working counts stand at the upper bounds.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.GetWorkingCount(i), f.GetSearchMax().AtCnt[i - 1]);
    }
}

TEST(MolFormSearch, NominalMass18WithAndWithoutCheck)
{
    TMolFormModel f;
    const TFormulaRec lo = Rec({{6, 12, 0}, {1, 1, 0}, {8, 16, 0}});
    const TFormulaRec hi = Rec({{6, 12, 1}, {1, 1, 6}, {8, 16, 1}});
    ASSERT_TRUE(f.InitFindFormula(18, 0.05, lo, hi));
    // With the check on, C H6 is not reported, but water still is; Init is called again so the
    // second walk starts from the beginning.
    EXPECT_EQ(AllHits(f, true, true), (std::vector<std::vector<int>>{{0, 2, 1}}));
    ASSERT_TRUE(f.InitFindFormula(18, 0.05, lo, hi));
    EXPECT_EQ(AllHits(f, true, false), (std::vector<std::vector<int>>{{1, 6, 0}, {0, 2, 1}}));
}

// 180.0634 +/- 0.005 over C0-30 H0-60 N0-10 O0-15 S0-3: the pruned walk gives
// the same compositions in the same order as the plain one.
TEST(MolFormSearch, ExactMassPrunedEqualsPlainWalk)
{
    const TFormulaRec lo = Rec({{6, 12, 0}, {1, 1, 0}, {7, 14, 0}, {8, 16, 0}, {16, 32, 0}});
    const TFormulaRec hi = Rec({{6, 12, 30}, {1, 1, 60}, {7, 14, 10}, {8, 16, 15}, {16, 32, 3}});
    for (bool check : {false, true}) {
        TMolFormModel pruned, plain;
        plain.SetSearchPruning(false);
        ASSERT_TRUE(pruned.InitFindFormula(180.0634, 0.005, lo, hi));
        ASSERT_TRUE(plain.InitFindFormula(180.0634, 0.005, lo, hi));
        const auto a = AllHits(pruned, false, check);
        const auto b = AllHits(plain, false, check);
        EXPECT_EQ(a, b);
        EXPECT_FALSE(a.empty());
        bool glucose = false;
        // The hits must include glucose, C6 H12 O6, with no N and no S.
        for (const auto& h : a) glucose = glucose || h == std::vector<int>{6, 12, 0, 6, 0};
        EXPECT_TRUE(glucose);
    }
}

TEST(MolFormSearch, RandomBoundsAgreeWithThePlainWalk)
{
    // A fixed seed makes each run test the same 150 cases.
    std::mt19937 rng(12345);
    const int elements[] = {6, 1, 7, 8, 16, 9, 17, 35, 15, 53};
    for (int round = 0; round < 150; ++round) {
        // Each case has one to five entries, whose elements may repeat, and whose ranges start at
        // 0 to 3 and span 0 to 7.
        const int n = 1 + static_cast<int>(rng() % 5);
        std::vector<Entry> lo, hi;
        for (int i = 0; i < n; ++i) {
            const int z = elements[rng() % 10];
            const int a = static_cast<int>(rng() % 4);
            const int b = a + static_cast<int>(rng() % 8);
            // The mass numbers come from IntAtWeight, so the bounds use the listed isotopes.
            lo.emplace_back(z, PYX_CData::IntAtWeight(z), a);
            hi.emplace_back(z, PYX_CData::IntAtWeight(z), b);
        }
        const bool nominal = rng() % 2 == 0;
        // The target lies between 10.00 and 409.99 and the tolerance between 0 and 0.299.
        const double target = 10.0 + (rng() % 40000) / 100.0;
        const double tol = (rng() % 300) / 1000.0;
        TMolFormModel pruned, plain;
        plain.SetSearchPruning(false);
        ASSERT_TRUE(pruned.InitFindFormula(target, tol, Rec(lo), Rec(hi)));
        ASSERT_TRUE(plain.InitFindFormula(target, tol, Rec(lo), Rec(hi)));
        const bool check = rng() % 2 == 0;
        EXPECT_EQ(AllHits(pruned, nominal, check), AllHits(plain, nominal, check)) << round;
    }
}

// The walk resumes after a find, reports none after the last composition and
// then starts over; a find at the very last combination is no exception.
TEST(MolFormSearch, ExhaustionAndRestart)
{
    TMolFormModel f;
    const TFormulaRec only = Rec({{6, 12, 1}, {8, 16, 1}});
    // Equal bounds leave the single composition C O, with nominal mass 28.
    ASSERT_TRUE(f.InitFindFormula(28, 0.05, only, only));
    EXPECT_TRUE(f.FindFormulaNominalMass(false));
    // The second call reports that the walk is exhausted, and the third starts over and finds C O
    // again.
    EXPECT_FALSE(f.FindFormulaNominalMass(false));
    EXPECT_TRUE(f.FindFormulaNominalMass(false));
    EXPECT_EQ(f.AsString(0), "C O ");

    f.SetMolFormula("N2");
    // No composition reaches 1000. A failed search leaves the model's entries as N2.
    ASSERT_TRUE(f.InitFindFormula(1000, 0.05, only, only));
    EXPECT_FALSE(f.FindFormulaExactMass(false));
    EXPECT_EQ(f.AsString(0), "N2 "); // unchanged when nothing is found
}

TEST(MolFormSearch, BadBoundsAreRefused)
{
    const TFormulaRec lo = Rec({{6, 12, 0}, {1, 1, 0}});
    const TFormulaRec hi = Rec({{6, 12, 2}, {1, 1, 4}});
    struct Case {
        TFormulaRec min, max;
    };
    // Refused: no entries, different entry counts, different elements, a minimum above the
    // maximum, and atomic numbers 0 or 104.
    std::vector<Case> cases = {
        {Rec({}), Rec({})},
        {Rec({{6, 12, 0}}), hi},
        {Rec({{6, 12, 0}, {7, 14, 0}}), hi},
        {Rec({{6, 12, 3}, {1, 1, 0}}), hi},
        {Rec({{0, 0, 0}, {1, 1, 0}}), Rec({{0, 0, 2}, {1, 1, 4}})},
        {Rec({{104, 1, 0}, {1, 1, 0}}), Rec({{104, 1, 2}, {1, 1, 4}})},
    };
    TFormulaRec big = hi;
    // An entry count of 21 or -1 is refused as well.
    big.NumAtoms = 21;
    cases.push_back({big, big});
    TFormulaRec negative = hi;
    negative.NumAtoms = -1;
    cases.push_back({negative, negative});
    for (const Case& c : cases) {
        TMolFormModel f;
        EXPECT_FALSE(f.InitFindFormula(28, 0.05, c.min, c.max));
        EXPECT_FALSE(f.FindFormulaNominalMass(false));
        // After a refused Init, finding fails and the model keeps its water entries.
        EXPECT_EQ(f.GetNumAtoms(), 2);
    }
    TMolFormModel f;
    // Finding before any successful Init returns false.
    EXPECT_FALSE(f.FindFormulaExactMass(false)); // no search prepared
    EXPECT_TRUE(f.InitFindFormula(28, 0.05, lo, hi));
}

TEST(MolFormSearch, AssignCopiesTheSearchState)
{
    TMolFormModel f;
    ASSERT_TRUE(f.InitFindFormula(28, 0.05, Rec({{6, 12, 0}, {1, 1, 0}, {7, 14, 0}, {8, 16, 0}}),
                                  Rec({{6, 12, 2}, {1, 1, 4}, {7, 14, 2}, {8, 16, 1}})));
    ASSERT_TRUE(f.FindFormulaNominalMass(false));
    TMolFormModel g;
    // Assign also copies the search position, so after one find both models report the same
    // remaining hits.
    g.Assign(&f);
    EXPECT_EQ(g.GetTargetMass(), 28);
    EXPECT_EQ(AllHits(g, true, false), AllHits(f, true, false));
}

TEST(MolFormSearch, NanTargetFindsNothing)
{
    TMolFormModel f;
    const TFormulaRec lo = Rec({{6, 12, 0}});
    const TFormulaRec hi = Rec({{6, 12, 5}});
    // A NaN target, or a negative tolerance, is accepted by Init, but nothing can then be found.
    ASSERT_TRUE(f.InitFindFormula(std::numeric_limits<double>::quiet_NaN(), 0.05, lo, hi));
    EXPECT_FALSE(f.FindFormulaExactMass(false));
    ASSERT_TRUE(f.InitFindFormula(24, -1.0, lo, hi));
    EXPECT_FALSE(f.FindFormulaExactMass(false));
}
