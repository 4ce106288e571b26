/*
 * Checks the picture readers against fixture files whose pixels follow simple formulas. Load picks
 * a reader from the file's extension and reads the file, then the Expect helpers compare size,
 * format and pixels with FixtureIndex or FixtureColour. Fixtures count rows from the top while the
 * image getters count from the bottom, so IndexAt and ColourAt turn the row round. Refusals are
 * tested by altering the bytes of good fixtures in memory and passing them to ReadFromMemory.
 */
#include "common/MessageBox.h"
#include "common/image/ImageImpl.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace talvane::image;

namespace {

// The formulas the fixtures were written from (data/make_fixtures.py).
const RGB kPalette[8] = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {128, 128, 128}};
// Gives 0 to 5, so the last two colours of kPalette appear in no pixel. At (3, 2) it is 7 % 6 = 1,
// red.
int FixtureIndex(int x, int y) { return (x + 2 * y) % 6; }
RGB FixtureColour(int x, int y)
{
    // Each channel varies differently, so swapped channels or axes show up. At (7, 4) the result
    // is 280 % 256 = 24, 240 and 130. The blue term needs x to be at most 20, or it turns negative
    // before the cast.
    return {std::uint8_t(x * 40 % 256), std::uint8_t(y * 60 % 256), std::uint8_t((200 - x * 10) % 256)};
}

std::vector<std::uint8_t> Bytes(const std::string& name)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(std::string(IMAGE_FIXTURES) + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<CFileImageImpl> Load(const std::string& name)
{
    const std::string path = std::string(IMAGE_FIXTURES) + name;
    auto image = MakeImageImpl(ImageTypeFromPath(path), path);
    // A failed read is recorded without ending the test, so the caller's own checks still run on
    // the returned image.
    EXPECT_TRUE(image && image->Read(path)) << name << ": " << (image ? image->GetLastError() : "no reader");
    return image;
}

// Pixels addressed from the top row, as the fixtures describe them.
int IndexAt(const CImageImpl& image, int x, int y) { return image.GetPixelIndex(x, image.GetHeight() - 1 - y); }
RGB ColourAt(const CImageImpl& image, int x, int y)
{
    RGB c;
    // In a picture of 9 rows, y = 0 from the top is row 8 for GetPixelRGB.
    EXPECT_TRUE(image.GetPixelRGB(x, image.GetHeight() - 1 - y, c.red, c.green, c.blue));
    return c;
}

bool Near(const RGB& a, const RGB& b, int tolerance)
{
    // The channels are promoted to int, so a difference may be negative before abs.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
        std::abs(a.blue - b.blue) <= tolerance;
}

void ExpectPaletteFixture(const CImageImpl& image, int width = 10, int height = 9)
{
    // An ASSERT leaves just this helper, not the calling test; a wrong size thus skips the pixel
    // loops, which rely on it.
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    EXPECT_TRUE(image.HasPalette());
    EXPECT_EQ(image.GetPixelFormat(), kFormatIndexed | kFormatColour);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Index and colour are checked separately: the index catches misplaced pixels, the
            // colour a wrong palette entry.
            ASSERT_EQ(IndexAt(image, x, y), FixtureIndex(x, y)) << x << "," << y;
            ASSERT_EQ(ColourAt(image, x, y), kPalette[FixtureIndex(x, y)]) << x << "," << y;
        }
}

void ExpectColourFixture(const CImageImpl& image)
{
    ASSERT_EQ(image.GetWidth(), 10);
    ASSERT_EQ(image.GetHeight(), 9);
    EXPECT_EQ(image.GetDepth(), 24);
    EXPECT_EQ(image.GetRowLength(), 32); // 30 bytes padded to four
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(ColourAt(image, x, y), FixtureColour(x, y)) << x << "," << y;
}

} // namespace

