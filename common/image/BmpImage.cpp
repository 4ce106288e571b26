// BMP files: with or without the 14-byte file header, with the 40-byte info
// header (or a larger one) or the 12-byte core header of OS/2 bitmaps.
#include "common/image/ByteReader.h"
#include "common/image/ImageImpl.h"

#include <bit>
#include <cstdlib>
#include <string>

using namespace talvane::image;

namespace {

constexpr std::uint16_t kFileType = 0x4D42; // "BM"
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;

// One colour channel of a 16- or 32-bit pixel, scaled to eight bits.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    // The lowest set bit gives the shift and the shifted mask the largest value: 0x7C00 gives
    // shift 10 and maximum 31. A zero mask keeps maximum at 0, which makes the channel read as 0
    // and avoids a division by zero.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        maximum = mask >> shift;
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        // Scales so that the channel's maximum becomes 255. With mask 0x7C00, a field of 31 gives
        // 255 and a field of 16 gives 16 * 255 / 31 = 131.
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
    }
};

} // namespace

// Reads headers, masks, colour table and pixel rows in file order, and checks each size before
// using it. Create is called only once the rows are in hand, so a truncated file fails before an
// image is made. Failures return through Fail with a message.
bool CBmpImageImpl::ReadFromMemory(std::span<const std::uint8_t> bytes)
{
    ClearError();
    ByteReader in(bytes);

    // File header, or a packed bitmap that starts with its info header.
    std::uint32_t bitsOffset = 0;
    std::uint16_t type = 0;
    // The 12 bytes after the type are the rest of the file header: eight are skipped and the last
    // four give the pixel offset. Without a full header, bitsOffset stays 0 and the rows are taken
    // to follow the colour table directly.
    if (in.u16(type) && type == kFileType && in.has(12)) {
        in.skip(8);
        in.u32(bitsOffset);
    } else {
        in.seek(0);
    }

    const std::size_t headerStart = in.position();
    std::uint32_t headerSize = 0;
    if (!in.u32(headerSize))
        return Fail("the file is too short for a bitmap header");
    BitmapInfoHeader h;
    const bool core = headerSize == kCoreHeaderSize;
    if (core) {
        std::uint16_t w = 0, hgt = 0, planes = 0, depth = 0;
        if (!in.u16(w) || !in.u16(hgt) || !in.u16(planes) || !in.u16(depth))
            return Fail("the file ends inside the bitmap header");
        // The core header's sizes are unsigned 16-bit values, so its height cannot be negative and
        // such a bitmap is read bottom-up.
        h.width = w;
        h.height = hgt;
        h.planes = planes;
        // Fields past the first 40 bytes are not parsed here; headerSize serves later to step over
        // them.
        h.bitCount = depth;
    } else if (headerSize >= kInfoHeaderSize && headerSize <= 1024) {
        if (!in.i32(h.width) || !in.i32(h.height) || !in.u16(h.planes) || !in.u16(h.bitCount) ||
            !in.u32(h.compression) || !in.u32(h.sizeImage) || !in.i32(h.xPelsPerMeter) || !in.i32(h.yPelsPerMeter) ||
            !in.u32(h.clrUsed) || !in.u32(h.clrImportant))
            return Fail("the file ends inside the bitmap header");
    } else {
        return Fail("not a BMP file (bitmap header size " + std::to_string(headerSize) + ")");
    }

    const int depth = h.bitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return Fail("unsupported bits per pixel " + std::to_string(depth));
    // Bit fields are accepted only at 16 or 32 bits per pixel; at other depths the compression
    // must be none.
    if (h.compression == kCompressionBitFields ? depth != 16 && depth != 32 : h.compression != kCompressionNone)
        return Fail("unsupported compression " + std::to_string(h.compression) + " (only uncompressed bitmaps)");
    const bool topDown = h.height < 0;
    const std::int64_t width = h.width;
    // Widened before abs, because the smallest 32-bit height has no positive counterpart in 32
    // bits.
    const std::int64_t height = std::abs(std::int64_t(h.height));
    if (width <= 0 || height <= 0)
        return Fail("the bitmap has no pixels");
    if (width > kMaxImageDimension || height > kMaxImageDimension || width * height > kMaxImagePixels)
        return Fail("the bitmap is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");

    // Bit-field masks follow a 40-byte header and lie inside a larger one.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    // The defaults apply when the file gives no masks: five bits per channel at 16 bits per pixel,
    // eight at 32.
    if (depth == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.compression == kCompressionBitFields) {
        if (!in.u32(masks[0]) || !in.u32(masks[1]) || !in.u32(masks[2]))
            return Fail("the file ends inside the colour masks");
        if (headerSize > kInfoHeaderSize)
            in.seek(headerStart + kInfoHeaderSize + 12);
    }
    // The table starts after the 12-byte core header, after the masks that follow a 40-byte header
    // (40 + 12 = 52 bytes in), or otherwise at the end of the header by its stated size.
    const std::size_t tableStart = core                                           ? headerStart + kCoreHeaderSize
        : h.compression == kCompressionBitFields && headerSize == kInfoHeaderSize ? in.position()
                                                                                  : headerStart + headerSize;
    if (!in.seek(tableStart))
        return Fail("the file ends inside the bitmap header");

    // Colour table: 3-byte entries after a core header, 4-byte ones otherwise.
    std::uint32_t colours = h.clrUsed;
    if (depth <= 8) {
        // Zero colours used means a full table, so a depth of 4 gives 16 entries.
        if (colours == 0)
            colours = 1u << depth;
        if (colours > 256)
            return Fail("the colour table has " + std::to_string(colours) + " entries (at most 256)");
    } else if (colours > 256) {
        return Fail("the colour table has " + std::to_string(colours) + " entries (at most 256)");
    }
    const std::size_t entrySize = core ? 3 : 4;
    const auto table = in.take(colours * entrySize);
    // An empty result means missing data only when entries were asked for; a deep bitmap without a
    // table gets one legitimately.
    if (colours > 0 && table.empty())
        return Fail("the file ends inside the colour table");
    std::vector<RGB> palette;
    if (depth <= 8)
        for (std::uint32_t i = 0; i < colours; ++i)
            palette.push_back({table[i * entrySize + 2], table[i * entrySize + 1], table[i * entrySize]});

    if (bitsOffset != 0 && !in.seek(bitsOffset))
        return Fail("the pixel offset " + std::to_string(bitsOffset) + " lies beyond the end of the file");

    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits make 120 bits: (120 +
    // 31) / 32 = 4 words, or 16 bytes, of which 15 hold pixels.
    const std::size_t sourceRow = std::size_t((depth * width + 31) / 32 * 4);
    const auto rows = in.take(sourceRow * std::size_t(height));
    if (rows.empty())
        return Fail("the file ends inside the pixel rows");

    // 16- and 32-bit pixels are stored as 24-bit colour.
    const int storedDepth = depth > 8 ? 24 : depth;
    if (!Create(static_cast<int>(width), static_cast<int>(height), storedDepth, -1))
        return Fail("cannot make the bitmap");
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (std::int64_t r = 0; r < height; ++r) {
        // Rows of the file: bottom-up unless the height was negative.
        const std::uint8_t* src = rows.data() + std::size_t(r) * sourceRow;
        // In a bottom-up file of height 3, the first row read goes to row 2 from the top and the
        // last to row 0.
        std::uint8_t* dst = RowFromTop(static_cast<int>(topDown ? r : height - 1 - r));
        if (depth != 16 && depth != 32) {
            // These depths are stored as they stand in the file. The copy takes the image's row
            // length, which must not exceed sourceRow.
            std::copy(src, src + GetRowLength(), dst);
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            if (depth == 16)
                pixel = src[x * 2] | src[x * 2 + 1] << 8;
            else
                pixel = std::uint32_t(src[x * 4]) | std::uint32_t(src[x * 4 + 1]) << 8 |
                    std::uint32_t(src[x * 4 + 2]) << 16 | std::uint32_t(src[x * 4 + 3]) << 24;
            // The target bytes go blue, green, red, the same order as 24-bit rows copied straight
            // from the file.
            dst[x * 3] = blue(pixel);
            dst[x * 3 + 1] = green(pixel);
            dst[x * 3 + 2] = red(pixel);
        }
    }
    // The palette was filled only for depths up to 8, so deeper images skip this.
    if (!palette.empty())
        SetPalette(static_cast<int>(palette.size()), palette.data());
    return true;
}
