// Picture files (BMP, GIF, JPEG, PNG) read into a device-independent bitmap:
// a bitmap header, a colour table and pixel rows stored bottom-up, each row
// padded to four bytes, with a palette where the picture is palette-based.
//
// Plain C++ without windows, so every decoder can be tested and fuzzed on its
// own; drawing lives with the windows (talvane/uikit/ImageFile.h). A damaged
// file is refused: Read answers false and GetLastError names the file and
// what is wrong with it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::image {

// Image types, also the values callers pass.
inline constexpr int kTypeFromExtension = -1;
inline constexpr int kTypeBmp = 0;
inline constexpr int kTypeJpeg = 1;
inline constexpr int kTypeGif = 2;
inline constexpr int kTypeXpm = 3; // reserved: no reader
inline constexpr int kTypePng = 4;

// Pixel format flags.
inline constexpr int kFormatIndexed = 1;
inline constexpr int kFormatColour = 2;

// Capacities: a picture larger than this is refused instead of exhausting memory.
inline constexpr int kMaxImageDimension = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 24; // 4096 x 4096
inline constexpr std::uintmax_t kMaxImageFileBytes = std::uintmax_t(256) << 20;

// The type for a file name's extension (BMP, GIF, JPG, PNG, XPM in any case),
// or kTypeFromExtension when the name has none of them.
int ImageTypeFromPath(std::string_view path);

struct RGB
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

// The 40-byte bitmap header's fields.
struct BitmapInfoHeader
{
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

// The standard sixteen colours a new colour table is filled with.
extern const RGB kStandardColours[16];

} // namespace talvane::image

class CImageImpl
{
public:
    CImageImpl() = default;
    virtual ~CImageImpl() = default;
    CImageImpl(const CImageImpl&) = delete;
    CImageImpl& operator=(const CImageImpl&) = delete;

    virtual bool IsInside(int x, int y) const;
    // Makes a zero-filled bitmap; a negative pixel format means 0 for depths up
    // to 8 and colour above. Frees the previous bitmap and palette. False (and
    // no bitmap) for a depth other than 1, 4, 8 or 24 or a size out of range.
    virtual bool Create(int width, int height, int depth, int pixelFormat);
    // y counts from the bottom row. Depths up to 8 only; -1 outside.
    virtual int GetPixelIndex(int x, int y) const;
    virtual bool GetPixelRGB(int x, int y, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    virtual bool SetPixelIndex(int x, int y, int index);
    virtual bool SetPixelRGB(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    virtual bool Read(const std::string& path);
    virtual bool Write(const std::string& path);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetDepth() const { return m_depth; }
    int GetPixelFormat() const { return m_pixelFormat; }
    int GetRowLength() const { return m_rowLength; }
    bool HasBits() const { return !m_pixels.empty(); }
    std::uint8_t* GetBits() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const std::uint8_t* GetBits() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const talvane::image::BitmapInfoHeader& GetHeader() const { return m_header; }
    // The bitmap's colour table (depths up to 8): the palette once one is attached.
    const std::vector<talvane::image::RGB>& GetColourTable() const { return m_colourTable; }

    bool HasPalette() const { return m_hasPalette; }
    const std::vector<talvane::image::RGB>& GetPalette() const { return m_palette; }
    // From separate channel arrays of n entries; a null green or blue array
    // means the red one (grey).
    void SetPalette(
        int n, const std::uint8_t* red, const std::uint8_t* green = nullptr, const std::uint8_t* blue = nullptr);
    // From n RGB triples; tells the user when it replaces a palette.
    void SetPalette(int n, const talvane::image::RGB* colours);
    // Entry i = i × 256 / n on all three channels.
    void SetGreyPalette(int n);

    int GetTransparentIndex() const { return m_transparentIndex; }
    void SetTransparentIndex(int index) { m_transparentIndex = index; }

    // What went wrong with the last Read, naming the file; empty after success.
    const std::string& GetLastError() const { return m_lastError; }

    // The picture as 0xAARRGGBB words, rows from the top. With honourTransparent
    // the transparent index is fully transparent; everything else is opaque.
    std::vector<std::uint32_t> ToArgb32(bool honourTransparent) const;

protected:
    // Records the error (prefixed with the file name), drops the bitmap and
    // answers false.
    bool Fail(std::string_view what);
    // The row that shows y rows below the picture's top edge.
    std::uint8_t* RowFromTop(int y) { return m_pixels.data() + std::size_t(m_height - 1 - y) * m_rowLength; }
    void ClearError() { m_lastError.clear(); }
    virtual std::string ErrorSubject() const { return {}; }

private:
    void AttachPalette(std::vector<talvane::image::RGB> colours);

    std::uint8_t* PixelAddress(int x, int y);
    const std::uint8_t* PixelAddress(int x, int y) const;

    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_pixelFormat = 0;
    int m_rowLength = 0;
    talvane::image::BitmapInfoHeader m_header;
    std::vector<talvane::image::RGB> m_colourTable;
    std::vector<std::uint8_t> m_pixels;
    int m_transparentIndex = -1;
    bool m_hasPalette = false;
    std::vector<talvane::image::RGB> m_palette;
    std::string m_lastError;
};

// An image read from a file. Read loads the whole file and hands its bytes to
// ReadFromMemory, which each format implements (and which fuzzers call).
class CFileImageImpl : public CImageImpl
{
public:
    explicit CFileImageImpl(std::string path = {}) : m_path(std::move(path)) { }

    bool Read(const std::string& path) override;
    // Decodes a whole file held in memory; the stored path names it in errors.
    virtual bool ReadFromMemory(std::span<const std::uint8_t> bytes) = 0;

    const std::string& GetPath() const { return m_path; }

protected:
    std::string ErrorSubject() const override { return m_path; }

private:
    std::string m_path;
};

class CBmpImageImpl : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;
    bool ReadFromMemory(std::span<const std::uint8_t> bytes) override;
};

class CGifImageImpl : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;
    bool ReadFromMemory(std::span<const std::uint8_t> bytes) override;
};

class CJpegImageImpl : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;
    bool ReadFromMemory(std::span<const std::uint8_t> bytes) override;

    // Quality for writing; the program never writes JPEG files.
    int GetQuality() const { return m_quality; }

private:
    int m_quality = 30;
};

class CPngImageImpl : public CFileImageImpl
{
public:
    using CFileImageImpl::CFileImageImpl;
    bool ReadFromMemory(std::span<const std::uint8_t> bytes) override;
};

namespace talvane::image {

// The reader for a type, or null for a type without one (XPM, unknown).
std::unique_ptr<CFileImageImpl> MakeImageImpl(int type, std::string path);

} // namespace talvane::image
