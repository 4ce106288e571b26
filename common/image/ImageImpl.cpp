/*
 * Keeps a picture as a bottom-up bitmap, gives access to its pixels and palette, and loads it from
 * a file. Create sets size, depth and row length together with the pixel buffer and colour table,
 * and the other methods rely on these agreeing. Loading runs from Read, which fetches the bytes,
 * to the format's ReadFromMemory; a failure passes through Fail, which empties the bitmap and
 * records the message. Palettes end up in AttachPalette, which also refreshes the colour table
 * used for reading colours.
 */
#include "common/image/ImageImpl.h"

#include "common/MessageBox.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace talvane::image {

// Create relies on the order: entry 0 is black and entry 15 white for one-bit bitmaps.
const RGB kStandardColours[16] = {
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
};

namespace {

struct ExtensionType
{
    const char* extension;
    int type;
};

// Sorted by name: searched by halving.
constexpr std::array<ExtensionType, 5> kExtensions = {{
    {"BMP", kTypeBmp},
    {"GIF", kTypeGif},
    {"JPG", kTypeJpeg},
    {"PNG", kTypePng},
    {"XPM", kTypeXpm},
}};

} // namespace

// Takes what follows the last dot of the whole path. A dot in a folder name does no harm:
// "a.b/file" gives "B/FILE", which matches no entry.
int ImageTypeFromPath(std::string_view path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == path.size())
        return kTypeFromExtension;
    std::string extension(path.substr(dot + 1));
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto it = std::lower_bound(kExtensions.begin(), kExtensions.end(), extension,
        [](const ExtensionType& e, const std::string& key) { return key > e.extension; });
    // The search returns the first entry not below the key, which may be a different one, so
    // equality is still checked.
    return it != kExtensions.end() && extension == it->extension ? it->type : kTypeFromExtension;
}

// The type must already be a concrete one: kTypeFromExtension is not resolved here and gives null,
// as kTypeXpm does, so callers have to check the result.
std::unique_ptr<CFileImageImpl> MakeImageImpl(int type, std::string path)
{
    switch (type) {
    case kTypeBmp:
        return std::make_unique<CBmpImageImpl>(std::move(path));
    case kTypeJpeg:
        return std::make_unique<CJpegImageImpl>(std::move(path));
    case kTypeGif:
        return std::make_unique<CGifImageImpl>(std::move(path));
    case kTypePng:
        return std::make_unique<CPngImageImpl>(std::move(path));
    default:
        return nullptr;
    }
}

} // namespace talvane::image

using namespace talvane::image;

bool CImageImpl::IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

// The old bitmap is dropped before the arguments are checked, so a refused call leaves an empty
// one with width, height and depth 0. The transparent index is not reset.
bool CImageImpl::Create(int width, int height, int depth, int pixelFormat)
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_colourTable.clear();
    m_palette.clear();
    m_hasPalette = false;
    m_width = m_height = m_depth = m_rowLength = 0;
    m_header = BitmapInfoHeader{};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return false;
    // The dimension limit also keeps the row length calculation within int: at most 24 * 32768 +
    // 31 = 786463.
    if (width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension ||
        std::int64_t(width) * height > kMaxImagePixels)
        return false;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_pixelFormat = pixelFormat >= 0 ? pixelFormat : (depth <= 8 ? 0 : kFormatColour);
    // Rounds the bits of a row up to whole 32-bit words: 5 pixels of 24 bits are 15 bytes and take
    // 16.
    m_rowLength = (depth * width + 31) / 32 * 4;
    m_pixels.assign(std::size_t(m_rowLength) * height, 0);

    m_header.width = width;
    m_header.height = height;
    m_header.bitCount = static_cast<std::uint16_t>(depth);
    m_header.sizeImage = static_cast<std::uint32_t>(m_pixels.size());
    m_header.clrUsed = depth == 4 ? 16 : depth == 8 ? 256 : 0;
    // For 8 bits the sixteen colours repeat sixteen times, so each possible index has an entry.
    for (std::uint32_t i = 0; i < m_header.clrUsed; ++i)
        m_colourTable.push_back(kStandardColours[i % 16]);
    if (depth == 1) // a one-bit bitmap without palette shows black and white
        m_colourTable = {kStandardColours[0], kStandardColours[15]};
    return true;
}

