/*
 * Grows by copying into a larger block that replaces the old one after the allocation has
 * succeeded; release empties the buffer but leaves its kind as it was.
 */
#include "expr/ValueBuffer.h"

#include <new>

namespace parsek {

std::int32_t ValueBuffer::AppendBytes(const void* source, std::int32_t count)
{
    if (count < 0)
        return 0;
    std::int64_t capacity = data_ ? capacity_ : kGrowStep;
    // Summed in 64 bits so that used_ plus count cannot wrap; 80 bytes used and 10 more give a
    // capacity of 168.
    while (used_ + static_cast<std::int64_t>(count) > capacity)
        capacity += kGrowStep;
    if (!data_ || capacity != capacity_) {
        if (capacity > INT32_MAX)
            return 0;
        std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[static_cast<std::size_t>(capacity)]);
        if (!grown)
            return 0;
        if (used_ > 0)
            std::memcpy(grown.get(), data_.get(), static_cast<std::size_t>(used_));
        data_ = std::move(grown);
        capacity_ = static_cast<std::int32_t>(capacity);
    }
    if (count > 0)
        std::memcpy(data_.get() + used_, source, static_cast<std::size_t>(count));
    used_ += count;
    return count;
}

void ValueBuffer::release()
{
    data_.reset();
    capacity_ = 0;
    used_ = 0;
}

} // namespace parsek
