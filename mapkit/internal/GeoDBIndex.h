// A sorted index held in memory as a list of chunks, so that inserting or
// removing one record moves at most a chunk of records and looking up the
// i-th record or the first record not below a key costs a binary search.
// Equal keys keep the order in which they were inserted (a new record goes
// after the records with the same key).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PYX_GeoDB::detail {

// Rec has a field RecIndex; KeyOf(Rec) gives its sort key.
template <typename Rec, typename Key, Key (*KeyOf)(const Rec&)>
class TSortedIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    size_t Size() const noexcept { return size_; }
    bool Empty() const noexcept { return size_ == 0; }

    void Clear() noexcept
    {
        chunks_.clear();
        starts_.clear();
        size_ = 0;
        validTo_ = 0;
    }

    // Replaces the content by records already in order.
    void Assign(const std::vector<Rec>& Sorted)
    {
        Clear();
        for (size_t k = 0; k < Sorted.size(); k += FillChunk) {
            const size_t e = std::min(Sorted.size(), k + FillChunk);
            chunks_.emplace_back(Sorted.begin() + static_cast<std::ptrdiff_t>(k),
                                 Sorted.begin() + static_cast<std::ptrdiff_t>(e));
        }
        size_ = Sorted.size();
        validTo_ = 0;
    }

    std::vector<Rec> ToVector() const
    {
        std::vector<Rec> v;
        v.reserve(size_);
        for (const auto& c : chunks_) v.insert(v.end(), c.begin(), c.end());
        return v;
    }

    const Rec& At(size_t i) const
    {
        const size_t c = ChunkOfPosition(i);
        return chunks_[c][i - starts_[c]];
    }
    Rec& At(size_t i)
    {
        const size_t c = ChunkOfPosition(i);
        return chunks_[c][i - starts_[c]];
    }

    // Position of the first record whose key is not below K (Size() when none).
    size_t LowerBound(Key K) const
    {
        const size_t c = FirstChunk([&](const std::vector<Rec>& ch) { return !(KeyOf(ch.back()) < K); });
        if (c == chunks_.size()) return size_;
        const auto& ch = chunks_[c];
        auto it = std::lower_bound(ch.begin(), ch.end(), K, [](const Rec& r, Key k) { return KeyOf(r) < k; });
        return Start(c) + static_cast<size_t>(it - ch.begin());
    }
    // Position of the first record whose key is above K.
    size_t UpperBound(Key K) const
    {
        const size_t c = FirstChunk([&](const std::vector<Rec>& ch) { return K < KeyOf(ch.back()); });
        if (c == chunks_.size()) return size_;
        const auto& ch = chunks_[c];
        auto it = std::upper_bound(ch.begin(), ch.end(), K, [](Key k, const Rec& r) { return k < KeyOf(r); });
        return Start(c) + static_cast<size_t>(it - ch.begin());
    }

    // Inserts after the records with the same key.
    void Insert(const Rec& R)
    {
        if (chunks_.empty()) {
            chunks_.emplace_back(1, R);
            size_ = 1;
            validTo_ = 0;
            return;
        }
        const Key k = KeyOf(R);
        size_t c = FirstChunk([&](const std::vector<Rec>& ch) { return k < KeyOf(ch.back()); });
        if (c == chunks_.size()) c = chunks_.size() - 1;
        auto& ch = chunks_[c];
        auto it = std::upper_bound(ch.begin(), ch.end(), k, [](Key a, const Rec& r) { return a < KeyOf(r); });
        ch.insert(it, R);
        ++size_;
        if (ch.size() > MaxChunk) {
            std::vector<Rec> upper(ch.begin() + static_cast<std::ptrdiff_t>(ch.size() / 2), ch.end());
            ch.resize(ch.size() / 2);
            chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c + 1), std::move(upper));
        }
        validTo_ = std::min(validTo_, c);
    }

    void EraseAt(size_t i)
    {
        const size_t c = ChunkOfPosition(i);
        auto& ch = chunks_[c];
        ch.erase(ch.begin() + static_cast<std::ptrdiff_t>(i - starts_[c]));
        --size_;
        if (ch.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
        validTo_ = std::min(validTo_, c);
    }

    // Position of the record with key K and RecIndex Rec, npos when none.
    size_t Find(Key K, int32_t RecIndex) const
    {
        for (size_t p = LowerBound(K); p < size_; ++p) {
            const Rec& r = At(p);
            if (KeyOf(r) < K || K < KeyOf(r)) break;
            if (r.RecIndex == RecIndex) return p;
        }
        return npos;
    }
    // Position of the record with RecIndex Rec by a scan, npos when none.
    size_t FindByScan(int32_t RecIndex) const
    {
        size_t p = 0;
        for (const auto& ch : chunks_)
            for (const Rec& r : ch) {
                if (r.RecIndex == RecIndex) return p;
                ++p;
            }
        return npos;
    }

    // Calls F on the records at positions From..To-1 in order.
    template <typename F>
    void ForRange(size_t From, size_t To, F&& f) const
    {
        if (From >= To) return;
        size_t c = ChunkOfPosition(From);
        size_t k = From - starts_[c];
        for (size_t p = From; p < To; ++p) {
            if (k == chunks_[c].size()) {
                ++c;
                k = 0;
            }
            f(chunks_[c][k++]);
        }
    }

private:
    static constexpr size_t MaxChunk = 2048;
    static constexpr size_t FillChunk = 1024;

    // The first chunk for which Pred holds (Pred is false, then true).
    template <typename P>
    size_t FirstChunk(P Pred) const
    {
        size_t lo = 0, hi = chunks_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (Pred(chunks_[mid])) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }

    void Starts() const
    {
        if (validTo_ == chunks_.size() && starts_.size() == chunks_.size()) return;
        starts_.resize(chunks_.size());
        size_t s = validTo_ == 0 ? 0 : starts_[validTo_ - 1] + chunks_[validTo_ - 1].size();
        for (size_t c = validTo_; c < chunks_.size(); ++c) {
            starts_[c] = s;
            s += chunks_[c].size();
        }
        validTo_ = chunks_.size();
    }
    size_t Start(size_t c) const
    {
        Starts();
        return starts_[c];
    }
    size_t ChunkOfPosition(size_t i) const
    {
        Starts();
        auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
        return static_cast<size_t>(it - starts_.begin()) - 1;
    }

    std::vector<std::vector<Rec>> chunks_;
    mutable std::vector<size_t> starts_; // position of each chunk's first record
    mutable size_t validTo_ = 0;         // starts_ is right for chunks before this one
    size_t size_ = 0;
};

} // namespace PYX_GeoDB::detail
