// Record files: framed unformatted records and listing carriage control.
#include "control/Streams.h"

#include "TestSupport.h"
#include "common/testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace parsek {
namespace {

TEST(Streams, UnformattedRecordsRoundTripByteForByte)
{
    test::ScratchDir dir;
    const auto path = dir.path() / "rec.bin";
    const std::vector<std::vector<Word>> records = {{}, {1},
        {-1, 0x7FFFFFFF, static_cast<Word>(0x80000000u), realWord(-99999.0f)}, std::vector<Word>(1000, 0x41424344)};
    {
        auto f = StreamFile::open(path, OpenMode::Truncate);
        ASSERT_TRUE(f);
        for (const auto& r : records)
            ASSERT_TRUE(f->writeRecord(r));
    }
    const std::string bytes = test::readFile(path);
    // Length before and after each record, little-endian.
    ASSERT_EQ(bytes.size(), 8 * records.size() + 4 * (0 + 1 + 4 + 1000));
    EXPECT_EQ(bytes.substr(8, 12), std::string("\x04\0\0\0\x01\0\0\0\x04\0\0\0", 12));

    auto f = StreamFile::open(path, OpenMode::ReadExisting);
    std::string problem;
    for (const auto& r : records) {
        std::vector<Word> got;
        ASSERT_EQ(f->readRecord(got, problem), RecordResult::Ok);
        EXPECT_EQ(got, r);
    }
    std::vector<Word> got;
    EXPECT_EQ(f->readRecord(got, problem), RecordResult::End);

    // Written back through a copy, the file is the same bytes.
    {
        auto in = StreamFile::open(path, OpenMode::ReadExisting);
        auto out = StreamFile::open(dir.path() / "copy.bin", OpenMode::Truncate);
        while (in->readRecord(got, problem) == RecordResult::Ok)
            ASSERT_TRUE(out->writeRecord(got));
    }
    EXPECT_EQ(test::readFile(dir.path() / "copy.bin"), bytes);
}

TEST(Streams, DamagedRecordsAreReportedNotRead)
{
    struct Case
    {
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {std::string("\x04\0\0", 3), "ends inside a record length"},
        {std::string("\x08\0\0\0abcd", 8), "ends inside a record"},
        {std::string("\x04\0\0\0abcd\x05\0\0\0", 12), "closing length"},
        {std::string("\x03\0\0\0abc\x03\0\0\0", 11), "not a whole number of words"},
        {std::string("\xff\xff\xff\x7f", 4), "exceeds the limit"},
    };
    test::ScratchDir dir;
    for (const auto& c : cases) {
        const auto path = dir.path() / "bad.bin";
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        auto f = StreamFile::open(path, OpenMode::ReadExisting);
        std::vector<Word> got;
        std::string problem;
        EXPECT_EQ(f->readRecord(got, problem), RecordResult::Damaged) << c.why;
        EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
}

TEST(Streams, WritingARecordEndsTheFileThere)
{
    test::ScratchDir dir;
    const auto path = dir.path() / "std.bin";
    {
        auto f = StreamFile::open(path, OpenMode::ReadWrite);
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{1, 2, 3}));
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{4}));
    }
    {
        auto f = StreamFile::open(path, OpenMode::ReadWrite); // kept as it is until written
        EXPECT_EQ(test::readFile(path).size(), 32u);
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{9}));
    }
    EXPECT_EQ(test::readFile(path).size(), 12u);
}

