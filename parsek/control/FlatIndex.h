// A small index of fixed-size word keys to positive numbers, in one array:
// open addressing with linear probing, at most half full. The keyword and
// command name indexes are asked once for nearly every token read; a
// node-based map took a pointer chase (a cache miss, often) for each.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace parsek {

template <std::size_t N> class FlatIndex
{
public:
    using Key = std::array<std::int32_t, N>;

    // Room for `count` keys without growing.
    void reserve(std::size_t count)
    {
        if (2 * count > slots_.size())
            rehash(std::bit_ceil(std::max<std::size_t>(2 * count, 8)));
    }

    // Puts `value` (> 0) under `key` unless the key is there already: the
    // first one put stays.
    void tryPut(const Key& key, std::int32_t value)
    {
        reserve(count_ + 1);
        Slot& s = slotOf(key);
        if (s.value != 0)
            return;
        s.key = key;
        s.value = value;
        ++count_;
    }

    // The value under `key`, 0 when there is none.
    std::int32_t find(const Key& key) const { return slots_.empty() ? 0 : slotOf(key).value; }

    bool empty() const { return count_ == 0; }
    void clear()
    {
        slots_.clear();
        count_ = 0;
    }

private:
    struct Slot
    {
        Key key{};
        std::int32_t value = 0; // 0: empty
    };

    // The words two at a time as one 64-bit word, mixed by a multiply; the
    // high bits are folded down at the end, for the slot is taken from the
    // low bits. Written out word by word: every lookup of a token pays it.
    static std::uint64_t pairAt(const Key& key, std::size_t i)
    {
        const std::uint64_t low = static_cast<std::uint32_t>(key[i]);
        return i + 1 < N ? low | (std::uint64_t{static_cast<std::uint32_t>(key[i + 1])} << 32) : low;
    }
    static std::size_t hashOf(const Key& key)
    {
        return [&key]<std::size_t... I>(std::index_sequence<I...>)
        {
            std::uint64_t h = 0;
            ((h = (h ^ pairAt(key, 2 * I)) * 0x9E3779B97F4A7C15ull), ...);
            return static_cast<std::size_t>(h ^ (h >> 32) ^ (h >> 17));
        }
        (std::make_index_sequence<(N + 1) / 2>{});
    }
    static bool sameKey(const Key& a, const Key& b)
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            return ((static_cast<std::uint32_t>(a[I]) ^ static_cast<std::uint32_t>(b[I])) | ...) == 0;
        }
        (std::make_index_sequence<N>{});
    }

    // The slot holding `key`, or the empty slot where it would go.
    template <class Self> static auto& slotIn(Self& slots, const Key& key)
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask)
            if (slots[i].value == 0 || sameKey(slots[i].key, key))
                return slots[i];
    }
    Slot& slotOf(const Key& key) { return slotIn(slots_, key); }
    const Slot& slotOf(const Key& key) const { return slotIn(slots_, key); }

    void rehash(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.value != 0)
                slotOf(s.key) = s;
    }

    std::vector<Slot> slots_; // a power of two long, or empty
    std::size_t count_ = 0;
};

} // namespace parsek
