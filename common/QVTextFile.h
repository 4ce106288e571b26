// CQVTextFile: line-buffered reading and writing of the system's definition
// and data text files (tokens, numbers, identifiers, quoted strings, CSV
// fields; fixed-width fields, numbers and lines), with line and column
// tracking. Parse errors are thrown as CQVFileException; the end of the file
// is thrown as CQVEndOfFile, which readers' callers treat as the normal end of
// the data.
//
// Reading accepts LF and CRLF line ends; writing ends lines with LF. A file
// opened for writing is written to a temporary file and replaces the old one
// only when CloseFile succeeds: a failed or abandoned write (an exception
// before CloseFile, AbandonFile, or destruction while still open) leaves the
// old file whole. Backslashes in file names are taken as '/', and a name that
// does not exist as written is matched without regard to case.
#pragma once

#include "common/IOException.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace talvane::common {
class AtomicFile;
}

// Codes of the text-file error table. The reader raises codes 10 to 14; the
// definition-file readers that use it raise the others.
namespace TextFileError {
enum : int {
    kInvalidControlHeading = 0,
    kNonUniqueControlID = 1,
    kWindowHeight580 = 2,
    kWindowWidth780 = 3,
    kScalableWindowHeight580 = 4,
    kScalableWindowWidth780 = 5,
    kWindowHeight510 = 6,
    kWindowWidth760 = 7,
    kScalableWindowHeight510 = 8,
    kScalableWindowWidth760 = 9,
    kMissingStartingQuote = 10,
    kMissingEndingQuote = 11,
    kExpectingInteger = 12,
    kExpectingFloat = 13,
    kExpectingCharacter = 14,
    kInvalidJustification = 15,
    kInvalidFontType = 16,
    kInvalidArrowType = 17,
    kInvalidPlacement = 18,
    kNoTabDialog = 19,
    kInvalidSpreadsheetMode = 20,
    kInvalidSpreadsheetHeaderType = 21,
    kInvalidSpreadsheetKeyType = 22,
    kArrayIndexExceedsSize = 23,
    kEndcaseWithoutCase = 24,
    kCaseNestingTooDeep = 25,
    kInvalidCommandName = 26,
    kInvalidCommandKeywordControl = 27,
    kInvalidCommandKeyword = 28,
    kInvalidTreeConfigurationType = 29,
    kInvalidSpreadsheetDisplay = 30,
    kCannotCreateLibraryCategory = 31,
    kInvalidLibraryEntry = 32,
    kLibraryFileNotFound = 33,
    kFileStatusError = 34,
    kLibraryNameNotFound = 35,
    kLibraryUnitsNotFound = 36,
    kInvalidLibraryCommand = 37,
    kInvalidKeywordCount = 38,
    kConditionCount = 39,
    kInvalidConditionType = 40,
    kInvalidLineHeader = 41,
    kInvalidKey = 42,
    kCount = 43
};
}

// The error texts by code; most hold one "%s" for the exception's text.
extern const std::array<const char*, TextFileError::kCount> TextFileErrorTable;

// A parse error in a text file: code (index into TextFileErrorTable), file
// name, the text shown in the message (as a rule the text read so far), line
// and 1-based column (0 when unknown).
class CQVFileException : public std::exception
{
public:
    CQVFileException(int code, std::string fileName, std::string text, int line, int column);

    int GetCode() const { return m_code; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetText() const { return m_text; }
    int GetLine() const { return m_line; }
    int GetColumn() const { return m_column; }

    // The code's text with the exception's text filled in.
    std::string GetErrorMessage() const;
    // The whole report: file, line and column when known, and the error text.
    std::string GetReportMessage() const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    std::string m_fileName;
    std::string m_text;
    int m_line;
    int m_column;
    std::string m_what;
};

[[noreturn]] void ThrowTextFileError(int code, std::string_view fileName, std::string_view text, int line, int column);

// Shows the exception's report in a message box (ShowMessageBox, error icon)
// with the given caption, or "File Exception" when none is given.
void ReportTextFileError(const CQVFileException& e, std::string_view caption = {});

class CQVTextFile
{
public:
    static constexpr std::size_t kLineBufferSize = 10240; // a line holds at most 10239 characters
    static constexpr int modeWrite = 0; // any mode other than read or append writes
    static constexpr int modeRead = 1;
    static constexpr int modeAppend = 2;

    CQVTextFile();
    // A file still open for writing is abandoned: its old contents stay.
    ~CQVTextFile();
    CQVTextFile(const CQVTextFile&) = delete;
    CQVTextFile& operator=(const CQVTextFile&) = delete;

