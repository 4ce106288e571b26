// Picture IDs read as the program reads them at start-up: the installed
// PictureIDs.txt and keyword table, the cache written beside them and
// trusted only while current.
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"
#include "formbook/PictureIDs.h"

#include "common/MessageBox.h"
#include "common/image/ImageImpl.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using talvane::testing::TempDir;

const std::string kProgramDir = TALVANE_PROGRAM_DIR;
const std::string kKeyFile = TALVANE_BDLKEY_FILE;
const std::string kInstalledText = kProgramDir + "/Screens/PictureIDs.txt";

struct Shown
{
    std::vector<MessageBoxRequest> boxes;
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return reply::kOk;
    }};
};

// Counts how often the picture-ID text is parsed, for the lifetime of the
// object.
class CountedParses
{
public:
    CountedParses()
    {
        s_count = 0;
        s_real = SetDefinitionKindEntry(kPictureIDDefinitions, {});
        DefinitionKindEntry counted = s_real;
        counted.parseText = [](DefinitionRoot& root, const std::string& textPath, int uniqueIds) {
            ++s_count;
            return s_real.parseText(root, textPath, uniqueIds);
        };
        SetDefinitionKindEntry(kPictureIDDefinitions, counted);
    }
    ~CountedParses() { SetDefinitionKindEntry(kPictureIDDefinitions, s_real); }
    int Count() const { return s_count; }

private:
    static inline int s_count = 0;
    static inline DefinitionKindEntry s_real;
};

std::string Name(int pictureID)
{
    const CPictureData* data = nullptr;
    return Formbook_GetPictureData(&data, pictureID) && data ? data->name : std::string("(none)");
}

int Read(const std::string& text, const std::string& cache)
{
    return Formbook_ReadPictureIDDefinitions(nullptr, kKeyFile.c_str(), text.c_str(), cache.c_str(), 0);
}

TEST(PictureIDsLoad, InstalledFileIsParsedOnceThenReadFromItsCache)
{
    TempDir dir("pictureids");
    const std::string cache = dir.file("PictureIDs.bin");
    Shown shown;
    CountedParses parses;

    ASSERT_EQ(Read(kInstalledText, cache), 1);
    EXPECT_EQ(parses.Count(), 1);
    ASSERT_TRUE(fs::exists(cache));
    const auto cacheSize = fs::file_size(cache);
    EXPECT_EQ(Name(1), "WindowOverhangFins.svg");

    // Current cache: the text is not parsed again.
    ASSERT_EQ(Read(kInstalledText, cache), 1);
    EXPECT_EQ(parses.Count(), 1);
    EXPECT_EQ(Name(1), "WindowOverhangFins.svg");
    EXPECT_EQ(Name(6), "SpacePolygon.svg");

    // A cache cut short by hand: passed over, the text parsed, the cache
    // written whole again.
    fs::resize_file(cache, cacheSize - 3);
    ASSERT_EQ(Read(kInstalledText, cache), 1);
    EXPECT_EQ(parses.Count(), 2);
    EXPECT_EQ(fs::file_size(cache), cacheSize);
    EXPECT_EQ(Name(6), "SpacePolygon.svg");
    EXPECT_TRUE(shown.boxes.empty());
}

TEST(PictureIDsLoad, EveryInstalledPictureExistsAndReads)
{
    Shown shown;
    CPictureDataArray root;
    ASSERT_EQ(ParsePictureDefinitions(kInstalledText, root), 1);
    ASSERT_GT(root.GetSize(), 0u);
    for (const CPictureData& record : root.Records()) {
        const std::string path = kProgramDir + "/Screens/Pictures/" + record.name;
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(path));
        if (path.ends_with(".svg")) {
            // A drawing: an SVG document with its size (the property screens'
            // tests render it).
            std::ifstream in(path);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("<svg"), std::string::npos);
            EXPECT_NE(text.find("width="), std::string::npos);
            EXPECT_NE(text.find("</svg>"), std::string::npos);
            continue;
        }
        auto image = talvane::image::MakeImageImpl(talvane::image::ImageTypeFromPath(path), path);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->Read(path)) << image->GetLastError();
        EXPECT_GT(image->GetWidth(), 0);
    }
    EXPECT_TRUE(shown.boxes.empty());
}

TEST(PictureIDsLoad, LookupAfterReadsThatFailKeepsTheDefinitionsInForce)
{
    TempDir dir("pictureids");
    Shown shown;
    const std::string good = dir.write("good/PictureIDs.txt", "5 \"a.png\",\n5 \"b.png\",\n6 \"c.png\",\nEND\n");
    ASSERT_EQ(Read(good, dir.file("good/PictureIDs.bin")), 1);
    EXPECT_EQ(Name(5), "a.png"); // the first of two records with one ID

    // Unknown ID: 0 and a null record.
    const CPictureData sentinel;
    const CPictureData* data = &sentinel;
    EXPECT_EQ(Formbook_GetPictureData(&data, 7), 0);
    EXPECT_EQ(data, nullptr);

    // Two records without END, and an unquoted name: both fail, and the
    // lookups still answer from the last good read.
    const std::string noEnd = dir.write("noend/PictureIDs.txt", "1 \"x.png\",\n2 \"y.png\",\n");
    EXPECT_EQ(Read(noEnd, dir.file("noend/PictureIDs.bin")), 0);
    const std::string unquoted = dir.write("unquoted/PictureIDs.txt", "1 \"x.png\",\n2 y.png,\nEND\n");
    EXPECT_EQ(Read(unquoted, dir.file("unquoted/PictureIDs.bin")), 0);
    EXPECT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(Name(6), "c.png");
    EXPECT_EQ(Name(1), "(none)");
    EXPECT_FALSE(fs::exists(dir.file("noend/PictureIDs.bin")));
}

}