// The stream keeps its own write position (a buffered record is not
// flushed to find it): records written after a rewind, after a read or in
// append mode still end the file, or extend it, where they should.
TEST(Streams, RecordsEndTheFileWhereverTheStreamWasMoved)
{
    test::ScratchDir dir;
    const auto path = dir.path() / "std.bin";
    const std::vector<Word> big(100000, 7); // past the default buffer
    const auto frames = [](std::size_t words) { return 8 + 4 * words; };
    {
        auto f = StreamFile::open(path, OpenMode::Truncate, StreamFile::kLargeBuffer);
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{1, 2}));
        ASSERT_TRUE(f->writeRecord(big));
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{3}));
        f->rewind();
        std::vector<Word> words;
        std::string problem;
        ASSERT_EQ(f->readRecord(words, problem), RecordResult::Ok);
        EXPECT_EQ(words, (std::vector<Word>{1, 2}));
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{4, 5, 6}));
        ASSERT_EQ(f->close(), 0);
    }
    EXPECT_EQ(test::readFile(path).size(), frames(2) + frames(3));
    {
        auto f = StreamFile::open(path, OpenMode::Append);
        ASSERT_TRUE(f->writeRecord(big));
        ASSERT_TRUE(f->writeRecord(std::vector<Word>{8}));
        ASSERT_EQ(f->close(), 0);
    }
    auto f = StreamFile::open(path, OpenMode::ReadExisting);
    std::vector<std::vector<Word>> records;
    std::vector<Word> words;
    std::string problem;
    while (f->readRecord(words, problem) == RecordResult::Ok)
        records.push_back(words);
    EXPECT_EQ(records, (std::vector<std::vector<Word>>{{1, 2}, {4, 5, 6}, big, {8}}));

    // A record written past the buffer, or one still in the buffer, leaves
    // the stream at its end: a read there finds nothing, and the next record
    // follows it.
    {
        auto g = StreamFile::open(path, OpenMode::Truncate, StreamFile::kLargeBuffer);
        ASSERT_TRUE(g->writeRecord(std::vector<Word>{1}));
        ASSERT_TRUE(g->writeRecord(big));
        EXPECT_EQ(g->readRecord(words, problem), RecordResult::End);
        ASSERT_TRUE(g->writeRecord(std::vector<Word>{2}));
        ASSERT_TRUE(g->writeRecord(std::vector<Word>{3}));
        EXPECT_EQ(g->readRecord(words, problem), RecordResult::End);
        ASSERT_TRUE(g->writeRecord(std::vector<Word>{4}));
        ASSERT_EQ(g->close(), 0);
    }
    f = StreamFile::open(path, OpenMode::ReadExisting);
    records.clear();
    while (f->readRecord(words, problem) == RecordResult::Ok)
        records.push_back(words);
    EXPECT_EQ(records, (std::vector<std::vector<Word>>{{1}, big, {2}, {3}, {4}}));
}

TEST(Streams, ListingCarriageControl)
{
    test::ScratchDir dir;
    const auto path = dir.path() / "list.txt";
    {
        auto f = StreamFile::open(path, OpenMode::Truncate);
        f->writeListingRecord(" first");
        f->writeListingRecord("0after a blank line");
        f->writeListingRecord("1new page");
        f->writeListingRecord(" two\r\n            lines");
        f->writeListingRecord("");
        // The carriage control is the first line's only; a line end last
        // leaves an empty line; a long record with a lone carriage return.
        f->writeListingRecord("1page\r\nnext\r\n");
        f->writeListingRecord(" " + std::string(600, 'x') + "\ry");
    }
    EXPECT_EQ(test::readFile(path),
        "first\n\nafter a blank line\n\fnew page\ntwo\n            lines\n\n\fpage\nnext\n\n" + std::string(600, 'x') +
            "\ry\n");
}

TEST(Streams, TextLinesAsWritten)
{
    test::ScratchDir dir;
    const auto path = dir.path() / "in.txt";
    // Line ends of both conventions, a NUL byte, a lone carriage return,
    // lines around the reader's block size, one past the longest line kept,
    // and a last line without its line end.
    const std::string longest(65536, 'L');
    const std::vector<std::string> lines = {"crlf", "", std::string("a\0b", 3), "cr\rinside", std::string(255, 'x'),
        std::string(256, 'y'), std::string(257, 'z'), std::string(253, 'n') + '\0', longest, "last"};
    std::string text = "crlf\r\n\n" + std::string("a\0b\n", 4) + "cr\rinside\n" + lines[4] + "\n" + lines[5] + "\r\n" +
        lines[6] + "\n" + lines[7] + "\n" + longest + "tail cut\n" + "last";
    std::ofstream(path, std::ios::binary) << text;
    auto f = StreamFile::open(path, OpenMode::ReadExisting);
    ASSERT_TRUE(f);
    std::string line = "stale";
    for (const std::string& expected : lines) {
        ASSERT_TRUE(f->readLine(line));
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(f->readLine(line));
    EXPECT_EQ(line, "");
    f->rewind();
    ASSERT_TRUE(f->readLine(line));
    EXPECT_EQ(line, "crlf");

    // The same lines as views, whether a line lies in the block read ahead or
    // runs past it, and mixed with lines read as strings.
    f->rewind();
    std::string spill = "stale";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view view;
        if (i % 3 == 2) {
            ASSERT_TRUE(f->readLine(line));
            view = line;
        } else {
            ASSERT_TRUE(f->readLine(view, spill));
        }
        EXPECT_EQ(view, lines[i]) << i;
    }
    std::string_view view = "stale";
    EXPECT_FALSE(f->readLine(view, spill));
    EXPECT_EQ(view, "");
}

