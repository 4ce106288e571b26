// Picture-ID definitions: the text reader, the cache body and the lookup.
#include "formbook/PictureIDs.h"

#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using talvane::testing::TempDir;

// Collects message boxes while it lives and answers each with OK, so a test can count and read
// them. The handler captures this, so the object must stay where it was built.
struct Shown
{
    std::vector<MessageBoxRequest> boxes;
    // Declared after boxes so that it is destroyed first; the vector is then still there for as
    // long as the handler can be called.
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return reply::kOk;
    }};
};

struct ParseCase
{
    const char* what;
    const char* text;
    // ParsePictureDefinitions' return value: 1 only when END was reached without an error.
    int result;
    // Expected even when the parse fails, because records read before the error stay in the array.
    std::vector<CPictureData> records;
    const char* message; // a part of the one message shown, or null for none
};

TEST(PictureIDs, ParseTable)
{
    const std::vector<ParseCase> cases = {
        {"two records and END", "10 \"a.png\",\n20 \"b.jpg\",\nEND\n", 1, {{10, "a.png"}, {20, "b.jpg"}}, nullptr},
        {"comments, split records, no comma", "; pictures\n10\n  \"a.png\" ; first\n-3 \"c d.gif\"\nEND", 1,
            {{10, "a.png"}, {-3, "c d.gif"}}, nullptr},
        {"only END", "END\n", 1, {}, nullptr},
        {"without END: the end of the file fails, records kept", "10 \"a.png\",\n20 \"b.jpg\",\n", 0,
            {{10, "a.png"}, {20, "b.jpg"}}, "unexpected end of file"},
        {"empty file", "", 0, {}, "unexpected end of file"},
        {"unquoted name", "10 \"a.png\",\n20 b.jpg,\nEND\n", 0, {{10, "a.png"}},
            "Invalid Parameter: 'b.jpg,' Missing starting quote."},
        {"unclosed quote", "10 \"a.png\nEND\n", 0, {}, "Missing ending quote"},
    };
    // Each row gets its own file, array and box collector, so records or messages from one row
    // cannot count towards the next.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("pictureids");
        const std::string path = dir.write("PictureIDs.txt", c.text);
        Shown shown;
        CPictureDataArray root;
        EXPECT_EQ(ParsePictureDefinitions(path, root), c.result);
        EXPECT_EQ(root.Records(), c.records);
        if (!c.message) {
            EXPECT_TRUE(shown.boxes.empty());
            continue;
        }
        // The count is asserted before boxes[0] is read. A failure here ends the whole test, so
        // later rows do not run.
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_NE(shown.boxes[0].text.find(c.message), std::string::npos) << shown.boxes[0].text;
        EXPECT_NE(shown.boxes[0].text.find("PictureIDs.txt"), std::string::npos) << shown.boxes[0].text;
    }
}

// The bad name stands on the second line of the text, so the message must carry "Line Number: 2".
TEST(PictureIDs, UnquotedNameNamesLineAndColumn)
{
    TempDir dir("pictureids");
    const std::string path = dir.write("PictureIDs.txt", "10 \"a.png\",\n20 b.jpg,\nEND\n");
    Shown shown;
    CPictureDataArray root;
    EXPECT_EQ(ParsePictureDefinitions(path, root), 0);
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(shown.boxes[0].caption, "File Exception");
    EXPECT_NE(shown.boxes[0].text.find("Line Number: 2"), std::string::npos) << shown.boxes[0].text;
}

// ID 7 is added twice with another ID between, so the result shows that Find takes the earliest
// record and that Add keeps duplicates.
TEST(PictureIDs, LookupFindsTheFirstRecordOfAnID)
{
    CPictureDataArray root;
    root.Add({7, "first.png"});
    root.Add({8, "other.png"});
    root.Add({7, "second.png"});
    ASSERT_NE(root.Find(7), nullptr);
    EXPECT_EQ(root.Find(7)->name, "first.png");
    EXPECT_EQ(root.Find(8)->name, "other.png");
    EXPECT_EQ(root.Find(9), nullptr);
}

// One Serialize works both ways: an empty archive is written to, and one built from a buffer is
// read from. The values go past narrow fields: 70000 does not fit in 16 bits, and a length of 300
// does not fit in one byte.
TEST(PictureIDs, CacheBodyRoundTripsEveryValue)
{
    CPictureDataArray root;
    root.Add({70000, "wide id.png"});
    root.Add({-1, std::string(300, 'n')});
    root.Add({}); // the defaults: ID 0, a blank name
    CQVArchive out;
    root.Serialize(out, 2);
    CQVArchive in(out.GetBuffer());
    CPictureDataArray back;
    // Loading must replace what the array holds; if it appended, this record would make the
    // comparison fail.
    back.Add({1, "replaced.png"});
    back.Serialize(in, 2);
    EXPECT_EQ(back, root);
    // Bytes left over would mean that reading and writing disagree about the layout.
    EXPECT_EQ(in.GetRemaining(), 0u);
}

// Each damaged body must throw and leave the target array as it was, so a load cannot fill it
// halfway. The truncated body matters most here, since its first record is still whole when the
// reading fails.
TEST(PictureIDs, DamagedCacheBodyIsRefusedAndLeavesTheRecords)
{
    CPictureDataArray root;
    root.Add({1, "a.png"});
    root.Add({2, "b.png"});
    CQVArchive out;
    root.Serialize(out, 2);
    const std::vector<std::uint8_t>& whole = out.GetBuffer();

    std::vector<std::vector<std::uint8_t>> damaged;
    damaged.emplace_back(whole.begin(), whole.end() - 3); // truncated
    damaged.push_back({0xff, 0xff, 0xff, 0xff}); // a negative count
    // Little-endian 0x7fffffff followed by only five bytes: the count is positive, so it can be
    // refused only by comparing it with the data that remains.
    damaged.push_back({0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0, 0}); // more records than bytes
    for (const auto& bytes : damaged) {
        CQVArchive in(bytes);
        CPictureDataArray back;
        back.Add({9, "kept.png"});
        EXPECT_THROW(back.Serialize(in, 2), CQVArchiveException);
        ASSERT_EQ(back.GetSize(), 1u);
        EXPECT_EQ(back[0].name, "kept.png");
    }
}

}
