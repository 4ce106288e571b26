// Fuzzes one picture decoder (chosen at build time by TALVANE_IMAGE_TYPE): any
// byte stream ends in a picture or in a refusal with an error text, never in
// a crash, a read out of bounds or a half-made picture.
#include "common/image/ImageImpl.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto image = talvane::image::MakeImageImpl(TALVANE_IMAGE_TYPE, "fuzz");
    if (!image->ReadFromMemory(std::span(data, size))) {
        if (image->GetLastError().empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || !image->HasBits())
        std::abort();
    // Converting a large picture proves nothing more and slows the search.
    if (std::size_t(image->GetWidth()) * image->GetHeight() > (std::size_t(1) << 20))
        return 0;
    const auto pixels = image->ToArgb32(true);
    if (pixels.size() != std::size_t(image->GetWidth()) * image->GetHeight())
        std::abort();
    return 0;
}
