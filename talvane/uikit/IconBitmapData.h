#pragma once
// The pictures of the equipment icons as the build embeds them (PNG bytes by
// resource number); the source is drawn at build time by MakeIconBitmaps.

#include <cstddef>
#include <span>

namespace talvane {

struct EmbeddedPicture
{
    int id;
    const unsigned char* bytes;
    std::size_t size;
};

std::span<const EmbeddedPicture> IconBitmapData();

}
