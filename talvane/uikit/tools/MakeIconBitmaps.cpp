// Draws the pictures of the equipment icons: a labelled box per kind of
// equipment (its variants darker or greyed), an opaque mask for each, and the
// empty frames of uninstalled equipment. Plain C++ with its own small font (no windowing system or fonts
// needed on the build machine); the pictures are PNG files.
//
//   MakeIconBitmaps --icons OUT.cpp
//       every icon of the name table, embedded as PNG bytes in a C++ source
//   MakeIconBitmaps --picture OUT.png WIDTH HEIGHT LABEL...
//       one labelled picture (one line per LABEL)

#include "talvane/uikit/IconResources.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb
{
    std::uint8_t r, g, b;
};

// A 5 x 7 font: seven rows of five columns, '#' set.
struct Glyph
{
    char c;
    std::array<const char*, 7> rows;
};

// clang-format off
constexpr Glyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'x', {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #"}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};
// clang-format on

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kLineHeight = kGlyphHeight + 3;

const Glyph* FindGlyph(char c)
{
    if (c != 'x')
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& glyph : kFont)
        if (glyph.c == c)
            return &glyph;
    return nullptr;
}

class Picture
{
public:
    Picture(int width, int height, Rgb background)
        : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, background)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<Rgb>& Pixels() const { return m_pixels; }

    void Set(int x, int y, Rgb colour)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = colour;
    }

    // A one-pixel frame one pixel inside the edge: the corner pixels keep the
    // background, which button drawing takes as the transparent colour.
    void Frame(Rgb colour)
    {
        for (int x = 1; x < m_width - 1; ++x) {
            Set(x, 1, colour);
            Set(x, m_height - 2, colour);
        }
        for (int y = 1; y < m_height - 1; ++y) {
            Set(1, y, colour);
            Set(m_width - 2, y, colour);
        }
    }

    // Characters of text that fit in one line inside the frame.
    int CharactersPerLine() const { return std::max(1, (m_width - 4 + 1) / kAdvance); }

    // The lines centred as a block; a line wider than the picture is broken
    // into pieces that fit, after a blank, 'x' or '_' where there is one.
    void Text(const std::vector<std::string>& lines, Rgb colour)
    {
        const std::size_t perLine = static_cast<std::size_t>(CharactersPerLine());
        std::vector<std::string> pieces;
        for (std::string line : lines) {
            while (line.size() > perLine) {
                std::size_t cut = line.find_last_of(" x_", perLine - 1);
                cut = (cut == std::string::npos || cut == 0) ? perLine : cut + 1;
                std::string piece = line.substr(0, cut);
                if (piece.back() == ' ')
                    piece.pop_back();
                pieces.push_back(piece);
                line.erase(0, cut);
            }
            pieces.push_back(line);
        }
        const int blockHeight = static_cast<int>(pieces.size()) * kLineHeight - (kLineHeight - kGlyphHeight);
        int top = (m_height - blockHeight) / 2;
        for (const std::string& piece : pieces) {
            const int textWidth = static_cast<int>(piece.size()) * kAdvance - 1;
            int left = (m_width - textWidth) / 2;
            for (char c : piece) {
                if (const Glyph* glyph = FindGlyph(c))
                    for (int row = 0; row < kGlyphHeight; ++row)
                        for (int col = 0; col < kGlyphWidth; ++col)
                            if (glyph->rows[static_cast<std::size_t>(row)][col] == '#')
                                Set(left + col, top + row, colour);
                left += kAdvance;
            }
            top += kLineHeight;
        }
    }

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

std::vector<std::uint8_t> EncodePng(const Picture& picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start the PNG encoder");
    }
    std::vector<std::uint8_t> bytes;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    static_assert(sizeof(Rgb) == 3);
    auto* base = reinterpret_cast<png_bytep>(const_cast<Rgb*>(picture.Pixels().data()));
    for (int y = 0; y < picture.Height(); ++y)
        rows.push_back(base + static_cast<std::size_t>(y) * picture.Width() * 3);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Writes beside the target and renames, so an interrupted build never leaves
// a half-written file that looks up to date.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
}

constexpr int kIconSize = 54;

// The frames' names carry their height and width (U7054D: 70 high, 54 wide;
// U11054D: 110 high; U32144D: 144 wide); the icons and masks are square.
void IconSize(std::string_view name, int& width, int& height)
{
    width = height = kIconSize;
    if (name.size() < 6 || name[0] != 'U')
        return;
    const std::string digits(name.substr(1, name.size() - 2));
    const std::size_t heightDigits = (digits.size() == 5 && digits[0] == '1') ? 3 : 2;
    height = std::stoi(digits.substr(0, heightDigits));
    width = std::stoi(digits.substr(heightDigits));
}

