/*
 * Decodes each embedded PNG and registers it under its number; a picture that fails to decode is
 * skipped and not counted in the result.
 */
#include "talvane/uikit/IconBitmaps.h"

#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/IconBitmapData.h"

#include <QImage>

namespace talvane {

int RegisterIconBitmaps()
{
    int registered = 0;
    for (const EmbeddedPicture& picture : IconBitmapData()) {
        QImage image;
        if (!image.loadFromData(picture.bytes, static_cast<int>(picture.size), "PNG"))
            continue;
        RegisterBitmapResource(picture.id, image);
        ++registered;
    }
    return registered;
}

}