// Lines are read a block ahead: whatever the stream does next starts after
// the last line taken, not after the block.
TEST(Streams, WhatFollowsLinesStartsAfterTheLastLineTaken)
{
    test::ScratchDir dir;
    {
        // A write ends a data file after the lines read.
        const auto path = dir.path() / "lines.txt";
        std::ofstream(path, std::ios::binary) << "one\ntwo\nthree\n";
        auto f = StreamFile::open(path, OpenMode::ReadWrite);
        ASSERT_TRUE(f);
        std::string line;
        ASSERT_TRUE(f->readLine(line));
        f->writeLine("TWO");
        EXPECT_EQ(f->close(), 0);
        EXPECT_EQ(test::readFile(path), "one\nTWO\n");
    }
    {
        // A record after a line, and a line after the record.
        const auto path = dir.path() / "mixed.dat";
        {
            auto out = StreamFile::open(path, OpenMode::Truncate);
            ASSERT_TRUE(out);
            out->writeLine("title");
            const Word words[2] = {7, -3};
            ASSERT_TRUE(out->writeRecord(words));
            out->writeLine("after");
            ASSERT_EQ(out->close(), 0);
        }
        auto in = StreamFile::open(path, OpenMode::ReadExisting);
        ASSERT_TRUE(in);
        std::string line, problem;
        std::vector<Word> record;
        ASSERT_TRUE(in->readLine(line));
        EXPECT_EQ(line, "title");
        ASSERT_EQ(in->readRecord(record, problem), RecordResult::Ok) << problem;
        EXPECT_EQ(record, (std::vector<Word>{7, -3}));
        ASSERT_TRUE(in->readLine(line));
        EXPECT_EQ(line, "after");
        EXPECT_FALSE(in->readLine(line));
    }
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Streams, WrittenFilesReplaceTheirTargetsOnlyWhenClosed)
{
    struct Case
    {
        OpenMode mode;
        const char* after;
    };
    const Case cases[] = {
        {OpenMode::Truncate, "new\n"},
        {OpenMode::ReadWrite, "new\n"}, // written from the start, ended there
        {OpenMode::Append, "old line\nnew\n"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        const auto path = dir.path() / "run.LOG";
        talvane::testing::writeFile(path, "old line\n");
        auto f = StreamFile::open(path, c.mode);
        ASSERT_TRUE(f);
        f->writeLine("new");
        f->flush();
        // While open, the bytes go to a temporary file of the atomic writes'
        // pattern; the target is still the old file.
        EXPECT_EQ(test::readFile(path), "old line\n");
        EXPECT_NE(f->currentPath(), path);
        EXPECT_EQ(f->currentPath().filename().string().rfind(".run.LOG.talvane-tmp.", 0), 0u);
        EXPECT_EQ(test::readFile(f->currentPath()), c.mode == OpenMode::Append ? "old line\nnew\n" : "new\n");
        EXPECT_EQ(f->close(), 0);
        EXPECT_EQ(test::readFile(path), c.after);
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"run.LOG"});
    }
    // A file that does not exist yet appears only when closed.
    test::ScratchDir dir;
    auto f = StreamFile::open(dir.path() / "new.CTL", OpenMode::ReadWrite);
    ASSERT_TRUE(f);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.CTL"));
    ASSERT_TRUE(f->writeRecord(std::vector<Word>{7}));
    EXPECT_EQ(f->close(), 0);
    EXPECT_EQ(test::readFile(dir.path() / "new.CTL").size(), 12u);
}

TEST(Streams, ADiscardedFileLeavesItsTargetAsItWas)
{
    for (const OpenMode mode : {OpenMode::Truncate, OpenMode::ReadWrite, OpenMode::Append}) {
        test::ScratchDir dir;
        const auto path = dir.path() / "run.STD";
        talvane::testing::writeFile(path, "old line\n");
        StreamTable table;
        ASSERT_TRUE(table.open(kStreamStandardData, path, mode));
        ASSERT_TRUE(table.get(kStreamStandardData)->writeRecord(std::vector<Word>{7}));
        table.discard(kStreamStandardData);
        EXPECT_EQ(table.get(kStreamStandardData), nullptr);
        EXPECT_EQ(test::readFile(path), "old line\n");
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"run.STD"});
    }
}

