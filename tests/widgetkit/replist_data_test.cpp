// Report list data: dimensions and names, check-box columns, column formats
// and default values, clipboard text, sorting with its key event and
// progress, assignment keeping both row orders, the XML document, the
// document check, lines from a file and the HTML table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "corekit/PYX_streams.h"
#include "vcl/Clipboard.h"
#include "vcl/Streams.h"
#include "widgetkit/PYX_replist.h"

using namespace PYX_replist;

namespace {

// A 3 x 4 table: names, an amount column, a check-box column.
struct DataFixture : ::testing::Test {
    // d has no owner, so the unique_ptr alone frees it.
    std::unique_ptr<TRLData> d = std::make_unique<TRLData>(nullptr);
    void SetUp() override
    {
        // Columns and rows count from 1. Column 0 lies outside the visible columns but can still
        // be stored to, as the assign and XML tests do.
        d->SetNrCols(3);
        d->SetNrRows(4);
        d->SetColName(1, "Name");
        d->SetColName(2, "Amount");
        d->SetColName(3, "Done");
        const char* names[] = {"pear", "Apple", "fig", "banana"};
        const char* amounts[] = {"12", "3", "100", "7"};
        for (int r = 1; r <= 4; ++r) {
            d->SetElem(1, r, names[r - 1]);
            d->SetElem(2, r, amounts[r - 1]);
        }
        // A check-box column stores a one-character mark before the text: 'X' for checked, ' ' for
        // unchecked.
        d->SetCheckedCol(3, true);
        d->SetElem(3, 1, "yes");
        d->SetElemChecked(3, 1, true);
        // Unchecking the empty cell at row 3 stores a lone blank, while row 4 stays empty.
        d->SetElemChecked(3, 3, false);
    }
    // Returns the visible text of column c, without check marks, for rows 1 to the row count.
    std::vector<std::string> Column(const TRLData& t, int c)
    {
        std::vector<std::string> v;
        for (int r = 1; r <= t.GetNrOfRows(); ++r) v.push_back(t.GetElem(c, r));
        return v;
    }
};

TEST(RLData, NewDataAndDimensions)
{
    TRLData d(nullptr);
    EXPECT_EQ(d.GetNrOfColumns(), 1);
    EXPECT_EQ(d.GetNrOfRows(), 0);
    EXPECT_EQ(d.GetColName(1), "C-1");
    EXPECT_EQ(d.GetCommonHeader(), "PYX Report Listview");
    EXPECT_EQ(d.GetSortColumn(), -1);
    EXPECT_EQ(d.Storage().GetNrOfRows(), 1); // one empty row while there are none
    d.SetNrCols(2);
    d.SetColName(1, "a");
    d.SetColName(2, "b");
    // Growing keeps the existing names and names the new columns "C-n".
    d.SetNrCols(4);
    EXPECT_EQ(d.GetColName(2), "b");
    EXPECT_EQ(d.GetColName(4), "C-4");
    d.SetNrCols(1);
    // Shrinking to 1 column and growing again loses the names of the removed columns, so column 2
    // reads "C-2" again.
    d.SetNrCols(3);
    EXPECT_EQ(d.GetColName(1), "a");
    EXPECT_EQ(d.GetColName(2), "C-2");
    // A negative row count is taken as 0.
    d.SetNrRows(-5);
    EXPECT_EQ(d.GetNrOfRows(), 0);
    d.SetNrRows(3);
    d.SetElem(1, 3, "x");
    d.SetNrRows(0);
    // Cells dropped by shrinking do not come back when the table grows again.
    d.SetNrRows(3);
    EXPECT_EQ(d.GetElem(1, 3), "");
    // Names and formats are cut; indices outside read empty and write nothing.
    d.SetColName(1, std::string(60, 'n'));
    // Names keep their first 50 characters, formats their first 80.
    EXPECT_EQ(d.GetColName(1).size(), 50u);
    d.SetColumnFormat(1, std::string(90, 'f'));
    EXPECT_EQ(d.GetColumnFormat(1).size(), 80u);
    d.SetColName(9, "x");
    EXPECT_EQ(d.GetColName(9), "");
    // Column 0 and row 9 both lie outside this table.
    EXPECT_EQ(d.GetElem(0, 9), "");
}

TEST_F(DataFixture, CheckBoxColumnsHideAndKeepTheirMark)
{
    // GetStored returns the raw cell with its mark, while GetElem strips the mark.
    EXPECT_EQ(d->GetStored(3, 1), "Xyes");
    EXPECT_EQ(d->GetElem(3, 1), "yes");
    EXPECT_TRUE(d->GetElemChecked(3, 1));
    EXPECT_EQ(d->GetStored(3, 2), "");
    EXPECT_EQ(d->GetStored(3, 3), " ");
    // Writing keeps the mark; an empty cell gets a blank.
    d->SetElem(3, 1, "again");
    EXPECT_EQ(d->GetStored(3, 1), "Xagain");
    d->SetElem(3, 2, "new");
    // When an empty cell is written, it gets an unchecked mark first.
    EXPECT_EQ(d->GetStored(3, 2), " new");
    EXPECT_EQ(d->CountCheckedElemsInCol(3), 1);
    EXPECT_EQ(d->CountCheckedElemsInRow(1), 1);
    // Inverting also turns empty cells into checked ones. Rows 2, 3 and 4 end up checked and row 1
    // unchecked, which makes 3.
    d->InvertAllCheckmarksOfCol(3);
    EXPECT_EQ(d->GetStored(3, 4), "X"); // empty became checked
    EXPECT_EQ(d->GetStored(3, 1), " again");
    EXPECT_EQ(d->CountCheckedElemsInCol(3), 3);
    d->SetAllCheckmarksOfCol(3, false);
    EXPECT_EQ(d->CountCheckedElemsInCol(3), 0);
    // Turning the flag on and off converts the non-empty cells, silently.
    int changes = 0;
    // changes counts OnCellsChange calls; converting a column fires none.
    d->OnCellsChange = [&](vcl::TObject*) { ++changes; };
    d->SetCheckedCol(1, true);
    EXPECT_EQ(d->GetStored(1, 1), " pear");
    EXPECT_EQ(d->GetElem(1, 1), "pear");
    EXPECT_FALSE(d->GetElemChecked(1, 1));
    d->SetCheckedCol(1, false);
    EXPECT_EQ(d->GetStored(1, 1), "pear");
    EXPECT_EQ(changes, 0);
    // Columns outside the table are no check-box columns.
    d->SetElemChecked(7, 1, true);
    EXPECT_FALSE(d->GetElemChecked(7, 1));
    EXPECT_EQ(d->CountCheckedElemsInCol(0), 0);
    // Fill keeps every check state.
    d->SetElemChecked(3, 2, true);
    // Fill replaces only the visible text of every cell, and each check-box cell keeps its own
    // mark.
    d->Fill("z");
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"z", "z", "z", "z"}));
    EXPECT_EQ(d->GetStored(3, 2), "Xz");
    EXPECT_EQ(d->GetStored(3, 4), " z");
}

