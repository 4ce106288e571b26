#include "control/SymbolIndex.h"

#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

namespace {

// The half of the hash a slot keeps, and picks the slot by: the high half,
// which the final mix spreads over the whole name.
std::uint32_t slotHash(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

} // namespace

void SymbolIndex::invalidate()
{
    indexed_ = 0;
    if (filled_ > 0)
        std::fill(slots_.begin(), slots_.end(), Slot{});
    filled_ = 0;
}

void SymbolIndex::place(std::int32_t symbol, std::uint32_t hash)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].head != 0 && slots_[i].hash != hash)
        i = (i + 1) & mask;
    next_[static_cast<std::size_t>(symbol)] = 0;
    if (slots_[i].head == 0) {
        slots_[i] = Slot{hash, symbol};
        ++filled_;
    } else {
        next_[static_cast<std::size_t>(tails_[i])] = symbol;
    }
    tails_[i] = symbol;
}

void SymbolIndex::rehash(std::size_t slots)
{
    // Each slot's chain moves whole: its rows keep their order.
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    std::vector<std::int32_t> oldTails = std::exchange(tails_, std::vector<std::int32_t>(slots));
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < old.size(); ++k) {
        if (old[k].head == 0)
            continue;
        std::size_t i = old[k].hash & mask;
        while (slots_[i].head != 0)
            i = (i + 1) & mask;
        slots_[i] = old[k];
        tails_[i] = oldTails[k];
    }
}

void SymbolIndex::catchUp(const ParsekContext& ctx)
{
    const std::int32_t count = ctx.tables.symbolControl[0];
    if (count < indexed_)
        invalidate();
    if (count == indexed_)
        return;
    const auto size = static_cast<std::size_t>(count) + 1;
    if (next_.size() < size)
        next_.resize(std::max(size, next_.size() * 2));
    if (slots_.size() < 2 * size) {
        std::size_t slots = std::max<std::size_t>(slots_.size(), 2048);
        while (slots < 2 * size)
            slots *= 2;
        rehash(slots);
    }
    for (std::int32_t s = indexed_ + 1; s <= count; ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        if (!rec.valid())
            break; // rows past the work array are never found
        place(s, slotHash(symbolNameHash(rec.name())));
        indexed_ = s;
    }
}

std::int32_t SymbolIndex::find(const ParsekContext& ctx, WordsIn name, std::int32_t kindCode, bool matchKind)
{
    if (ctx.tables.symbolControl[0] != indexed_)
        catchUp(ctx);
    if (slots_.empty() || name.size() < static_cast<std::size_t>(kNameWords))
        return 0;
    const std::uint32_t h = slotHash(symbolNameHash(name));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i].head != 0 && slots_[i].hash != h)
        i = (i + 1) & mask;
    for (std::int32_t s = slots_[i].head; s != 0; s = next_[static_cast<std::size_t>(s)]) {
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
