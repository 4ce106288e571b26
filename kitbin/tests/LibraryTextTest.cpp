// The library text taken from memory gives the lines the text file reader
// gives, line ends and long lines included.
#include "LibraryText.h"

#include "common/IOException.h"
#include "common/QVTextFile.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> linesOfTextFile(const std::string& path)
{
    std::vector<std::string> lines;
    CQVTextFile file;
    EXPECT_TRUE(file.OpenFile(path, CQVTextFile::modeRead));
    try {
        for (;;) {
            file.ReadNextLine();
            lines.emplace_back(file.GetLine());
            EXPECT_EQ(file.GetLineCount(), static_cast<int>(lines.size()));
        }
    } catch (const CQVEndOfFile&) {
    }
    return lines;
}

std::vector<std::string> linesOfLibraryText(kitbin::LibraryText& text)
{
    std::vector<std::string> lines;
    while (text.next()) {
        lines.emplace_back(text.line());
        EXPECT_EQ(text.lineCount(), static_cast<int>(lines.size()));
    }
    return lines;
}

} // namespace

// Short lines of every length to 40, some starting with '$', some empty: a
// line start falls at every place of a sixteen-byte block.
std::string manyShortLines()
{
    std::string text;
    for (int i = 0; i < 600; ++i) {
        if (i % 9 == 0)
            text += '\n';
        text += (i % 7 == 0 || i % 11 == 0) ? '$' : 'k';
        text.append(static_cast<std::size_t>(i * 13 % 41), 'x');
        text += '\n';
    }
    return text;
}

// Lines around the longest a line holds, each followed by a '$' line.
std::string linesAroundTheLongest(std::size_t longest)
{
    std::string text;
    for (std::size_t length = longest - 20; length <= longest + 20; ++length)
        text += std::string(length, 'L') + "\n$" + std::to_string(length) + "\n";
    return text;
}

TEST(LibraryText, GivesTheLinesOfTheTextFileReader)
{
    const std::size_t longest = CQVTextFile::kLineBufferSize - 1;
    const std::string cases[] = {
        manyShortLines(),
        linesAroundTheLongest(longest),
        "",
        "$LIBRARY-NAME A\n$UNITS ENGLISH\n",
        "no line end",
        "crlf\r\nends\r\n\r\n",
        "lone\rreturn\n\rfirst\nlast\r",
        std::string("nul\0byte\n", 9),
        std::string(longest - 1, 'a') + "\r\nnext\n",
        std::string(longest - 1, 'b') + "\rx\n",
        std::string(longest, 'c') + "\nafter\n",
        std::string(longest + 5, 'd') + "\r\n",
        std::string(3 * longest + 1, 'e'),
        // Lines starting with '$' among others, as the entry pass looks for them.
        "$LIBRARY-ENTRY A\n$first\nvalue\n  $not\n$x\r\n\r\n$\n$last",
        std::string(longest, 'f') + "$split off the long line\n$next\n",
        "$" + std::string(longest + 3, 'g') + "\n$after\n",
        std::string(longest - 1, 'h') + "\n$fits\n" + std::string(longest, 'i') + "\n$over\n",
        std::string(40, '\n') + "$" + std::string(17, 'j') + "\n" + std::string(33, '\n') + "$end",
    };
    talvane::testing::TempDir dir("kitbin-text");
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(n);
        const std::string path = dir.write("case" + std::to_string(n++) + ".dat", bytes);
        kitbin::LibraryText text;
        std::error_code error;
        ASSERT_TRUE(text.load(path, &error));
        const auto expected = linesOfTextFile(path);
        EXPECT_EQ(linesOfLibraryText(text), expected);
        // Read again from the start, as the library's second and third passes do.
        text.rewind();
        EXPECT_EQ(linesOfLibraryText(text), expected);
        // Only the lines starting with '$', with the numbers the reader gives them.
        std::vector<std::pair<int, std::string>> marked, expectedMarked;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i][0] == '$')
                expectedMarked.emplace_back(static_cast<int>(i) + 1, expected[i]);
        text.rewind();
        while (text.nextStartingWith('$'))
            marked.emplace_back(text.lineCount(), std::string(text.line()));
        EXPECT_EQ(marked, expectedMarked);
    }
}

TEST(LibraryText, AFileThatCannotBeReadSaysWhy)
{
    talvane::testing::TempDir dir("kitbin-text");
    kitbin::LibraryText text;
    std::error_code error;
    EXPECT_FALSE(text.load(dir.folder() + "missing.dat", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(text.load(dir.folder(), &error)); // a folder
    EXPECT_TRUE(error);
    EXPECT_FALSE(text.next());
}
