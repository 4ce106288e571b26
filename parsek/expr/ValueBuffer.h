// A small growable byte buffer that carries keyword values between the work
// array and the engine's callers. It grows in steps of 84 bytes, sized for
// the few words of one keyword value.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace parsek {

enum class ValueKind : std::int32_t { Ints = 0, Reals = 1, Bytes = 2 };

class ValueBuffer
{
public:
    static constexpr std::int32_t kGrowStep = 84;

    // Appends count bytes; returns count, or 0 when memory cannot be had
    // (the buffer is then unchanged).
    std::int32_t AppendBytes(const void* source, std::int32_t count);
    void release();

    bool empty() const { return data_ == nullptr; }
    const unsigned char* data() const { return data_.get(); }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t used() const { return used_; }
    ValueKind kind() const { return kind_; }
    void setKind(ValueKind k) { kind_ = k; }
    // Elements held: bytes for byte contents, words otherwise.
    std::int32_t elements() const { return kind_ == ValueKind::Bytes ? used_ : used_ / 4; }
    // The i-th word (0 beyond the contents).
    std::int32_t word(std::int32_t i) const
    {
        std::int32_t w = 0;
        if (i >= 0 && 4 * static_cast<std::int64_t>(i) + 4 <= used_)
            std::memcpy(&w, data_.get() + 4 * i, 4);
        return w;
    }

private:
    std::unique_ptr<unsigned char[]> data_;
    std::int32_t capacity_ = 0;
    std::int32_t used_ = 0;
    ValueKind kind_ = ValueKind::Ints;
};

} // namespace parsek