TEST(ImageType, ComesFromTheExtensionInAnyCase)
{
    // Besides letter case, the table covers a name that ends in its dot and a dot that belongs to
    // a folder, neither of which is an extension.
    const struct
    {
        const char* path;
        int type;
    } cases[] = {
        {"Logo_TL-1.jpg", kTypeJpeg},
        {"a.JpG", kTypeJpeg},
        {"photo.jpeg", kTypeFromExtension},
        {"a.bmp", kTypeBmp},
        {"a.GIF", kTypeGif},
        {"a.png", kTypePng},
        {"a.xpm", kTypeXpm},
        {"noextension", -1},
        {"ends.", -1},
        {"dir.d/file", -1},
        {"a.tif", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeFromPath(c.path), c.type) << c.path;
    // XPM is recognised by its extension but has no reader here, so callers must expect null, as
    // for an unknown type number.
    EXPECT_EQ(MakeImageImpl(kTypeXpm, "a.xpm"), nullptr);
    EXPECT_EQ(MakeImageImpl(7, "a"), nullptr);
}

TEST(ImageCreate, LaysOutTheBitmapAndItsStandardColours)
{
    CBmpImageImpl image;
    ASSERT_TRUE(image.Create(5, 3, 4, -1));
    // Five pixels of 4 bits take 20 bits, so 3 bytes, padded to 4; three such rows make the 12
    // bytes of sizeImage.
    EXPECT_EQ(image.GetRowLength(), 4);
    EXPECT_EQ(image.GetHeader().clrUsed, 16u);
    EXPECT_EQ(image.GetHeader().sizeImage, 12u);
    EXPECT_EQ(image.GetPixelFormat(), 0);
    EXPECT_EQ(image.GetColourTable()[9], (RGB{255, 0, 0}));
    ASSERT_TRUE(image.SetPixelIndex(3, 1, 9));
    EXPECT_EQ(image.GetPixelIndex(3, 1), 9);
    // Pixels 2 and 3 share a byte at 4 bits each, so writing one must leave the other half alone.
    EXPECT_EQ(image.GetPixelIndex(2, 1), 0);
    EXPECT_EQ(image.GetPixelIndex(5, 1), -1);
    // Four bits hold 0 to 15, so 16 is refused.
    EXPECT_FALSE(image.SetPixelIndex(0, 0, 16));

    ASSERT_TRUE(image.Create(3, 2, 24, -1));
    EXPECT_EQ(image.GetPixelFormat(), kFormatColour);
    EXPECT_EQ(image.GetHeader().clrUsed, 0u);
    EXPECT_EQ(image.GetPixelIndex(0, 0), -1); // true colour has no indices
    EXPECT_FALSE(image.Create(kMaxImageDimension + 1, 1, 8, -1));
    // A refused Create must not leave the earlier 24-bit bitmap in place.
    EXPECT_FALSE(image.HasBits());
}

TEST(ImagePalette, ReplacingOneTellsTheUserAndAGreyRampSpreadsEvenly)
{
    std::vector<std::string> shown;
    // Collects the text of each message box and answers it, so the test needs no user.
    talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    CBmpImageImpl image;
    ASSERT_TRUE(image.Create(2, 2, 8, -1));
    image.SetGreyPalette(4);
    // Four steps lie 256 / 4 = 64 apart, so the last is 3 * 64 = 192 and not 255.
    EXPECT_EQ(image.GetPalette()[3], (RGB{192, 192, 192}));
    EXPECT_TRUE(shown.empty());
    // The grey ramp counts as an existing palette: the message appears, yet the new two-colour
    // palette still takes its place.
    image.SetPalette(2, kPalette);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "CImageImpl::imagePalette already exists!");
    EXPECT_EQ(image.GetPalette().size(), 2u);
}

TEST(BmpRead, IndexedTrueColourPackedAndCoreHeaderFilesLoad)
{
    ExpectPaletteFixture(*Load("indexed8.bmp"));
    auto packed = Load("packed4.bmp"); // no file header
    EXPECT_EQ(packed->GetDepth(), 4);
    ExpectPaletteFixture(*packed);
    auto core = Load("os2core.bmp"); // 12-byte header, 3-byte colours
    EXPECT_EQ(core->GetDepth(), 8);
    // The 12-byte header has no field for the number of colours, so 8 bits per pixel means a full
    // table of 256.
    EXPECT_EQ(core->GetPalette().size(), 256u);
    ExpectPaletteFixture(*core);
    ExpectColourFixture(*Load("colour24.bmp"));
}

