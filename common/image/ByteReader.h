// Little-endian reads over a file held in memory, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace talvane::image {

class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return m_position >= m_bytes.size(); }
    bool has(std::size_t count) const { return count <= remaining(); }
    // False (position unchanged) beyond the end.
    bool seek(std::size_t position)
    {
        if (position > m_bytes.size())
            return false;
        m_position = position;
        return true;
    }
    bool skip(std::size_t count) { return has(count) && seek(m_position + count); }

    // The reads answer false, leaving the value alone, when the bytes run out.
    bool u8(std::uint8_t& value)
    {
        if (!has(1))
            return false;
        value = m_bytes[m_position++];
        return true;
    }
    bool u16(std::uint16_t& value)
    {
        if (!has(2))
            return false;
        value = static_cast<std::uint16_t>(m_bytes[m_position] | m_bytes[m_position + 1] << 8);
        m_position += 2;
        return true;
    }
    bool u32(std::uint32_t& value)
    {
        if (!has(4))
            return false;
        value = std::uint32_t(m_bytes[m_position]) | std::uint32_t(m_bytes[m_position + 1]) << 8 |
            std::uint32_t(m_bytes[m_position + 2]) << 16 | std::uint32_t(m_bytes[m_position + 3]) << 24;
        m_position += 4;
        return true;
    }
    bool i32(std::int32_t& value)
    {
        std::uint32_t u = 0;
        if (!u32(u))
            return false;
        value = static_cast<std::int32_t>(u);
        return true;
    }
    // The next count bytes (empty when fewer remain; the position then stays).
    std::span<const std::uint8_t> take(std::size_t count)
    {
        if (!has(count))
            return {};
        auto piece = m_bytes.subspan(m_position, count);
        m_position += count;
        return piece;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace talvane::image
