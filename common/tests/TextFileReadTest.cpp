/*
 * Pins down how CQVTextFile reads text: quoted strings, numbers, tokens, CSV fields, comments,
 * line ends and the errors raised on bad input. Most tests write a small text to a temporary file,
 * open the one reader of the fixture on it and take values off in order, so each read starts where
 * the one before it stopped. Many checks look at the next unread character or the line count,
 * because how much a read consumes matters as much as what it returns. The last test covers the
 * error messages and the box that reports them.
 */
#include "common/QVTextFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using talvane::common::testing::TempDir;

class TextFileRead : public ::testing::Test
{
protected:
    // May be called several times in a test. Each call replaces the file and opens the same reader
    // again, which must then start afresh.
    CQVTextFile& open(const std::string& contents, char commentChar = ';')
    {
        const std::string path = dir.write("input.txt", contents);
        EXPECT_TRUE(file.OpenFile(path, CQVTextFile::modeRead, nullptr, commentChar));
        return file;
    }

    // Runs read and returns the exception it throws.
    static CQVFileException parseError(const std::function<void()>& read)
    {
        try {
            read();
        } catch (const CQVFileException& e) {
            return e;
        }
        ADD_FAILURE() << "no CQVFileException was thrown";
        // Only there so that the caller gets something to compare. The failure has already been
        // recorded, and the code -1 matches none of the expected ones.
        return CQVFileException(-1, "", "", 0, 0);
    }

    TempDir dir;
    // Declared after dir, so the reader is destroyed before the folder that holds its file.
    CQVTextFile file;
};

struct QuotedCase
{
    const char* input;
    bool skipToComma;
    const char* expected;
    char nextChar; // the next character left unread ('\0': not checked)
};

TEST_F(TextFileRead, QuotedStrings)
{
    // Inside a string two quotes stand for one. A '-' directly after the closing quote joins the
    // next string, even across comments and line ends, so "abc"- and "def" give abcdef. With
    // skipToComma the rest up to and including the comma is dropped, or the rest of the line when
    // it has none, which is why 'n' of the next line comes next in one row.
    const QuotedCase cases[] = {
        {"\"plain text\"\n", false, "plain text", '\n'}, {"\"say \"\"hi\"\" now\"\n", false, "say \"hi\" now", '\n'},
        {"\"\"\n", false, "", '\n'}, {" \"\"\"\n", false, "", '"'}, // of three quotes the third is left unread
        {"\"a\"\"\"\"b\"\n", false, "a\"", '"'}, // a quote after an escaped quote closes
        {"\"abc\"-\n; a comment line\n    \"def\"\n", false, "abcdef", '\n'},
        {"\"abc\"-  ; comment after the dash\n\"def\",x\n", true, "abcdef", 'x'},
        {"\"abc\" -\"def\"\n", false, "abc", ' '}, // a blank before '-' ends the string
        {"\"abc\"\r\n", false, "abc", '\n'}, // CRLF
        {"\"abc\"-\r\n\"def\"\r\n", false, "abcdef", '\n'}, {"\"abc\" junk, rest\n", true, "abc", ' '},
        {"\"abc\" junk without comma\nnext\n", true, "abc", 'n'},
        {"\"last\"", false, "last", '\0'}, // no line end after the last line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        open(c.input);
        EXPECT_EQ(file.ReadQuotedString(c.skipToComma), c.expected);
        if (c.nextChar != '\0') {
            EXPECT_EQ(file.GetChar(), c.nextChar);
        }
    }
}

struct ErrorCase
{
    const char* input;
    int code;
    const char* text;
    int line;
    int column;
};

TEST_F(TextFileRead, QuotedStringErrorsCarryLineAndColumn)
{
    // Columns count from 1 and point at the character that stopped the read. In the first row the
    // quote and abc fill columns 1 to 4, so the line end is at 5. The text is what had been
    // gathered by then, including a part from an earlier line joined by '-'.
    const ErrorCase cases[] = {
        {"\"abc\n", TextFileError::kMissingEndingQuote, "abc", 1, 5},
        {"; header\n  \"unterminated, text\n", TextFileError::kMissingEndingQuote, "unterminated, text", 2, 22},
        {"abc\"\n", TextFileError::kMissingStartingQuote, "abc", 1, 4},
        {"\"abc\"-\n  xyz\"\n", TextFileError::kMissingStartingQuote, "abc", 2, 3},
        {"\"abc\"-\n", TextFileError::kMissingStartingQuote, "abc", 1, 7}, // the file ends after '-'
        {"\"abc\"\"\n", TextFileError::kMissingEndingQuote, "abc\"", 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        open(c.input);
        const auto e = parseError([&] { file.ReadQuotedString(false); });
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(e.GetText(), c.text);
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetColumn(), c.column);
        EXPECT_EQ(e.GetFileName(), dir.file("input.txt"));
    }
}

