// A view of a contiguous sequence whose elements are numbered from 1, as the
// processor numbers its table rows, list entries, kinds, classes and macro
// definitions. The 1-based number is turned into an offset in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

namespace parsek {

template <class T> class OneBased
{
public:
    constexpr OneBased() = default;
    constexpr OneBased(std::span<T> items) : items_(items) { }
    // Any contiguous range: a vector, an array, a C array or a span.
    template <class Range>
    requires std::is_constructible_v<std::span<T>, Range&> constexpr OneBased(Range& range) : items_(range) { }

    // Element n, counted from 1 (no range check, as a span's []).
    constexpr T& operator[](std::int64_t n) const { return items_[offset(n)]; }
    // Whether n numbers an element of the view.
    constexpr bool contains(std::int64_t n) const { return n >= 1 && static_cast<std::uint64_t>(n) <= items_.size(); }
    constexpr std::size_t size() const { return items_.size(); }

    // Record n (1-based) of a table of fixed-length records that starts
    // `first` elements into the view: `length` elements from element
    // first + (n - 1) * length + 1.
    constexpr std::span<T> record(std::int64_t n, std::size_t length, std::size_t first = 0) const
    {
        return items_.subspan(first + offset(n) * length, length);
    }

    constexpr std::span<T> span() const { return items_; }

private:
    static constexpr std::size_t offset(std::int64_t n) { return static_cast<std::size_t>(n - 1); }

    std::span<T> items_;
};

template <class Range>
OneBased(Range&) -> OneBased<std::remove_reference_t<decltype(*std::data(std::declval<Range&>()))>>;

} // namespace parsek
