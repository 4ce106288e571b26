// IA, the processor's work array: 1-based 32-bit words that every table of the
// processor lives in, with its storage control words.
#pragma once

#include "control/Words.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace parsek {

inline constexpr std::int32_t kWorkArrayWords = 18000000;

class WorkArray
{
public:
    // Storage control words, in the order the pointer block publishes them.
    enum Control { kNextFree = 0, kNominal = 1, kInForce = 2, kHighWater = 3 };

    explicit WorkArray(std::int32_t words = kWorkArrayWords);

    std::int32_t size() const { return size_; }
    bool contains(std::int64_t pos, std::int64_t n = 1) const { return pos >= 1 && n >= 0 && pos + n - 1 <= size(); }

    // 1-based access; a position outside the array is a programming fault.
    Word& operator[](std::int32_t pos)
    {
        if (!contains(pos)) [[unlikely]]
            throwOutOfRange(pos, 1);
        markUsed(pos, 1);
        return words_.get()[pos - 1];
    }
    Word operator[](std::int32_t pos) const
    {
        if (!contains(pos)) [[unlikely]]
            throwOutOfRange(pos, 1);
        return words_.get()[pos - 1];
    }
    std::int32_t i32(std::int32_t pos) const { return (*this)[pos]; }
    float f32(std::int32_t pos) const { return REALVIEW((*this)[pos]); }
    void setF32(std::int32_t pos, float v) { (*this)[pos] = realWord(v); }

    // The n words from 1-based position pos; throws std::out_of_range past the end.
    // Inline: the symbol and keyword searches take a span of every row they pass.
    WordsOut span(std::int32_t pos, std::int32_t n)
    {
        if (!contains(pos, n)) [[unlikely]]
            throwOutOfRange(pos, n);
        markUsed(pos, n);
        return WordsOut(words_.get() + (pos - 1), static_cast<std::size_t>(n));
    }
    WordsIn span(std::int32_t pos, std::int32_t n) const
    {
        if (!contains(pos, n)) [[unlikely]]
            throwOutOfRange(pos, n);
        return WordsIn(words_.get() + (pos - 1), static_cast<std::size_t>(n));
    }

    // The words for the host's pointer block: what is written through it is
    // not seen by zero() (the host writes only in blocks the processor wrote).
    Word* data() { return words_.get(); }
    std::int32_t* controlWords() { return control_.data(); }

    std::int32_t nextFree() const { return control_[kNextFree]; }
    void setNextFree(std::int32_t n) { control_[kNextFree] = n; }
    std::int32_t nominalCapacity() const { return control_[kNominal]; }
    void setNominalCapacity(std::int32_t n) { control_[kNominal] = n; }
    std::int32_t capacityInForce() const { return control_[kInForce]; }
    void setCapacityInForce(std::int32_t n) { control_[kInForce] = n; }
    std::int32_t highWater() const { return control_[kHighWater]; }
    void raiseHighWater(std::int64_t need);

    // Empties the array's allocation: next-free and the high-water mark 0,
    // the capacity in force back to the nominal one. The words stay: a read
    // writes each word it places before it reads it.
    void resetAllocation();
    static constexpr int kUsedShift = 16;
    // Sets the n words from pos to 0. Only the words at or below the highest
    // one ever written in their stretch of 2^kUsedShift words are written:
    // those above it are 0 from the mapping still.
    void zero(std::int32_t pos, std::int32_t n);

private:
    [[noreturn]] static void throwOutOfRange(std::int32_t pos, std::int32_t n);

    void markUsed(std::int32_t pos, std::int32_t n)
    {
        const std::int32_t top = pos + std::max(n, 1) - 1;
        const auto first = static_cast<std::size_t>(pos - 1) >> kUsedShift;
        const auto last = static_cast<std::size_t>(top - 1) >> kUsedShift;
        for (std::size_t s = first; s < last; ++s)
            used_[s] = static_cast<std::int32_t>((s + 1) << kUsedShift);
        if (used_[last] < top)
            used_[last] = top;
    }

    // The words' mapping: zeroed by the system, its pages taken when first
    // written, in large pages where the system has them (a first read takes
    // tens of megabytes of the array: a few dozen faults, not thousands).
    struct FreeWords
    {
        std::size_t bytes = 0;
        void operator()(Word* w) const;
    };
    std::unique_ptr<Word[], FreeWords> words_;
    std::int32_t size_ = 0;
    // For each stretch of 2^kUsedShift words, the highest word ever written
    // in it (0: none).
    std::vector<std::int32_t> used_;
    std::array<std::int32_t, 4> control_{};
};

} // namespace parsek
