#include "control/SymbolIndex.h"

#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace parsek {

std::uint64_t symbolNameHash(WordsIn name)
{
    // Two words a lane, each lane multiplied by a constant of its own: the
    // four products do not wait on one another, as a chain through every word
    // would. The mix after them makes the low bits (the bucket) depend on all
    // of the name.
    static constexpr std::uint64_t kLane0 = 0x9E3779B97F4A7C15ull, kLane1 = 0xC2B2AE3D27D4EB4Full,
                                   kLane2 = 0x165667B19E3779F9ull, kLane3 = 0xD6E8FEB86659FD93ull;
    // A name's eight words as four lanes, read at once; a shorter one (never
    // a symbol's) as its words followed by zeros.
    std::uint64_t lanes[4];
    if (name.size() >= 2 * std::size(lanes)) [[likely]] {
        std::memcpy(lanes, name.data(), sizeof lanes);
    } else {
        std::fill(std::begin(lanes), std::end(lanes), 0);
        std::memcpy(lanes, name.data(), name.size() * sizeof(Word));
    }
    std::uint64_t h = (lanes[0] * kLane0) ^ (lanes[1] * kLane1) ^ (lanes[2] * kLane2) ^ (lanes[3] * kLane3);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

void SymbolIndex::invalidate()
{
    indexed_ = 0;
    std::fill(head_.begin(), head_.end(), 0);
    std::fill(tail_.begin(), tail_.end(), 0);
}

void SymbolIndex::rehash(std::size_t buckets)
{
    head_.assign(buckets, 0);
    tail_.assign(buckets, 0);
    const std::int32_t rows = indexed_;
    for (std::int32_t s = 1; s <= rows; ++s)
        link(s, hash_[static_cast<std::size_t>(s)]);
}

void SymbolIndex::link(std::int32_t symbol, std::uint64_t hash)
{
    const std::size_t b = static_cast<std::size_t>(hash & (head_.size() - 1));
    next_[static_cast<std::size_t>(symbol)] = 0;
    if (tail_[b] == 0)
        head_[b] = symbol;
    else
        next_[static_cast<std::size_t>(tail_[b])] = symbol;
    tail_[b] = symbol;
}

void SymbolIndex::catchUp(const ParsekContext& ctx)
{
    const std::int32_t count = ctx.tables.symbolControl[0];
    if (count < indexed_)
        invalidate();
    if (count == indexed_)
        return;
    const auto size = static_cast<std::size_t>(count) + 1;
    if (next_.size() < size) {
        next_.resize(std::max(size, next_.size() * 2));
        hash_.resize(next_.size());
    }
    if (head_.empty() || head_.size() < size) {
        std::size_t buckets = 1024;
        while (buckets < 2 * size)
            buckets *= 2;
        rehash(buckets);
    }
    for (std::int32_t s = indexed_ + 1; s <= count; ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        if (!rec.valid())
            break; // rows past the work array are never found
        const std::uint64_t h = symbolNameHash(rec.name());
        hash_[static_cast<std::size_t>(s)] = h;
        link(s, h);
        indexed_ = s;
    }
}

std::int32_t SymbolIndex::find(const ParsekContext& ctx, WordsIn name, std::int32_t kindCode, bool matchKind)
{
    if (ctx.tables.symbolControl[0] != indexed_)
        catchUp(ctx);
    if (head_.empty() || name.size() < static_cast<std::size_t>(kNameWords))
        return 0;
    const std::uint64_t h = symbolNameHash(name);
    for (std::int32_t s = head_[static_cast<std::size_t>(h & (head_.size() - 1))]; s != 0;
         s = next_[static_cast<std::size_t>(s)]) {
        if (hash_[static_cast<std::size_t>(s)] != h)
            continue;
        const SymbolRec rec = symbolRec(ctx, s);
        if (!rec.valid())
            return 0;
        if (matchKind && rec.kindCode() != kindCode)
            continue;
        if (std::equal(name.begin(), name.begin() + kNameWords, rec.name().begin()))
            return s;
    }
    return 0;
}

} // namespace parsek
