// The geographic database component: keeping the sorted indexes, the
// searches on them, the name and area searches and the texts of positions.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <numeric>

#include "mapkit/PYX_GeoDB.h"
#include "mapkit/internal/GeoDBState.h"
#include "numkit/numkit.h"
#include "vcl/Cp1252.h"

namespace PYX_GeoDB {

using namespace detail;

namespace {

// Caps the items in each leaf and the children of each inner node, so it also sets the packing
// width in BuildTree and the size of the search stack in SearchArea.
constexpr uint32_t TreeFanout = 16; // items per leaf, children per inner node

// Both comparators look only at the key, so records with equal keys count as equivalent;
// upper_bound, stable_sort and merge then decide where equal keys go.
bool LessLL(const TIxLLRec& a, const TIxLLRec& b) noexcept { return a.Value < b.Value; }
bool LessID(const TIxItemIDRec& a, const TIxItemIDRec& b) noexcept { return a.ItemID < b.ItemID; }

// Strips only the space character, not tabs or other blanks; for example "  AB " gives "AB", and
// an all-space input gives an empty string.
std::string TrimSpaces(std::string_view S)
{
    size_t a = 0, b = S.size();
    while (a < b && S[a] == ' ') ++a;
    while (b > a && S[b - 1] == ' ') --b;
    return std::string(S.substr(a, b - a));
}

// Upper-cases byte by byte through the single-byte code page mapping, so each byte is converted on
// its own.
std::string Upper(std::string S)
{
    for (char& c : S) c = static_cast<char>(vcl::AnsiUpper(static_cast<unsigned char>(c)));
    return S;
}

// B holds {LatLow, LatHigh, LongLow, LongHigh}. The test is a closed overlap, so touching edges
// count: a box with latitudes 10..20 meets a query with south 20 and north 30.
bool Meets(const std::array<float, 4>& B, float S, float N, float W, float E) noexcept
{
    return B[0] <= N && B[1] >= S && B[2] <= E && B[3] >= W;
}

} // namespace

// ---------------------------------------------------------------------------
// Index maintenance

// Entries added under LazyWrite are merged in before any use: one by one
// when they are few, by a rebuild when they are many.
void TGeoDB::EnsureSorted() const
{
    std::vector<int32_t>& pending = ix_->Pending;
    if (pending.empty()) return;
    // Rebuild when pending records exceed one eighth of the identifier index: with 80 indexed
    // records, 11 pending takes the merge path (88 > 80), while 10 pending are inserted one by one
    // (80 is not > 80).
    if (pending.size() * 8 > ix_->Id.Size()) {
        // Many: sort them (stably, so equal keys keep their order) and merge
        // them in after the records with equal keys.
        auto mergeIn = [&](auto& ix, auto rec, auto less) {
            using R = decltype(rec(0));
            std::vector<R> add;
            add.reserve(pending.size());
            for (int32_t r : pending) add.push_back(rec(r));
            std::stable_sort(add.begin(), add.end(), less);
            std::vector<R> all = ix.ToVector();
            std::vector<R> out;
            out.reserve(all.size() + add.size());
            // On equal keys std::merge takes from the existing records first, so new records land
            // after old ones with the same key.
            std::merge(all.begin(), all.end(), add.begin(), add.end(), std::back_inserter(out), less);
            ix.Assign(out);
        };
        // Record indexes in the indexes are 0-based, one less than the entry numbers callers use.
        mergeIn(ix_->Id, [&](int32_t r) { return TIxItemIDRec{sum_[static_cast<size_t>(r)].ItemID, r}; }, LessID);
        // Each of the four latitude/longitude indexes is keyed by its own edge of the box, taken
        // from BoxKey with the same w.
        for (int w = 0; w < 4; ++w)
            mergeIn(ix_->LL[static_cast<size_t>(w)],
                    [&](int32_t r) { return TIxLLRec{BoxKey(sum_[static_cast<size_t>(r)], w), r}; }, LessLL);
        // Clearing the list makes further calls return at once until more entries are deferred.
        pending.clear();
        return;
    }
    for (int32_t r : pending) {
        const TgdbData& d = sum_[static_cast<size_t>(r)];
        ix_->Id.Insert({d.ItemID, r});
        for (int w = 0; w < 4; ++w) ix_->LL[static_cast<size_t>(w)].Insert({BoxKey(d, w), r});
    }
    pending.clear();
}

// Precondition: Arr has already grown by one, and its last slot is free. For [1,3,5,x] and 4, pos
// points at 5; 5 moves into the last slot and 4 is written, giving [1,3,4,5]. An empty array is
// left untouched.
void TGeoDB::SortIxInto(TIxLLRecArray& Arr, const TIxLLRec& Rec)
{
    if (Arr.empty()) return;
    auto end = Arr.end() - 1;
    auto pos = std::upper_bound(Arr.begin(), end, Rec, LessLL);
    std::move_backward(pos, end, Arr.end());
    *pos = Rec;
}

void TGeoDB::SortIxItemIDInto(TIxItemIDRecArray& Arr, const TIxItemIDRec& Rec)
{
    if (Arr.empty()) return;
    auto end = Arr.end() - 1;
    auto pos = std::upper_bound(Arr.begin(), end, Rec, LessID);
    std::move_backward(pos, end, Arr.end());
    *pos = Rec;
}

// Entry is 1-based. Pending records are merged first so the new records go into fully sorted
// indexes. The area tree is then marked out of date.
void TGeoDB::InsertIntoIndex(int32_t Entry, const TgdbData& Data)
{
    Materialize();
    EnsureSorted();
    ix_->Id.Insert({Data.ItemID, Entry - 1});
    for (int w = 0; w < 4; ++w) ix_->LL[static_cast<size_t>(w)].Insert({BoxKey(Data, w), Entry - 1});
    InvalidateTree();
}

void TGeoDB::RemoveIndexEntries(int32_t Entry)
{
    Materialize();
    EnsureSorted();
    const int32_t rec = Entry - 1;
    // The entry's records are found by their keys when the summary record
    // still holds them, otherwise by a scan.
    const TgdbData* d = Entry >= 1 && Entry <= GetNumEntries() ? &sum_[static_cast<size_t>(rec)] : nullptr;
    {
        size_t p = d ? ix_->Id.Find(d->ItemID, rec) : TIdIndex::npos;
        // Falls back to a scan when the key lookup misses, as happens when the summary no longer
        // holds the key under which the record was indexed; if neither finds it, nothing is
        // erased.
        if (p == TIdIndex::npos) p = ix_->Id.FindByScan(rec);
        if (p != TIdIndex::npos) ix_->Id.EraseAt(p);
    }
    for (int w = 0; w < 4; ++w) {
        TLLIndex& ix = ix_->LL[static_cast<size_t>(w)];
        size_t p = d ? ix.Find(BoxKey(*d, w), rec) : TLLIndex::npos;
        if (p == TLLIndex::npos) p = ix.FindByScan(rec);
        if (p != TLLIndex::npos) ix.EraseAt(p);
    }
    InvalidateTree();
}

void TGeoDB::RecalcIndexes()
{
    // Does nothing on a closed database. Under lazy writing the rebuilt indexes are left unsaved.
    if (!IsOpen()) return;
    Materialize();
    RebuildIndexes();
    if (!lazyWrite_) SaveUnsavedIndexes();
}

// ---------------------------------------------------------------------------
// Searches on the indexes

int32_t TGeoDB::GetClosestLatLowIx(double Value) const
{
    Materialize();
    EnsureSorted();
    // Returns the 1-based position of the first record whose key is not below Value, which is one
    // past the index size when every key is smaller. Value is first narrowed to float, as the keys
    // are.
    return static_cast<int32_t>(ix_->LL[0].LowerBound(static_cast<float>(Value))) + 1;
}
int32_t TGeoDB::GetClosestLatHighIx(double Value) const
{
    Materialize();
    EnsureSorted();
    return static_cast<int32_t>(ix_->LL[1].LowerBound(static_cast<float>(Value))) + 1;
}
int32_t TGeoDB::GetClosestLongLowIx(double Value) const
{
    Materialize();
    EnsureSorted();
    return static_cast<int32_t>(ix_->LL[2].LowerBound(static_cast<float>(Value))) + 1;
}
int32_t TGeoDB::GetClosestLongHighIx(double Value) const
{
    Materialize();
    EnsureSorted();
    return static_cast<int32_t>(ix_->LL[3].LowerBound(static_cast<float>(Value))) + 1;
}
int32_t TGeoDB::GetClosestItemIDIx(int32_t ItemID) const
{
    Materialize();
    EnsureSorted();
    // Same rule on the identifier index, without any narrowing.
    return static_cast<int32_t>(ix_->Id.LowerBound(ItemID)) + 1;
}

int32_t TGeoDB::SearchForItemID(int32_t ItemID) const
{
    // An empty summary with a reader's view means records were never loaded, so the raw identifier
    // index is searched in place; each record holds the identifier at offset 0 and the record
    // index at offset 4.
    if (view_ && sum_.empty()) {
        // Straight from the reader's view of the identifier index.
        size_t lo = 0, hi = static_cast<size_t>(view_->N);
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            // Lower-bound search: lo ends at the first record whose identifier is not below
            // ItemID.
            if (static_cast<int32_t>(LoadU32(view_->Ids + mid * IxRecSize)) < ItemID) lo = mid + 1;
            else hi = mid;
        }
        // Returns 0 when the identifier is absent; otherwise the stored record index plus one.
        if (lo == view_->N || static_cast<int32_t>(LoadU32(view_->Ids + lo * IxRecSize)) != ItemID) return 0;
        return static_cast<int32_t>(LoadU32(view_->Ids + lo * IxRecSize + 4)) + 1;
    }
    EnsureSorted();
    const size_t p = ix_->Id.LowerBound(ItemID);
    if (p >= ix_->Id.Size()) return 0;
    const TIxItemIDRec& r = ix_->Id.At(p);
    // With duplicate identifiers this gives the first one in index order.
    return r.ItemID == ItemID ? r.RecIndex + 1 : 0;
}

