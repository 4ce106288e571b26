/*
 * Reads a picture file through a decoder chosen by type and paints it with Qt. The constructor
 * picks the decoder and runs it; the size and format getters then forward to it, or answer 0 when
 * there is none. Draw and Stretch only work out rectangles and meet in Paint, which converts the
 * pixels anew through ToImage on each call.
 */
#include "talvane/uikit/ImageFile.h"

#include <QPainter>

using namespace talvane::image;

CImageFile::CImageFile(const std::string& path, int type) : m_type(type), m_path(path)
{
    if (m_type == kTypeFromExtension)
        m_type = ImageTypeFromPath(path);
    m_impl = MakeImageImpl(m_type, path);
    // Without a decoder the object stays usable: GetLastError returns the text set here, and
    // HasBits is false.
    if (m_impl)
        m_impl->Read(path);
    else
        m_noReaderError = path + ": no reader for this kind of picture file";
}

CImageFile::~CImageFile() = default;

int CImageFile::GetRowLength() const { return m_impl ? m_impl->GetRowLength() : 0; }
int CImageFile::GetWidth() const { return m_impl ? m_impl->GetWidth() : 0; }
int CImageFile::GetHeight() const { return m_impl ? m_impl->GetHeight() : 0; }
int CImageFile::GetDepth() const { return m_impl ? m_impl->GetDepth() : 0; }
int CImageFile::GetPixelFormat() const { return m_impl ? m_impl->GetPixelFormat() : 0; }

const std::vector<RGB>* CImageFile::GetPalette() const
{
    return m_impl && m_impl->HasPalette() ? &m_impl->GetPalette() : nullptr;
}

bool CImageFile::HasBits() const { return m_impl && m_impl->HasBits(); }
const std::uint8_t* CImageFile::GetBits() const { return m_impl ? m_impl->GetBits() : nullptr; }
std::string CImageFile::GetLastError() const { return m_impl ? m_impl->GetLastError() : m_noReaderError; }

QImage CImageFile::ToImage(bool honourTransparent) const
{
    if (!HasBits())
        return {};
    const std::vector<std::uint32_t> pixels = m_impl->ToArgb32(honourTransparent);
    QImage image(GetWidth(), GetHeight(), QImage::Format_ARGB32);
    // Copied by rows: the source is packed, so row 2 of a picture 10 wide starts at pixel 20,
    // while scanLine finds where the QImage keeps that row.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(pixels.data() + std::size_t(y) * image.width(), image.width(),
            reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}

bool CImageFile::Draw(QPainter* dc, int x, int y, int width, int height, int sourceX, int sourceY) const
{
    width = width == -1 ? GetWidth() : width;
    height = height == -1 ? GetHeight() : height;
    // Drawn 1:1 the transparent index shows its palette colour (black).
    return Paint(dc, QRect(x, y, width, height), QRect(sourceX, sourceY, width, height), false);
}

bool CImageFile::Stretch(QPainter* dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight) const
{
    const QRect target(x, y, width == -1 ? GetWidth() : width, height == -1 ? GetHeight() : height);
    // A source size of -1 stops at the picture's edge: 100 wide with sourceX 30 gives 70.
    const QRect source(sourceX, sourceY, sourceWidth == -1 ? GetWidth() - sourceX : sourceWidth,
        sourceHeight == -1 ? GetHeight() - sourceY : sourceHeight);
    return Paint(dc, target, source, true);
}

bool CImageFile::Paint(QPainter* dc, const QRect& target, const QRect& source, bool honourTransparent) const
{
    if (!HasBits())
        return false;
    if (!dc)
        return true;
    // The painter is the caller's, so its smoothing hint is remembered and put back after drawing.
    const bool smooth = dc->testRenderHint(QPainter::SmoothPixmapTransform);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false); // colour on colour: whole pixels
    dc->drawImage(target, ToImage(honourTransparent), source);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return true;
}
