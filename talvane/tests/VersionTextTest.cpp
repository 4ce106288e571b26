// The program's version texts with and without a product version, the
// version stored in the project, and the free-resource query.
#include "talvane/services/VersionText.h"

#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/StringFormat.h"
#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace talvane::shell;

namespace {

// The path leads into the source tree, so these tests read the strings file as it is kept there.
const std::string kShippedStrings = std::string(TALVANE_SOURCE_DIR) + "/data/Screens/UIStrings.txt";

// Sets only the fixed version numbers; language and code page keep the defaults of
// ModuleVersionBlock unless a test fills them in.
ModuleVersionBlock versionBlock(unsigned major, unsigned minor, unsigned patch, unsigned tweak = 0)
{
    ModuleVersionBlock block;
    block.fixedInfo = MakeVersionFixedInfo(major, minor, patch, tweak);
    return block;
}

// The expected texts are built from the same UI strings the program uses, so rewording a separator
// in the strings file does not break the tests.
std::string ui(int index) { return GetUIString(3, index); }

// The shipped UI strings loaded, the program's version replaced while the
// test runs.
class VersionTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(LoadUIStrings(kShippedStrings), 1); }
    // The replaced block is state shared by the whole process. Without this reset,
    // TheBuildCarriesTheProjectVersion could see a block left behind by an earlier test.
    void TearDown() override { ResetProgramVersionBlock(); }
};

} // namespace

TEST_F(VersionTextTest, EveryFormWithAndWithoutAVersion)
{
    // An empty separator would let the comparisons below pass even if the program left it out, so
    // the three strings must hold text first.
    ASSERT_FALSE(ui(6).empty());
    ASSERT_FALSE(ui(7).empty());
    ASSERT_FALSE(ui(8).empty());
    struct Case
    {
        std::optional<ModuleVersionBlock> block;
        bool read;
        std::string shortText, withBuild, longForm, about, numberWithBuild;
    };
    // A missing block still gives usable texts: "?" takes the place of the number, except in the
    // about text, which uses UI string 8. With 2.4.7 the minor and patch digits join to "47",
    // giving "2.47" and, with the build, "2.47.4690".
    const Case cases[] = {
        {std::nullopt, false, "Talvane ?", "Talvane ?.4690", "Talvane ?" + ui(7) + "4690",
            "Talvane" + ui(6) + ui(8) + ui(7) + "4690", "?.4690"},
        {versionBlock(2, 4, 7), true, "Talvane 2.47", "Talvane 2.47.4690", "Talvane 2.47" + ui(7) + "4690",
            "Talvane" + ui(6) + "2.47" + ui(7) + "4690", "2.47.4690"},
        // The build's tweak number never shows: the texts append 4690.
        {versionBlock(3, 0, 1, 55), true, "Talvane 3.01", "Talvane 3.01.4690", "Talvane 3.01" + ui(7) + "4690",
            "Talvane" + ui(6) + "3.01" + ui(7) + "4690", "3.01.4690"},
    };
    for (const Case& c : cases) {
        SetProgramVersionBlock(c.block);
        // The old content shows that the text is replaced, not appended to, and that this also
        // happens when the call returns false.
        std::string text = "old";
        EXPECT_EQ(GetProgramVersionText(text, false, false), c.read);
        EXPECT_EQ(text, c.shortText);
        EXPECT_EQ(GetProgramVersionText(text, true, false), c.read);
        EXPECT_EQ(text, c.withBuild);
        EXPECT_EQ(GetProgramVersionText(text, true, true), c.read);
        EXPECT_EQ(text, c.longForm);
        // The long form without build is the short form.
        EXPECT_EQ(GetProgramVersionText(text, false, true), c.read);
        EXPECT_EQ(text, c.shortText);
        EXPECT_EQ(GetAboutVersionText(text), c.read);
        EXPECT_EQ(text, c.about);
        EXPECT_EQ(GetVersionNumberWithBuild(text), c.read);
        EXPECT_EQ(text, c.numberWithBuild);
    }
}

TEST_F(VersionTextTest, ReaderFormsTheNumberFromTheProductVersion)
{
    const struct
    {
        unsigned major, minor, patch, tweak;
        const char* plain;
        const char* withBuild;
    } cases[] = {
        {2, 4, 7, 0, "2.47", "2.47, build 0"},
        {1, 0, 0, 12, "1.00", "1.00, build 12"},
        // Minor and patch run together, so 2.4.10 and 2.41.0 read alike; the
        // text is kept as projects store it.
        {2, 4, 10, 0, "2.410", "2.410, build 0"},
        {2, 41, 0, 0, "2.410", "2.410, build 0"},
        {65535, 65535, 65535, 65535, "65535.6553565535", "65535.6553565535, build 65535"},
    };
    for (const auto& c : cases) {
        SetProgramVersionBlock(versionBlock(c.major, c.minor, c.patch, c.tweak));
        CModuleVersionReader reader;
        ASSERT_TRUE(reader.Open());
        EXPECT_EQ(reader.GetVersionNumberText(false), c.plain);
        EXPECT_EQ(reader.GetVersionNumberText(true), c.withBuild);
    }
}

