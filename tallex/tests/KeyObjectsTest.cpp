/*
 * Writes small NHK files into a scratch folder, loads them with loadNHKData and checks the lookups
 * numComponents and componentName against the loaded array. The return code carries the outcome: 0
 * for a load that worked, -1 for a missing file, -2 for content that cannot be read, which also
 * puts one message into ctx.shown. Each test has its own TestContext, so objects and messages do
 * not leak from one into another.
 */
#include <gtest/gtest.h>

#include "KeyObjects.h"
#include "TestSupport.h"

namespace tallex {
namespace {

using test::ScratchDir;
using test::TestContext;
using test::writeText;

// Packs the awkward cases into one text: a comment line, a type name continued on the next line by
// a dash outside the quotes, a doubled quote and a semicolon inside a quoted name, and a whole
// object on one line.
const char* const kKeyFile = "; components of the run\n"
                             "KEYOBJ 2001 \"Building\" 1\n"
                             "  \"BLDG\", 1\n"
                             "KEYOBJ 2005 \"UTILITY-\"-\n"
                             "   \"RATE\" 3\n"
                             "  \"ELEC RATE\", 3\n"
                             "  \"GAS \"\"A\"\" ; RATE\", 4\n"
                             "  \"ELEC2 RATE\", 3\n"
                             "KEYOBJ 2005 \"second object of the same type\" 1 \"HIDDEN\" 3\n"
                             "END\n";

TEST(KeyObjects, ReadsObjectsAndAnswersQueries)
{
    ScratchDir dir;
    writeText(dir.path() / "run.NHK", kKeyFile);
    TestContext ctx;
    ASSERT_EQ(loadNHKData(ctx.keyObjects, dir.file("run").c_str(), ctx.retry, ctx.messages), 0);
    ASSERT_EQ(ctx.keyObjects.size(), 3u);
    EXPECT_EQ(ctx.keyObjects[1].typeName, "utility-rate");
    EXPECT_EQ(numComponents(ctx.keyObjects, 2005, -1), 3); // the second object of type 2005 is not seen
    EXPECT_EQ(numComponents(ctx.keyObjects, 2005, 3), 2);
    // A known type without a matching key id counts 0, while an absent type gives -1. As the key
    // id argument, -1 means no filter.
    EXPECT_EQ(numComponents(ctx.keyObjects, 2005, 9), 0);
    EXPECT_EQ(numComponents(ctx.keyObjects, 2063, -1), -1);

    char name[33];
    EXPECT_EQ(componentName(ctx.keyObjects, 2005, 4, 0, name, sizeof name), 14);
    EXPECT_STREQ(name, "GAS \"A\" ; RATE");
    // The index counts within the key id: for key 3, ELEC RATE is 0 and ELEC2 RATE is 1, although
    // the GAS entry stands between them.
    EXPECT_EQ(componentName(ctx.keyObjects, 2005, 3, 1, name, sizeof name), 10);
    EXPECT_STREQ(name, "ELEC2 RATE");
    char small[5];
    // Five bytes hold four characters and the closing NUL; the return value is the shortened
    // length.
    EXPECT_EQ(componentName(ctx.keyObjects, 2005, -1, 0, small, sizeof small), 4);
    EXPECT_STREQ(small, "ELEC");
    EXPECT_EQ(componentName(ctx.keyObjects, 2005, 3, 2, name, sizeof name), -2);
    EXPECT_EQ(componentName(ctx.keyObjects, 2063, -1, 0, name, sizeof name), -1);
}

TEST(KeyObjects, MissingFileKeepsThePreviousContents)
{
    ScratchDir dir;
    writeText(dir.path() / "run.NHK", kKeyFile);
    TestContext ctx;
    ASSERT_EQ(loadNHKData(ctx.keyObjects, dir.file("run").c_str(), ctx.retry, ctx.messages), 0);
    EXPECT_EQ(loadNHKData(ctx.keyObjects, dir.file("other").c_str(), ctx.retry, ctx.messages), -1);
    EXPECT_EQ(numComponents(ctx.keyObjects, 2001, -1), 1);
    EXPECT_TRUE(ctx.shown.empty());
}

TEST(KeyObjects, MalformedFilesGiveMinus2AndOneMessage)
{
    const char* cases[] = {
        "KEYOBJ 2001 \"Building\" 1\n  \"BLDG\", 1\n", // ends without an end word
        "KEYOBJ 2001 Building 1\n  \"BLDG\", 1\nEND\n", // type name not quoted
        "KEYOBJ 2001 \"Building\" 1\n  \"BLDG\", x\nEND\n", // key id not a number
        "KEYOBJ 2001 \"Building\" 1\n  \"BLDG, 1\nEND\n", // line end inside quotes
        "KEYOBJ 2001 \"Building\" 2\n  \"BLDG\", 1\n", // fewer components than counted
        "2001 \"Building\" 1\n", // a number where a word is expected
    };
    for (const char* text : cases) {
        ScratchDir dir;
        writeText(dir.path() / "run.NHK", text);
        TestContext ctx;
        EXPECT_EQ(loadNHKData(ctx.keyObjects, dir.file("run").c_str(), ctx.retry, ctx.messages), -2) << text;
        ASSERT_EQ(ctx.shown.size(), 1u) << text;
        EXPECT_NE(ctx.shown[0].find("Unexpected Error Reading NHK File: "), std::string::npos);
    }
}

TEST(KeyObjects, AllNulFileIsRefusedAsDamaged)
{
    ScratchDir dir;
    writeText(dir.path() / "run.NHK", std::string(4096, '\0'));
    TestContext ctx;
    EXPECT_EQ(loadNHKData(ctx.keyObjects, dir.file("run").c_str(), ctx.retry, ctx.messages), -2);
    ASSERT_EQ(ctx.shown.size(), 1u);
    EXPECT_NE(ctx.shown[0].find("Unexpected Error Reading NHK File: "), std::string::npos);
    EXPECT_NE(ctx.shown[0].find("holds only NUL bytes"), std::string::npos);
}

} // namespace
} // namespace tallex
