// The word-by-word dump of the simulation data file (stdcheck --dump) over
// the office building's file: every word named and typed, an integer never
// shown as a real, and a keyword value outside its keyword's range flagged
// with its record and word.
#include "DataFixture.h"

#include "stdfile/StdDump.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>

namespace parsek {
namespace {

using namespace stdfile;

const KeywordCatalog& keywords()
{
    static const KeywordCatalog c = KeywordCatalog::read(TALVANE_BDLKEY_FILE);
    return c;
}

// Every word of `described` appears once, in order, named.
void expectEveryWordNamed(const std::vector<DumpedWord>& described, std::size_t words, const std::string& what)
{
    int next = 1;
    for (const DumpedWord& d : described) {
        EXPECT_EQ(d.word, next) << what;
        EXPECT_FALSE(d.name.empty()) << what << " word " << d.word;
        if (d.stored == WordKind::Int) {
            EXPECT_EQ(d.value.find_first_not_of("-0123456789"), std::string::npos)
                << what << " word " << d.word << " " << d.name << ": " << d.value;
        }
        next = d.lastWord + 1;
    }
    EXPECT_EQ(next, static_cast<int>(words) + 1) << what;
}

TEST(StdDump, TheOfficeFileIsNamedAndTypedWordByWord)
{
    const test::BuildingRun office;
    ASSERT_EQ(office.result, 0);
    const StdFile f = office.decoded();
    ASSERT_TRUE(f.loads.complete());
    for (int k = 0; k < kLoadsSectionCount; ++k) {
        const Section& s = f.loads.sections[static_cast<std::size_t>(k)];
        if (s.kind->rule == ItemRule::Schedules)
            continue;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            const WordView item = s.item(i);
            const auto described = describeRecord(item, loadsItemFields(k, item), &keywords());
            expectEveryWordNamed(described, item.words().size(), std::string(s.kind->name));
            // Every LOADS item has its layout: no word falls back to a
            // bare word number.
            for (const DumpedWord& d : described)
                EXPECT_NE(d.name.rfind("word", 0), 0u) << s.kind->name << ": " << d.name;
        }
    }
    // A glass type with its own coefficients carries -1 for its glass code.
    const Section& glass = f.loads.sections[kGlassTypes];
    ASSERT_GE(glass.items.size(), 1u);
    const auto g = describeRecord(glass.item(0), glasstype::kAll, &keywords());
    const auto code = std::ranges::find(g, glasstype::GlassTypeCode.word, &DumpedWord::word);
    ASSERT_NE(code, g.end());
    EXPECT_EQ(code->name, "GLASS-TYPE-CODE");
    EXPECT_EQ(code->value, "-1");
    EXPECT_EQ(typeName(code->kind, code->stored), "keyword int");

    // The whole dump: no "nan" anywhere (every integer printed as one) and
    // no value out of its range.
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::vector<Finding> ranges;
    dumpStdFile(f, &keywords(), out, ranges);
    std::rewind(out);
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, out))
        text.append(buf, n);
    std::fclose(out);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_NE(text.find("SPACE"), std::string::npos);
    EXPECT_NE(text.find("INSIDE-SOL-ABS"), std::string::npos);
    for (const Finding& x : ranges)
        ADD_FAILURE() << formatFinding(x);
}

// One word of a copy of the file damaged: the dump flags it by section,
// record and word name.
TEST(StdDump, AValueOutsideItsKeywordsRangeIsFlagged)
{
    const test::BuildingRun office;
    ASSERT_EQ(office.result, 0);
    std::vector<std::uint8_t> bytes = test::fileBytes(office.output(".STD"));
    const StdFile sound = decodeStdFile(bytes);
    const Section& walls = sound.loads.sections[kInteriorWalls];
    ASSERT_GE(walls.items.size(), 1u);
    const int word = interiorwall::valueWord(bdl::Pos::INTERIOR_WALL::INSIDE_SOL_ABS);
    const std::size_t at = sound.records[walls.dataRecord - 1].offset + 4 + 4 * (walls.items[0].offset + word - 1);
    const float damaged = 5.0f;
    std::memcpy(bytes.data() + at, &damaged, 4);
    const StdFile f = decodeStdFile(bytes);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::vector<Finding> ranges;
    dumpStdFile(f, &keywords(), out, ranges);
    std::fclose(out);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].record, walls.dataRecord);
    EXPECT_EQ(formatFinding(ranges[0]).find("interior walls item 1 word 23 INSIDE-SOL-ABS") != std::string::npos, true)
        << formatFinding(ranges[0]);
    EXPECT_NE(ranges[0].message.find("5 is outside INSIDE-SOL-ABS's range 0..1"), std::string::npos)
        << ranges[0].message;
}

} // namespace
} // namespace parsek
