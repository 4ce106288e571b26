// PNG files through libpng: transparency is composited over the background
// colour (31, 127, 255), 16-bit samples are cut to 8 bits; palette pictures
// keep their palette (one byte per pixel), grey ones get a grey ramp, colour
// ones become 24-bit rows stored blue first.
#include "common/image/ImageImpl.h"

#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

namespace {

constexpr png_byte kBackgroundRed = 31;
constexpr png_byte kBackgroundGreen = 127;
constexpr png_byte kBackgroundBlue = 255;
// Ancillary chunks larger than this are refused instead of allocated.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

struct Source
{
    // One object serves two callbacks: ReadBytes gets it as the io pointer and advances position,
    // Error gets it as the error pointer and fills message. It must outlive the png struct, and
    // position never exceeds size.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
    char message[256];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with the remaining bytes avoids a sum that could wrap for a huge count. With size
    // 100 and position 90, a request for 11 fails before the copy.
    if (count > source->size - source->position)
        png_error(png, "the file ends inside the picture data");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void Error(png_structp png, png_const_charp message)
{
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    // libpng requires its error handler not to return. The text is stored before the jump so that
    // ReadFromMemory can report it; anything over 255 characters is cut.
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) { }

png_byte Blend(png_byte colour, png_byte alpha, png_byte background)
{
    // The 127 rounds to nearest. Colour 255 at alpha 128 over 31 gives (32640 + 3937 + 127) / 255
    // = 143; alpha 0 gives exactly the background and alpha 255 exactly the colour.
    return static_cast<png_byte>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

} // namespace

bool CPngImageImpl::ReadFromMemory(std::span<const std::uint8_t> bytes)
{
    ClearError();
    // The length test must come first, since png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return Fail("not a PNG file (no PNG signature)");

    // Everything the error jump crosses is declared before setjmp.
    Source source{bytes.data(), bytes.size(), 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, Error, Warning);
    if (!png)
        return Fail("cannot start the PNG reader");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail("cannot start the PNG reader");
    }
    std::vector<png_bytep> rows;
    std::vector<talvane::image::RGB> palette;
    // setjmp returns 0 when first called and nonzero when Error jumps back, so this branch is the
    // shared exit for failures inside the libpng calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(std::string("damaged PNG file: ") + source.message);
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_user_limits(png, talvane::image::kMaxImageDimension, talvane::image::kMaxImageDimension);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Both sides can be within the limits set above while their product is not. The product is
    // formed in 64 bits so that it cannot wrap.
    if (std::int64_t(width) * height > talvane::image::kMaxImagePixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    }
    const int colourType = png_get_color_type(png, info);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);

    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png); // one byte per pixel
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (hasTransparency)
            png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < count; ++i) {
            // A tRNS chunk may list fewer entries than the palette: with 3 alphas for 8 colours,
            // entries 3 to 7 count as opaque. Blending happens here because the pixels stay
            // indices, which png_set_background is not asked to touch.
            const png_byte a = i < alphaCount ? alpha[i] : 255;
            palette.push_back({Blend(entries[i].red, a, kBackgroundRed), Blend(entries[i].green, a, kBackgroundGreen),
                Blend(entries[i].blue, a, kBackgroundBlue)});
        }
    } else {
        png_set_expand(png); // grey below 8 bits, tRNS as alpha
        // tRNS counts as alpha because png_set_expand turns it into an alpha channel. A grey
        // picture with tRNS therefore ends up with three channels.
        const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || hasTransparency;
        if (hasAlpha) {
            // Grey over a coloured background is no longer grey.
            if (!(colourType & PNG_COLOR_MASK_COLOR))
                png_set_gray_to_rgb(png);
            png_color_16 background{};
            background.red = kBackgroundRed;
            background.green = kBackgroundGreen;
            background.blue = kBackgroundBlue;
            // Compositing also drops the alpha channel, which leaves the three channels accepted
            // below.
            png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    // The transforms must be requested before this call; the channel count and bit depth read
    // afterwards describe the converted rows, not the ones in the file.
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth != 8 || (channels != 1 && channels != 3)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail("unsupported PNG pixel layout");
    }
    const int pixelFormat = colourType == PNG_COLOR_TYPE_PALETTE
        ? talvane::image::kFormatIndexed | talvane::image::kFormatColour
        : channels == 3 ? talvane::image::kFormatColour
                        : 0;
    if (!Create(static_cast<int>(width), static_cast<int>(height), channels * 8, pixelFormat)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail("cannot make the bitmap");
    }
    if (!palette.empty())
        SetPalette(static_cast<int>(palette.size()), palette.data());
    else if (channels == 1)
        SetGreyPalette(256);

    // libpng writes straight into the bitmap. It needs pointers to all rows at once because an
    // interlaced picture is built up in several passes over them.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = RowFromTop(static_cast<int>(y));
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut after its last pixel still goes through Error and
    // is refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
