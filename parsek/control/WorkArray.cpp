/*
 * Maps the work array as zeroed memory, clears parts of it and keeps the storage control words.
 * Clearing relies on used_, the record of the highest word written in each stretch: the non-const
 * accessors raise it and zero() trusts it, so words above the mark are left untouched.
 */
#include "control/WorkArray.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <sys/mman.h>

namespace parsek {

namespace {

constexpr std::size_t kLargePage = 2u << 20;

// Zeroed words in a mapping of their own, whole large pages of it.
Word* mapWords(std::size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Only advice: without large pages the array works as well.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<Word*>(p);
}

std::size_t mappedBytes(std::int32_t words)
{
    const std::size_t bytes = static_cast<std::size_t>(std::max(words, 1)) * sizeof(Word);
    // Rounds up to whole 2 MiB pages; even a request for no words maps one.
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void WorkArray::FreeWords::operator()(Word* w) const
{
    if (w)
        ::munmap(w, bytes);
}

// The deleter must carry the same length that was mapped, since munmap needs it. used_ is sized
// from size_, so size_ must stay declared before it; 18000000 words make 275 stretches.
WorkArray::WorkArray(std::int32_t words)
    : words_(mapWords(mappedBytes(words)), FreeWords{mappedBytes(words)}), size_(std::max(words, 1)),
      used_(((static_cast<std::size_t>(size_) - 1) >> kUsedShift) + 1, 0)
{
    control_ = {0, size(), size(), 0};
}

void WorkArray::throwOutOfRange(std::int32_t pos, std::int32_t n)
{
    throw std::out_of_range(
        "work array words " + std::to_string(pos) + ".." + std::to_string(static_cast<std::int64_t>(pos) + n - 1));
}

void WorkArray::raiseHighWater(std::int64_t need)
{
    // Capping before the narrowing keeps a need beyond 32 bits from turning negative and being
    // lost.
    const auto capped = std::min<std::int64_t>(need, std::numeric_limits<std::int32_t>::max());
    control_[kHighWater] = static_cast<std::int32_t>(std::max<std::int64_t>(control_[kHighWater], capped));
}

void WorkArray::resetAllocation()
{
    control_[kNextFree] = 0;
    control_[kHighWater] = 0;
    control_[kInForce] = control_[kNominal];
}

void WorkArray::zero(std::int32_t pos, std::int32_t n)
{
    if (!contains(pos, n)) [[unlikely]]
        throwOutOfRange(pos, n);
    if (n <= 0)
        return;
    const std::int32_t last = pos + n - 1;
    for (auto s = static_cast<std::size_t>(pos - 1) >> kUsedShift;
         s <= static_cast<std::size_t>(last - 1) >> kUsedShift; ++s) {
        // Each stretch is cut to the part asked for: pos 65530 with n = 10 clears 65530..65536 in
        // the first and 65537..65539 in the second, each only up to its mark.
        const auto from = std::max<std::int32_t>(pos, static_cast<std::int32_t>(s << kUsedShift) + 1);
        const std::int32_t to = std::min(last, used_[s]);
        if (to >= from)
            std::fill(words_.get() + from - 1, words_.get() + to, 0);
    }
}

} // namespace parsek
