#include "control/SymbolIndex.h"

#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>

namespace parsek {

std::uint64_t symbolNameHash(WordsIn name)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNameWords) && i < name.size(); ++i) {
        h ^= static_cast<std::uint32_t>(name[i]);
        h *= 0x100000001b3ull;
        h ^= h >> 29;
    }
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