    // Opens by mode: modeRead, modeAppend (created when missing, written at its
    // end), anything else writes a new file (replacing the old one at
    // CloseFile). Returns false when the file cannot be opened; *error then
    // tells why. The name is kept for error reports in any case, and the
    // counters and the line buffer are cleared.
    bool OpenFile(std::string_view name, int mode, std::error_code* error = nullptr, char commentChar = ';');
    // Closes the file. A file opened for writing replaces the old file now;
    // when that fails CQVIOException is thrown and the old file stays whole.
    void CloseFile();
    // Closes the file, dropping everything written since OpenFile (a file
    // opened for appending keeps what was already appended).
    void AbandonFile();
    bool IsOpen() const;

    void Rewind(); // back to the start, counters and buffer cleared
    void SeekToEnd(); // to the end, counters and buffer cleared
    std::uint64_t GetPosition() const; // bytes of the file read (or written) so far
    std::uint64_t GetLength() const; // the file's length (written: bytes written)

    // Character level (reading). These and the item readers throw
    // CQVEndOfFile when the file ends before what they need.
    void ReadNextLine();
    char GetChar(); // runs on across line ends; the line feed is a character
    void UngetChar(); // one back, never into an earlier line
    void SkipBlanksAndComments();
    // With bSkip, skips blanks and comments first. Returns '\0' once the last
    // line of the file is in the buffer, else the next character (not taken).
    char PeekChar(bool bSkip);
    void SkipDelimiters(); // blanks (' ' only) and commas
    // Moves past the next occurrence of marker, copying what it passes (and
    // then the marker as a line and nLineEnds line ends) to pCopy when given.
    // Returns false when the file ends first.
    bool SkipPast(std::string_view marker, CQVTextFile* pCopy = nullptr, int nLineEnds = 0);

    // Items (reading).
    std::int32_t ReadLong(); // error 12
    float ReadFloat(); // error 13
    std::string ReadToken(bool bAllowNumericStart = false, bool bAllowBlanks = false); // error 14
    int ReadOperator(); // "=" 0, "<" 1, ">" 2, "<=" 3, ">=" 4, "!=" 5, anything else 0
    std::string ReadIdentifier(bool bAllowDigitStart = false); // error 14
    std::string ReadQuotedString(bool bSkipToComma = false); // errors 10, 11
    std::string ReadCSVField(bool bSkipToComma, bool bSkipBlanks); // never fails
    void ExchangeLong(std::int32_t& value, int width); // reads or writes by the file's mode
    void ExchangeFloat(float& value, int width);

    // Writing.
    void PutChar(char c);
    void WriteComma() { PutChar(','); }
    void WriteTab() { PutChar('\t'); }
    int EndLine(); // returns the line count; does nothing in a file opened for reading
    void WriteLine(std::string_view text);
    void WriteString(std::string_view text, unsigned width, bool bQuoted);
    void WriteField(std::string_view text, unsigned width);
    void WriteLong(long value, int width, bool bComma);
    void WriteFloat(float value, int width, bool bComma);

    // Throws CQVFileException with this file's name, line and column.
    [[noreturn]] void ThrowError(int code, std::string_view text) const;

    const std::string& GetFileName() const { return m_fileName; }
    bool IsReading() const { return m_reading; }
    char GetCommentChar() const { return m_commentChar; }
    // Lines read (or ended) since opening or rewinding; after a read, the
    // 1-based number of the line in the buffer.
    int GetLineCount() const { return m_lineCount; }
    // The current line as read, line feed included.
    std::string_view GetLine() const { return std::string_view(m_line.data(), m_length); }
    // Reading: index in the line of the next character (so, after a read, the
    // 1-based column of the last character read). Writing: the column.
    unsigned GetColumn() const { return m_position; }

private:
    bool atLineEnd() const { return m_position >= m_length; }
    bool atFileEnd() const { return m_consumed >= m_fileLength; }
    void clearState();
    void requireWritable();
    void flushOutput();
    void writeText(std::string_view text);
    void writeBlanks(int count);
    std::string readNumberText();

    std::string m_fileName;
    bool m_reading = false;
    int m_lineCount = 0;
    std::array<char, kLineBufferSize> m_line{};
    unsigned m_position = 0;
    unsigned m_length = 0;
    char m_commentChar = ';';

    std::FILE* m_input = nullptr;
    std::uint64_t m_consumed = 0; // bytes of the file taken into lines
    std::uint64_t m_fileLength = 0;

    std::unique_ptr<talvane::common::AtomicFile> m_output; // write mode
    int m_appendFd = -1; // append mode
    std::string m_pending; // written, not yet handed to the file
    std::uint64_t m_written = 0;
};

// The number of lines of the file, as the reader counts them; 0 when it is
// empty or cannot be read.
int CountFileLines(std::string_view name);