// Gives the byte holding the pixel, with y from the bottom; at 4 bits, x = 5 lies in byte 2.
// Nothing is checked here, so callers test IsInside first.
std::uint8_t* CImageImpl::PixelAddress(int x, int y)
{
    return m_pixels.data() + std::size_t(y) * m_rowLength + std::size_t(x) * m_depth / 8;
}

const std::uint8_t* CImageImpl::PixelAddress(int x, int y) const
{
    return m_pixels.data() + std::size_t(y) * m_rowLength + std::size_t(x) * m_depth / 8;
}

int CImageImpl::GetPixelIndex(int x, int y) const
{
    // An empty bitmap has width 0 and is turned away here, which also keeps depth 0 from the
    // division below.
    if (m_depth > 8 || !IsInside(x, y) || m_pixels.empty())
        return -1;
    const std::uint8_t byte = *PixelAddress(x, y);
    if (m_depth == 8)
        return byte;
    const int perByte = 8 / m_depth;
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 4 is shifted by 4 and x = 5 by
    // 0.
    const int shift = (perByte - 1 - x % perByte) * m_depth;
    return (byte >> shift) & ((1 << m_depth) - 1);
}

bool CImageImpl::SetPixelIndex(int x, int y, int index)
{
    // An index too large for the depth is refused, since its upper bits would spill into a
    // neighbouring pixel.
    if (m_depth > 8 || !IsInside(x, y) || m_pixels.empty() || index < 0 || index >= (1 << m_depth))
        return false;
    std::uint8_t& byte = *PixelAddress(x, y);
    if (m_depth == 8) {
        byte = static_cast<std::uint8_t>(index);
        return true;
    }
    const int perByte = 8 / m_depth;
    const int shift = (perByte - 1 - x % perByte) * m_depth;
    const int mask = ((1 << m_depth) - 1) << shift;
    // Only this pixel's bits change: at 4 bits, writing 3 at x = 4 turns 0xAB into 0x3B.
    byte = static_cast<std::uint8_t>((byte & ~mask) | (index << shift));
    return true;
}

bool CImageImpl::GetPixelRGB(int x, int y, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    if (!IsInside(x, y) || m_pixels.empty())
        return false;
    if (m_depth == 24) {
        // Pixels of 24 bits are stored blue first.
        const std::uint8_t* p = PixelAddress(x, y);
        blue = p[0];
        green = p[1];
        red = p[2];
        return true;
    }
    const int index = GetPixelIndex(x, y);
    const RGB c = index >= 0 && std::size_t(index) < m_colourTable.size() ? m_colourTable[index] : RGB{};
    red = c.red;
    green = c.green;
    blue = c.blue;
    return true;
}

bool CImageImpl::SetPixelRGB(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!IsInside(x, y) || m_pixels.empty())
        return false;
    if (m_depth == 24) {
        std::uint8_t* p = PixelAddress(x, y);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        return true;
    }
    // Palette image: the nearest colour of the table.
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is taken as
    // a start.
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < m_colourTable.size(); ++i) {
        const RGB& c = m_colourTable[i];
        const int d =
            (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) + (c.blue - blue) * (c.blue - blue);
        // Of equally near colours the one with the lowest index wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return SetPixelIndex(x, y, best);
}

// The base class knows no file format; CFileImageImpl supplies the real reading.
bool CImageImpl::Read(const std::string&) { return false; }

bool CImageImpl::Write(const std::string&) { return false; }

// The palette keeps its own length, while the colour table is cut or filled with black to 2^depth
// entries. A palette of 16 colours on an 8-bit bitmap gives a table of 256. At 24 bits, or without
// a bitmap, only the palette and pixel format change, so Create has to come first.
void CImageImpl::AttachPalette(std::vector<RGB> colours)
{
    m_palette = std::move(colours);
    m_hasPalette = true;
    m_pixelFormat = kFormatIndexed | kFormatColour;
    // Drawing goes through the palette: the colour table holds its entries.
    if (m_depth <= 8 && m_depth > 0) {
        m_colourTable = m_palette;
        m_colourTable.resize(std::size_t(1) << m_depth);
        m_header.clrUsed = static_cast<std::uint32_t>(m_colourTable.size());
    }
}

