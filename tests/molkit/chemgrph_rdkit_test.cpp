// Every structure of the SD files that RDKit's data package installs
// (/usr/share/RDKit) drawn at three sizes: no crash, no two labels overlap,
// every bond keeps a visible line. Skipped where the package is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "molkit/PYX_ChemGrph.h"
#include "vcl/Streams.h"

using namespace PYX_ChemGrph;
using namespace PYX_cstruct;

namespace {

// Collects every regular file with the extension ".sdf" anywhere under the root. If the root is
// not a directory, the result is empty. The error_code overloads stop the walk at the first error
// instead of throwing. Sorting the paths makes the drawing order and the printed totals repeat
// from run to run.
std::vector<std::string> SdFiles()
{
    std::vector<std::string> files;
    const std::filesystem::path root = "/usr/share/RDKit";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return files;
    // The loop ends once increment sets ec, so an unreadable subdirectory ends the walk early
    // instead of failing the test.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".sdf") files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(ChemGraphRdkitData, EveryStructureDrawsWithoutOverlapsAtThreeSizes)
{
    const std::vector<std::string> files = SdFiles();
    if (files.empty()) GTEST_SKIP() << "no SD files under /usr/share/RDKit (package rdkit-data)";
    struct Size {
        int w, h;
        TCGDispMode mode;
    };
    // These are four entries, matching the four counters in droppedAt and diagramsWithDrops.
    const Size sizes[] = {{120, 90, dmHeteroOnly}, {300, 300, dmHeteroOnly}, {800, 600, dmHeteroOnly},
                          {300, 300, dmAllAtoms}};
    // The tables first, then size by size (one picture buffer per size).
    struct Rec {
        std::string file;
        int record;
        std::unique_ptr<TCTab> table;
    };
    std::vector<Rec> recs;
    int skipped = 0;
    for (const std::string& file : files) {
        vcl::TFileStream s(file, vcl::fmOpenRead);
        TPropArray props;
        // The record number counts from 1 and only appears in failure messages.
        for (int record = 1;; ++record) {
            auto t = std::make_unique<TCTab>(nullptr);
            const bool ok = t->ReadFromMDLSDStream(s, props);
            // End of file is checked before ok, so the final empty read is never counted as
            // skipped.
            if (t->GetReadStatus() == rsEndOfFile) break;
            // Doubtful reads are still drawn. Any other failed record is counted, and reading goes
            // on with the next record of the same stream.
            if (!ok && t->GetReadStatus() != rsDoubtful) {
                ++skipped; // more atoms than a table holds, and the like
                continue;
            }
            recs.push_back({file, record, std::move(t)});
        }
    }
    TChemGraph g(nullptr);
    // A bond limit of 0 sets no cap on bond length, so each fit fills the control.
    g.SetMaxBondLeng(0);
    vcl::TBitmap pic;
    int drawn = 0, dropped = 0;
    int droppedAt[4] = {0, 0, 0, 0}, diagramsWithDrops[4] = {0, 0, 0, 0};
    for (int zi = 0; zi < 4; ++zi) {
        const Size& z = sizes[zi];
        g.SetBounds(0, 0, z.w, z.h);
        g.SetDisplayMode(z.mode);
        for (const Rec& r : recs) {
            // Each record is copied into the graph, so the stored tables stay unchanged for the
            // next size.
            g.Structure().CopyFrom(*r.table);
            g.RenderTo(pic);
            const TDiagramLayout& L = g.GetLastLayout();
            // ASSERT stops the test here, because a zero scale means nothing was drawn and the
            // layout checks would mean nothing.
            ASSERT_GT(g.GetDrawScale(), 0) << r.file << " record " << r.record;
            EXPECT_FALSE(L.LabelsOverlap()) << r.file << " record " << r.record << " at " << z.w << "x" << z.h;
            EXPECT_GE(L.ShortestBond(), MinVisibleBond) << r.file << " record " << r.record << " at " << z.w << "x" << z.h;
            dropped += L.DroppedLabels;
            droppedAt[zi] += L.DroppedLabels;
            diagramsWithDrops[zi] += L.DroppedLabels > 0 ? 1 : 0;
            ++drawn;
        }
    }
    std::printf("%zu files, %d diagrams drawn, %d records not readable, %d labels left out\n", files.size(), drawn,
                skipped, dropped);
    for (int zi = 0; zi < 4; ++zi)
        std::printf("  %dx%d %s: %d labels left out in %d diagrams\n", sizes[zi].w, sizes[zi].h,
                    sizes[zi].mode == dmAllAtoms ? "all atoms" : "heteroatoms", droppedAt[zi], diagramsWithDrops[zi]);
    // Requiring more than 1000 diagrams catches a data tree that was found but yielded almost
    // nothing readable.
    EXPECT_GT(drawn, 1000);
}