TEST(GifRead, InterlacedEqualsPlainAndTheTransparentIndexIsKept)
{
    auto plain = Load("plain.gif");
    ExpectPaletteFixture(*plain);
    EXPECT_EQ(plain->GetPalette().size(), 8u);
    EXPECT_EQ(plain->GetTransparentIndex(), -1);
    auto interlaced = Load("interlaced.gif");
    ExpectPaletteFixture(*interlaced);
    // Interlaced rows are stored out of order in the file; equal pixels show that they were put
    // back in place.
    EXPECT_EQ(interlaced->ToArgb32(false), plain->ToArgb32(false));

    auto transparent = Load("transparent.gif");
    EXPECT_EQ(transparent->GetTransparentIndex(), 5);
    ASSERT_EQ(transparent->GetPalette().size(), 256u);
    // kPalette has (255, 0, 255) at index 5, so ExpectPaletteFixture would not hold for this
    // picture.
    EXPECT_EQ(transparent->GetPalette()[5], (RGB{0, 0, 0})); // drawn plainly it shows black
    EXPECT_EQ(transparent->GetPalette()[255], (RGB{255, 255, 255})); // the masks need a white
    const auto pixels = transparent->ToArgb32(true);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            // ToArgb32 yields the top row first, with alpha in the highest byte.
            const std::uint32_t alpha = pixels[std::size_t(y) * 10 + x] >> 24;
            EXPECT_EQ(alpha, FixtureIndex(x, y) == 5 ? 0u : 255u) << x << "," << y;
        }
}

TEST(GifRead, AFileEndingInsideTheDataKeepsTheRowsDecodedSoFar)
{
    // Load expects success here: a cut GIF is accepted, unlike the cut PNG and JPEG data in the
    // refusal cases below.
    auto image = Load("truncated.gif");
    ASSERT_EQ(image->GetWidth(), 40);
    ASSERT_EQ(image->GetHeight(), 30);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(IndexAt(*image, x, 0), FixtureIndex(x, 0));
    // In a whole picture the indices run through 0 to 5 along each row, so a row of zeros was
    // never decoded. Finding at least one shows that the fixture really ends early.
    int blankRows = 0;
    for (int y = 0; y < 30; ++y) {
        bool blank = true;
        for (int x = 0; x < 40; ++x)
            blank = blank && IndexAt(*image, x, y) == 0;
        blankRows += blank;
    }
    EXPECT_GT(blankRows, 0);
}

TEST(JpegRead, ColourIsQuantisedToAtMost128PaletteColoursAndGreyToA256StepRamp)
{
    for (const char* name : {"colour.jpg", "progressive.jpg"}) {
        auto image = Load(name);
        ASSERT_EQ(image->GetWidth(), 32) << name;
        ASSERT_EQ(image->GetHeight(), 16);
        EXPECT_EQ(image->GetDepth(), 8);
        EXPECT_TRUE(image->HasPalette());
        EXPECT_LE(image->GetPalette().size(), 128u);
        // The four points lie well inside the four quarters of the picture, away from the blurred
        // edges; the tolerance of 40 allows for lossy coding and the reduced palette.
        EXPECT_TRUE(Near(ColourAt(*image, 4, 3), {255, 0, 0}, 40));
        EXPECT_TRUE(Near(ColourAt(*image, 27, 3), {0, 255, 0}, 40));
        EXPECT_TRUE(Near(ColourAt(*image, 4, 12), {0, 0, 255}, 40));
        EXPECT_TRUE(Near(ColourAt(*image, 27, 12), {255, 255, 255}, 40));
    }
    auto grey = Load("grey.jpg");
    ASSERT_EQ(grey->GetWidth(), 16);
    ASSERT_EQ(grey->GetHeight(), 16);
    ASSERT_EQ(grey->GetPalette().size(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(grey->GetPalette()[i], (RGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)}));
    // With the grey ramp the index is the grey value itself. The ramp climbs by 16 a column, and
    // the tolerance of 12 is smaller than one step.
    for (int x = 0; x < 16; ++x)
        EXPECT_NEAR(IndexAt(*grey, x, 8), x * 16, 12) << x;
}

TEST(PngRead, ColourInterlacedPaletteGreyAlphaAndDeepFilesLoad)
{
    ExpectColourFixture(*Load("colour.png"));
    ExpectColourFixture(*Load("interlaced.png"));
    // The 16-bit samples must match the same 8-bit formula exactly once they are cut.
    ExpectColourFixture(*Load("deep16.png"));
    ExpectPaletteFixture(*Load("indexed.png"));

    auto grey = Load("grey.png");
    EXPECT_EQ(grey->GetDepth(), 8);
    EXPECT_TRUE(grey->HasPalette()); // a 256-step grey ramp
    EXPECT_EQ(IndexAt(*grey, 3, 2), 62);
    EXPECT_EQ(ColourAt(*grey, 3, 2), (RGB{62, 62, 62}));

    auto alpha = Load("alpha.png"); // left half transparent over the background
    EXPECT_EQ(alpha->GetDepth(), 24);
    // Column 1 is fully transparent and must give the exact background of the PNG reader, so the
    // two change together; column 7 is opaque and keeps its own colour.
    EXPECT_EQ(ColourAt(*alpha, 1, 4), (RGB{31, 127, 255}));
    EXPECT_EQ(ColourAt(*alpha, 7, 4), FixtureColour(7, 4));
}