// ---------------------------------------------------------------------------
// Name search

int32_t TGeoDB::SearchData(const TgdbName& Name, TgdbItem Kind, int32_t StartEntry, uint8_t Mode) const
{
    // Spaces are trimmed and case is folded on both sides, so "  oslo" matches a stored "OSLO".
    const std::string want = Upper(TrimSpaces(Name));
    const bool view = view_ && sum_.empty();
    // A StartEntry below 1 starts at 1. The result is the first matching entry (1-based), or 0
    // when none matches, so a caller can continue from the hit plus one.
    for (int32_t e = std::max(StartEntry, 1); e <= GetNumEntries(); ++e) {
        // A reader's view is read in place: the kind, then the name.
        TgdbItem kind;
        std::string_view raw;
        if (view) {
            // In a view record the name length is the byte at offset 4, the name starts at offset
            // 5 and is clipped to GdbNameRoom, and the kind is the byte at offset 108.
            const uint8_t* r = view_->Sums + static_cast<uint64_t>(e - 1) * SumRecSize;
            kind = static_cast<TgdbItem>(r[108]);
            raw = std::string_view(reinterpret_cast<const char*>(r + 5), std::min<size_t>(r[4], GdbNameRoom));
        } else {
            const TgdbData& d = sum_[static_cast<size_t>(e - 1)];
            kind = d.Kind;
            raw = d.Name;
        }
        if (Kind != gitUndefined && kind != Kind) continue;
        const std::string name = Upper(TrimSpaces(raw));
        bool hit;
        // Mode 1 is a prefix match and mode 2 a substring match; any other value needs equality.
        // An empty search text matches every name in modes 1 and 2 but only blank names otherwise.
        switch (Mode) {
        case 1: hit = name.compare(0, want.size(), want) == 0; break;
        case 2: hit = name.find(want) != std::string::npos; break;
        default: hit = name == want; break;
        }
        if (hit) return e;
    }
    return 0;
}

