// Structure diagram control: the ring and the chain near a point, and the
// random-search layout optimiser.
#include "molkit/PYX_ChemGrph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vcl/System.h"

namespace PYX_ChemGrph {

using namespace PYX_cstruct;

// Coordinates 1 and 2 are compared with the point directly, so the ring is found in the stored x-y
// plane, not in a turned view.
void TChemGraph::FindRingNextToCursor(double x, double y, RingType& Ring)
{
    Ring = RingType{};
    TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    // The six nearest atoms, nearest first (ties keep the lower number).
    std::array<double, 6> dist;
    std::array<int, 6> atoms{};
    // Atoms whose squared distance is 2e9 or more are never taken; then atoms[0] stays 0 and the
    // empty ring is returned.
    dist.fill(2e9);
    for (int a = 1; a <= n; ++a) {
        const double dx = t.GetCoords(a, 1) - x, dy = t.GetCoords(a, 2) - y;
        const double d = dx * dx + dy * dy;
        // An insertion step into the sorted list: a candidate must beat the current sixth, then
        // slides up past every larger distance. Strict comparisons keep the earlier (lower) atom
        // ahead on ties.
        if (!(d < dist[5])) continue;
        std::size_t i = 5;
        while (i > 0 && d < dist[i - 1]) {
            dist[i] = dist[i - 1];
            atoms[i] = atoms[i - 1];
            --i;
        }
        dist[i] = d;
        atoms[i] = a;
    }
    if (atoms[0] == 0) return;
    RingListType first, rings, collected;
    t.FindShortestRings(atoms[0], first);
    // With no ring, or a single ring, through the nearest atom, that answer stands and the other
    // five atoms are not consulted.
    if (first.Count < 2) {
        if (first.Count == 1) Ring = first.Rings[0];
        return;
    }
    collected.Count = 0;
    collected.Truncated = false;
    // Rings of all six nearest atoms are gathered without duplicates, up to MaxRings; unused slots
    // hold 0 and are skipped.
    for (int a : atoms) {
        if (a == 0) continue;
        t.FindShortestRings(a, rings);
        for (int r = 0; r < rings.Count && collected.Count < MaxRings; ++r)
            if (!RingInRingList(rings.Rings[std::size_t(r)], collected))
                collected.Rings[std::size_t(collected.Count++)] = rings.Rings[std::size_t(r)];
    }
    double best = 0;
    int bestIdx = -1;
    for (int r = 0; r < collected.Count; ++r) {
        const RingType& ring = collected.Rings[std::size_t(r)];
        double sum = 0;
        for (int k = 0; k < ring.Size; ++k) {
            const int a = ring.Atoms[std::size_t(k)];
            // The score is a sum over the ring's atoms of their city-block distances to the point,
            // so for equal nearness a smaller ring scores lower; the first ring collected wins
            // ties.
            sum += std::fabs(t.GetCoords(a, 1) - x) + std::fabs(t.GetCoords(a, 2) - y);
        }
        if (bestIdx < 0 || sum < best) {
            best = sum;
            bestIdx = r;
        }
    }
    if (bestIdx >= 0) Ring = collected.Rings[std::size_t(bestIdx)];
}

int TChemGraph::FindChainNexttoCursor(double x, double y, AtListType& List) const
{
    List.Count = 0;
    const TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    int start = 0;
    double best = 0;
    for (int a = 1; a <= n; ++a) {
        // Only atoms with at most two bonds can start a chain; the strict comparison below keeps
        // the lower number on ties.
        if (t.GetNBonds(a) > 2) continue;
        const double dx = t.GetCoords(a, 1) - x, dy = t.GetCoords(a, 2) - y;
        const double d = dx * dx + dy * dy;
        if (start == 0 || d < best) {
            start = a;
            best = d;
        }
    }
    if (start == 0) return 0;
    // Shared by both walks, so the second walk stops at atoms the first already took; on a ring of
    // two-bonded atoms the first walk goes round and the second adds nothing.
    std::vector<bool> listed(std::size_t(n) + 1, false);
    listed[std::size_t(start)] = true;
    // One direction: from start over its neighbour in slot k, on through atoms
    // with exactly two bonds; the first other atom ends it (and is included).
    // An atom already listed (a closed ring) ends it before being repeated.
    auto walk = [&](int k) {
        std::vector<int> path;
        int prev = start, cur = t.GetConnTo(start, k);
        while (cur != 0 && !listed[std::size_t(cur)]) {
            path.push_back(cur);
            listed[std::size_t(cur)] = true;
            if (t.GetNBonds(cur) != 2) break;
            const int c1 = t.GetConnTo(cur, 1), c2 = t.GetConnTo(cur, 2);
            // Of the two neighbours, the one not just come from is next; this needs the two bonds
            // in slots 1 and 2.
            const int next = c1 == prev ? c2 : c1;
            prev = cur;
            cur = next;
        }
        return path;
    };
    const std::vector<int> one = walk(1);
    const std::vector<int> two = walk(2);
    // The first walk is reversed so the chain reads end-of-walk-one, start, walk two. If the left
    // end lies further right than the right end, the whole chain is flipped; atoms beyond MaxAtoms
    // are cut off.
    std::vector<int> chain(one.rbegin(), one.rend());
    chain.push_back(start);
    chain.insert(chain.end(), two.begin(), two.end());
    if (t.GetCoords(chain.front(), 1) > t.GetCoords(chain.back(), 1)) std::reverse(chain.begin(), chain.end());
    for (int a : chain) {
        if (List.Count >= MaxAtoms) break;
        List.Atoms[std::size_t(List.Count++)] = a;
    }
    return List.Count;
}

double TChemGraph::LayoutScore(int BondLen) const noexcept
{
    const TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    // L2 is about the square root of 3 times L, the distance between the outer atoms of two bonds
    // of length L meeting at 120 degrees: for L = 30 it is 51.96.
    const double L = BondLen, L2 = 1.732 * BondLen;
    // Distances include z, though the optimiser moves only x and y.
    auto d3 = [&](int i, int j) {
        const double dx = double(t.GetCoords(i, 1)) - t.GetCoords(j, 1);
        const double dy = double(t.GetCoords(i, 2)) - t.GetCoords(j, 2);
        const double dz = double(t.GetCoords(i, 3)) - t.GetCoords(j, 3);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    double score = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const double d = d3(i, j);
            // Unbonded pairs add their distance, pushing atoms apart; a bond loses half the square
            // of its error, so a bond of 33 with L = 30 costs 4.5.
            if (t.CheckConnect(i, j) == 0) {
                score += d;
                continue;
            }
            score -= (d - L) * (d - L) / 2;
            // The other neighbours of each end, seen from the far end: at the
            // distance of a 120-degree angle.
            for (int s = 1; s <= MaxConn; ++s) {
                const int k = t.GetConnTo(i, s);
                // Neighbour slots are read up to the first empty one, so they must be packed from
                // slot 1.
                if (k == 0) break;
                if (k == j || k > n) continue;
                const double e = d3(j, k) - L2;
                score -= e * e / 2;
            }
            for (int s = 1; s <= MaxConn; ++s) {
                const int k = t.GetConnTo(j, s);
                if (k == 0) break;
                if (k == i || k > n) continue;
                const double e = d3(i, k) - L2;
                score -= e * e / 2;
            }
        }
    return score;
}

void TChemGraph::OptimizeMolShape(int BondLen)
{
    TCTab& t = *structure_;
    const int n = t.GetNumAtoms();
    // Each step recomputes the full score over all atom pairs and their neighbours.
    if (n == 0 || BondLen < 1) return;
    double best = LayoutScore(BondLen);
    // Moves span -L .. L-1 (twice L must stay a valid random range).
    const int span = std::min(BondLen, 1 << 29);
    const int steps = 100 * n;
    for (int i = 1; i <= steps; ++i) {
        // The moves shrink from 1.1 bond lengths to 0.1 over the search.
        const double f = 1.1 - double(i) / (100.0 * n);
        struct Moved {
            int atom;
            float x, y;
        };
        std::array<Moved, 2> moved{};
        // Odd steps move one atom, even steps two, so pairs of atoms can move together.
        const int count = (i % 2 == 0) ? 2 : 1;
        for (int m = 0; m < count; ++m) {
            const int a = vcl::Random(n) + 1;
            const int dx = vcl::Random(2 * span) - span;
            const int dy = vcl::Random(2 * span) - span;
            const float x = t.GetCoords(a, 1), y = t.GetCoords(a, 2);
            moved[std::size_t(m)] = {a, x, y};
            t.SetCoords(a, 1, float(x + dx * f));
            t.SetCoords(a, 2, float(y + dy * f));
        }
        const double score = LayoutScore(BondLen);
        // Equal scores are kept too, so the layout may drift while the score stays level.
        if (score >= best) {
            best = score;
            continue;
        }
        // Back to the best layout, last move undone first (both moves may
        // have taken the same atom).
        for (int m = count - 1; m >= 0; --m) {
            const Moved& mv = moved[std::size_t(m)];
            t.SetCoords(mv.atom, 1, mv.x);
            t.SetCoords(mv.atom, 2, mv.y);
        }
    }
}

} // namespace PYX_ChemGrph