void CImageImpl::SetPalette(int n, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue)
{
    if (n <= 0 || !red)
        return;
    if (!green)
        green = red;
    if (!blue)
        blue = red;
    std::vector<RGB> colours(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        colours[i] = {red[i], green[i], blue[i]};
    AttachPalette(std::move(colours));
}

void CImageImpl::SetPalette(int n, const RGB* colours)
{
    if (n <= 0 || !colours)
        return;
    // Tested before AttachPalette sets the flag. The message does not stop the replacement, and
    // Create clears the flag for a new picture.
    if (m_hasPalette)
        ShowMessageBox("CImageImpl::imagePalette already exists!");
    AttachPalette(std::vector<RGB>(colours, colours + n));
}

void CImageImpl::SetGreyPalette(int n)
{
    if (n <= 0)
        return;
    std::vector<std::uint8_t> ramp(static_cast<std::size_t>(n));
    // For n = 16 the ramp runs 0, 16, up to 240; for n = 256 each entry equals its index.
    for (int i = 0; i < n; ++i)
        ramp[i] = static_cast<std::uint8_t>(i * 256 / n);
    SetPalette(n, ramp.data());
}

std::vector<std::uint32_t> CImageImpl::ToArgb32(bool honourTransparent) const
{
    std::vector<std::uint32_t> out;
    if (m_pixels.empty())
        return out;
    out.resize(std::size_t(m_width) * m_height);
    // Room for any 8-bit index, so the lookup below needs no range check.
    std::uint32_t table[256] = {};
    for (std::size_t i = 0; i < m_colourTable.size() && i < 256; ++i)
        table[i] = 0xFF000000u | std::uint32_t(m_colourTable[i].red) << 16 |
            std::uint32_t(m_colourTable[i].green) << 8 | m_colourTable[i].blue;
    for (int row = 0; row < m_height; ++row) {
        // Rows are stored from the bottom, so the top row of the result comes from the last stored
        // one.
        const std::uint8_t* line = m_pixels.data() + std::size_t(m_height - 1 - row) * m_rowLength;
        std::uint32_t* target = out.data() + std::size_t(row) * m_width;
        for (int x = 0; x < m_width; ++x) {
            if (m_depth == 24) {
                const std::uint8_t* p = line + std::size_t(x) * 3;
                target[x] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                continue;
            }
            const int perByte = 8 / m_depth;
            const int shift = (perByte - 1 - x % perByte) * m_depth;
            const int index = (line[x / perByte] >> shift) & ((1 << m_depth) - 1);
            // A transparent index of -1 matches no pixel, and 24-bit pixels never get this far.
            target[x] = honourTransparent && index == m_transparentIndex ? 0u : table[index];
        }
    }
    return out;
}

bool CImageImpl::Fail(std::string_view what)
{
    // Depth 0 is refused by Create, but only after it has cleared everything.
    Create(0, 0, 0, -1); // a refused file leaves no half-made picture
    const std::string subject = ErrorSubject();
    m_lastError = (subject.empty() ? std::string("image") : subject) + ": " + std::string(what);
    return false;
}

// An empty path reads the stored one again. The path is set before anything can fail, so errors
// name the right file.
bool CFileImageImpl::Read(const std::string& path)
{
    if (!path.empty())
        m_path = path;
    ClearError();
    std::error_code error;
    const auto size = std::filesystem::file_size(m_path, error);
    if (error || !std::filesystem::is_regular_file(m_path, error))
        return Fail("cannot open the file");
    // Checked before the buffer is allocated, so the file's size cannot demand more memory than
    // the limit.
    if (size > kMaxImageFileBytes)
        return Fail("the file is too large for a picture");
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return Fail("cannot open the file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return Fail("cannot read the file");
    // The buffer lives only until this call returns, so a decoder must copy whatever it keeps. An
    // empty file arrives here as an empty span.
    return ReadFromMemory(bytes);
}