bool IsInTable(std::string_view name)
{
    for (const talvane::IconResource& icon : talvane::IconResourceTable())
        if (icon.name == name)
            return true;
    return false;
}

// What each kind of equipment shows: a short caption of one or two lines.
struct KindCaption
{
    std::string_view stem; // the name without its variant letter
    const char* line1;
    const char* line2;
};

// clang-format off
constexpr KindCaption kCaptions[] = {
    {"BS_2FAN", "HOT", "FAN"}, {"BS_2PPC", "2-PIPE", "COOL"}, {"BS_2PPH", "2-PIPE", "HEAT"},
    {"BS_ATZN", "ATTIC", "ZONE"}, {"BS_BBRD", "BASE", "BOARD"}, {"BS_CGHP", "GAS HP", "COOL"},
    {"BS_CHCL", "CHW", "COIL"}, {"BS_CHTP", "COOL", "HP"}, {"BS_CLCL", "COOL", "COIL"},
    {"BS_CLFA", "COOL", "FAN"}, {"BS_CNC2", "COND", "2"}, {"BS_cnc3", "COND", "3"}, {"BS_cnc4", "COND", "4"},
    {"BS_CNCL", "COND", "ENSER"}, {"BS_DESC", "DESIC", "CANT"}, {"BS_DEVP", "DIRECT", "EVAP"},
    {"BS_DXCA", "DX", "COOL A"}, {"BS_DXCB", "DX", "COOL B"}, {"BS_DXCL", "DX", "COOL"},
    {"BS_DXHA", "DX", "HEAT A"}, {"BS_DXHB", "DX", "HEAT B"}, {"BS_DXHT", "DX", "HEAT"},
    {"BS_EHX", "HEAT", "EXCH"}, {"BS_EVAP", "EVAP", "COOL"}, {"BS_EVP2", "EVAP", "2"}, {"BS_EVP3", "EVAP", "3"},
    {"BS_EXHS", "EXH", "FAN"}, {"BS_FPH", "FURN", "PRE"}, {"BS_GHPX", "GAS", "HP"}, {"BS_HELE", "ELEC", "HEAT"},
    {"BS_HFRN", "FURN", "HEAT"}, {"BS_HFUR", "FURN", "ACE"}, {"BS_HGHP", "GAS HP", "HEAT"},
    {"BS_HHTP", "HYDRO", "HEAT"}, {"BS_HMID", "HUMID", "IFIER"}, {"BS_HPDX", "HEAT", "PUMP"},
    {"BS_HSEL", "ELEC", "HEAT"}, {"BS_HTCL", "HEAT", "COIL"}, {"BS_HTFA", "HEAT", "FAN"},
    {"BS_HTRE", "RE", "HEAT"}, {"BS_HUMH", "HUMID", "HEAT"}, {"BS_METR", "METER", ""}, {"BS_NAT", "NAT", "VENT"},
    {"BS_OAEC", "ECONO", "MIZER"}, {"BS_PHTC", "PRE", "HEAT"}, {"BS_REFG", "REFRIG", ""},
    {"BS_RET1", "RETURN", "1"}, {"BS_RET2", "RETURN", "2"}, {"BS_RET3", "RETURN", "3"}, {"BS_RET4", "RETURN", "4"},
    {"BS_RET5", "RETURN", "5"}, {"BS_RET6", "RETURN", "6"}, {"BS_RFAN", "RETURN", "FAN"},
    {"BS_SFAN", "SUPPLY", "FAN"}, {"BS_SUN", "SOLAR", ""}, {"BS_THRM", "THERMO", "STAT"},
    {"BS_WHL", "HEAT", "WHEEL"}, {"BS_WLCL", "WLHP", "COIL"}, {"BS_XHA", "EXCH", "A"}, {"BS_XHB", "EXCH", "B"},
    {"BS_ZBX1", "VAV", "BOX"}, {"BS_ZBX2", "DUAL", "DUCT"}, {"BS_ZBX3", "SERIES", "PIU"},
    {"BS_ZBX4", "PARALL", "PIU"}, {"BS_ZBX5", "TERM", "INAL"}, {"BS_ZNEA", "ZONE", ""},
    {"BZ_DLIT", "DAY", "LIGHT"}, {"BZ_EQIP", "EQUIP", ""}, {"BZ_INF", "INFIL", ""}, {"BZ_LITE", "LIGHTS", ""},
    {"BZ_OPRP", "OPEN", "PROPS"}, {"BZ_PPL", "PEOPLE", ""},
};
// clang-format on