TEST_F(TextFileRead, LongsAndFloats)
{
    // Commas, blanks and line ends all separate numbers, so the reads below run across three
    // lines.
    open("12,34\n  -7  -\n2147483648 -99999999999 12x\n1.5e3,.5 -2.25E-1 e\n");
    EXPECT_EQ(file.ReadLong(), 12);
    EXPECT_EQ(file.ReadLong(), 34);
    EXPECT_EQ(file.ReadLong(), -7);
    EXPECT_EQ(file.ReadLong(), 0); // a lone '-'
    EXPECT_EQ(file.ReadLong(), 2147483647); // beyond 32 bits: limited, not wrapped
    EXPECT_EQ(file.ReadLong(), -2147483647 - 1);
    EXPECT_EQ(file.ReadLong(), 12); // leading digits, as atol
    EXPECT_FLOAT_EQ(file.ReadFloat(), 1500.0f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 0.5f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), -0.225f);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 0.0f); // 'e' is accepted as a start
}

TEST_F(TextFileRead, NumberErrors)
{
    // The text is the whole rejected word, and the column is that of the character after it: x1
    // fills columns 1 and 2, so the error is at 3. A leading comma leaves no word, so the text is
    // empty and the column 1.
    const ErrorCase cases[] = {
        {"x1\n", TextFileError::kExpectingInteger, "x1", 1, 3},
        {"1\n  x1 2\n", TextFileError::kExpectingInteger, "x1", 2, 5}, // second read fails
        {",5\n", TextFileError::kExpectingInteger, "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        open(c.input);
        if (c.line == 2)
            file.ReadLong();
        const auto e = parseError([&] { file.ReadLong(); });
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(e.GetText(), c.text);
        EXPECT_EQ(e.GetLine(), c.line);
        EXPECT_EQ(e.GetColumn(), c.column);
    }
    // A leading '+' is not accepted, though '-' and '.' are.
    open("+1.5\n");
    const auto e = parseError([&] { file.ReadFloat(); });
    EXPECT_EQ(e.GetCode(), TextFileError::kExpectingFloat);
    EXPECT_EQ(e.GetText(), "+1.5");
}

TEST_F(TextFileRead, TokensAndIdentifiers)
{
    // The comma after ABC is taken together with the token, but the one that opens the second line
    // is not, so it gives an empty token of its own.
    open("ABC , DEF\n,GHI\n  two words here ,next\nEXTERIOR-WALL= 9lives\n");
    EXPECT_EQ(file.ReadToken(false, false), "ABC");
    EXPECT_EQ(file.ReadToken(false, false), "DEF");
    EXPECT_EQ(file.ReadToken(false, false), ""); // a leading comma gives an empty token
    EXPECT_EQ(file.ReadToken(false, false), "GHI");
    // With the second argument true the token runs on to the comma and keeps its inner and
    // trailing blanks.
    EXPECT_EQ(file.ReadToken(false, true), "two words here ");
    EXPECT_EQ(file.ReadToken(false, false), "next");
    // An identifier may contain '-' but stops before '=', which stays unread for the caller.
    EXPECT_EQ(file.ReadIdentifier(false), "EXTERIOR-WALL");
    EXPECT_EQ(file.GetChar(), '=');
    // The first argument true lets a token start with a digit. With false the same text raises an
    // error, as shown below.
    EXPECT_EQ(file.ReadToken(true, false), "9lives");

    open("9lives\n");
    auto e = parseError([&] { file.ReadToken(false, false); });
    EXPECT_EQ(e.GetCode(), TextFileError::kExpectingCharacter);
    EXPECT_EQ(e.GetText(), "9lives");

    open("  =x\n");
    e = parseError([&] { file.ReadIdentifier(false); });
    EXPECT_EQ(e.GetCode(), TextFileError::kExpectingCharacter);
    EXPECT_EQ(e.GetText(), "");
    EXPECT_EQ(e.GetColumn(), 3);
}

TEST_F(TextFileRead, Operators)
{
    // The codes follow the order of the text: = is 0, < is 1, > is 2, <= is 3, >= is 4 and != is
    // 5. The two reads after that give 0 again, so 0 alone does not prove that a single '=' was
    // there.
    open("= < > <= >= != == x\n");
    for (int expected : {0, 1, 2, 3, 4, 5, 0, 0})
        EXPECT_EQ(file.ReadOperator(), expected);
}

TEST_F(TextFileRead, LastLineWithAndWithoutLineEnd)
{
    // However the last line ends, the tokens and the line count must be the same, and the end of
    // the file is reported only by the read after END.
    for (const char* input : {"START\nEND", "START\nEND\n", "START\r\nEND\r\n", "START\nEND  "}) {
        SCOPED_TRACE(input);
        open(input);
        EXPECT_EQ(file.ReadToken(), "START");
        EXPECT_EQ(file.ReadToken(), "END");
        EXPECT_THROW(file.ReadToken(), CQVEndOfFile);
        EXPECT_EQ(file.GetLineCount(), 2);
    }
}

TEST_F(TextFileRead, CommentsAndBlankLines)
{
    open("; comment\n\n   \t\n  ; another\n  VALUE ; trailing\n$ not a comment here\n");
    EXPECT_EQ(file.ReadToken(), "VALUE");
    EXPECT_EQ(file.GetLineCount(), 6); // looking for a comma after VALUE read on
    EXPECT_EQ(file.ReadToken(true, false), "$");

    // The comment character belongs to the opening: the '$' that was plain text above now starts a
    // comment.
    open("$ comment\n  VALUE\n", '$');
    EXPECT_EQ(file.ReadToken(), "VALUE");

    open("; only comments\n\n");
    // Finding nothing but comments ends in an exception, not in a normal return at the end of the
    // file.
    EXPECT_THROW(file.SkipBlanksAndComments(), CQVEndOfFile);
}

TEST_F(TextFileRead, CsvFields)
{
    // Quotes protect the comma in b,c and the stray x after them is dropped. Two commas in a row
    // give an empty field, and blanks inside an unquoted field are kept.
    open("a,\"b,c\" x,,d e\n\"open\n");
    EXPECT_EQ(file.ReadCSVField(true, false), "a");
    EXPECT_EQ(file.ReadCSVField(true, false), "b,c");
    EXPECT_EQ(file.ReadCSVField(true, false), "");
    EXPECT_EQ(file.ReadCSVField(true, false), "d e");
    EXPECT_EQ(file.ReadCSVField(true, true), "open"); // no closing quote: no error
}

TEST_F(TextFileRead, LineBufferAndCounters)
{
    // Exactly the most that one read can hold, so the b and its line end are left for the second
    // piece.
    const std::string longLine(CQVTextFile::kLineBufferSize - 1, 'a');
    open(longLine + "b\nlast\n");
    file.ReadNextLine();
    EXPECT_EQ(file.GetLine().size(), CQVTextFile::kLineBufferSize - 1); // a long line comes in pieces
    file.ReadNextLine();
    EXPECT_EQ(file.GetLine(), "b\n");
    // The count goes up with each piece read, so one long line of the file counts as two.
    EXPECT_EQ(file.GetLineCount(), 2);
    EXPECT_EQ(file.EndLine(), 2); // does nothing while reading
    EXPECT_EQ(file.GetLine(), "b\n");
    file.Rewind();
    EXPECT_EQ(file.GetLineCount(), 0);
    file.ReadNextLine();
    EXPECT_EQ(file.GetLine().substr(0, 3), "aaa");
}

TEST_F(TextFileRead, PeekCharGivesNulOnceTheLastLineIsRead)
{
    open("A\nB C\n");
    EXPECT_EQ(file.PeekChar(true), 'A');
    EXPECT_EQ(file.ReadToken(), "A");
    file.ReadNextLine();
    EXPECT_EQ(file.PeekChar(false), '\0'); // even though "B C" is unread
    // A NUL from PeekChar is therefore no proof that nothing is left to read.
    EXPECT_EQ(file.GetChar(), 'B');
}

TEST_F(TextFileRead, SkipDelimitersAndSkipPast)
{
    open(" ,, x\nbefore MARK after\nlast line END");
    file.SkipDelimiters();
    EXPECT_EQ(file.GetChar(), 'x');

    const std::string copyPath = dir.file("copy.txt");
    CQVTextFile copy;
    ASSERT_TRUE(copy.OpenFile(copyPath, CQVTextFile::modeWrite));
    // Copies from the current position, so the line end left after x comes first, then the next
    // line up to and including MARK. The word after it is not copied and remains to be read.
    EXPECT_TRUE(file.SkipPast("MARK", &copy, 1));
    EXPECT_EQ(file.ReadToken(), "after");
    // A marker on the last line is found as well.
    EXPECT_TRUE(file.SkipPast("END"));
    // A marker that is missing gives false, not an end-of-file exception.
    EXPECT_FALSE(file.SkipPast("MISSING"));
    // Must come before the comparison, because a file opened for writing gets its new contents
    // only when it is closed.
    copy.CloseFile();
    EXPECT_EQ(talvane::common::testing::readFile(copyPath), "\nbefore MARK\n\n");
}

TEST_F(TextFileRead, OpenFailureKeepsTheName)
{
    std::error_code error;
    EXPECT_FALSE(file.OpenFile(dir.file("missing.txt"), CQVTextFile::modeRead, &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(file.GetFileName(), dir.file("missing.txt"));
    // Linux lets a folder be opened for reading, so the reader has to refuse it itself. A read
    // after a failed opening then throws.
    EXPECT_FALSE(file.OpenFile(dir.path().string(), CQVTextFile::modeRead, &error)); // a folder
    EXPECT_THROW(file.ReadNextLine(), CQVIOException);
}

TEST_F(TextFileRead, NamesMatchWithoutCaseAndWithBackslashes)
{
    dir.write("Screens/UIStrings.txt", "\"found\"\n");
    // File names on Linux are usually case-sensitive and a backslash is an ordinary character
    // there, so this name does not exist as spelled and has to be matched to the one on disk.
    ASSERT_TRUE(file.OpenFile(dir.path().string() + "\\screens\\uistrings.TXT", CQVTextFile::modeRead));
    EXPECT_EQ(file.ReadQuotedString(), "found");
}

TEST(TextFileErrors, MessagesAndReport)
{
    // Some codes put the text into their message, others have a fixed message and ignore it. A
    // code outside the table still gives a message, with the number in it.
    CQVFileException withParameter(TextFileError::kExpectingInteger, "defs.txt", "x1", 3, 7);
    EXPECT_EQ(withParameter.GetErrorMessage(), "Invalid Parameter: 'x1' Expecting integer.");
    CQVFileException fixedText(TextFileError::kLibraryFileNotFound, "lib.dat", "ignored", 0, 0);
    EXPECT_EQ(fixedText.GetErrorMessage(), "Unable to find library file.");
    CQVFileException outOfTable(99, "f", "t", 0, 0);
    EXPECT_NE(outOfTable.GetErrorMessage().find("99"), std::string::npos);

    // Answers the boxes raised below and keeps their contents for the checks.
    talvane::common::testing::MessageBoxRecorder boxes;
    ReportTextFileError(withParameter, "UI String Data Error");
    ReportTextFileError(fixedText);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "UI String Data Error");
    // The line and column appear here because they are set. The second report has 0 for both and
    // leaves these two lines out.
    EXPECT_EQ(boxes.boxes[0].text,
        "Error Reading File:\ndefs.txt\nLine Number: 3\nColumn Number: 7\n"
        "Invalid Parameter: 'x1' Expecting integer.");
    EXPECT_EQ(boxes.boxes[0].flags & mbox::kIconMask, mbox::kIconError);
    EXPECT_EQ(boxes.boxes[1].caption, "File Exception");
    EXPECT_EQ(boxes.boxes[1].text, "Error Reading File:\nlib.dat\nUnable to find library file.");

    EXPECT_THROW(ThrowTextFileError(TextFileError::kInvalidKey, "f", "k", 1, 2), CQVFileException);
}

} // namespace
