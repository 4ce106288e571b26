#include "skimlet/core/SimOutputDoc.h"
#include "skimlet/testing/ListingMaker.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace talvane::skimlet;
using talvane::skimlet::testing::headerLine;
using talvane::skimlet::testing::makeListing;
using talvane::testing::TempDir;

namespace {

void append(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::vector<std::string> allLines(const CSimOutputDoc& doc)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < doc.lineCount(); ++i)
        lines.push_back(doc.line(i));
    return lines;
}

} // namespace

TEST(SimOutputDoc, LinesAndPagesFollowLineFeedsAndFormFeeds)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
        std::vector<std::size_t> pageFirstLines;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"one\ntwo\n", {"one", "two"}, {0}},
        // A leading form feed is no page of its own.
        {"\fone\ntwo\n", {"one", "two"}, {0}},
        // The listings' page break: a form feed at the start of a line.
        {"a\nb\n\fc\nd\n\fe\n", {"a", "b", "c", "d", "e"}, {0, 2, 4}},
        // A form feed inside a line ends it; carriage returns are dropped.
        {"a\r\nb\fc\r\n", {"a", "b", "c"}, {0, 2}},
        // The last line without a line end is shown once everything is indexed.
        {"a\nlast", {"a", "last"}, {0}},
        {"a\n\flast", {"a", "last"}, {0, 1}},
        // Empty lines stay lines.
        {"\n\n\fx\n", {"", "", "x"}, {0, 2}},
    };
    TempDir dir("skimlet");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        const auto path = dir.write("case.sim", c.text);
        CSimOutputDoc doc;
        ASSERT_TRUE(doc.open(path));
        doc.indexAll();
        EXPECT_EQ(allLines(doc), c.lines);
        std::vector<std::size_t> firsts;
        for (std::size_t p = 0; p < doc.pageCount(); ++p)
            firsts.push_back(doc.firstLineOfPage(p));
        EXPECT_EQ(firsts, c.pageFirstLines);
        for (std::size_t p = 0; p < doc.pageCount(); ++p)
            for (std::size_t l = doc.firstLineOfPage(p); l < doc.endLineOfPage(p); ++l) {
                EXPECT_EQ(doc.pageOfLine(l), p);
                EXPECT_EQ(doc.lineStartsPage(l), l == doc.firstLineOfPage(p));
            }
    }
}

TEST(SimOutputDoc, IndexingInSlicesGivesTheSameLinesAsAtOnce)
{
    TempDir dir("skimlet");
    const auto path = dir.write("slices.sim", makeListing(40, 30));
    CSimOutputDoc whole, sliced;
    ASSERT_TRUE(whole.open(path));
    ASSERT_TRUE(sliced.open(path));
    whole.indexAll();
    int slices = 0;
    while (sliced.indexMore(1)) // each slice is at least one longest line
        ++slices;
    EXPECT_GE(slices, 1);
    EXPECT_EQ(allLines(sliced), allLines(whole));
    EXPECT_EQ(sliced.pageCount(), 40u);
    EXPECT_EQ(sliced.headers().size(), whole.headers().size());
}

// Lines as the viewer defines them, one byte at a time: a line feed or a form
// feed ends a line, a form feed begins a page, a line reaching the longest
// length is cut there, a carriage return before the end is dropped.
struct PlainSplit
{
    std::vector<std::string> lines;
    std::vector<std::size_t> pageFirstLines;
};

PlainSplit splitPlainly(const std::string& text)
{
    PlainSplit split;
    bool pageNext = false;
    auto add = [&](std::size_t from, std::size_t to) {
        std::string line = text.substr(from, to - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (split.lines.empty() || pageNext)
            split.pageFirstLines.push_back(split.lines.size());
        pageNext = false;
        split.lines.push_back(std::move(line));
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i - start == kMaxLineLength) {
            add(start, i);
            start = i;
        }
        if (text[i] == '\f') {
            if (i != start)
                add(start, i);
            pageNext = !split.lines.empty();
            start = i + 1;
        } else if (text[i] == '\n') {
            add(start, i);
            start = i + 1;
        }
    }
    if (text.size() - start == kMaxLineLength) {
        add(start, text.size());
        start = text.size();
    }
    if (start < text.size())
        add(start, text.size());
    return split;
}