TEST_F(DataFixture, ColumnIndexSearchesFromTheLastColumn)
{
    // Columns 2 and 3 now both match "amount" without regard to case; the search runs from the
    // last column, so 3 wins.
    d->SetColName(3, "amount");
    struct Case {
        const char* name;
        bool partial;
        int expected;
    };
    // Partial matching looks for the text anywhere in the name: "am" occurs in all three names, so
    // the last one, 3, is returned, while "Nam" occurs only in column 1.
    for (const Case& c : std::vector<Case>{{"amount", false, 3}, {"AMOUNT", false, 3}, {"moun", true, 3},
                                           {"moun", false, -1}, {"am", true, 3}, {"Nam", true, 1},
                                           {"zzz", true, -1}})
        EXPECT_EQ(d->ColumnIndex(c.name, c.partial), c.expected) << c.name;
}

TEST(RLData, DefaultValuesByColumnFormat)
{
    struct Case {
        const char* format;
        int row;
        const char* expected;
    };
    // The rix forms write the row number: zeros pad it, only the last digits are kept (5678 with 3
    // digits gives 678), and the sign goes before the padding. [h] writes hexadecimal, [f] and [e]
    // write decimals, and [c] gives the first list entry. A leading # and the unknown type [q]
    // give an empty value; any other rest is returned unchanged.
    for (const Case& c : std::vector<Case>{
             {"[i][80]rix3", 7, "007"},
             {"[i][80]rix3", 5678, "678"},
             {"[i]rix3", -7, "-007"},
             {"[i]rix", 42, "2"},             // no digits: 1 digit, the last one kept
             {"[i]RIX 2", 5, "05"},           // any case, blanks before the number
             {"[i]rix+2", 5, "05"},
             {"[h]rix4", 255, "00FF"},
             {"[h]rix0", 255, "F"},
             {"[h]rix99", 255, "000000FF"},   // at most 8 hex digits
             {"[f]rix2", 3, "3.00"},
             {"[e]rix0", 3, "3"},
             {"[f]rix999999999999", 3, "3.000000000000000000"}, // decimals capped at 18
             {"[c:5][120]red|green|blue", 1, "red"},
             {"[l]solo", 1, "solo"},
             {"[#s]abc", 1, ""},
             {"[s]abc", 1, "abc"},
             {"[d dd.MM.yyyy]01.02.2003", 1, "01.02.2003"},
             {"[s]", 1, ""},
             {"[q]abc", 1, ""},
             {"plain text", 1, "plain text"},
             {"[i]12", 1, "12"},
         })
        EXPECT_EQ(CellDefaultValue(c.format, c.row), c.expected) << c.format << " row " << c.row;
    // A huge digit count is cut to the cell's capacity instead of making a
    // gigabyte of zeros.
    const std::string big = CellDefaultValue("[i]rix999999999999999999999", 1);
    // 254 characters is the cell's capacity; the text still ends in the row number 1.
    EXPECT_EQ(big.size(), 254u);
    EXPECT_EQ(big.back(), '1');
    // Passwords: only the length and the characters are known.
    const std::string pwd = CellDefaultValue("[s]$pwd$8", 1);
    EXPECT_EQ(pwd.size(), 8u);
    for (char ch : pwd) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << pwd;
}

