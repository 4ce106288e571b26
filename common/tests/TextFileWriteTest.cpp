/*
 * Checks the writing side of CQVTextFile by comparing the exact bytes that end up on disk. A
 * writer is opened, given fields or lines and closed, and only then is the file read back, because
 * the target keeps its old contents until CloseFile. Other tests leave that path on purpose, by
 * destroying or abandoning the writer or by making a write fail, and expect the old file whole
 * with no temporary beside it.
 */
#include "common/QVTextFile.h"

#include "TestSupport.h"
#include "common/testing/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace {

using talvane::common::testing::readFile;
using talvane::common::testing::TempDir;

class TextFileWrite : public ::testing::Test
{
protected:
    std::string written(const std::function<void(CQVTextFile&)>& write)
    {
        const std::string path = dir.file("out.txt");
        CQVTextFile file;
        EXPECT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
        write(file);
        // Without this the file read on the next line would not have the new contents yet.
        file.CloseFile();
        return readFile(path);
    }
    TempDir dir;
};

TEST_F(TextFileWrite, FieldsAndNumbersHaveExactBytes)
{
    struct Case
    {
        const char* name;
        std::function<void(CQVTextFile&)> write;
        const char* bytes;
    };
    // A field's width includes its comma and at least one blank, so width 6 leaves 4 characters of
    // text. A quoted string is cut to the same 4, but its quotes come on top, which makes 8
    // columns in all. Numbers are set to the right, their width is only a minimum and the comma is
    // added after it: 42 in width 5 takes 6 columns.
    const Case cases[] = {
        {"field cut to width - 2", [](CQVTextFile& f) { f.WriteField("ABCDEFG", 6); }, "ABCD ,"},
        {"field padded", [](CQVTextFile& f) { f.WriteField("AB", 6); }, "AB   ,"},
        {"quoted string", [](CQVTextFile& f) { f.WriteString("AB", 6, true); }, "\"AB\"   ,"},
        {"quoted string cut", [](CQVTextFile& f) { f.WriteString("ABCDEFG", 6, true); }, "\"ABCD\" ,"},
        {"plain string", [](CQVTextFile& f) { f.WriteString("ABCDEFG", 6, false); }, "ABCD"},
        {"long with comma", [](CQVTextFile& f) { f.WriteLong(42, 5, true); }, "   42,"},
        {"long never cut", [](CQVTextFile& f) { f.WriteLong(-123456, 3, false); }, "-123456"},
        {"float", [](CQVTextFile& f) { f.WriteFloat(1.5f, 6, true); }, "   1.5,"},
        {"float general format", [](CQVTextFile& f) { f.WriteFloat(1.0e7f, 1, false); }, "1e+07"},
        {"line, tab and comma",
            [](CQVTextFile& f) {
                f.WriteLine("A");
                f.WriteTab();
                f.WriteComma();
                f.EndLine();
            },
            "A\n\t,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write), c.bytes);
    }
}

TEST_F(TextFileWrite, ColumnsAndLineCounts)
{
    const std::string path = dir.file("out.txt");
    CQVTextFile file;
    ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
    // Four letters, five blanks and the comma make the 10 columns checked next.
    file.WriteField("NAME", 10);
    EXPECT_EQ(file.GetColumn(), 10u);
    file.WriteString("X", 4, true);
    EXPECT_EQ(file.GetColumn(), 16u); // a quoted field takes width + 2 columns
    EXPECT_EQ(file.EndLine(), 1);
    EXPECT_EQ(file.GetColumn(), 0u);
    // Ends its own line, so the count goes up without a call to EndLine.
    file.WriteLine("second");
    EXPECT_EQ(file.GetLineCount(), 2);
    file.CloseFile();
    EXPECT_EQ(readFile(path), "NAME" + std::string(5, ' ') + ",\"X\"  ,\nsecond\n");
}

TEST_F(TextFileWrite, FieldThatWouldReachTheLineLimitStartsANewLine)
{
    const std::string text = written([](CQVTextFile& f) {
        // The width is large enough to leave the text uncut, so the line stands 20 columns short
        // of the buffer size. The next field needs 30, which would pass the limit, so a line end
        // is written before it.
        f.WriteString(std::string(CQVTextFile::kLineBufferSize - 20, 'x'), CQVTextFile::kLineBufferSize, false);
        f.WriteField("NEXT", 30);
        f.WriteLong(7, 3, false);
    });
    const auto lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(lineEnd, CQVTextFile::kLineBufferSize - 20);
    EXPECT_EQ(text.substr(lineEnd + 1), "NEXT" + std::string(25, ' ') + ",  7");
}

TEST_F(TextFileWrite, ExchangeReadsWhatItWrote)
{
    const std::string path = dir.file("exchange.txt");
    {
        CQVTextFile file;
        ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
        std::int32_t number = -17;
        float value = 2.5f;
        // The same calls write or read depending on how the file was opened, so both sides must
        // make them in the same order and with the same widths.
        file.ExchangeLong(number, 6);
        file.ExchangeFloat(value, 8);
        file.EndLine();
        file.CloseFile();
    }
    CQVTextFile file;
    ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeRead));
    // Starts from values other than the written ones, so a read that changed nothing would be
    // noticed.
    std::int32_t number = 0;
    float value = 0;
    file.ExchangeLong(number, 6);
    file.ExchangeFloat(value, 8);
    EXPECT_EQ(number, -17);
    // An exact comparison works because 2.5 has an exact binary form and is written in full.
    EXPECT_EQ(value, 2.5f);
}

