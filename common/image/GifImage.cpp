// GIF files (87a and 89a): the first image, with its colour table and the
// transparent index of a graphic control extension; interlaced images are
// placed row by row in the four passes.
#include "common/image/ByteReader.h"
#include "common/image/ImageImpl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace talvane::image;

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
// The graphic control extension is the one kind whose content is used; other labels are passed
// over by SkipSubBlocks.
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Skips data sub-blocks up to the zero-size terminator (or the end of file).
void SkipSubBlocks(ByteReader& in)
{
    // Each sub-block is a size byte followed by that many data bytes, so the walk hops from size
    // to size without looking at the data.
    std::uint8_t size = 0;
    while (in.u8(size) && size != 0)
        if (!in.skip(size)) {
            // A block claiming more bytes than remain moves the reader to the very end, so the
            // caller's next read fails instead of taking block data for a new block.
            in.seek(in.position() + in.remaining());
            return;
        }
}

// Replaces the table with the one at the read position, or answers false and leaves the table
// alone when the file is too short for it.
bool ReadColourTable(ByteReader& in, std::uint8_t flags, std::vector<RGB>& table)
{
    // The low three bits hold the table size as a power of two: 0 gives 2 colours, 7 gives 256
    // colours in 768 bytes.
    const std::size_t count = std::size_t(1) << ((flags & 7) + 1);
    const auto bytes = in.take(count * 3);
    if (bytes.empty())
        return false;
    table.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        table[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
    return true;
}

// Places decoded lines into the picture from the top down, or in the four
// interlace passes.
class LinePlacer
{
public:
    // The height must be at least 1, because the first call of next hands out row 0 without
    // checking it.
    LinePlacer(int height, bool interlaced) : m_height(height), m_interlaced(interlaced) { }

    // The next row (from the top), or -1 when no row is left.
    int next()
    {
        if (m_done)
            return -1;
        // The current row is kept for the caller before m_row moves on, so m_row is the row of the
        // following call.
        const int row = m_row;
        if (!m_interlaced) {
            if (++m_row >= m_height)
                m_done = true;
            return row;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        m_row += kStep[m_pass];
        // A loop rather than a single test, because low pictures have passes without rows. With
        // height 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9; with height 1 all
        // three later passes are stepped over.
        while (m_row >= m_height) {
            if (++m_pass >= 4) {
                m_done = true;
                break;
            }
            m_row = kStart[m_pass];
        }
        return row;
    }

private:
    int m_height;
    bool m_interlaced;
    int m_row = 0;
    int m_pass = 0;
    bool m_done = false;
};

// Codes of a varying width, least significant bit first, from data sub-blocks.
class CodeReader
{
public:
    explicit CodeReader(ByteReader& in) : m_in(in) { }

    // False at the end of the data (terminator or end of file).
    bool read(int width, int& code)
    {
        // Fewer than width bits are held here, so with widths up to 12 at most 11 + 8 = 19 bits
        // gather in the 32-bit buffer. A code may span two bytes or two sub-blocks.
        while (m_bitCount < width) {
            if (m_blockLeft == 0) {
                // The size byte goes straight into m_blockLeft. The end is remembered, since
                // another call would otherwise read the bytes after the terminator as a new block
                // size.
                if (m_ended || !m_in.u8(m_blockLeft) || m_blockLeft == 0) {
                    m_ended = true;
                    return false;
                }
            }
            std::uint8_t byte = 0;
            if (!m_in.u8(byte)) {
                m_ended = true;
                return false;
            }
            --m_blockLeft;
            m_bits |= std::uint32_t(byte) << m_bitCount;
            m_bitCount += 8;
        }
        // With width 3 the byte 0x8C yields 4 first, then 1, and leaves two bits for the next
        // code.
        code = static_cast<int>(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_bitCount -= width;
        return true;
    }

private:
    ByteReader& m_in;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
    std::uint8_t m_blockLeft = 0;
    bool m_ended = false;
};

} // namespace

// Walks the blocks up to the first image, creates an 8-bit bitmap of that image's size, attaches
// the palette and then decodes the LZW data row by row. Errors up to the LZW code size refuse the
// file, while pixel data that stops early still counts as success and leaves the remaining pixels
// at index 0.
bool CGifImageImpl::ReadFromMemory(std::span<const std::uint8_t> bytes)
{
    ClearError();
    ByteReader in(bytes);
    // The signature takes 6 bytes and the screen descriptor 7; byte 10 holds the flags of the
    // global colour table.
    const auto header = in.take(13);
    if (header.empty() || std::memcmp(header.data(), "GIF8", 4) != 0)
        return Fail("not a GIF file (no \"GIF8\" signature)");
    std::vector<RGB> table;
    if ((header[10] & 0x80) && !ReadColourTable(in, header[10], table))
        return Fail("the file ends inside the global colour table");

    int transparent = -1;
    for (;;) {
        std::uint8_t block = 0;
        if (!in.u8(block))
            return Fail("the file holds no image");
        if (block == kExtensionIntroducer) {
            std::uint8_t label = 0;
            if (!in.u8(label))
                return Fail("the file holds no image");
            if (label == kGraphicControlLabel) {
                std::uint8_t size = 0;
                if (in.u8(size) && size == 4) {
                    const auto control = in.take(4);
                    if (!control.empty() && (control[0] & 1))
                        transparent = control[3];
                } else if (size != 0) {
                    in.skip(size);
                }
                // The size byte just read was already the terminator. Calling SkipSubBlocks here
                // would take the next block's first byte for a size.
                if (size == 0)
                    continue;
            }
            SkipSubBlocks(in);
            continue;
        }
        if (block != kImageSeparator)
            return Fail("the file holds no image (unknown block " + std::to_string(block) + ")");
        break;
    }

    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::uint8_t flags = 0;
    if (!in.u16(left) || !in.u16(top) || !in.u16(width) || !in.u16(height) || !in.u8(flags))
        return Fail("the file ends inside the image descriptor");
    // A local table overwrites the global one in the same vector, so the palette below comes from
    // whichever was read last.
    if ((flags & 0x80) && !ReadColourTable(in, flags, table))
        return Fail("the file ends inside the local colour table");
    if (width == 0 || height == 0)
        return Fail("the image has no pixels");
    if (!Create(width, height, 8, -1))
        return Fail("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");

    if (!table.empty()) {
        std::vector<RGB> palette = table;
        if (transparent >= 0) {
            // Stretch draws through black and white masks: both must exist.
            const RGB white{255, 255, 255};
            palette.resize(256, white);
            // Shorter tables were already padded with white up to entry 255, so this changes
            // something only for a full table of 256 colours.
            if (std::find(table.begin(), table.end(), white) == table.end())
                palette[255] = white;
            palette[static_cast<std::size_t>(transparent)] = RGB{};
        }
        // Create has dropped any earlier palette, so reading a second file into this object does
        // not bring up the message about an existing one.
        SetPalette(static_cast<int>(palette.size()), palette.data());
    }
    // Set even when it is -1, because Create leaves the index of an earlier picture in place.
    SetTransparentIndex(transparent);

    // LZW image data.
    std::uint8_t minimumSize = 0;
    if (!in.u8(minimumSize) || minimumSize < 2 || minimumSize > 9)
        return Fail("bad LZW minimum code size " + std::to_string(minimumSize));
    // Codes below clear stand for themselves, and table entries start after end. A minimum size of
    // 2 gives clear 4, end 5, first free code 6 and codes of 3 bits.
    const int clear = 1 << minimumSize;
    const int end = clear + 1;
    int width_ = minimumSize + 1;
    int freeCode = clear + 2;
    int limit = 1 << width_;

    std::array<std::uint16_t, kTableSize> prefix{};
    std::array<std::uint8_t, kTableSize> suffix{};
    // One place more than the table, for the root value pushed after a chain of full length.
    std::array<std::uint8_t, kTableSize + 1> stack{};
    std::vector<std::uint8_t> line(width, 0);
    std::size_t lineFill = 0;
    LinePlacer placer(height, (flags & 0x40) != 0);
    bool placing = true;

    // Collects values into a line and copies it out when full. Once no row is left, placing turns
    // false and stops both decoding loops, so the full line is not written to again.
    auto emit = [&](std::uint8_t value) {
        line[lineFill++] = value;
        if (lineFill < line.size())
            return;
        const int row = placer.next();
        if (row < 0) {
            placing = false;
            return;
        }
        std::copy(line.begin(), line.end(), RowFromTop(row));
        lineFill = 0;
    };

    CodeReader codes(in);
    int previous = -1;
    std::uint8_t firstChar = 0;
    int code = 0;
    while (placing && codes.read(width_, code)) {
        if (code == end)
            break;
        // After a clear code (or data without one) a code is output directly.
        bool restart = previous < 0;
        if (code == clear) {
            width_ = minimumSize + 1;
            freeCode = clear + 2;
            limit = 1 << width_;
            // Several clear codes may follow each other; the first other code starts the new
            // sequence. End of data is turned into the end code.
            do {
                if (!codes.read(width_, code))
                    code = end;
            } while (code == clear);
            if (code == end)
                break;
            restart = true;
        }
        if (restart) {
            // The table is empty after a restart, so a code beyond the roots has no meaning and
            // becomes 0.
            if (code >= freeCode)
                code = 0;
            previous = code;
            firstChar = static_cast<std::uint8_t>(code);
            emit(firstChar);
            continue;
        }
        const int incoming = code;
        std::size_t depth = 0;
        // The code may be the entry this very step is about to add: the previous string plus its
        // own first value. With minimum size 2, codes 4, 1, 6 give 1 and then 1, 1.
        if (code >= freeCode) {
            stack[depth++] = firstChar;
            code = previous;
        }
        // The chain runs from the last value back to the first, so it is stacked and emitted in
        // reverse.
        while (code > end && depth < kTableSize) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        if (code > end) // a loop in a damaged table: keep what was decoded
            break;
        firstChar = static_cast<std::uint8_t>(code);
        stack[depth++] = firstChar;
        while (depth > 0 && placing)
            emit(stack[--depth]);
        // A full table stays as it is, and codes keep 12 bits until a clear code arrives.
        if (freeCode < kTableSize) {
            prefix[freeCode] = static_cast<std::uint16_t>(previous);
            suffix[freeCode] = firstChar;
            ++freeCode;
            // Widths grow as soon as the next free code needs another bit: from 3 to 4 bits when
            // freeCode reaches 8.
            if (freeCode >= limit && width_ < kMaxCodeBits) {
                ++width_;
                limit <<= 1;
            }
        }
        previous = incoming;
    }
    // A partial last line is written out.
    if (placing && lineFill > 0) {
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(lineFill), line.end(), 0);
        const int row = placer.next();
        if (row >= 0)
            std::copy(line.begin(), line.end(), RowFromTop(row));
    }
    return true;
}
