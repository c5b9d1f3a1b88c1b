// Gallery page of the report list: the records of the sample structure file
// with their data items, sorted by a header click, rows marked, a check-box
// column and a shaded band pattern; in the window mode the list sorts on
// header clicks, selects rows with Shift and Ctrl, toggles the check boxes,
// edits names in place and opens the row editor on a double click.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gallery.h"
#include "molkit/PYX_cstruct.h"
#include "vcl/Clipboard.h"
#include "vcl/Forms.h"
#include "vcl/Streams.h"
#include "vcl/TestHooks.h"
#include "widgetkit/PYX_replist.h"

using namespace PYX_replist;

namespace {

const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

struct Record {
    std::string name;
    PYX_cstruct::TSDDataItems items;
};

std::vector<Record> SampleRecords()
{
    std::vector<Record> out;
    try {
        vcl::TFileStream s((kData / "sample.sdf").string(), vcl::fmOpenRead);
        PYX_cstruct::TPropArray props;
        for (;;) {
            PYX_cstruct::TCTab t(nullptr);
            Record r;
            const bool ok = t.ReadFromMDLSDStream(s, props, &r.items);
            if (t.GetReadStatus() == PYX_cstruct::rsEndOfFile) break;
            if (!ok && t.GetReadStatus() != PYX_cstruct::rsDoubtful) continue;
            r.name = t.GetStrucName();
            out.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        gallery::Print(std::string("cannot read the sample records: ") + e.what());
    }
    return out;
}

// Numbers sort by value: a number becomes a fixed-width key that orders as
// text; other texts (an empty cell) sort before all numbers.
void NumericKey(vcl::TObject*, const std::string& in, std::string& out)
{
    char* end = nullptr;
    const double v = std::strtod(in.c_str(), &end);
    if (in.empty() || end == in.c_str() || *end != 0) {
        out = "!" + in;
        return;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%020.6f", v + 1e9);
    out = buf;
}

// Columns: record, name, CAS number, melting and boiling point, SMILES and a
// check-box column "liquid" (liquid at 25 degrees).
TReportListView* Place(vcl::TWinControl& host)
{
    const std::vector<Record> recs = SampleRecords();
    auto* v = new TReportListView(&host);
    v->SetParent(&host);
    v->SetBounds(10, 10, 1040, 600);
    const char* names[] = {"Record", "Name", "CAS RN", "Melting point", "Boiling point", "SMILES", "Liquid"};
    const int widths[] = {60, 170, 110, 110, 110, 250, 80};
    v->SetNrCols(7);
    v->SetNrRows(static_cast<int32_t>(recs.size()));
    for (int c = 1; c <= 7; ++c) {
        v->SetColName(c, names[c - 1]);
        v->SetColWidths(c, widths[c - 1]);
    }
    v->SetColumnFormat(1, "[#i][80]rix1");
    v->SetColumnFormat(2, "[s][200]");
    v->SetColumnFormat(3, "[s][120]");
    v->SetColumnFormat(4, "[f][100]");
    v->SetColumnFormat(5, "[f][100]");
    v->SetColumnFormat(6, "[s][300]");
    v->SetCheckedCol(7, true);
    for (int c : {1, 4, 5}) v->SetColAlignment(c, vcl::taRightJustify);
    v->SetColumnEditable(2, true);
    v->SetCommonHeader("Sample compounds (" + std::to_string(recs.size()) + " records of sample.sdf)");
    v->SetComHdVis(true);
    v->SetColPattern(2);
    v->SetRowSelectMode(2);
    v->SetEmptyMsg("no records");
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const int32_t r = static_cast<int32_t>(i) + 1;
        v->SetElem(1, r, std::to_string(r));
        v->SetElem(2, r, recs[i].name);
        double melt = 0;
        bool hasMelt = false;
        for (const PYX_cstruct::TSDDataItem& d : recs[i].items) {
            const int c = d.Name == "CAS_RN" ? 3 : d.Name == "MELTP" ? 4 : d.Name == "BOILP" ? 5 : d.Name == "SMILES" ? 6 : 0;
            if (c) v->SetElem(c, r, d.Value);
            if (c == 4) {
                char* end = nullptr;
                melt = std::strtod(d.Value.c_str(), &end);
                hasMelt = end != d.Value.c_str();
            }
        }
        double boil = 1e9;
        {
            const std::string b = v->GetElem(5, r);
            char* end = nullptr;
            const double x = std::strtod(b.c_str(), &end);
            if (end != b.c_str()) boil = x;
        }
        v->SetElemChecked(7, r, hasMelt && melt < 25 && boil > 25);
    }
    v->SetAutoAdvance(true);
    // Numeric columns sort by value, the others as text.
    v->OnBeforeSortExchange = [v](vcl::TObject* s, const std::string& in, std::string& out) {
        const int col = v->Data().GetSortColumn();
        if (col == 1 || col == 4 || col == 5) NumericKey(s, in, out);
    };
    // A double click on a record opens the row editor.
    v->OnDblClick = [v](vcl::TObject*) {
        if (v->HasSelection() && v->GetRow() >= v->CountHeadRows())
            v->EditRowEntries(v->GetRow() - v->CountHeadRows() + 1, 200, 120);
    };
    return v;
}

void RenderReports(const std::filesystem::path& dir)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 1060, 620);
    TReportListView* v = Place(form);
    form.PaintPending();
    // A click on the boiling point header sorts descending (the first click
    // of a header does); then two records are marked with Ctrl.
    const vcl::TRect hd = v->CellRect(4, 1);
    vcl::test::Click(*v, (hd.Left + hd.Right) / 2, (hd.Top + hd.Bottom) / 2);
    vcl::test::Advance(1000);
    const vcl::TRect r3 = v->CellRect(1, v->CountHeadRows() + 2);
    vcl::test::Click(*v, r3.Left + 10, r3.Top + 5);
    vcl::test::Advance(1000);
    const vcl::TRect r5 = v->CellRect(1, v->CountHeadRows() + 4);
    vcl::test::Click(*v, r5.Left + 10, r5.Top + 5, vcl::mbLeft, {vcl::ssCtrl});
    v->SetHighLightRow(8);
    form.PaintPending();
    gallery::Wrote(form.BackBuffer(), dir, "reports.png",
                   "report list of the sample compounds sorted by boiling point (descending), two records\n"
                   "    marked, a highlighted row, bands of two rows and a check-box column");
    gallery::Print("The three highest boiling compounds, as the clipboard copy writes them:");
    v->CopyToClipBoard(2, 1, 5, 3, true, false);
    gallery::Print(vcl::Clipboard().GetAsText());
}

void BuildReports(vcl::TWinControl& host) { Place(host); }

const gallery::Registrar reportsPage({"60 Reports", RenderReports, BuildReports});

} // namespace