TEST_F(TextFileWrite, OldFileStaysUntilCloseAndWhenAbandoned)
{
    const std::string path = dir.write("keep.txt", "old contents\n");
    {
        CQVTextFile file;
        ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
        file.WriteLine("new contents");
        EXPECT_EQ(readFile(path), "old contents\n");
        // Destroyed without CloseFile, as when an exception unwinds a writer.
    }
    EXPECT_EQ(readFile(path), "old contents\n");
    {
        CQVTextFile file;
        ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
        file.WriteLine("new contents");
        // Gives up the new contents explicitly, with the same result as the destruction above.
        file.AbandonFile();
    }
    EXPECT_EQ(readFile(path), "old contents\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

TEST_F(TextFileWrite, AppendAddsAtTheEnd)
{
    const std::string path = dir.write("log.txt", "first\n");
    CQVTextFile file;
    ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeAppend));
    EXPECT_FALSE(file.IsReading());
    // Writing starts behind the 6 bytes that are already there.
    EXPECT_EQ(file.GetPosition(), 6u);
    file.WriteLine("second");
    file.CloseFile();
    EXPECT_EQ(readFile(path), "first\nsecond\n");
}

TEST_F(TextFileWrite, WritingToAReadFileFails)
{
    const std::string path = dir.write("in.txt", "x\n");
    CQVTextFile file;
    ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeRead));
    // Opening for reading succeeds, and the wrong use shows only at the first write, as an
    // exception.
    EXPECT_THROW(file.WriteLine("y"), CQVIOException);
}

using talvane::testing::FileSizeLimit;

TEST_F(TextFileWrite, FailedWriteLeavesTheOldFileWhole)
{
    const std::string old = "old line\n";
    const std::string path = dir.write("defs.txt", old);
    {
        CQVTextFile file;
        ASSERT_TRUE(file.OpenFile(path, CQVTextFile::modeWrite));
        // Set after the opening, so that it is the writing that fails. Being declared after the
        // file, it is also destroyed first.
        FileSizeLimit limit(4096);
        // The loop offers 20000 lines of 45 bytes, some 900000 in all against 4096 allowed. Output
        // may be buffered, so the failure can surface in any WriteLine or in CloseFile, and both
        // are inside the checked block.
        EXPECT_THROW(
            {
                for (int i = 0; i < 20000; ++i)
                    file.WriteLine("a line that will not fit in the allowed size");
                file.CloseFile();
            },
            CQVIOException);
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
