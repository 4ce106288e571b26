// Answers of the LIKE-chain walk (VALSTAT) kept while the input is read.
//
// A component LIKE another takes the liked values with status 9 or 10, and a
// value's class is found by walking the chain back to the first component
// whose value has another status. In a model where each component is LIKE the
// one before, every walk goes back to the start: the walk's answer from each
// component is kept, so the next walk stops at the first kept one.
//
// What an answer depends on (the statuses of one value along the chain and
// the chain's links) changes only when a component that exists already is
// written. While the input is read, a command writes the component it makes;
// an existing one is written when a command names an entry fetched from a
// library, by the fetch itself, by the host (through an export, never inside
// the loop's progress call) and by the checks at the end of the input. The
// cache is therefore active only inside the reading loop and dropped at each
// of those points. With TALVANE_CHECK_CACHES defined (the
// sanitizer builds), every answer taken from the cache is checked against the
// full walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parsek {

class LikeChainCache
{
public:
    // Where a walk from one component ends: the last component on it whose
    // value was liked (0: the first one's was not) and the status code of the
    // value that ends it (kChainEnds: the chain ended on liked values).
    struct Walk
    {
        std::int32_t lastLiked = 0;
        std::int32_t endStatus = 0;
    };
    static constexpr std::int32_t kChainEnds = -1;

    // Starts (or stops) keeping answers; either way the kept ones are dropped.
    void activate(bool on)
    {
        active_ = on;
        invalidate();
    }
    bool active() const { return active_; }
    void invalidate()
    {
        if (count_ == 0)
            return;
        slots_.assign(slots_.size(), Slot{});
        count_ = 0;
    }

    // The kept walk from `from` for one value position, if any.
    const Walk* find(std::int32_t from, std::int32_t header, std::int32_t position) const
    {
        if (!active_ || count_ == 0 || !keyable(header, position))
            return nullptr;
        const Slot& slot = slots_[slotOf(key(from, header, position))];
        return slot.key == 0 ? nullptr : &slot.walk;
    }
    void keep(std::int32_t from, std::int32_t header, std::int32_t position, Walk walk)
    {
        if (!active_ || !keyable(header, position))
            return;
        if (2 * (count_ + 1) > slots_.size())
            grow();
        const std::uint64_t k = key(from, header, position);
        Slot& slot = slots_[slotOf(k)];
        if (slot.key == 0) {
            slot.key = k;
            ++count_;
        }
        slot.walk = walk;
    }

private:
    // An open table: a key's slot is the first one, from its hash on, that
    // holds it or is empty (key 0, which no value position makes). It is
    // never more than half full.
    struct Slot
    {
        std::uint64_t key = 0;
        Walk walk;
    };

    static bool keyable(std::int32_t header, std::int32_t position)
    {
        return header >= 0 && header < 0x10000 && position > 0 && position < 0x10000;
    }
    static std::uint64_t key(std::int32_t from, std::int32_t header, std::int32_t position)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
            (static_cast<std::uint64_t>(header) << 16) | static_cast<std::uint64_t>(position);
    }
    std::size_t slotOf(std::uint64_t k) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots_[at].key != 0 && slots_[at].key != k)
            at = (at + 1) & mask;
        return at;
    }
    void grow()
    {
        std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.key != 0)
                slots_[slotOf(s.key)] = s;
    }

    bool active_ = false;
    std::size_t count_ = 0;
    std::vector<Slot> slots_; // a power of two of them, or none
};

} // namespace parsek