TEST(SimOutputDoc, LinesAcrossReadBlocksMatchAPlainSplit)
{
    // About three read blocks of lines of every length, from empty to beyond
    // the longest, with line and page breaks placed on and around the block
    // edges and the 64-byte scan steps.
    std::string text;
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    while (text.size() < 3 * kReadBlock + kMaxLineLength) {
        const std::uint32_t r = next();
        std::size_t length = r % 200;
        if (r % 97 == 0)
            length = kMaxLineLength - 2 + r % 5;
        else if (r % 89 == 0)
            length = kMaxLineLength + 1000 + r % 70000;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>('A' + next() % 26));
        const std::uint32_t end = next() % 16;
        text += end == 0 ? "\r\n" : end == 1 ? "\f" : end == 2 ? "\n\f" : "\n";
    }
    for (std::size_t edge : {kReadBlock - 1, kReadBlock, kReadBlock + 63, 2 * kReadBlock + 64, 2 * kReadBlock + 65})
        text[edge] = edge % 2 == 0 ? '\f' : '\n';
    text += "unfinished";
    const PlainSplit expected = splitPlainly(text);

    TempDir dir("skimlet");
    const auto path = dir.write("blocks.sim", text);
    for (std::size_t slice : {std::size_t{1}, kFirstIndexSlice + 1, kIndexSlice}) {
        SCOPED_TRACE(slice);
        CSimOutputDoc doc;
        ASSERT_TRUE(doc.open(path));
        while (doc.indexMore(slice)) { }
        // Only a slice's unfinished last line is read again by the next slice.
        const std::size_t slices = text.size() / std::max(slice, kMaxLineLength + 1) + 1;
        EXPECT_LE(doc.bytesRead(), text.size() + slices * kMaxLineLength);
        const auto lines = allLines(doc);
        ASSERT_EQ(lines.size(), expected.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], expected.lines[i]) << "line " << i;
        std::vector<std::size_t> firsts;
        for (std::size_t p = 0; p < doc.pageCount(); ++p)
            firsts.push_back(doc.firstLineOfPage(p));
        EXPECT_EQ(firsts, expected.pageFirstLines);
        // A line is found from its first and its last byte.
        for (std::size_t i = 0; i + 1 < lines.size(); i += 97) {
            EXPECT_EQ(doc.lineAt(doc.lineOffset(i)), i);
            EXPECT_EQ(doc.lineAt(doc.lineOffset(i + 1) - 1), i);
        }
        EXPECT_EQ(doc.lineAt(text.size() + 5), lines.size() - 1);
    }
}

