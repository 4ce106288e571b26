#pragma once
// The picture object callers hold: reads a BMP, GIF, JPEG or PNG file at
// construction (the decoders are plain code in common/image) and draws it at
// its own size or stretched, honouring the transparent colour when stretched.

#include "common/image/ImageImpl.h"

#include <QImage>

#include <memory>
#include <string>

class QPainter;

class CImageFile
{
public:
    // A type of -1 takes the type from the file name's extension. A file that
    // cannot be read leaves an image without content (width and height 0);
    // GetLastError says why.
    explicit CImageFile(const std::string& path, int type = talvane::image::kTypeFromExtension);
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    int GetType() const { return m_type; }
    const std::string& GetPath() const { return m_path; }
    int GetRowLength() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetDepth() const;
    int GetPixelFormat() const;
    // The palette, or null when the picture has none.
    const std::vector<talvane::image::RGB>* GetPalette() const;
    bool HasBits() const;
    const std::uint8_t* GetBits() const;
    std::string GetLastError() const;

    // Copies the picture 1:1 with its top-left source point at (sourceX,
    // sourceY); -1 for width or height means the picture's own. False without
    // picture data; true otherwise, also without a painter (drawing nothing).
    bool Draw(QPainter* dc, int x, int y, int width = -1, int height = -1, int sourceX = 0, int sourceY = 0) const;
    // As Draw but stretched into the destination; -1 destination sizes mean
    // the picture's size, -1 source sizes the rest of the picture from the
    // source point. The transparent index lets the background show through.
    bool Stretch(QPainter* dc, int x, int y, int width = -1, int height = -1, int sourceX = 0, int sourceY = 0,
        int sourceWidth = -1, int sourceHeight = -1) const;

    // The picture as an image (transparent where the transparent index is,
    // when asked for); a null image without picture data.
    QImage ToImage(bool honourTransparent) const;

private:
    bool Paint(QPainter* dc, const QRect& target, const QRect& source, bool honourTransparent) const;

    int m_type;
    std::string m_path;
    std::unique_ptr<CFileImageImpl> m_impl;
    std::string m_noReaderError;
};
