// Structure files: MDL molfiles and connection tables, SD records with data
// items, the plain-text formats, and the writers read back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "corekit/PYX_streams.h"
#include "molkit/PYX_cstruct.h"
#include "vcl/Streams.h"
#include "vcl/TextFile.h"

using namespace PYX_cstruct;
namespace fs = std::filesystem;

namespace {

// A scratch file that is removed afterwards.
class TempFile {
public:
    // Writes Content in binary mode so every byte, including any CR, reaches the file exactly as
    // given; with no content it leaves an empty file for a writer to fill.
    explicit TempFile(const std::string& Content = {})
    {
        // Shared by all instances, so each TempFile in one process gets its own name, while the
        // process id keeps parallel test processes apart.
        static int counter = 0;
        path_ = (fs::temp_directory_path() /
                 ("pyx_cstruct_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".txt"))
                    .string();
        std::ofstream(path_, std::ios::binary) << Content;
    }
    // The file goes when the object leaves scope, so any TTextFile on the path must be finished
    // with it by then.
    ~TempFile() { fs::remove(path_); }
    // Copying is refused so that two objects never remove the same path.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Content() const
    {
        // Sizes the buffer from the file's current length and reads that many bytes in binary
        // mode, so CR LF ends written by the writers stay visible to the checks.
        std::string s(static_cast<std::size_t>(fs::file_size(path_)), '\0');
        std::ifstream(path_, std::ios::binary).read(s.data(), static_cast<std::streamsize>(s.size()));
        return s;
    }

private:
    std::string path_;
};

// A V2000 molfile of three atoms (C, C, O) and two single bonds, used both as a valid record and
// as the state a refused read must leave in place.
const char* const Ethanol = "ethanol\n"
                            "  test    \n"
                            "\n"
                            "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "  1  2  1  0\n"
                            "  2  3  1  0\n"
                            "M  END\n";

// A molfile with one atom line (columns as in a file) and optional bond and
// property lines.
std::string OneAtom(const std::string& AtomTail, const std::string& More = {}, int Bonds = 0, int Atoms = 1)
{
    // The atom count must fill columns 1-3, so one-digit counts get two leading spaces and
    // two-digit ones a single space; the bond count always gets two, which fits the single-digit
    // bond counts used here. Example: Atoms 3, Bonds 1 gives "  3  1  0 ...".
    std::string s = "x\n\n\n" + std::string(Atoms < 10 ? "  " : " ") + std::to_string(Atoms) + "  " +
                    std::to_string(Bonds) + "  0  0  0  0  0  0  0  0999 V2000\n";
    // The first atom always stands at the origin; AtomTail supplies everything from the element
    // symbol on.
    s += "    0.0000    0.0000    0.0000 " + AtomTail + "\n";
    // Extra atoms are carbons at x 1.0 and y equal to their number, so no two share a position.
    for (int i = 2; i <= Atoms; ++i) s += "    1.0000    " + std::to_string(i) + ".0000    0.0000 C   0  0\n";
    return s + More + "M  END\n";
}

// n identical carbon lines at the origin, enough to match a counts line without caring about
// geometry.
std::string Atoms(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "    0.0000    0.0000    0.0000 C   0  0  0  0\n";
    return s;
}

// The text goes through a real file and the file reader; Reset opens it for reading, and the
// scratch file is removed only after the read returns.
bool ReadMol(TCTab& t, const std::string& text)
{
    TempFile f(text);
    vcl::TTextFile F(f.Path());
    F.Reset();
    return t.ReadFromMDLMolFile(F);
}

} // namespace

TEST(CStructFiles, EthanolFromFileAndStream)
{
    // Runs the same checks once through the file reader and once through the stream reader.
    for (int viaStream = 0; viaStream < 2; ++viaStream) {
        SCOPED_TRACE(viaStream);
        TCTab t;
        bool ok = false;
        if (viaStream) {
            vcl::TStringStream s(Ethanol);
            ok = t.ReadFromMDLMolStream(s);
        } else {
            ok = ReadMol(t, Ethanol);
        }
        ASSERT_TRUE(ok) << t.GetReadError();
        EXPECT_EQ(t.GetReadStatus(), rsOK);
        EXPECT_EQ(t.GetStrucName(), "ethanol");
        ASSERT_EQ(t.GetNumAtoms(), 3);
        const int z[] = {6, 6, 8}, w[] = {12, 12, 16};
        for (int a = 1; a <= 3; ++a) {
            EXPECT_EQ(t.GetAtNum(a), z[a - 1]);
            EXPECT_EQ(t.GetAtWeight(a), w[a - 1]);
        }
        EXPECT_EQ(t.CheckConnect(1, 2), 1);
        EXPECT_EQ(t.CheckConnect(2, 1), 1);
        EXPECT_EQ(t.CheckConnect(2, 3), 1);
        EXPECT_EQ(t.CheckConnect(3, 2), 1);
        EXPECT_EQ(t.CheckConnect(1, 3), 0);
        // Height 0.75 gives the larger scale (800): y spans 600, x 2078.
        EXPECT_EQ(t.GetCoords(1, 1), 0.0f);
        // Worked example: 1.2990 × 800 is 1039.2 and 2.5981 × 800 is 2078.5, so the stored x
        // values come out as 1039 and 2078.
        EXPECT_EQ(t.GetCoords(2, 1), 1039.0f);
        EXPECT_EQ(t.GetCoords(3, 1), 2078.0f);
        EXPECT_EQ(t.GetCoords(2, 2), 600.0f);
        EXPECT_EQ(t.GetCoords(3, 2), 0.0f);
    }
}

TEST(CStructFiles, AtomLines)
{
    struct Case {
        std::string tail;
        int z, weight, charge;
        bool ok;
    };
    // The tail begins at the element symbol, followed by the mass difference and the charge code.
    // Codes 1, 3, 5 and 7 give +3, +1, -1 and -3, and 4 gives no charge. A mass difference of 1 on
    // carbon gives 13, and -1 on nitrogen gives 13. A and Q keep atomic number and weight 0, and a
    // bare symbol reads as an unshifted, uncharged atom.
    const std::vector<Case> cases = {
        {"C   0  3", 6, 12, 1, true},     {"C   0  5", 6, 12, -1, true},   {"C   0  4", 6, 12, 0, true},
        {"C   0  1", 6, 12, 3, true},     {"C   0  7", 6, 12, -3, true},   {"C   1  0", 6, 13, 0, true},
        {"N  -1  0", 7, 13, 0, true},     {"CL  0  0", 17, 35, 0, true},   {"cl  0  0", 17, 35, 0, true},
        {"BR  0  0", 35, 79, 0, true},    {"D   0  0", 1, 2, 0, true},     {"T   0  0", 1, 3, 0, true},
        {"A   0  0", 0, 0, 0, true},      {"Q   0  0", 0, 0, 0, true},     {"C", 6, 12, 0, true},
        // Charge codes outside 0..7 give no charge and a doubtful read.
        {"C   0  9", 6, 12, 0, false},    {"C   0 -1", 6, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        TCTab t;
        // Even a doubtful read must leave the one atom in the table.
        EXPECT_EQ(ReadMol(t, OneAtom(c.tail)), c.ok) << t.GetReadError();
        ASSERT_EQ(t.GetNumAtoms(), 1);
        EXPECT_EQ(t.GetAtNum(1), c.z);
        EXPECT_EQ(t.GetAtWeight(1), c.weight);
        EXPECT_EQ(t.GetCharge(1), c.charge);
    }
}

TEST(CStructFiles, AtomLinesWithTouchingOrShiftedFields)
{
    // One table serves both reads, so the second read must replace everything the first left
    // behind.
    TCTab t;
    // Fields that touch are read by their columns.
    const std::string touching = "x\n\n\n  2  1\n"
                                 "-1234.5678-2345.6789    0.0000 N   0  0\n"
                                 "-1233.5678-2345.6789    0.0000 O   0  0\n"
                                 "  1  2  2\n";
    ASSERT_TRUE(ReadMol(t, touching)) << t.GetReadError();
    EXPECT_EQ(t.GetAtNum(1), 7);
    EXPECT_EQ(t.CheckConnect(2, 1), 2);
    // The two x values differ by exactly 1.0 and atom 1 ends at 0, so atom 2 lands at the same 800
    // per unit as ethanol; the counts line here also omits every field after the bond count.
    EXPECT_EQ(t.GetCoords(2, 1), 800.0f);
    // Lines that ignore the columns are read as separate values.
    const std::string loose = "x\n\n\n2 1\n0.0 0.0 0.0 C 0 3\n1.5 0 0 Cl\n1 2 1\n";
    // Here "C 0 3" still gives charge code 3 (+1), and "Cl" with no further fields is still
    // chlorine.
    ASSERT_TRUE(ReadMol(t, loose)) << t.GetReadError();
    EXPECT_EQ(t.GetCharge(1), 1);
    EXPECT_EQ(t.GetAtNum(2), 17);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
}

TEST(CStructFiles, BondLines)
{
    struct Case {
        std::string bond;
        int type12; // bond 1-2 as read (0 = none)
        bool ok;
    };
    // Two atoms with one bond line. Types 2 and 4 are kept as given. An atom number beyond the
    // atoms, a bond from an atom to itself, atom 0 and type 0 each drop the bond and fail the
    // read, yet both atoms stay.
    const std::vector<Case> cases = {
        {"  1  2  2", 2, true},   {"  1  2  4", 4, true},  {"  1  2  8", 1, false}, // query bond: single
        {"  1 99  1", 0, false},  {"  1  1  1", 0, false}, {"  0  2  1", 0, false},
        {"  1  2  0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bond);
        TCTab t;
        EXPECT_EQ(ReadMol(t, OneAtom("C   0  0", c.bond + "\n", 1, 2)), c.ok);
        ASSERT_EQ(t.GetNumAtoms(), 2);
        EXPECT_EQ(t.CheckConnect(1, 2), c.type12);
        EXPECT_EQ(t.CheckConnect(2, 1), c.type12);
        // The neighbour count of atom 1 follows whether the bond was kept.
        EXPECT_EQ(t.GetNBonds(1), c.type12 ? 1 : 0);
    }
}

TEST(CStructFiles, RefusedCountsLeaveTheTableAlone)
{
    struct Case {
        std::string text;
        TReadStatus status;
    };
    // Each case is refused at the counts line: zero atoms, 64 atoms, a V3000 table, and a counts
    // line that is not numbers.
    const std::vector<Case> cases = {
        {"other\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", rsBadCounts},
        {"other\n\n\n 64  0  0  0  0  0  0  0  0  0999 V2000\n" + Atoms(64) + "M  END\n", rsTooManyAtoms},
        {"other\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n",
         rsV3000},
        {"other\n\n\nabc\n", rsBadCounts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        TCTab t;
        // The table is loaded with ethanol and a CAS number first, so any change by the refused
        // read would show.
        ASSERT_TRUE(ReadMol(t, Ethanol));
        t.SetCASNr("64-17-5");
        // A refused read reports failure with a status and a message but keeps atoms, name and CAS
        // number.
        EXPECT_FALSE(ReadMol(t, c.text));
        EXPECT_EQ(t.GetReadStatus(), c.status);
        EXPECT_FALSE(t.GetReadError().empty());
        EXPECT_EQ(t.GetNumAtoms(), 3);
        EXPECT_EQ(t.GetStrucName(), "ethanol");
        EXPECT_EQ(t.GetCASNr(), "64-17-5");
    }
}

TEST(CStructFiles, BrokenRecordsClearTheTable)
{
    struct Case {
        std::string text;
        TReadStatus status;
    };
    const std::string head = "broken\n\n\n  3  2\n";
    // Each atom line is exactly 40 bytes with its newline, so the first 40 bytes hold one whole
    // atom of the three announced.
    const std::string a3 = "    0.0000    0.0000    0.0000 C   0  0\n"
                           "    1.0000    0.0000    0.0000 C   0  0\n"
                           "    2.0000    0.0000    0.0000 O   0  0\n";
    // These inputs run out or go wrong after a record has begun, so unlike a refused read they
    // leave an empty table with no name.
    const std::vector<Case> cases = {
        {head + a3.substr(0, 40), rsTruncated},           // ends in the atom block
        {head + a3 + "  1  2  1\n", rsTruncated},         // ends in the bond block
        {"broken\n\n", rsTruncated},                      // ends in the header
        {head + a3 + "  1  2  1\n  x  y  z\n", rsMalformed},
        {head + "    0.0000    zero      0.0000 C   0  0\n", rsMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TCTab t;
        ASSERT_TRUE(ReadMol(t, Ethanol));
        EXPECT_FALSE(ReadMol(t, c.text));
        EXPECT_EQ(t.GetReadStatus(), c.status);
        EXPECT_EQ(t.GetNumAtoms(), 0);
        EXPECT_EQ(t.GetStrucName(), "");
    }
    TCTab t;
    ASSERT_TRUE(ReadMol(t, Ethanol));
    // Input that ends before any record starts is reported as end of file and leaves the previous
    // table untouched, unlike a record cut short.
    EXPECT_FALSE(ReadMol(t, ""));
    EXPECT_EQ(t.GetReadStatus(), rsEndOfFile);
    EXPECT_EQ(t.GetNumAtoms(), 3);
}

TEST(CStructFiles, PropertyLinesChargeAndIsotope)
{
    TCTab t;
    // Charge lines replace the charges of the atom block (atom 1's +1 is
    // dropped); isotope lines give absolute mass numbers.
    const std::string text = OneAtom("N   0  3", "  1  2  1\nM  CHG  2   2  -1   3   2\nM  ISO  1   1  15\n", 1, 3);
    ASSERT_TRUE(ReadMol(t, text)) << t.GetReadError();
    EXPECT_EQ(t.GetCharge(1), 0);
    EXPECT_EQ(t.GetCharge(2), -1);
    EXPECT_EQ(t.GetCharge(3), 2);
    EXPECT_EQ(t.GetAtWeight(1), 15);
    // Atom 2 has no isotope entry and keeps carbon's weight of 12.
    EXPECT_EQ(t.GetAtWeight(2), 12);
    // Entries naming missing atoms are skipped and make the read doubtful.
    EXPECT_FALSE(ReadMol(t, OneAtom("C   0  0", "M  CHG  1   7   1\n")));
    EXPECT_EQ(t.GetReadStatus(), rsDoubtful);
    EXPECT_EQ(t.GetNumAtoms(), 1);
}

TEST(CStructFiles, ReadersLeaveTheInputAfterWhatTheyRead)
{
    // Two molfiles in a row, and a table followed by other text.
    TempFile f(std::string(Ethanol) + Ethanol + "next\n");
    vcl::TTextFile F(f.Path());
    F.Reset();
    TCTab t;
    EXPECT_TRUE(t.ReadFromMDLMolFile(F));
    // The second read starts where the first stopped, so the file reader must not consume anything
    // past M END.
    EXPECT_TRUE(t.ReadFromMDLMolFile(F));
    EXPECT_EQ(F.ReadLn(), "next");

    // Starts the stream at ethanol's counts line, so there is no header to name the structure, and
    // ends with an SD separator.
    vcl::TStringStream s(std::string(Ethanol).substr(std::string(Ethanol).find("  3  2")) + "$$$$\n");
    EXPECT_TRUE(t.ReadFromMDLCTabStream(s));
    EXPECT_EQ(t.GetStrucName(), "");
    EXPECT_EQ(t.GetNumAtoms(), 3);
    bool eos = false;
    // The separator must still be the next line after the connection-table read.
    EXPECT_EQ(PYX_streams::ReadLnStream(s, eos, 0), "$$$$");

    // With no M END, the reader must stop at the first line that is not a property line and leave
    // that line unread.
    vcl::TStringStream s2("  1  0\n    0.0000    0.0000    0.0000 C   0  0\nnot a property line\n");
    EXPECT_TRUE(t.ReadFromMDLCTabStream(s2));
    EXPECT_EQ(PYX_streams::ReadLnStream(s2, eos, 0), "not a property line");
}

namespace {

// Four SD records and trailing blank lines, read in order by the tests below. The first record
// carries six data items: a header with extra text around the name, a number before the name, a
// value with a unit after the number, a header without angle brackets, a multi-line value and a
// name in lower case.
const std::string SDFixture = [] {
    std::string s = Ethanol;
    s += "> <BOILP>\n78.3\n\n"
         ">  <MELTP>  (1)\n-114.1 C\n\n"
         "> 25 <DENSI>\n0.789\n\n"
         "> <CAS_RN>\n64-17-5\n\n"
         "> DT12\nfree text\nsecond line\n\n"
         "> <meltp>\n1\n\n"
         "$$$$\n";
    // Too many atoms, with a data item of its own.
    s += "big\n\n\n 64 63  0  0  0  0  0  0  0  0999 V2000\n" + Atoms(64);
    for (int i = 1; i < 64; ++i) s += (i < 10 ? "  " : " ") + std::to_string(i) + (i + 1 < 10 ? "  " : " ") +
                                      std::to_string(i + 1) + "  1  0\n";
    // The data items follow M END, and the CAS number and boiling point differ from ethanol's so
    // any leak into the table would show.
    s += "M  CHG  1   1   1\nM  END\n> <CAS_RN>\n50-00-0\n\n> <BOILP>\n1000\n\n$$$$\n";
    // Ends inside its atom block.
    s += "short\n\n\n  3  2\n" + Atoms(1) + "$$$$\n";
    // Charges in the property block only, a CRLF record, and a header without
    // the blank line before the next one.
    s += "water ion\r\n\r\n\r\n  1  0  0  0  0  0  0  0  0  0999 V2000\r\n"
         "    0.0000    0.0000    0.0000 O   0  0  0  0\r\nM  CHG  1   1  -1\r\nM  END\r\n"
         "> <MELTP>\r\n\r\n> <BOILP>\r\n100\r\n> <CASREGNR>\r\n14280-30-9\r\n$$$$\r\n";
    // Blank lines after the last separator, so a fifth read finds only the end of input.
    s += "\n\n";
    return s;
}();

} // namespace

TEST(CStructFiles, SDRecordsStayInStep)
{
    for (int viaStream = 0; viaStream < 2; ++viaStream) {
        SCOPED_TRACE(viaStream);
        // Both sources are built on each pass, and the lambda reads only the one chosen.
        TempFile f(SDFixture);
        vcl::TTextFile F(f.Path());
        F.Reset();
        vcl::TStringStream S(SDFixture);
        TCTab t;
        TPropArray props;
        TSDDataItems items;
        auto read = [&] {
            return viaStream ? t.ReadFromMDLSDStream(S, props, &items) : t.ReadFromMDLSDFile(F, props, &items);
        };

        ASSERT_TRUE(read()) << t.GetReadError();
        EXPECT_EQ(t.GetStrucName(), "ethanol");
        EXPECT_EQ(t.GetNumAtoms(), 3);
        // CAS number 64-17-5 is kept as the value 64175, its digits read as one number.
        EXPECT_EQ(t.GetCASNrValue(), 64175);
        EXPECT_EQ(props[0].Name, "BOILP");
        EXPECT_DOUBLE_EQ(props[0].Value, 78.3);
        EXPECT_EQ(props[1].Name, "MELTP");
        EXPECT_DOUBLE_EQ(props[1].Value, -114.1);
        EXPECT_EQ(props[2].Name, "DENSI");
        EXPECT_DOUBLE_EQ(props[2].Value, 0.789);
        // Recognised names fill props from the front in file order; the lower-case duplicate stays
        // only a data item, and the slot after the last recognised name has an empty name.
        EXPECT_EQ(props[3].Name, ""); // "meltp" is not a recognised name
        // All six headers become data items, recognised or not, and the multi-line value is joined
        // with a newline.
        ASSERT_EQ(items.size(), 6u);
        EXPECT_EQ(items[4].Name, "DT12");
        EXPECT_EQ(items[4].Value, "free text\nsecond line");
        EXPECT_EQ(items[5].Name, "meltp");

        // Refused: the table keeps ethanol (and its CAS number), the data
        // items of the refused record are still delivered.
        EXPECT_FALSE(read());
        EXPECT_EQ(t.GetReadStatus(), rsTooManyAtoms);
        EXPECT_NE(t.GetReadError().find("64"), std::string::npos);
        EXPECT_EQ(t.GetStrucName(), "ethanol");
        EXPECT_EQ(t.GetCASNrValue(), 64175);
        EXPECT_EQ(props[0].Name, "BOILP");
        // props now holds the refused record's boiling point, while that record's CAS item 50-00-0
        // does not reach the table.
        EXPECT_DOUBLE_EQ(props[0].Value, 1000.0);

        // The third record announces three atoms but reaches its separator after one.
        EXPECT_FALSE(read());
        EXPECT_EQ(t.GetReadStatus(), rsTruncated);
        EXPECT_EQ(t.GetNumAtoms(), 0);
        EXPECT_EQ(t.GetStrucName(), "");
        // A truncated record clears the CAS number too, unlike the refused record before it.
        EXPECT_EQ(t.GetCASNrValue(), 0);

        ASSERT_TRUE(read()) << t.GetReadError();
        EXPECT_EQ(t.GetStrucName(), "water ion");
        EXPECT_EQ(t.GetCharge(1), -1);
        // The CASREGNR item sets the CAS number just as CAS_RN did for ethanol.
        EXPECT_EQ(t.GetCASNr(), "14280-30-9");
        // The empty value of MELTP is skipped without taking the next header.
        EXPECT_EQ(props[0].Name, "BOILP");
        EXPECT_DOUBLE_EQ(props[0].Value, 100.0);
        EXPECT_EQ(props[1].Name, "");

        // Only blank lines remain; end of file leaves the last good table in place.
        EXPECT_FALSE(read());
        EXPECT_EQ(t.GetReadStatus(), rsEndOfFile);
        EXPECT_EQ(t.GetStrucName(), "water ion");
    }
}

namespace {

// Every line end (LF or CR LF) of a text replaced by End.
std::string WithLineEnds(const std::string& Text, const std::string& End)
{
    // Worked example: with End "\r", "a\r\nb\nc\r" becomes "a\rb\rc\r"; a CR not followed by LF is
    // copied unchanged.
    std::string s;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\n') s += End;
        else if (Text[i] != '\r' || i + 1 == Text.size() || Text[i + 1] != '\n') s += Text[i];
    }
    return s;
}

// What a reader made of each record: status, name, atoms, bonds at atom 1,
// charge of the last atom and the data items.
std::string Summary(const TCTab& t, const TSDDataItems& items)
{
    // Joins the status as a number, the name, the atom count, the bonds of atom 1, the charge of
    // the last atom and the CAS number with "|", then appends each data item as Name=Value.
    std::string s = std::to_string(static_cast<int>(t.GetReadStatus())) + "|" + t.GetStrucName() + "|" +
                    std::to_string(t.GetNumAtoms()) + "|" + std::to_string(t.GetNBonds(1)) + "|" +
                    std::to_string(t.GetCharge(t.GetNumAtoms())) + "|" + t.GetCASNr();
    for (const TSDDataItem& d : items) s += "|" + d.Name + "=" + d.Value;
    return s;
}

// Reads Text to its end with one reader; one summary per call.
std::vector<std::string> ReadAll(const std::string& Text, const std::string& Reader)
{
    // The text feeds a line file, a string stream and a file stream at once; only the one that
    // Reader names is consumed.
    std::vector<std::string> out;
    TCTab t;
    TPropArray props;
    TSDDataItems items;
    TempFile f(Text);
    vcl::TTextFile F(f.Path());
    F.Reset();
    vcl::TStringStream S(Text);
    vcl::TFileStream FS(f.Path(), vcl::fmOpenRead);
    // At most 20 calls, so a reader that never reports the end cannot hang the test.
    for (int i = 0; i < 20; ++i) {
        // Cleared before each call so the summary holds only the items from that call.
        items.clear();
        if (Reader == "sd file") t.ReadFromMDLSDFile(F, props, &items);
        else if (Reader == "sd stream") t.ReadFromMDLSDStream(S, props, &items);
        else if (Reader == "sd file stream") t.ReadFromMDLSDStream(FS, props, &items);
        else if (Reader == "mol file") t.ReadFromMDLMolFile(F);
        else if (Reader == "mol stream") t.ReadFromMDLMolStream(S);
        else if (Reader == "contab file") t.ReadFromClearTextFile(F);
        out.push_back(Summary(t, items));
        // The call that reports end of file is summarised too, so it counts among the records.
        if (t.GetReadStatus() == rsEndOfFile) break;
    }
    return out;
}

} // namespace

TEST(CStructFiles, EveryReaderTakesEveryLineEnd)
{
    // Old Macintosh files end their lines with a lone CR, Windows files with
    // CR LF; each reader must see the same records as in the LF file. The
    // molfiles end in property lines, the plain-text format is read by
    // whitespace tokens across lines.
    const std::string mols = std::string(Ethanol) + OneAtom("N   0  3", "M  CHG  1   1   1\n");
    // Two blocks, methanol with two atoms and neon with one; the second "/CONTAB" starts the
    // second record.
    const std::string contab = "/CONTAB\n5 2\n methanol\n1 6 12 0 0 1.5 -2.25 0\n1 2 1\n"
                               "2 8 16 0 0 2.5 -2.25 0\n1 1 1\n/CONTAB\n3 1\n neon\n1 10 20 0 0 0 0 0\n0\n";
    struct Case {
        std::string reader;
        const std::string* text;
        std::size_t records; // calls until the end of the input is reported
    };
    // The record counts include the final call that reports the end: four SD records plus one, two
    // molfiles plus one, two plain-text blocks plus one.
    const std::vector<Case> cases = {
        {"sd file", &SDFixture, 5},   {"sd stream", &SDFixture, 5}, {"sd file stream", &SDFixture, 5},
        {"mol file", &mols, 3},       {"mol stream", &mols, 3},     {"contab file", &contab, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // The LF reading is the reference that both other line-end forms must match summary for
        // summary.
        const std::vector<std::string> lf = ReadAll(*c.text, c.reader);
        ASSERT_EQ(lf.size(), c.records);
        for (const char* end : {"\r\n", "\r"}) {
            SCOPED_TRACE(end[1] ? "CR LF" : "CR");
            EXPECT_EQ(ReadAll(WithLineEnds(*c.text, end), c.reader), lf);
        }
    }
    // The ends may also be mixed within one input.
    const std::string mixed = WithLineEnds(std::string(Ethanol).substr(0, 20), "\r") +
                              WithLineEnds(std::string(Ethanol).substr(20), "\r\n");
    EXPECT_EQ(ReadAll(mixed, "mol stream"), ReadAll(Ethanol, "mol stream"));

    // A CR LF split between two fills of a file stream's buffer is one line
    // end: the CR after the second record's name is the buffer's last byte.
    std::string big = WithLineEnds(std::string(Ethanol) + "> <NOTE>\n", "\r\n");
    const std::string tail = "\r\n\r\n$$$$\r\nsecond";
    // Pads the NOTE item's value with x's so that big, tail included, is one byte short of
    // BufferSize; this needs BufferSize to exceed the unpadded text plus the tail.
    big += std::string(static_cast<std::size_t>(vcl::TFileStream::BufferSize) - 1 - big.size() - tail.size(), 'x');
    big += tail;
    ASSERT_EQ(big.size(), static_cast<std::size_t>(vcl::TFileStream::BufferSize) - 1);
    // The rest of the second record: its two remaining header lines, one oxygen atom and a
    // separator.
    big += WithLineEnds("\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                        "    0.0000    0.0000    0.0000 O   0  0\nM  END\n$$$$\n", "\r\n");
    const std::vector<std::string> got = ReadAll(big, "sd file stream");
    ASSERT_EQ(got.size(), 3u);
    // Status 0, name "second", one atom, no bonds, no charge, and "0-00-0" as the CAS number of a
    // record without one. If the split CR and LF counted as two line ends, the extra empty line
    // would shift the header.
    EXPECT_EQ(got[1], "0|second|1|0|0|0-00-0");
}

TEST(CStructFiles, SDPropertyArrayHoldsTwentyItems)
{
    std::string s = Ethanol;
    // Cycles through the first 20 recognised names, so items 20 to 24 repeat the names of items 0
    // to 4 with values 20 to 24.
    for (int i = 0; i < 25; ++i) s += "> <" + std::string(SDPropNames[static_cast<std::size_t>(i % 20)]) + ">\n" + std::to_string(i) + "\n\n";
    s += "$$$$\n";
    vcl::TStringStream S(s);
    TCTab t;
    TPropArray props;
    ASSERT_TRUE(t.ReadFromMDLSDStream(S, props));
    // Entry i must hold value i, so the repeats after the twentieth item must neither replace the
    // earlier entries nor be added.
    for (int i = 0; i < MaxProps; ++i) {
        EXPECT_EQ(props[static_cast<std::size_t>(i)].Name, SDPropNames[static_cast<std::size_t>(i)]);
        EXPECT_EQ(props[static_cast<std::size_t>(i)].Value, i);
    }
}

TEST(CStructFiles, MDLWriterReadsBack)
{
    TCTab t;
    // Five atoms: N with charge code 3, C with mass difference 1, O, D and Fe. The charge line
    // then sets +1, -1 and +5 on atoms 1, 3 and 5, and the isotope line gives atom 5 mass 60.
    const std::string text = "x\n\n\n  5  4\n"
                             "    0.0000    0.0000    0.0000 N   0  3\n"
                             "    1.0000    0.0000    0.0000 C   1  0\n"
                             "    2.0000    1.0000    0.0000 O   0  0\n"
                             "    3.0000    0.5000    0.0000 D   0  0\n"
                             "    4.0000    0.0000    0.0000 Fe  0  0\n"
                             "  1  2  1\n  2  3  2\n  3  4  1\n  4  5  1\n"
                             "M  CHG  3   1   1   3  -1   5   5\nM  ISO  1   5  60\nM  END\n";
    ASSERT_TRUE(ReadMol(t, text)) << t.GetReadError();
    // +5 has no atom-block code, so it can come only from the charge line.
    ASSERT_EQ(t.GetCharge(5), 5);
    for (int viaStream = 0; viaStream < 2; ++viaStream) {
        SCOPED_TRACE(viaStream);
        TCTab back;
        std::string written;
        if (viaStream) {
            vcl::TStringStream S;
            t.WriteToMDLMolStream(S, "PYX", "a comment", 1234, "");
            written = S.DataString();
            // Rewinds the written stream so the reader starts at its first byte.
            S.SetPosition(0);
            ASSERT_TRUE(back.ReadFromMDLMolStream(S)) << back.GetReadError();
        } else {
            TempFile f;
            vcl::TTextFile F(f.Path());
            F.Rewrite();
            t.WriteToMDLMolFile(F, "PYX", "a comment", 1234, "");
            // Closed before Content reads the file, so everything written is on disk.
            F.Close();
            written = f.Content();
            ASSERT_TRUE(ReadMol(back, written)) << back.GetReadError();
        }
        EXPECT_EQ(back.CompareWith(t), 0) << written;
        // The writer ends its lines in CR LF and writes the full counts line.
        EXPECT_NE(written.find("  5  4  0  0  0  0  0  0  0  0999 V2000\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find(" N   0  3  0"), std::string::npos) << written;   // +1 in the atom block
        EXPECT_NE(written.find(" C   1  0  0"), std::string::npos) << written;   // 13C as mass difference
        EXPECT_NE(written.find(" H   1  0  0"), std::string::npos) << written;   // deuterium
        EXPECT_NE(written.find("M  CHG  3   1   1   3  -1   5   5\r\n"), std::string::npos) << written;
        // The isotope line lists every atom with a non-standard mass, including the 13C and
        // deuterium also coded in the atom block, and the charge line repeats every charge.
        EXPECT_NE(written.find("M  ISO  3   2  13   4   2   5  60\r\n"), std::string::npos) << written;
        EXPECT_NE(written.find("a comment\r\n"), std::string::npos);
        EXPECT_NE(written.find("  1234\r\n"), std::string::npos);
    }
}

namespace {

// A molfile of atoms given as "symbol charge x y" and bonds "a b type".
std::string Molfile(const std::vector<std::string>& AtomSpecs, const std::vector<std::array<int, 3>>& Bonds,
                    const std::string& Props = {})
{
    // Right-justifies v in a field of width w; longer values are not cut.
    auto pad = [](const std::string& v, std::size_t w) { return std::string(w > v.size() ? w - v.size() : 0, ' ') + v; };
    std::string s = "m\n\n\n" + pad(std::to_string(AtomSpecs.size()), 3) + pad(std::to_string(Bonds.size()), 3) +
                    "  0  0  0  0  0  0  0  0999 V2000\n";
    for (const std::string& spec : AtomSpecs) {
        std::istringstream in(spec);
        std::string sym, x = "0", y = "0";
        // Missing fields keep their defaults, so "C 0" stands at the origin.
        int charge = 0;
        in >> sym >> charge >> x >> y;
        // The symbol is padded to four columns before a mass difference of 0, and the charge
        // becomes the code 4 - charge: +1 gives 3, -1 gives 5, and 0 stays 0.
        s += pad(x, 10) + pad(y, 10) + "    0.0000 " + sym + std::string(4 - sym.size(), ' ') + "0" +
             pad(std::to_string(charge ? 4 - charge : 0), 3) + "\n";
    }
    for (const auto& b : Bonds)
        s += pad(std::to_string(b[0]), 3) + pad(std::to_string(b[1]), 3) + pad(std::to_string(b[2]), 3) + "\n";
    return s + Props + "M  END\n";
}

// The atom lines of a molfile the table writes.
std::vector<std::string> WrittenAtomLines(TCTab& t)
{
    // Writes with an empty comment and zero for the number, then splits on LF and strips each
    // line's CR.
    vcl::TStringStream S;
    t.WriteToMDLMolStream(S, "PYX", "", 0, "");
    std::istringstream in(S.DataString());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
    // Skips the three header lines and the counts line and keeps one line per atom.
    return {lines.begin() + 4, lines.begin() + 4 + t.GetNumAtoms()};
}

} // namespace

TEST(CStructFiles, MDLWriterGivesTheValenceWhereReadersWouldCountOtherHydrogens)
{
    // Readers that find no valence field (atom-block columns 49-51) give an
    // atom hydrogens up to its lowest valence that its bonds do not exceed;
    // wherever the table counts otherwise, the writer states the total
    // valence (bonds plus hydrogens, 15 for none).
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> fields; // per atom, 0 = no field
    };
    // Worked examples: the iodine in C-I-C has bond orders 1+1 and no hydrogen, giving 2. In the
    // isocyanide, the nitrogen has 1+3 and the end carbon 3 with no hydrogen. A lone C2+ with its
    // two hydrogens gives 2.
    const std::vector<Case> cases = {
        {"ethanol", Ethanol, {0, 0, 0}},
        {"C-I-C: iodine with two bonds and no hydrogen, readers give it one",
         Molfile({"C 0", "I 0 1.5", "C 0 3"}, {{1, 2, 1}, {2, 3, 1}}), {0, 2, 0}},
        {"H-I-C: the hydrogen atom counts as a bond", Molfile({"H 0", "I 0 1.5", "C 0 3"}, {{1, 2, 1}, {2, 3, 1}}),
         {0, 2, 0}},
        {"C-S(-C)-C: neutral sulfur with three bonds", Molfile({"S 0", "C 0 1.5", "C 0 0 1.5", "C 0 -1.5"},
                                                              {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}), {3, 0, 0, 0}},
        {"isocyanide without charges: no hydrogen on the end carbon",
         Molfile({"C 0", "N 0 1.5", "C 0 3"}, {{1, 2, 1}, {2, 3, 3}}), {0, 4, 3}},
        {"sodium atom", Molfile({"Na 0"}, {}), {15}},
        {"sodium ion", Molfile({"Na 1"}, {}), {15}},
        {"hydrogen atom", Molfile({"H 0"}, {}), {15}},
        {"H2", Molfile({"H 0", "H 0 0.75"}, {{1, 2, 1}}), {0, 0}},
        {"selenium atom", Molfile({"Se 0"}, {}), {15}},
        {"iron with two bonds", Molfile({"C 0", "Fe 0 1.5", "C 0 3"}, {{1, 2, 1}, {2, 3, 1}}), {0, 2, 0}},
        {"C2+", Molfile({"C 0"}, {}, "M  CHG  1   1   2\n"), {2}},
        {"ammonium, methyl cation, hydroxide, chloride", Molfile({"N 1", "C 1 2", "O -1 4", "Cl -1 6"}, {}),
         {0, 0, 0, 0}},
        {"dimethylphosphine oxide: P with four bond orders and one hydrogen",
         Molfile({"P 0", "C 0 1.5", "C 0 0 1.5", "O 0 0 -1.5"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 2}}), {0, 0, 0, 0}},
        {"dimethyl sulfone", Molfile({"S 0", "C 0 1.5", "C 0 -1.5", "O 0 0 1.5", "O 0 0 -1.5"},
                                     {{1, 2, 1}, {1, 3, 1}, {1, 4, 2}, {1, 5, 2}}), {0, 0, 0, 0, 0}},
        {"thiophene in aromatic bonds",
         Molfile({"S 0 0 0", "C 0 1.2 0.9", "C 0 0.8 2.3", "C 0 -0.8 2.3", "C 0 -1.2 0.9"},
                 {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 4}}), {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCTab t;
        ASSERT_TRUE(ReadMol(t, c.text)) << t.GetReadError() << c.text;
        const std::vector<std::string> lines = WrittenAtomLines(t);
        ASSERT_EQ(lines.size(), c.fields.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The atom line must reach column 51 for the field to exist.
            ASSERT_GE(lines[i].size(), 51u) << lines[i];
            // substr(48, 3) is columns 49-51, right-aligned like the other count fields.
            EXPECT_EQ(lines[i].substr(48, 3), (c.fields[i] < 10 ? "  " : " ") + std::to_string(c.fields[i]))
                << "atom " << i + 1 << ": " << lines[i];
        }
        // The field does not change what this library reads back.
        vcl::TStringStream S;
        t.WriteToMDLMolStream(S, "PYX", "", 0, "");
        S.SetPosition(0);
        TCTab back;
        ASSERT_TRUE(back.ReadFromMDLMolStream(S)) << back.GetReadError();
        // Reading the written file back must give the same missing-hydrogen count as the table it
        // came from.
        EXPECT_EQ(back.CalcMissingH(), t.CalcMissingH());
    }
}

TEST(CStructFiles, MDLWriterWritesAngstrom)
{
    // The readers keep coordinates in drawing units (a bond of ethanol is
    // about 1200 of them); files hold angstrom with bonds of about 1.5.
    struct Case {
        const char* what;
        CoordUnitType unit;
        std::string text;
        std::vector<std::array<double, 3>> written; // as read from the file
    };
    // Sodium and chloride 3 apart with no bond between them.
    const std::string nacl = Molfile({"Na 1 0 0", "Cl -1 3 0"}, {});
    // Unknown and pixel units are rescaled so the mean bond is 1.5, so ethanol's bonds of about
    // 1200 units turn 1039 into 1.299 and 600 into 0.75. Angstrom keeps the stored values,
    // nanometres multiply them by 10, and picometres divide them by 100. Without bonds, the
    // closest pair is scaled to 1.5, and a single atom moves to the origin.
    const std::vector<Case> cases = {
        {"drawing units of unknown unit, as read", cuUnknown, Ethanol,
         {{0, 0, 0}, {1.299, 0.75, 0}, {2.598, 0, 0}}},
        {"pixels", cuPixel, Ethanol, {{0, 0, 0}, {1.299, 0.75, 0}, {2.598, 0, 0}}},
        {"angstrom", cuAngstrom, Ethanol, {{0, 0, 0}, {1039, 600, 0}, {2078, 0, 0}}},
        {"nanometres", cuNanoM, Ethanol, {{0, 0, 0}, {10390, 6000, 0}, {20780, 0, 0}}},
        {"picometres", cuPicoM, Ethanol, {{0, 0, 0}, {10.39, 6, 0}, {20.78, 0, 0}}},
        {"no bond: the closest atoms stand 1.5 apart", cuUnknown, nacl, {{0, 0, 0}, {1.5, 0, 0}}},
        {"one atom", cuUnknown, Molfile({"C 0 4 5"}, {}), {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCTab t;
        ASSERT_TRUE(ReadMol(t, c.text)) << t.GetReadError();
        t.SetCoordUnit(c.unit);
        const std::vector<std::string> lines = WrittenAtomLines(t);
        ASSERT_EQ(lines.size(), c.written.size());
        // Each coordinate field is ten columns wide: x, y and z in turn.
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::size_t m = 0; m < 3; ++m)
                EXPECT_NEAR(std::stod(lines[i].substr(10 * m, 10)), c.written[i][m], 1e-3) << lines[i];
    }
    // A structure with depth is marked 3D, and its bonds measured in space.
    TCTab t;
    ASSERT_TRUE(ReadMol(t, Ethanol));
    // Gives atom 3 a depth of 1039, so bond 2-3 gains a z part.
    t.SetCoords(3, 3, 1039.0f);
    vcl::TStringStream S;
    t.WriteToMDLMolStream(S, "PYX", "", 0, "");
    // The 3D mark follows the program name on the second header line.
    EXPECT_NE(S.DataString().find("PYX                 3D"), std::string::npos) << S.DataString();
    const std::vector<std::string> lines = WrittenAtomLines(t);
    double mean = 0;
    // Averages the lengths of bonds 1-2 and 2-3 measured with all three coordinates.
    for (int b = 0; b < 2; ++b) {
        double d2 = 0;
        for (std::size_t m = 0; m < 3; ++m) {
            const double d = std::stod(lines[static_cast<std::size_t>(b)].substr(10 * m, 10)) -
                             std::stod(lines[static_cast<std::size_t>(b) + 1].substr(10 * m, 10));
            d2 += d * d;
        }
        mean += std::sqrt(d2) / 2;
    }
    // Bond 1-2 is about 1200 units and bond 2-3 grows to about 1587, so one factor scales their
    // mean of about 1393 to 1.5.
    EXPECT_NEAR(mean, 1.5, 1e-3);
}

TEST(CStructFiles, ContabBlockAndRoundTrip)
{
    // Text before the "/" is skipped, a "/" with another keyword as well.
    const std::string text = "some words /OTHER text\n/CONTAB \n5 2\n methanol\n"
                             "1 6 12 0 0 1.5 -2.25 0\n1 2 1\n"
                             "2 8 16 0 0 2.5 -2.25 0\n1 1 1\n";
    TCTab t;
    {
        TempFile f(text);
        vcl::TTextFile F(f.Path());
        F.Reset();
        // The scratch file and its TTextFile go away at the brace, while the table keeps what was
        // read.
        ASSERT_TRUE(t.ReadFromClearTextFile(F)) << t.GetReadError();
    }
    EXPECT_EQ(t.GetStrucName(), "methanol");
    ASSERT_EQ(t.GetNumAtoms(), 2);
    EXPECT_EQ(t.GetAtNum(2), 8);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    // Plain-text coordinates are stored as written, with no rescaling.
    EXPECT_EQ(t.GetCoords(1, 2), -2.25f);

    // Sets a charge, an attribute and a depth, so the round trip must carry fields the input left
    // at zero.
    t.SetCharge(2, -1);
    t.SetAttrib(1, 0x21);
    t.SetCoords(1, 3, 0.1f);
    TempFile out;
    vcl::TTextFile F(out.Path());
    F.Rewrite();
    t.WriteToClearTextFile(F);
    // Close then Reset reuses the same TTextFile to read back what it wrote.
    F.Close();
    F.Reset();
    TCTab back;
    ASSERT_TRUE(back.ReadFromClearTextFile(F)) << back.GetReadError() << out.Content();
    EXPECT_EQ(back.CompareWith(t), 0) << out.Content();
}

TEST(CStructFiles, ContabBodyFaults)
{
    struct Case {
        std::string body;
        bool ok;
        TReadStatus status;
        int atoms;    // -1: the table is unchanged (ethanol)
        int bonds12;  // bond 1-2 at atom 1 afterwards
    };
    // ReadConnTabBody starts at the counts line, without the keyword. A zero first count or no
    // text leaves ethanol in place. An overlong neighbour line, a non-numeric field, a missing
    // atom or the value 300 clears the table. A neighbour beyond the atoms or a bond listed on one
    // side only is dropped, and the read is doubtful.
    const std::vector<Case> cases = {
        {"4 2\n1 6 12 0 0 0 0 0\n1 2 1\n2 6 12 0 0 1 0 0\n1 1 1\n", true, rsOK, 2, 1},
        {"0 2\n", false, rsBadCounts, -1, 0},
        {"", false, rsEndOfFile, -1, 0},
        // Eleven neighbours, a neighbour beyond the atoms, a one-sided bond.
        {"4 2\n1 6 12 0 0 0 0 0\n11 2 2 2 2 2 2 2 2 2 2 2 1 1 1 1 1 1 1 1 1 1 1\n", false, rsMalformed, 0, 0},
        {"4 2\n1 6 12 0 0 0 0 0\n2 2 7 1 1\n2 6 12 0 0 1 0 0\n1 1 1\n", false, rsDoubtful, 2, 1},
        {"4 2\n1 6 12 0 0 0 0 0\n1 2 1\n2 6 12 0 0 1 0 0\n0\n", false, rsDoubtful, 2, 0},
        {"4 2\n1 6 12 0 0 0 0 0\n1 2 1\n2 6 x 0 0 1 0 0\n1 1 1\n", false, rsMalformed, 0, 0},
        {"4 2\n1 6 12 0 0 0 0 0\n1 2 1\n", false, rsMalformed, 0, 0},
        {"4 2\n1 6 12 0 300 0 0 0\n0\n2 6 12 0 0 1 0 0\n0\n", false, rsMalformed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TCTab t;
        ASSERT_TRUE(ReadMol(t, Ethanol));
        TempFile f(c.body);
        vcl::TTextFile F(f.Path());
        F.Reset();
        // Reads from wherever F stands, here the start of the body.
        EXPECT_EQ(t.ReadConnTabBody(F), c.ok);
        EXPECT_EQ(t.GetReadStatus(), c.status) << t.GetReadError();
        EXPECT_EQ(t.GetNumAtoms(), c.atoms < 0 ? 3 : c.atoms);
        if (c.atoms >= 0) {
            EXPECT_EQ(t.GetNBonds(1), c.bonds12);
            // A kept bond 1-2 counts once at each end, so both atoms are checked.
            EXPECT_EQ(t.GetNBonds(2), c.bonds12);
        }
    }
}

TEST(CStructFiles, ContabMoreThan63Atoms)
{
    // A chain of 70 carbons, each atom line followed by its neighbour list: the end atoms have one
    // neighbour and the rest two.
    std::string body = "/CONTAB\n140 70\n";
    for (int i = 1; i <= 70; ++i) {
        body += std::to_string(i) + " 6 12 0 0 0 0 0\n";
        if (i == 1) body += "1 2 1\n";
        else if (i == 70) body += "1 69 1\n";
        else body += "2 " + std::to_string(i - 1) + " " + std::to_string(i + 1) + " 1 1\n";
    }
    TempFile f(body);
    vcl::TTextFile F(f.Path());
    F.Reset();
    TCTab t;
    // Atoms beyond MaxAtoms are dropped with their bonds, and the read is doubtful rather than
    // refused.
    EXPECT_FALSE(t.ReadFromClearTextFile(F));
    EXPECT_EQ(t.GetReadStatus(), rsDoubtful);
    EXPECT_EQ(t.GetNumAtoms(), MaxAtoms);
    EXPECT_EQ(t.GetNBonds(MaxAtoms), 1); // its bond to atom 64 was dropped
    // Atom MaxAtoms - 1 keeps both its chain neighbours.
    EXPECT_EQ(t.GetNBonds(MaxAtoms - 1), 2);
}

TEST(CStructFiles, CtabgBlock)
{
    // Text before "/CTABG" is skipped, and the name line follows the counts line.
    const std::string text = "header line\n/CTABG\n3 2\n water\n"
                             "8 16 0 0 10 20 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
                             "1 2 0 0 11 20 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
    TempFile f(text);
    vcl::TTextFile F(f.Path());
    F.Reset();
    TCTab t;
    ASSERT_TRUE(t.ReadFromClearTextFileCTABG(F)) << t.GetReadError();
    EXPECT_EQ(t.GetStrucName(), "water");
    ASSERT_EQ(t.GetNumAtoms(), 2);
    EXPECT_EQ(t.GetAtWeight(2), 2);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 1);
    // The x of 11 and the z of 0 are kept as written, with no rescaling.
    EXPECT_EQ(t.GetCoords(2, 1), 11.0f);
    EXPECT_EQ(t.GetCoords(2, 3), 0.0f);

    // No block at all.
    TempFile g("no block here\n");
    vcl::TTextFile G(g.Path());
    G.Reset();
    // Without the keyword the read fails, and the earlier water table stays.
    EXPECT_FALSE(t.ReadFromClearTextFileCTABG(G));
    EXPECT_EQ(t.GetNumAtoms(), 2);
}

TEST(CStructFiles, MolConnXListing)
{
    TCTab t;
    ASSERT_TRUE(ReadMol(t, Ethanol));
    TempFile f;
    vcl::TTextFile F(f.Path());
    F.Rewrite();
    // The first argument becomes the first field of the listing.
    t.WriteToMolConnXFile(7, F);
    F.Close();
    // The header gives 7, the atom count and the name. Each atom line gives its number, its
    // symbol, a count matching its hydrogens in ethanol (3, 2, 1), its neighbour count and its
    // neighbours, with CR LF ends.
    EXPECT_EQ(f.Content(), "7 3 ethanol\r\n  1 C 3 1 2\r\n  2 C 2 2 1 3\r\n  3 O 1 1 2\r\n");
}

TEST(CStructFiles, WrittenTablesReadBackAtTheEdges)
{
    // An empty table in the plain-text format, and a molfile name with
    // control bytes, which the file and the stream readers both drop.
    TCTab empty;
    TempFile out;
    vcl::TTextFile F(out.Path());
    F.Rewrite();
    // A table with no atoms still writes a block that the reader accepts.
    empty.WriteToClearTextFile(F);
    F.Close();
    F.Reset();
    TCTab back;
    EXPECT_TRUE(back.ReadFromClearTextFile(F)) << back.GetReadError();
    EXPECT_EQ(back.GetNumAtoms(), 0);

    // The name line carries 0x01, a NUL and a tab; OneAtom's own name "x" is cut off so the rest
    // of its text follows this name.
    const std::string named = std::string("a\x01") + '\0' + "b\tc" + OneAtom("C").substr(1);
    TCTab t;
    ASSERT_TRUE(ReadMol(t, named));
    // The control bytes are dropped, but the tab is kept.
    EXPECT_EQ(t.GetStrucName(), "ab\tc");
    vcl::TStringStream s(named);
    ASSERT_TRUE(back.ReadFromMDLMolStream(s));
    EXPECT_EQ(back.GetStrucName(), "ab\tc");
}