std::vector<std::string> CaptionOf(std::string_view stem)
{
    for (const KindCaption& k : kCaptions)
        if (k.stem == stem) {
            std::vector<std::string> lines{k.line1};
            if (*k.line2)
                lines.emplace_back(k.line2);
            return lines;
        }
    return {std::string(stem.substr(stem.find('_') == std::string_view::npos ? 0 : stem.find('_') + 1))};
}

Picture DrawIcon(std::string_view name)
{
    int width = 0;
    int height = 0;
    IconSize(name, width, height);
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
    const bool variant = IsInTable(name.substr(0, name.size() - 1));
    // An uninstalled equipment's frame: an empty outline, grey on black (D)
    // or on white (L); the button writes its texts inside.
    if (name[0] == 'U') {
        const bool dark = last == 'D';
        Picture frame(width, height, dark ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
        frame.Frame(dark ? Rgb{128, 128, 128} : Rgb{160, 160, 160});
        return frame;
    }
    // A mask: black where the icon shows (the whole box but its corner
    // pixels), white where the face behind shows through.
    if (variant && last == 'M') {
        Picture mask(width, height, Rgb{0, 0, 0});
        for (int x : {0, width - 1})
            for (int y : {0, height - 1})
                mask.Set(x, y, Rgb{255, 255, 255});
        return mask;
    }
    // The icon and its darker (D) and greyed (G) variants: a labelled box
    // per kind of equipment.
    const std::string_view stem = variant ? name.substr(0, name.size() - 1) : name;
    Rgb background{210, 226, 244};
    Rgb ink{0, 0, 0};
    Rgb frame{40, 80, 150};
    if (variant && last == 'D') {
        background = {150, 160, 176};
    } else if (variant && last == 'G') {
        background = {208, 208, 208};
        ink = frame = {112, 112, 112};
    }
    Picture picture(width, height, background);
    picture.Frame(frame);
    picture.Text(CaptionOf(stem), ink);
    return picture;
}

std::string IconSource()
{
    std::string text = "// Generated by MakeIconBitmaps at build time: the placeholder pictures of\n"
                       "// the equipment icons as PNG bytes. Do not edit.\n"
                       "#include \"talvane/uikit/IconBitmapData.h\"\n\nnamespace talvane {\n\nnamespace {\n";
    std::string table;
    char buffer[8];
    for (const talvane::IconResource& icon : talvane::IconResourceTable()) {
        const std::vector<std::uint8_t> png = EncodePng(DrawIcon(icon.name));
        const std::string array = "kIcon" + std::to_string(icon.id);
        text += "// " + std::string(icon.name) + "\nconst unsigned char " + array + "[] = {";
        for (std::size_t i = 0; i < png.size(); ++i) {
            text += (i % 16 == 0) ? "\n    " : " ";
            std::snprintf(buffer, sizeof buffer, "0x%02x,", png[i]);
            text += buffer;
        }
        text += "\n};\n";
        table += "    {" + std::to_string(icon.id) + ", " + array + ", sizeof " + array + "},\n";
    }
    text += "\nconst EmbeddedPicture kIconPictures[] = {\n" + table +
        "};\n\n}\n\n"
        "std::span<const EmbeddedPicture> IconBitmapData() { return kIconPictures; }\n\n}\n";
    return text;
}

int Usage()
{
    std::cerr << "usage: MakeIconBitmaps --icons OUT.cpp\n"
                 "       MakeIconBitmaps --picture OUT.png WIDTH HEIGHT LABEL...\n";
    return 2;
}

}

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "--icons") {
            WriteFile(args[1], IconSource());
            return 0;
        }
        if (args.size() >= 5 && args[0] == "--picture") {
            const int width = std::stoi(args[2]);
            const int height = std::stoi(args[3]);
            if (width < 8 || height < 8 || width > 4096 || height > 4096)
                return Usage();
            Picture picture(width, height, Rgb{240, 240, 232});
            picture.Frame(Rgb{96, 96, 96});
            picture.Text(std::vector<std::string>(args.begin() + 4, args.end()), Rgb{0, 0, 0});
            const std::vector<std::uint8_t> png = EncodePng(picture);
            WriteFile(args[1], std::string(png.begin(), png.end()));
            return 0;
        }
        return Usage();
    } catch (const std::exception& e) {
        std::cerr << "MakeIconBitmaps: " << e.what() << '\n';
        return 1;
    }
}