TEST(LineStarts, HoldsStartsFarApartAndFindsTheLineOfAnOffset)
{
    // Form feeds between lines make no lines: starts may lie further apart
    // than 32 bits reach, within a block and across blocks.
    const std::uint64_t far = 5'000'000'000ull;
    std::vector<std::uint64_t> starts;
    for (std::uint64_t i = 0; i < 40'000; ++i)
        starts.push_back(i * 100 + (i >= 20'000 ? far : 0) + (i >= 30'000 ? 3 * far : 0));
    LineStarts held;
    for (int round = 0; round < 2; ++round) { // the second after a clear reuses the blocks
        held.clear();
        for (const std::uint64_t start : starts)
            held.push_back(start);
        ASSERT_EQ(held.size(), starts.size());
        for (std::size_t i = 0; i < starts.size(); i += 7)
            ASSERT_EQ(held[i], starts[i]) << i;
        for (const std::size_t i : {std::size_t{0}, std::size_t{19'999}, std::size_t{20'000}, std::size_t{29'999},
                 std::size_t{30'000}, starts.size() - 1}) {
            EXPECT_EQ(held.countUpTo(starts[i]), i + 1);
            EXPECT_EQ(held.countUpTo(starts[i] + 99), i + 1);
        }
        EXPECT_EQ(held.countUpTo(starts.back() + far), starts.size());
        // With offsets close together again, from a fresh start.
        held.clear();
        held.push_back(7);
        EXPECT_EQ(held.countUpTo(6), 0u);
        EXPECT_EQ(held.countUpTo(7), 1u);
    }
}

TEST(SimOutputDoc, ReportIndexFollowsHeadersContinuationsAndComponents)
{
    const std::string wide(120, '-');
    std::string text;
    text += "TITLE PAGE\n";
    text += "\f" + headerLine("LV-A  Loads Summary", "") + "\nbody\n";
    text += "\f" + headerLine("LV-A  Loads Summary", "") + "\n" + std::string(110, ' ') + "(CONTINUED)\n";
    text += "\f" + headerLine("SS-A  System Loads", "SYS-1") + "\n" + wide + "\n";
    text += "\f" + headerLine("SS-A  System Loads", "SYS-2", true) + "\n" + wide + "\n";
    text += "\f" + headerLine("SS-A  System Loads", "SYS-2") + "\n" + std::string(110, ' ') + "(CONTINUED)\n";
    // Same name in other case: one entry; a short line after the header gives no component.
    text += "\f" + headerLine("ss-a  system loads", "SYS-3") + "\nshort\n";
    text += "\f" + headerLine("SS-B  Plant", "") + "\n" + wide + "\n";
    text += "\f" + headerLine("SS-B  Plant", "", true) + "\n" + wide + "\n";
    TempDir dir("skimlet");
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(dir.write("reports.sim", text)));
    doc.indexAll();

    EXPECT_EQ(
        doc.reportNames(), (std::vector<std::string>{"LV-A  Loads Summary", "SS-A  System Loads", "SS-B  Plant"}));
    std::vector<std::string> components;
    for (const auto& entry : doc.componentsOf("SS-A  System Loads"))
        components.push_back(entry.text);
    EXPECT_EQ(components, (std::vector<std::string>{"SYS-1", "SYS-2 (design day)"}));
    EXPECT_EQ(doc.componentsOf("LV-A  Loads Summary").size(), 0u);
    std::vector<std::string> plant;
    for (const auto& entry : doc.componentsOf("SS-B  Plant"))
        plant.push_back(entry.text);
    EXPECT_EQ(plant, (std::vector<std::string>{"Design Day Report", "Standard Report"}));
    ASSERT_TRUE(doc.firstHeaderOf("SS-A  System Loads"));
    EXPECT_EQ(doc.line(*doc.firstHeaderOf("SS-A  System Loads")).substr(0, 8), "REPORT- ");

    // Printing a report takes its continuation pages too.
    EXPECT_EQ(doc.pagesOfReport("LV-A  Loads Summary"), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(doc.pagesOfReport("SS-A  System Loads"), (std::vector<std::size_t>{3, 4, 5}));
    EXPECT_TRUE(doc.pagesOfReport("NO SUCH REPORT").empty());
}

TEST(SimOutputDoc, ListingWithoutHeadersHasNoReports)
{
    TempDir dir("skimlet");
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(dir.write("plain.sim", "just text\n REPORT- not at the start\n")));
    doc.indexAll();
    EXPECT_TRUE(doc.reportNames().empty());
    EXPECT_FALSE(doc.firstHeaderOf(""));
}

TEST(SimOutputDoc, FindsForwardBackwardAcrossChunksWithAndWithoutCase)
{
    TempDir dir("skimlet");
    // The match straddles the boundary between two search chunks.
    std::string text(kFindChunk - 3, 'x');
    text += "Needle";
    text += std::string(100, 'y') + "needle" + "\n";
    const auto path = dir.write("find.sim", text);
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(path));
    const std::uint64_t first = kFindChunk - 3;
    const std::uint64_t second = first + 6 + 100;
    EXPECT_EQ(doc.find("Needle", 0, {true, true}), first);
    EXPECT_EQ(doc.find("needle", 0, {true, true}), second);
    EXPECT_EQ(doc.find("NEEDLE", 0, {false, true}), first);
    EXPECT_EQ(doc.find("needle", first + 1, {false, true}), second);
    EXPECT_EQ(doc.find("needle", text.size(), {false, false}), second);
    EXPECT_EQ(doc.find("needle", second, {false, false}), first);
    EXPECT_EQ(doc.find("needle", first, {false, false}), std::nullopt);
    EXPECT_EQ(doc.find("absent", 0, {false, true}), std::nullopt);
    EXPECT_EQ(doc.find("", 0, {false, true}), std::nullopt);
    // A cancelled search finds nothing.
    EXPECT_EQ(doc.find("needle", 0, {true, true}, [](double) { return false; }), std::nullopt);
}

TEST(SimOutputDoc, GrowingFileIsIndexedFromWhereItStopped)
{
    TempDir dir("skimlet");
    const auto path = dir.write("grow.sim", makeListing(20, 50));
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(path));
    doc.indexAll();
    const std::size_t linesBefore = doc.lineCount();
    const std::uint64_t sizeBefore = doc.knownSize();
    const std::uint64_t readBefore = doc.bytesRead();
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::none);

    std::string more;
    for (int i = 0; i < 10000; ++i)
        more += "appended line " + std::to_string(i) + "\n";
    append(path, more);
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::grown);
    doc.indexAll();
    EXPECT_EQ(doc.lineCount(), linesBefore + 10000);
    EXPECT_EQ(doc.line(doc.lineCount() - 1), "appended line 9999");
    EXPECT_EQ(doc.reopenCount(), 0);
    // Only the new text (and a few bytes of the old end, to check it) was read.
    EXPECT_LE(doc.bytesRead() - readBefore, more.size() + 128);
    EXPECT_EQ(doc.knownSize(), sizeBefore + more.size());
}