TEST_F(VersionTextTest, ReaderHoldsNothingWithoutABlockOrForAnotherModule)
{
    ModuleVersionBlock block = versionBlock(2, 4, 7);
    block.language = 0x0407;
    block.codePage = 1252;
    SetProgramVersionBlock(block);
    CModuleVersionReader reader;
    ASSERT_TRUE(reader.Open());
    // The language sits in the high word and the code page in the low word: 0x0407 and 1252, which
    // is 0x04E4, give 0x040704E4.
    EXPECT_EQ(reader.GetTranslation(), 0x040704E4u);
    VersionFixedInfo info;
    ASSERT_TRUE(reader.GetFixedInfo(info));
    // Each half packs two 16-bit numbers, the more significant one on top: 2 and 4 give
    // 0x00020004, 7 and 0 give 0x00070000.
    EXPECT_EQ(info.productVersionMS, 0x00020004u);
    EXPECT_EQ(info.productVersionLS, 0x00070000u);

    // Another module has no block here; a failed open frees what was held.
    EXPECT_FALSE(reader.Open("/bin/sh"));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.GetFixedInfo(info));
    EXPECT_EQ(reader.GetVersionNumberText(false), "");
    EXPECT_EQ(reader.GetTranslation(), 0u);

    // The running program by its own path.
    EXPECT_TRUE(reader.Open("/proc/self/exe"));
    reader.Release();
    EXPECT_FALSE(reader.IsOpen());

    // The block is looked up at each Open, so the same reader now fails for the running program
    // too.
    SetProgramVersionBlock(std::nullopt);
    EXPECT_FALSE(reader.Open());
    EXPECT_EQ(reader.GetVersionNumberText(true), "");
}

TEST_F(VersionTextTest, TheBuildCarriesTheProjectVersion)
{
    // No block is set in this test, so the text must come from the version compiled into the
    // program; the expected numbers are passed in by the build.
    const std::optional<ModuleVersionBlock> built = BuiltInVersionBlock();
    ASSERT_TRUE(built.has_value());
    std::string text;
    ASSERT_TRUE(GetVersionNumberWithBuild(text));
    EXPECT_EQ(text,
        talvane::common::FormatString(
            "%u.%u%u.4690", TALVANE_TEST_VERSION_MAJOR, TALVANE_TEST_VERSION_MINOR, TALVANE_TEST_VERSION_PATCH));
}

TEST_F(VersionTextTest, TheVersionIsStoredInEveryProjectOnly)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
    std::string misses;
    ASSERT_TRUE(LoadCorvaneIDs(misses)) << misses;
    // Starts from an empty database, so that the first store really finds no Project.
    BDX_DeleteAllObjects(-1, 0);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    // Reads the stored value back from the database. A failed read yields "(none)", which can't be
    // mistaken for a version text.
    const auto stored = [&] {
        std::string text;
        return BDX_SetDataString(ids.Project_ProgramVersion, &text, 0, 0, 0, -1, 0, 0, 0, nullptr) ? text : "(none)";
    };

    // Without a Project nothing is written.
    SetProgramVersionBlock(versionBlock(2, 4, 7));
    // The return value counts the projects written: 0 without a Project, 1 once one has been
    // created.
    EXPECT_EQ(StoreProgramVersion(), 0);

    ASSERT_NE(BDX_CreateObject(ids.Project, nullptr, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(StoreProgramVersion(), 1);
    EXPECT_EQ(stored(), "Talvane 2.47.4690");
    EXPECT_EQ(BDX_GetBDDataStatus(ids.Project_ProgramVersion, -1, 0, nullptr), 7);

    // A program without a version stores its title, " ?." and the build.
    SetProgramVersionBlock(std::nullopt);
    // The same Project is written again, so this also shows that a stored version is overwritten.
    EXPECT_EQ(StoreProgramVersion(), 1);
    EXPECT_EQ(stored(), "Talvane ?.4690");

    // The database and the IDs are global; they are emptied and closed so that later tests do not
    // start with this Project.
    BDX_DeleteAllObjects(-1, 0);
    BDX_CloseCorvane();
    ResetGlobalIDs();
}

TEST(FreeSystemResources, EveryKindReportsAmpleResources)
{
    // The values -1 and 3 lie outside the run 0 to 2 and still get 99, so the kind does not affect
    // the answer.
    for (int kind : {0, 1, 2, -1, 3})
        EXPECT_EQ(GetFreeSystemResourcesPercent(kind), 99) << kind;
}