TEST(RLData, ColumnFormatsTakenApart)
{
    // In "[#c:5][120]red|green", # marks the column read-only, c is the type, :5 the drop-down
    // count, the second group the width, and the rest the list.
    const TColumnFormat f = ParseColumnFormat("[#c:5][120]red|green");
    EXPECT_TRUE(f.HasTypeGroup);
    EXPECT_EQ(f.Type, 'c');
    EXPECT_TRUE(f.ReadOnly);
    EXPECT_EQ(f.DropDownCount, 5);
    EXPECT_EQ(f.Width, 120);
    EXPECT_EQ(f.Rest, "red|green");
    // A width of 0 or a missing width group both give 200. The text after the type letter in the
    // first group becomes TypeTail.
    const TColumnFormat d = ParseColumnFormat("[dhh:mm][0]x");
    EXPECT_EQ(d.Type, 'd');
    EXPECT_EQ(d.TypeTail, "hh:mm");
    EXPECT_EQ(d.Width, 200);
    EXPECT_EQ(ParseColumnFormat("[s]abc").Width, 200);
    // Without a leading '[' there is no type group, even if a ']' appears later.
    EXPECT_FALSE(ParseColumnFormat("abc]").HasTypeGroup);
}

TEST_F(DataFixture, ClipboardTextLayouts)
{
    struct Case {
        int c1, r1, c2, r2;
        bool headers, tabs;
        std::string expected;
    };
    const std::vector<Case> cases{
        {1, 1, 2, 2, false, true, "pear\t12\nApple\t3\n"},
        {1, 1, 2, 2, true, true, "Name\tAmount\n\npear\t12\nApple\t3\n"},
        // Fixed width: the longest text plus one blank; the check mark counts.
        {1, 1, 3, 2, false, false, "pear  12 yes  \nApple 3       \n"},
        {2, 3, 3, 4, true, false, "Amount Done \n\n100         \n7           \n"},
        // Bounds in any order, cut to the table.
        {2, 2, 1, 1, false, true, "pear\t12\nApple\t3\n"},
        {0, -5, 1, 1, false, true, "pear\n"},
        {1, 4, 1, 2147483647, false, true, "banana\n"},
        {5, 1, 9, 2, true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->BlockText(c.c1, c.r1, c.c2, c.r2, c.headers, c.tabs), c.expected)
            << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
    // A separator string replaces the tab between cells.
    EXPECT_EQ(d->BlockText(1, 1, 2, 2, true, std::string(" | ")), "Name | Amount\n\npear | 12\nApple | 3\n");
    // The clipboard receives the text of the single cell 1,1.
    d->CopyToClipBoard(1, 1, 1, 1, false, true);
    EXPECT_EQ(vcl::Clipboard().GetAsText(), "pear\n");
}

TEST_F(DataFixture, SortingByKeysWithProgressAndUnSort)
{
    std::vector<int> progress;
    // Progress reports rise from 0 to 100.
    d->OnPercentDone = [&](vcl::TObject*, int32_t pc) { progress.push_back(pc); };
    // The arguments are the sort column, the secondary column or -1, and ascending.
    d->Sort(1, -1, true);
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
    EXPECT_EQ(d->GetSortColumn(), 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Numbers sort as text unless the key event pads them.
    d->Sort(2, -1, true);
    EXPECT_EQ(Column(*d, 2), (std::vector<std::string>{"100", "12", "3", "7"}));
    // The key event pads each key to eight characters with leading zeros, so "7" becomes
    // "00000007" and the numbers compare by value.
    d->OnBeforeSortExchange = [](vcl::TObject*, const std::string& in, std::string& out) {
        out = std::string(8 - std::min<std::size_t>(8, in.size()), '0') + in;
    };
    d->Sort(2, -1, false);
    EXPECT_EQ(Column(*d, 2), (std::vector<std::string>{"100", "12", "7", "3"}));
    EXPECT_FALSE(d->GetSortOrder());
    // UnSort restores the first row order, which is kept alongside the sorted one.
    d->UnSort();
    EXPECT_EQ(Column(*d, 1), (std::vector<std::string>{"pear", "Apple", "fig", "banana"}));
    EXPECT_EQ(d->GetSortColumn(), -1);
    // Ties: broken by the secondary column, else the rows keep their order
    // (also descending). Keys longer than eight characters compare whole.
    d->OnBeforeSortExchange = nullptr;
    d->SetNrRows(6);
    const char* k1[] = {"same-prefix-b", "x", "same-prefix-a", "x", "x", "same-prefix-a"};
    const char* k2[] = {"1", "b", "2", "a", "c", "1"};
    for (int r = 1; r <= 6; ++r) {
        d->SetElem(1, r, k1[r - 1]);
        d->SetElem(2, r, k2[r - 1]);
    }
    // The "same-prefix" keys differ only after the eighth character, so their order shows that
    // whole keys are compared. The rows 6 and 3, which share a key, are ordered by column 2 (1
    // before 2).
    d->Sort(1, 2, true);
    EXPECT_EQ(Column(*d, 2), (std::vector<std::string>{"1", "2", "1", "a", "b", "c"}));
    // Descending with no secondary column keeps the tied rows in their current order: the x rows
    // a, b, c, then "1" from -b, then "1" and "2" from -a.
    d->Sort(1, -1, false);
    EXPECT_EQ(Column(*d, 2), (std::vector<std::string>{"a", "b", "c", "1", "1", "2"}));
}

TEST_F(DataFixture, AssignKeepsBothRowOrdersAndSelfAssignIsHarmless)
{
    // Column 0 and the attribute of row 2 (Apple) are set before sorting moves Apple to the top.
    d->SetStored(0, 2, "hidden");
    d->Storage().SetRowAttrib(2, 0x80);
    d->Sort(1, -1, true);
    d->SetComment("c");
    d->SetDataID("id1");
    TRLData copy(nullptr);
    copy.Assign(d.get());
    EXPECT_EQ(Column(copy, 1), Column(*d, 1));
    EXPECT_EQ(copy.GetStored(0, 1), "hidden"); // Apple's row travelled with column 0
    EXPECT_EQ(copy.Storage().GetRowAttrib(1), 0x80);
    EXPECT_EQ(copy.GetSortColumn(), 1);
    EXPECT_EQ(copy.GetComment(), "c");
    EXPECT_TRUE(copy.GetCheckedCol(3));
    copy.UnSort();
    EXPECT_EQ(Column(copy, 1), (std::vector<std::string>{"pear", "Apple", "fig", "banana"}));
    const std::vector<std::string> before = Column(*d, 1);
    // Assigning the object to itself leaves the column unchanged.
    d->Assign(d.get());
    EXPECT_EQ(Column(*d, 1), before);
    vcl::TComponent other(nullptr);
    // A plain component is not a report list, so Assign raises EConvertError.
    EXPECT_THROW(d->Assign(&other), vcl::EConvertError);
}

TEST_F(DataFixture, XmlRoundTripKeepsEverythingWithSpecialCharacters)
{
    d->SetCommonHeader("A <b> & \"c\"");
    d->SetComment("line </comment> & more");
    d->SetColName(2, "Amount </colname>");
    d->SetColumnFormat(2, "[i][80]rix3");
    d->SetElem(1, 2, "<cell>&amp;</cell>");
    d->SetStored(0, 3, "zero column");
    // The table is sorted descending by column 2 with secondary column 1, so the sort state is
    // written too.
    d->Sort(2, 1, false);
    const std::string doc = d->XMLText(true, "My List");
    // The root start tag is on one line with the signature and the id.
    EXPECT_NE(doc.find("<replist sig=\"ZERUZaraz\" vers=\"1.0\" id=\"My List\""), std::string::npos);
    TRLData back(nullptr);
    // The id is matched without regard to case: "my list" reads a document written as "My List".
    ASSERT_TRUE(back.ReadFromXMLString(doc, "my list"));
    EXPECT_EQ(back.GetNrOfColumns(), 3);
    EXPECT_EQ(back.GetNrOfRows(), 4);
    EXPECT_EQ(back.GetCommonHeader(), d->GetCommonHeader());
    EXPECT_EQ(back.GetComment(), d->GetComment());
    EXPECT_EQ(back.GetColName(2), "Amount </colname>");
    EXPECT_EQ(back.GetColumnFormat(2), "[i][80]rix3");
    EXPECT_TRUE(back.GetCheckedCol(3));
    EXPECT_FALSE(back.GetCheckedCol(1));
    EXPECT_EQ(back.GetSortColumn(), 2);
    EXPECT_EQ(back.GetSortColumnSec(), 1);
    EXPECT_FALSE(back.GetSortOrder());
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(back.GetStored(c, r), d->GetStored(c, r)) << c << "," << r;
    // Through a stream too.
    vcl::TMemoryStream ms;
    d->WriteToXMLStream(ms, false, "s");
    ms.SetPosition(0);
    TRLData viaStream(nullptr);
    // Reading through the stream also matches "S" to the written "s".
    EXPECT_TRUE(viaStream.ReadFromXMLStream(ms, "S"));
    EXPECT_EQ(viaStream.GetElem(1, 1), d->GetElem(1, 1));
}

TEST_F(DataFixture, XmlReadersRefuseBadDocumentsAndChangeNothing)
{
    const std::string good = d->XMLText(false, "x");
    const std::string before = d->XMLText(false, "x");
    struct Case {
        std::string name, doc, id;
    };
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        // Replaces the first occurrence of from in the good document.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Each document differs from the good one in one way: a wrong id, no root, no closing tag, an
    // unclosed element, or a count that is out of range or not a number.
    const std::vector<Case> cases{
        {"other id", good, "y"},
        {"no document", "<other sig=\"ZERUZaraz\">", ""},
        {"no end", good.substr(0, good.find("</replist>")), "x"},
        {"open element", replace("</numrows>", ""), "x"},
        {"forged rows", replace("<numrows>4</numrows>", "<numrows>2000000000</numrows>"), "x"},
        {"negative rows", replace("<numrows>4</numrows>", "<numrows>-1</numrows>"), "x"},
        {"no columns", replace("<numcols>3</numcols>", "<numcols>0</numcols>"), "x"},
        {"text count", replace("<numcols>3</numcols>", "<numcols>three</numcols>"), "x"},
        {"huge count", replace("<numcols>3</numcols>", "<numcols>99999999999999</numcols>"), "x"},
    };
    TRLData t(nullptr);
    // t starts as a copy of d, so a read that applied even part of a document would show up as a
    // change in its XML text.
    t.Assign(d.get());
    for (const Case& c : cases) {
        EXPECT_FALSE(t.ReadFromXMLString(c.doc, c.id)) << c.name;
        EXPECT_EQ(t.XMLText(false, "x"), before) << c.name;
    }
    // Cells outside the declared table are left out.
    TRLData u(nullptr);
    // Declaring 2 rows while the document holds 4 still reads; rows 3 and 4 are dropped.
    EXPECT_TRUE(u.ReadFromXMLString(replace("<numrows>4</numrows>", "<numrows>2</numrows>"), "x"));
    EXPECT_EQ(u.GetNrOfRows(), 2);
    EXPECT_EQ(u.GetElem(1, 2), "Apple");
}

TEST(RLData, CheckIfValidReplistFindsTheDocumentLine)
{
    // The root line follows an XML declaration and a comment, and every line ends in CRLF.
    const std::string doc = "<?xml version=\"1.0\"?>\r\n<!-- x -->\r\n<replist sig=\"ZERUZaraz\" vers=\"1.0\" "
                            "id=\"  Stock List \">\r\n<numcols>1</numcols>\r\n</replist>\r\nafter\r\n";
    struct Case {
        const char* id;
        bool found;
    };
    // An empty id matches any document. Otherwise the id must match whole, without regard to case
    // or the blanks around it.
    for (const Case& c : std::vector<Case>{{"", true}, {"stock list", true}, {"STOCK LIST", true}, {"stock", false},
                                           {"other", false}}) {
        vcl::TMemoryStream ms;
        ms.WriteBuffer(doc);
        ms.SetPosition(0);
        EXPECT_EQ(CheckIfValidReplist(ms, c.id), c.found) << c.id;
        if (c.found) {
            // The stream stands after the matching line.
            bool eos = false;
            EXPECT_EQ(PYX_streams::ReadLnStream(ms, eos, 2), "");
            EXPECT_EQ(PYX_streams::ReadLnStream(ms, eos, 2), "<numcols>1</numcols>");
        }
    }
    vcl::TMemoryStream none;
    none.WriteBuffer(std::string("<replist id=\"a\">\n"));
    none.SetPosition(0);
    EXPECT_FALSE(CheckIfValidReplist(none, "")); // no signature
    // Given a path rather than a stream, a missing file raises EInOutError.
    EXPECT_THROW(CheckIfValidReplist("/nonexistent/file.xml", ""), vcl::EInOutError);
}

TEST(RLData, LinesFromAStreamGrowTheTable)
{
    TRLData d(nullptr);
    d.SetNrCols(2);
    d.SetNrRows(1);
    vcl::TMemoryStream ms;
    // CRLF, a lone CR and a lone LF each end a line; the blank fourth line becomes an empty cell,
    // and the last line needs no terminator.
    ms.WriteBuffer(std::string("one\r\ntwo\rthree\n\nfive"));
    ms.SetPosition(0);
    std::vector<int> progress;
    d.OnPercentDone = [&](vcl::TObject*, int32_t pc) { progress.push_back(pc); };
    // Starting at row 0 fills rows 1 to 5 and grows the table from 1 row to 5; the return value is
    // the number of lines read.
    EXPECT_EQ(d.LoadLinesFromStream(2, 0, ms), 5);
    EXPECT_EQ(d.GetNrOfRows(), 5);
    EXPECT_EQ(d.GetElem(2, 1), "one");
    EXPECT_EQ(d.GetElem(2, 3), "three");
    EXPECT_EQ(d.GetElem(2, 4), "");
    EXPECT_EQ(d.GetElem(2, 5), "five");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    ms.SetPosition(0);
    // Column 3 lies outside the two-column table, so nothing is read and the call returns -1.
    EXPECT_EQ(d.LoadLinesFromStream(3, 1, ms), -1);
    // Long lines are cut to the cell's 255 characters.
    vcl::TMemoryStream big;
    big.WriteBuffer(std::string(300, 'a'));
    big.SetPosition(0);
    // Starting at row 7 grows the table from 5 rows to 7.
    EXPECT_EQ(d.LoadLinesFromStream(1, 7, big), 1);
    EXPECT_EQ(d.GetNrOfRows(), 7);
    EXPECT_EQ(d.GetElem(1, 7).size(), 255u);
}

TEST_F(DataFixture, HtmlTableIsEscapedBeforeTheEvent)
{
    d->SetElem(1, 1, "a<b>&\"c\"");
    // \xe4 is a single-byte character; the export writes it as UTF-8.
    d->SetElem(1, 2, "M\xe4rz");
    std::vector<std::string> seen;
    // The event receives each cell already escaped, with its column and row (row 0 for the
    // header). Whatever text it returns is placed in the table without further escaping.
    d->OnBeforeHTMLExport = [&](vcl::TObject*, std::string& t, int32_t c, int32_t r) {
        seen.push_back(std::to_string(c) + "," + std::to_string(r) + ":" + t);
        if (c == 2 && r == 1) t = "<b>" + t + "</b>"; // markup added on purpose stays
    };
    // The row and column bounds are given in reverse. Widths 80 and 0 produce a th with and
    // without a width attribute, and the next two arguments show up as border 1 and cellpadding 2.
    const std::string html = d->HTMLTableText(2, 2, 1, 1, {80, 0}, 1, 2, -1, true, "T<1>", "#ffffff", "Arial");
    EXPECT_NE(html.find("<title>T&lt;1&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<table border=\"1\" cellpadding=\"2\">"), std::string::npos);
    EXPECT_NE(html.find("<tr><th width=\"80\">Name</th><th>Amount</th></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>a&lt;b&gt;&amp;&quot;c&quot;</td><td><b>12</b></td>"), std::string::npos);
    EXPECT_NE(html.find("<td>M\xc3\xa4rz</td>"), std::string::npos); // UTF-8
    EXPECT_EQ(seen.front(), "1,0:Name");
    // seen[2] is the first data cell, after the two header cells.
    EXPECT_EQ(seen[2], "1,1:a&lt;b&gt;&amp;&quot;c&quot;");
    // No script element appears anywhere in the output.
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

} // namespace