TEST(ImageRead, DamagedFilesAreRefusedWithAnErrorNamingTheFile)
{
    // Both helpers take the bytes by value, so one good fixture serves several cases.
    auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto patch = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    const std::vector<std::uint8_t> bmp = Bytes("indexed8.bmp");
    const std::vector<std::uint8_t> gif = Bytes("plain.gif");
    std::vector<std::uint8_t> hugeBmp = bmp;
    // The width is stored low byte first from offset 18; with byte 21 left at 0 it becomes
    // 8355711.
    hugeBmp[18] = hugeBmp[19] = hugeBmp[20] = 0x7F; // width 0x007F7F7F
    const std::vector<std::uint8_t> png = Bytes("colour.png");
    const std::vector<std::uint8_t> jpeg = Bytes("colour.jpg");
    // The offsets follow the formats. In the BMP, 14 is the header size, 28 the depth and 30 the
    // compression. In the GIF, 13 header bytes and 8 colours of 3 bytes end at 37, and a 10-byte
    // image descriptor puts the LZW code size at 47. A fixture rewritten with another layout needs
    // new offsets.
    const struct
    {
        int type;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {kTypeBmp, {}, "too short"},
        {kTypeBmp, cut(bmp, bmp.size() - 5), "ends inside the pixel rows"},
        {kTypeBmp, cut(bmp, 60), "ends inside the colour table"},
        {kTypeBmp, patch(bmp, 14, 7), "bitmap header size 7"},
        {kTypeBmp, patch(bmp, 30, 1), "unsupported compression 1"},
        {kTypeBmp, patch(bmp, 28, 7), "bits per pixel 7"},
        {kTypeBmp, hugeBmp, "too large"},
        {kTypeGif, {}, "no \"GIF8\" signature"},
        {kTypeGif, patch(gif, 3, '7'), "no \"GIF8\" signature"},
        {kTypeGif, cut(gif, 20), "global colour table"},
        {kTypeGif, patch(gif, 47, 12), "LZW minimum code size 12"},
        {kTypeGif, cut(gif, 37), "holds no image"},
        {kTypePng, {}, "no PNG signature"},
        {kTypePng, cut(png, png.size() / 2), "damaged PNG file"},
        {kTypePng, patch(png, 45, std::uint8_t(png[45] ^ 0xFF)), "damaged PNG file"},
        {kTypeJpeg, {}, "file is empty"},
        {kTypeJpeg, cut(jpeg, jpeg.size() - 20), "ends inside the picture data"},
        {kTypeJpeg, patch(jpeg, 1, 0), "damaged JPEG file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto image = MakeImageImpl(c.type, "broken.file");
        EXPECT_FALSE(image->ReadFromMemory(c.bytes)) << "case " << n;
        EXPECT_NE(image->GetLastError().find("broken.file: "), std::string::npos) << "case " << n;
        // Matching the reason as well as the refusal keeps a case from passing because some other
        // check rejected the bytes first.
        EXPECT_NE(image->GetLastError().find(c.error), std::string::npos)
            << "case " << n << ": " << image->GetLastError();
        // This matters most for files that fail among the pixels, when the bitmap has already been
        // made.
        EXPECT_FALSE(image->HasBits()) << "case " << n;
        ++n;
    }
}

TEST(ImageRead, AMissingFileIsRefusedAndAGoodReadClearsTheError)
{
    talvane::testing::TempDir dir;
    CGifImageImpl image;
    EXPECT_FALSE(image.Read(dir.file("none.gif")));
    EXPECT_EQ(image.GetLastError(), dir.file("none.gif") + ": cannot open the file");
    EXPECT_FALSE(image.Read(dir.path().string())); // a folder is no picture
    // The same object is used again on purpose: the error left by the failed reads must be gone
    // after a good one.
    EXPECT_TRUE(image.Read(std::string(IMAGE_FIXTURES) + "plain.gif"));
    EXPECT_EQ(image.GetLastError(), "");
}