TEST(SimOutputDoc, UnfinishedLastLineGrowsInPlace)
{
    TempDir dir("skimlet");
    const auto path = dir.write("tail.sim", "first\nhal");
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(path));
    doc.indexAll();
    EXPECT_EQ(allLines(doc), (std::vector<std::string>{"first", "hal"}));
    append(path, "f done\n\fnext page");
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::grown);
    doc.indexAll();
    EXPECT_EQ(allLines(doc), (std::vector<std::string>{"first", "half done", "next page"}));
    EXPECT_EQ(doc.pageCount(), 2u);
}

TEST(SimOutputDoc, TruncatedRewrittenOrReplacedFileIsReopened)
{
    TempDir dir("skimlet");
    const auto path = dir.write("run.sim", "old line one\nold line two\n");
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(path));
    doc.indexAll();

    // Truncated and written shorter.
    std::filesystem::resize_file(path, 0);
    append(path, "new\n");
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::reopened);
    doc.indexAll();
    EXPECT_EQ(allLines(doc), (std::vector<std::string>{"new"}));

    // Rewritten in place to a longer text: the old end no longer matches.
    talvane::testing::writeFile(path, "NEW LINE ONE\nlonger than before\n");
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::reopened);
    doc.indexAll();
    EXPECT_EQ(doc.line(1), "longer than before");

    // Deleted (reported once), then written anew as another file.
    std::filesystem::remove(path);
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::vanished);
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::none);
    EXPECT_EQ(doc.line(0), "NEW LINE ONE"); // what was read stays readable
    dir.write("run.sim", "third\n");
    EXPECT_EQ(doc.refresh(), CSimOutputDoc::Change::reopened);
    doc.indexAll();
    EXPECT_EQ(allLines(doc), (std::vector<std::string>{"third"}));
    EXPECT_EQ(doc.reopenCount(), 3);
}

TEST(SimOutputDoc, BinaryFileOpensAsTextInBoundedLines)
{
    TempDir dir("skimlet");
    std::string binary;
    for (std::size_t i = 0; i < 3 * kMaxLineLength + 17; ++i)
        binary.push_back(static_cast<char>((i * 7 + 3) % 256 == '\n' ? 0 : (i * 7 + 3) % 256));
    for (char& c : binary)
        if (c == '\f')
            c = 0;
    CSimOutputDoc doc;
    ASSERT_TRUE(doc.open(dir.write("binary.sim", binary)));
    doc.indexAll();
    ASSERT_EQ(doc.lineCount(), 4u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < doc.lineCount(); ++i) {
        EXPECT_LE(doc.line(i).size(), kMaxLineLength);
        total += doc.line(i).size();
    }
    EXPECT_GE(total, binary.size() - 4); // only trailing carriage returns may go
}

TEST(SimOutputDoc, OpenFailuresSayWhy)
{
    TempDir dir("skimlet");
    struct Case
    {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {dir.file("missing.sim"), "the file does not exist."},
        {dir.folder(), "it is a folder, not a file."},
        {"", "no file was named."},
    };
    for (const auto& c : cases) {
        CSimOutputDoc doc;
        std::string error;
        EXPECT_FALSE(doc.open(c.path, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_FALSE(doc.isOpen());
        EXPECT_EQ(doc.lineCount(), 0u);
    }
}