// Exact match on any kind, starting from the first entry.
int32_t TGeoDB::SearchData(const TgdbName& Name) const { return SearchData(Name, gitUndefined, 1, 0); }

// ---------------------------------------------------------------------------
// Area search

// A packed tree over the boxes: items are ordered in slices by latitude and
// within them by longitude, then cut into leaves of TreeFanout items; the
// same packing groups each level's nodes into the level above.
void TGeoDB::BuildTree() const
{
    const size_t n = sum_.size();
    struct TBoxed {
        std::array<float, 4> Box;
        uint32_t Id;
    };
    auto pack = [](std::vector<TBoxed>& v) {
        // Packing sizes: 1000 items give 63 groups, ceil(sqrt 63) = 8 slices, and ceil(63/8)*16 =
        // 128 items per slice. Because the slice size is a multiple of TreeFanout, no leaf spans
        // two slices.
        const size_t groups = (v.size() + TreeFanout - 1) / TreeFanout;
        const size_t slices = std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(double(groups)))));
        const size_t perSlice = slices == 0 ? v.size() : ((groups + slices - 1) / slices) * TreeFanout;
        // Sums of the two edges stand for centres; twice the centre orders the same way.
        auto latC = [](const TBoxed& a) { return a.Box[0] + a.Box[1]; };
        auto longC = [](const TBoxed& a) { return a.Box[2] + a.Box[3]; };
        std::sort(v.begin(), v.end(), [&](const TBoxed& a, const TBoxed& b) { return latC(a) < latC(b); });
        for (size_t s = 0; s < v.size(); s += perSlice) {
            auto e = v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), s + perSlice));
            std::sort(v.begin() + static_cast<std::ptrdiff_t>(s), e,
                      [&](const TBoxed& a, const TBoxed& b) { return longC(a) < longC(b); });
        }
    };
    auto group = [](const std::vector<TBoxed>& v, std::vector<TNode>& out) {
        for (size_t s = 0; s < v.size(); s += TreeFanout) {
            const size_t e = std::min(v.size(), s + TreeFanout);
            // First and Count are relative to v. For leaves they index treeItems_ and treeBoxes_,
            // which are filled in this packed order.
            TNode nd{v[s].Box[0], v[s].Box[1], v[s].Box[2], v[s].Box[3], static_cast<uint32_t>(s),
                     static_cast<uint32_t>(e - s)};
            for (size_t k = s + 1; k < e; ++k) {
                nd.LatLow = std::min(nd.LatLow, v[k].Box[0]);
                nd.LatHigh = std::max(nd.LatHigh, v[k].Box[1]);
                nd.LongLow = std::min(nd.LongLow, v[k].Box[2]);
                nd.LongHigh = std::max(nd.LongHigh, v[k].Box[3]);
            }
            out.push_back(nd);
        }
    };

    tree_.clear();
    treeLevels_.clear();
    std::vector<TBoxed> items(n);
    for (size_t e = 0; e < n; ++e) {
        const TgdbData& d = sum_[e];
        items[e] = {{d.LatLow, d.LatHigh, d.LongLow, d.LongHigh}, static_cast<uint32_t>(e)};
    }
    pack(items);
    treeItems_.resize(n);
    treeBoxes_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        treeItems_[k] = static_cast<int32_t>(items[k].Id);
        treeBoxes_[k] = items[k].Box;
    }
    // treeLevels_ records where each level starts in tree_; the leaves start at 0.
    treeLevels_.push_back(0);
    group(items, tree_);
    // Upper levels until one root remains; children of a level-L node are
    // nodes of level L-1, addressed absolutely.
    while (tree_.size() - treeLevels_.back() > 1) {
        const size_t from = treeLevels_.back(), to = tree_.size();
        std::vector<TBoxed> nodes(to - from);
        for (size_t k = from; k < to; ++k)
            nodes[k - from] = {{tree_[k].LatLow, tree_[k].LatHigh, tree_[k].LongLow, tree_[k].LongHigh},
                               static_cast<uint32_t>(k)};
        // Id keeps each node's old absolute index, so the level can be rewritten in its packed
        // order below.
        pack(nodes);
        // Reorder the level so that groups are consecutive.
        std::vector<TNode> level(to - from);
        for (size_t k = 0; k < nodes.size(); ++k) level[k] = tree_[nodes[k].Id];
        std::copy(level.begin(), level.end(), tree_.begin() + static_cast<std::ptrdiff_t>(from));
        std::vector<TNode> up;
        // After the rewrite, the nodes' positions replace their old ones, so the parents built
        // next point at the reordered children.
        for (size_t k = 0; k < nodes.size(); ++k) nodes[k].Id = static_cast<uint32_t>(from + k);
        group(nodes, up);
        // group gives offsets within the level; adding from makes them absolute indexes into
        // tree_.
        for (TNode& u : up) u.First += static_cast<uint32_t>(from);
        treeLevels_.push_back(to);
        tree_.insert(tree_.end(), up.begin(), up.end());
    }
    treeValid_ = true;
    // A fresh tree resets the scan work counted while the tree was out of date.
    staleWork_ = 0;
}

