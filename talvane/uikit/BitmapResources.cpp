/*
 * Keeps pictures in one process-wide map by number; registering a number again replaces its
 * picture, and transparency is applied to a copy, so the registered picture keeps its colours.
 */
#include "talvane/uikit/BitmapResources.h"

#include <map>

namespace talvane {

namespace {
std::map<int, QImage>& Registry()
{
    static std::map<int, QImage> images;
    return images;
}
}

void RegisterBitmapResource(int id, const QImage& image) { Registry()[id] = image; }

QImage LoadBitmapResource(int id)
{
    const auto it = Registry().find(id);
    return it == Registry().end() ? QImage() : it->second;
}

QImage LoadTransparentBitmapResource(int id)
{
    QImage image = LoadBitmapResource(id);
    if (image.isNull())
        return image;
    // Format_ARGB32 makes every scan line an array of QRgb with alpha, which the loop needs.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return image;
}

}