// Whether the bytes went through the stream's buffer (many lines) or past
// it (one record of megabytes), a failed write is kept.
TEST(Streams, AFailedWriteIsKeptAndLeavesTheTargetAsItWas)
{
    const std::vector<Word> big(1 << 20, 7);
    for (const bool lines : {true, false})
        for (const OpenMode mode : {OpenMode::Truncate, OpenMode::ReadWrite, OpenMode::Append}) {
            test::ScratchDir dir;
            const auto path = dir.path() / "run.BDL";
            talvane::testing::writeFile(path, "old listing\n");
            auto f = StreamFile::open(path, mode);
            ASSERT_TRUE(f);
            f->setRecordLimit(big.size() * 4);
            int closed = 0;
            {
                talvane::testing::FileSizeLimit limit(4096);
                if (lines) {
                    for (int i = 0; i < 100; ++i)
                        f->writeListingRecord(" " + std::string(99, 'x'));
                } else {
                    f->writeListingRecord(" a line before the record");
                    EXPECT_FALSE(f->writeRecord(big));
                }
                f->flush();
                EXPECT_EQ(f->writeError(), EFBIG);
                // Nothing is written after the failure, however small.
                EXPECT_FALSE(f->writeRecord(std::vector<Word>{1}));
                closed = f->close();
            }
            EXPECT_EQ(closed, EFBIG);
            EXPECT_EQ(test::readFile(path), "old listing\n");
            EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"run.BDL"});
        }
}

// A read's own files (the data file, control file, log, listing) are scratch,
// not synced; any other stream's file is synced. Either kind replaces its
// target whole when closed, and a failed write keeps the old file and is
// named by the close.
TEST(Streams, TheReadsScratchFilesReplaceTheirTargetsWholeOrNotAtAll)
{
    using Durability = StreamFile::Durability;
    const std::pair<int, Durability> streams[] = {
        {kStreamStandardData, Durability::Scratch},
        {kStreamControl, Durability::Scratch},
        {kStreamLog, Durability::Scratch},
        {kStreamListing, Durability::Scratch},
        {kStreamOther22, Durability::Synced}, // the expanded input a ##WRITE asks for
        {kStreamSpare, Durability::Synced},
    };
    for (const auto& [stream, durability] : streams) {
        test::ScratchDir dir;
        const auto path = dir.path() / "run.OUT";
        talvane::testing::writeFile(path, "old\n");
        StreamTable t;
        ASSERT_TRUE(t.open(stream, path, OpenMode::Truncate)) << stream;
        EXPECT_EQ(t.get(stream)->durability(), durability) << stream;
        t.get(stream)->writeLine("new");
        t.startWriteBack();
        EXPECT_EQ(test::readFile(path), "old\n") << stream;
        EXPECT_EQ(t.close(stream, talvane::common::FolderSync::Later), 0) << stream;
        t.syncFolders();
        EXPECT_EQ(test::readFile(path), "new\n") << stream;
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"run.OUT"}) << stream;

        ASSERT_TRUE(t.open(stream, path, OpenMode::Truncate));
        t.get(stream)->writeLine(std::string(8000, 'x'));
        {
            talvane::testing::FileSizeLimit limit(4096);
            t.flushAll();
        }
        EXPECT_EQ(t.close(stream), EFBIG) << stream;
        EXPECT_EQ(test::readFile(path), "new\n") << stream;
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"run.OUT"}) << stream;
    }
}

// Files closed with their folder's sync left for later are in place at
// once, written whole; a failed one leaves its target as it was.
TEST(Streams, FilesClosedTogetherAreInPlaceBeforeTheirFolderIsSynced)
{
    test::ScratchDir dir;
    std::ofstream(dir / "a.txt") << "old a\n";
    std::ofstream(dir / "b.txt") << "old b\n";
    StreamTable t;
    t.open(1, dir / "a.txt", OpenMode::Truncate)->writeLine("new a");
    t.open(2, dir / "b.txt", OpenMode::Truncate)->writeLine("new b");
    t.open(3, dir / "c.txt", OpenMode::ReadExisting); // read only: nothing to move
    EXPECT_EQ(t.close(1, talvane::common::FolderSync::Later), 0);
    EXPECT_EQ(test::readFile(dir / "a.txt"), "new a\n");
    t.get(2)->discard();
    EXPECT_EQ(t.close(2, talvane::common::FolderSync::Later), 0);
    EXPECT_EQ(t.close(3, talvane::common::FolderSync::Later), 0);
    t.syncFolders();
    EXPECT_EQ(test::readFile(dir / "b.txt"), "old b\n");
    EXPECT_EQ(test::readLines(dir / "a.txt"), std::vector<std::string>{"new a"});
}