void TGeoDB::SearchArea(double LatLow, double LatHigh, double LongLow, double LongHigh, std::vector<int32_t>& Entries,
                        TgdbItem Kind) const
{
    // Results are 1-based entry numbers, sorted and without duplicates. Any NaN bound gives an
    // empty list.
    Entries.clear();
    if (GetNumEntries() == 0 || std::isnan(LatLow) || std::isnan(LatHigh) || std::isnan(LongLow) ||
        std::isnan(LongHigh))
        return;
    const float s = static_cast<float>(LatLow), nn = static_cast<float>(LatHigh);
    const float w = static_cast<float>(LongLow), e = static_cast<float>(LongHigh);
    // A south edge above the north edge gives no results, while a west edge above the east edge is
    // handled as a wrap.
    if (s > nn) return;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const bool view = view_ && sum_.empty();
    auto kindOf = [&](int32_t rec) {
        if (!view) return sum_[static_cast<size_t>(rec)].Kind;
        return static_cast<TgdbItem>(view_->Sums[static_cast<uint64_t>(rec) * SumRecSize + 108]);
    };
    auto take = [&](int32_t rec) {
        if (Kind == gitUndefined || kindOf(rec) == Kind) Entries.push_back(rec + 1);
    };
    // One box W..E; a box whose west edge lies east of its east edge is the
    // two boxes on either side of the 180th meridian.
    auto search = [&](float W, float E) {
        if (view) {
            // The packed tree of the checkpoint, as it lies in the file.
            const uint64_t nodes = view_->TreeNodes;
            if (nodes == 0) return;
            const uint64_t leaves = view_->TreeLevels > 1 ? LoadU32(view_->Levels + 8) : nodes;
            // Children are pushed only while the stack has room and only when their index lies
            // below their parent's; items are taken only when both the slot and the record index
            // are below N.
            uint64_t stack[64 * 16];
            size_t top = 0;
            stack[top++] = nodes - 1;
            while (top > 0) {
                const uint64_t k = stack[--top];
                const uint8_t* nd = view_->Nodes + k * TreeNodeSize;
                if (!(LoadF32(nd) <= nn && LoadF32(nd + 4) >= s && LoadF32(nd + 8) <= E && LoadF32(nd + 12) >= W))
                    continue;
                const uint32_t first = LoadU32(nd + 16), count = LoadU32(nd + 20);
                if (k < leaves) {
                    for (uint64_t i = first; i < uint64_t(first) + count && i < view_->N; ++i) {
                        const uint8_t* it = view_->Items + i * TreeItemSize;
                        const std::array<float, 4> box = {LoadF32(it + 4), LoadF32(it + 8), LoadF32(it + 12),
                                                          LoadF32(it + 16)};
                        const uint32_t rec = LoadU32(it);
                        if (rec < view_->N && Meets(box, s, nn, W, E)) take(static_cast<int32_t>(rec));
                    }
                } else {
                    for (uint64_t c = uint64_t(first) + count; c-- > first;)
                        if (c < k && top < sizeof stack / sizeof stack[0]) stack[top++] = c;
                }
            }
            return;
        }
        const int64_t n = static_cast<int64_t>(sum_.size());
        // The tree is rebuilt once scans have done at least twice the record count in work: with
        // 500 records, the search after 1000 visited records builds it.
        if (!treeValid_ && staleWork_ >= 2 * n) BuildTree();
        if (!treeValid_) {
            // The tree is out of date: scan the shorter of the two latitude
            // ranges of the indexes, until the work done pays for a new tree.
            EnsureSorted();
            const TLLIndex& lo = ix_->LL[0];
            const TLLIndex& hi = ix_->LL[1];
            // Records with LatLow at or below north form a prefix of LL[0], and those with LatHigh
            // at or above south form a suffix of LL[1]; each candidate is still checked by Meets.
            const size_t endLo = lo.UpperBound(nn);  // LatLow <= north
            const size_t begHi = hi.LowerBound(s);   // LatHigh >= south
            auto visit = [&](const TIxLLRec& r) {
                const TgdbData& d = sum_[static_cast<size_t>(r.RecIndex)];
                if (Meets({d.LatLow, d.LatHigh, d.LongLow, d.LongHigh}, s, nn, W, E)) take(r.RecIndex);
            };
            // For example, with 1000 records, endLo = 300 and begHi = 900 give a suffix of 100, so
            // LL[1] is scanned and 101 is added to the work; the +1 lets even empty scans count.
            if (endLo <= hi.Size() - begHi) {
                lo.ForRange(0, endLo, visit);
                staleWork_ += static_cast<int64_t>(endLo) + 1;
            } else {
                hi.ForRange(begHi, hi.Size(), visit);
                staleWork_ += static_cast<int64_t>(hi.Size() - begHi) + 1;
            }
            return;
        }
        // Nodes below the start of level 1 are leaves; with a single level every node is a leaf.
        const size_t leaves = treeLevels_.size() > 1 ? treeLevels_[1] : tree_.size();
        size_t stack[64 * TreeFanout];
        size_t top = 0;
        stack[top++] = tree_.size() - 1;
        while (top > 0) {
            const TNode& nd = tree_[stack[--top]];
            const size_t idx = static_cast<size_t>(&nd - tree_.data());
            if (!(nd.LatLow <= nn && nd.LatHigh >= s && nd.LongLow <= E && nd.LongHigh >= W)) continue;
            if (idx < leaves) {
                for (uint32_t k = nd.First; k < nd.First + nd.Count; ++k)
                    if (Meets(treeBoxes_[k], s, nn, W, E)) take(treeItems_[k]);
            } else {
                // Children are pushed in reverse, so the lowest-numbered child is visited first.
                for (uint32_t k = nd.First + nd.Count; k-- > nd.First;) stack[top++] = k;
            }
        }
    };
    // For west 170 and east -170 the searches are 170..+inf and -inf..-170.
    if (w <= e) {
        search(w, e);
    } else {
        search(w, inf);
        search(-inf, e);
    }
    // A box can be found by both halves of a wrapped search, so duplicates are removed after
    // sorting.
    std::sort(Entries.begin(), Entries.end());
    Entries.erase(std::unique(Entries.begin(), Entries.end()), Entries.end());
}

// ---------------------------------------------------------------------------
// Texts of positions

std::string GeoLatitude(double Lat, PYX_pyxbase::TDegreeFormat Format, int32_t Decimals)
{
    // NaN becomes 0 and out-of-range values are clamped. The magnitude is formatted and the sign
    // picks the hemisphere: -33.5 gives the text for 33.5 followed by " S", and zero gives " N".
    if (std::isnan(Lat)) Lat = 0;
    Lat = std::clamp(Lat, -90.0, 90.0);
    return numkit::DegreeToStr(std::fabs(Lat), Format, Decimals) + (Lat >= 0 ? " N" : " S");
}

std::string GeoLongitude(double Long, PYX_pyxbase::TDegreeFormat Format, int32_t Decimals)
{
    // Same rule for longitude, clamped to ±180 with " E" for zero and east and " W" for west.
    if (std::isnan(Long)) Long = 0;
    Long = std::clamp(Long, -180.0, 180.0);
    return numkit::DegreeToStr(std::fabs(Long), Format, Decimals) + (Long >= 0 ? " E" : " W");
}

} // namespace PYX_GeoDB
