// JPEG files through libjpeg: colour pictures are quantised to a palette of at
// most 128 colours, grey ones get a 256-step grey ramp.
#include "common/image/ImageImpl.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace {

constexpr int kQuantisedColours = 128;
// A progressive file of more scans than this is taken as damaged (a crafted
// file can otherwise keep the decoder busy for minutes).
constexpr int kMaxScans = 1000;

struct ErrorManager
{
    jpeg_error_mgr standard;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void NoOutput(j_common_ptr) { }

// Warnings are not shown; a file that ends early is remembered and refused.
void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
}

// Called as the decoder goes: stops a file that ended early (the decoder
// would otherwise go on decoding the rest of the picture from nothing) and
// one with too many scans.
void CheckScans(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (manager->truncated) {
        std::snprintf(manager->message, JMSG_LENGTH_MAX, "the file ends inside the picture data");
        std::longjmp(manager->jump, 1);
    }
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        std::snprintf(
            reinterpret_cast<ErrorManager*>(info->err)->message, JMSG_LENGTH_MAX, "more than %d scans", kMaxScans);
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
    }
}

} // namespace

bool CJpegImageImpl::ReadFromMemory(std::span<const std::uint8_t> bytes)
{
    ClearError();
    if (bytes.empty())
        return Fail("not a JPEG file (the file is empty)");

    // Everything the error jump crosses is declared before setjmp and holds
    // no resource of its own beyond this frame's locals.
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    std::vector<std::uint8_t> scanline;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = ErrorExit;
    errors.standard.output_message = NoOutput;
    errors.standard.emit_message = EmitMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return Fail(std::string("damaged JPEG file: ") + errors.message);
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = CheckScans;
    info.progress = &progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > unsigned(talvane::image::kMaxImageDimension) ||
        info.image_height > unsigned(talvane::image::kMaxImageDimension) ||
        std::int64_t(info.image_width) * info.image_height > talvane::image::kMaxImagePixels) {
        jpeg_destroy_decompress(&info);
        return Fail("the picture is too large (" + std::to_string(info.image_width) + " x " +
            std::to_string(info.image_height) + ")");
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (grey) {
        info.out_color_space = JCS_GRAYSCALE;
    } else {
        info.out_color_space = JCS_RGB;
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = kQuantisedColours;
    }
    jpeg_start_decompress(&info);
    if (!Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height), info.output_components * 8,
            -1)) {
        jpeg_destroy_decompress(&info);
        return Fail("cannot make the bitmap");
    }
    if (grey) {
        SetGreyPalette(256);
    } else {
        const int n = info.actual_number_of_colors;
        SetPalette(n, info.colormap[0], info.colormap[1], info.colormap[2]);
    }
    scanline.resize(std::size_t(info.output_width) * info.output_components);
    // A file that ends early is refused as soon as the decoder runs out of
    // data, instead of decoding the rest of the picture from nothing.
    while (info.output_scanline < info.output_height && !errors.truncated) {
        JSAMPROW row = scanline.data();
        const int y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        std::copy(scanline.begin(), scanline.end(), RowFromTop(y));
    }
    if (errors.truncated) {
        jpeg_destroy_decompress(&info);
        return Fail("the file ends inside the picture data");
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (errors.truncated)
        return Fail("the file ends inside the picture data");
    return true;
}