// A file held out of the table (so that its stream number serves the next
// file) keeps its target as it was until the run's files are closed, and a
// file whose write-back has started can still be written; a held file that
// fails to be written is named at once and leaves its target as it was.
TEST(Streams, HeldFilesAreMovedIntoPlaceWithTheOthers)
{
    test::ScratchDir dir;
    talvane::testing::writeFile(dir / "Parsek.OUT", "old pointer\n");
    talvane::testing::writeFile(dir / "run.BDL", "old listing\n");
    StreamTable t;
    t.open(kStreamListing, dir / "Parsek.OUT", OpenMode::Truncate)->writeLine("pointer");
    EXPECT_EQ(t.hold(kStreamListing), 0);
    EXPECT_EQ(t.get(kStreamListing), nullptr);
    EXPECT_EQ(test::readFile(dir / "Parsek.OUT"), "old pointer\n");
    t.open(kStreamListing, dir / "run.BDL", OpenMode::Truncate)->writeLine("first");
    t.startWriteBack();
    t.get(kStreamListing)->writeLine("second");
    std::vector<std::string> failed;
    t.closeHeld([&](const std::filesystem::path& path, int) { failed.push_back(path.string()); });
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(test::readFile(dir / "Parsek.OUT"), "pointer\n");
    EXPECT_EQ(test::readFile(dir / "run.BDL"), "old listing\n");
    EXPECT_EQ(t.close(kStreamListing, talvane::common::FolderSync::Later), 0);
    t.syncFolders();
    EXPECT_EQ(test::readFile(dir / "run.BDL"), "first\nsecond\n");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"Parsek.OUT", "run.BDL"}));

    t.open(kStreamListing, dir / "Parsek.OUT", OpenMode::Truncate)->writeLine(std::string(8000, 'x'));
    {
        talvane::testing::FileSizeLimit limit(4096);
        EXPECT_EQ(t.hold(kStreamListing), EFBIG);
    }
    EXPECT_EQ(t.get(kStreamListing), nullptr);
    t.closeHeld([&](const std::filesystem::path& path, int) { failed.push_back(path.string()); });
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(test::readFile(dir / "Parsek.OUT"), "pointer\n");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"Parsek.OUT", "run.BDL"}));
}

TEST(Streams, TableClosesWhatItOpened)
{
    test::ScratchDir dir;
    const int before = test::openDescriptorCount();
    {
        StreamTable t;
        ASSERT_TRUE(t.open(3, dir / "a", OpenMode::Truncate));
        ASSERT_TRUE(t.open(6, dir / "b", OpenMode::Truncate));
        ASSERT_TRUE(t.open(6, dir / "c", OpenMode::Truncate)); // reopening closes the old file
        EXPECT_EQ(t.openCount(), 2);
        EXPECT_EQ(test::openDescriptorCount(), before + 2);
        t.close(3);
        t.close(44); // not open: nothing happens
        EXPECT_EQ(t.openCount(), 1);
    }
    EXPECT_EQ(test::openDescriptorCount(), before);
    StreamTable t;
    EXPECT_FALSE(t.open(1, dir / "missing", OpenMode::ReadExisting));
    // A missing file of status "unknown" reads as empty, and is not made.
    StreamFile* missing = t.open(1, dir / "missing", OpenMode::ReadOrCreate);
    ASSERT_TRUE(missing);
    std::string line;
    EXPECT_FALSE(missing->readLine(line));
    t.close(1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    // Nor is one opened for writing that nothing was written to.
    ASSERT_TRUE(t.open(3, dir / "unwritten", OpenMode::ReadWrite));
    EXPECT_EQ(t.close(3), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "unwritten"));
    ASSERT_TRUE(t.open(3, dir / "written", OpenMode::ReadWrite));
    t.get(3)->writeLine("data");
    EXPECT_EQ(t.close(3), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "written"));
}

} // namespace
} // namespace parsek
