/*
 * Reads and writes text files made of comma-separated numbers, tokens and quoted strings, and
 * reports errors with file, line and column. Reading goes through a buffer of one line:
 * ReadNextLine fills it, GetChar and UngetChar move m_position inside it, and the item readers are
 * built on these. Writing collects text in m_pending, which flushOutput passes on to either an
 * AtomicFile or an append descriptor. Both directions share m_lineCount and m_position. A newly
 * written file takes effect only through CloseFile, since the destructor abandons it.
 */
#include "common/QVTextFile.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using talvane::common::FormatString;
using talvane::common::IsDigitChar;
using talvane::common::IsSpaceChar;

// The index is the error code, so the order must follow the TextFileError constants.
// GetErrorMessage also knows by number which entries take no text; moving or adding an entry means
// checking both.
const std::array<const char*, TextFileError::kCount> TextFileErrorTable = {
    "Invalid Control Heading: '%s'",
    "Non-Unique Control ID: '%s'",
    "Window Height must be <= 580. Control ID: '%s'",
    "Window Width must be <= 780. Control ID: '%s'",
    "Window Height must be <= 580 for scalable windows. Control ID: '%s'",
    "Window Width must be <= 780 for scalable windows. Control ID: '%s'",
    "Window Height must be <= 510. Control ID: '%s'",
    "Window Width must be <= 760. Control ID: '%s'",
    "Window Height must be <= 510 for scalable windows. Control ID: '%s'",
    "Window Width must be <= 760 for scalable windows. Control ID: '%s'",
    "Invalid Parameter: '%s' Missing starting quote.",
    "Invalid Parameter: '%s' Missing ending quote.",
    "Invalid Parameter: '%s' Expecting integer.",
    "Invalid Parameter: '%s' Expecting float.",
    "Invalid Parameter: '%s' Expecting character.",
    "Invalid Justification: '%s'",
    "Invalid Font Type: '%s'",
    "Invalid Arrow Type: '%s'",
    "Invalid Placement Parameter: '%s'",
    "No Tab-Dialog Defined: '%s'",
    "Invalid Spreadsheet Mode: '%s'",
    "Invalid Spreadsheet Header Type: '%s'",
    "Invalid Spreadsheet Key Type: '%s'",
    "Array Index Exceeds Defined Array Size. Control ID: '%s'",
    "ENDCASE Must Have A Corresponding CASE",
    "Only 5 Levels of CASE Statements Are Permitted",
    "Invalid Command Name: %s",
    "Invalid Command/Keyword. Control ID: '%s'",
    "Invalid Command/Keyword: %s",
    "Invalid Tree Configuration Type: '%s'",
    "Invalid Spreadsheet Display Parameter: '%s'",
    "Unable to create library category.",
    "Invalid library entry in file.",
    "Unable to find library file.",
    "Error loading file status information.",
    "Library Name not found in library file.",
    "Library Units indication not found.  Using default English units.",
    "Invalid BDL Command in library file.",
    "Invalid Number of keywords for Command: %s",
    "Too few or many Install/Uninstall conditions listed in file.",
    "Invalid condition type: %s",
    "Invalid line header: '%s'",
    "Invalid key: '%s'",
};

// ---------------------------------------------------------------------------
// CQVFileException

CQVFileException::CQVFileException(int code, std::string fileName, std::string text, int line, int column)
    : m_code(code), m_fileName(std::move(fileName)), m_text(std::move(text)), m_line(line), m_column(column)
{
    // Gives "name:3:7: message"; the numbers are left out when line and column are both 0, as for
    // errors without a place in the file.
    m_what = m_fileName;
    if (m_line != 0 || m_column != 0)
        m_what += FormatString(":%d:%d", m_line, m_column);
    m_what += ": " + GetErrorMessage();
}

std::string CQVFileException::GetErrorMessage() const
{
    if (m_code < 0 || m_code >= TextFileError::kCount)
        return FormatString("Unknown text file error %d: '%s'", m_code, m_text.c_str());
    const char* format = TextFileErrorTable[static_cast<std::size_t>(m_code)];
    // Codes 31 to 37 and 39 are fixed sentences and are returned as they stand. Others get the
    // offending text put in: code 12 with "abc" gives "Invalid Parameter: 'abc' Expecting
    // integer."
    const bool hasParameter = !((m_code >= 31 && m_code <= 37) || m_code == 39);
    if (!hasParameter)
        return format;
    return FormatString(format, m_text.c_str());
}

std::string CQVFileException::GetReportMessage() const
{
    std::string message = FormatString("Error Reading File:\n%s\n", m_fileName.c_str());
    if (m_line != 0 || m_column != 0)
        message += FormatString("Line Number: %d\nColumn Number: %d\n", m_line, m_column);
    message += GetErrorMessage();
    return message;
}

void ThrowTextFileError(int code, std::string_view fileName, std::string_view text, int line, int column)
{
    throw CQVFileException(code, std::string(fileName), std::string(text), line, column);
}

void ReportTextFileError(const CQVFileException& e, std::string_view caption)
{
    ShowMessageBox(
        e.GetReportMessage(), caption.empty() ? std::string_view("File Exception") : caption, mbox::kIconError);
}

// ---------------------------------------------------------------------------
// CQVTextFile: opening and positioning

namespace {
constexpr std::size_t kOutputChunk = 64 * 1024;
// One less than the buffer, to leave room for the terminating '\0'.
constexpr unsigned kMaxLineChars = CQVTextFile::kLineBufferSize - 1;
}

CQVTextFile::CQVTextFile() = default;

// A destructor must not let a write error escape, so it abandons the file instead of closing it.
// Writers have to call CloseFile themselves to get the file committed and to hear of failures.
CQVTextFile::~CQVTextFile() { AbandonFile(); }

// With length and position both 0 the buffer counts as used up, so the next GetChar loads a line.
// m_fileLength and m_written are not touched; callers set them where needed.
void CQVTextFile::clearState()
{
    m_lineCount = 0;
    m_position = 0;
    m_length = 0;
    m_line[0] = '\0';
    m_consumed = 0;
}

bool CQVTextFile::IsOpen() const { return m_input || m_output || m_appendFd >= 0; }

bool CQVTextFile::OpenFile(std::string_view name, int mode, std::error_code* error, char commentChar)
{
    // Reusing the object finishes the earlier file first, which commits its output and can throw.
    if (IsOpen())
        CloseFile();
    m_commentChar = commentChar;
    m_fileName = std::string(name);
    clearState();
    m_fileLength = 0;
    m_written = 0;
    m_pending.clear();
    m_reading = (mode == modeRead);

    const auto path = talvane::common::NativeFilePath(name);
    auto failed = [&](int osError) {
        if (error)
            *error = std::error_code(osError, std::generic_category());
        return false;
    };

    if (mode == modeRead) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return failed(errno);
        struct stat status
        {
        };
        if (::fstat(::fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
            // The error is taken before fclose, which may change errno. The status starts zeroed,
            // so a failed fstat does not look like a folder.
            const int osError = S_ISDIR(status.st_mode) ? EISDIR : errno;
            std::fclose(file);
            return failed(osError);
        }
        m_input = file;
        m_fileLength = static_cast<std::uint64_t>(status.st_size);
        return true;
    }
    if (mode == modeAppend) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return failed(errno);
        m_appendFd = fd;
        // Sets m_written to the size already in the file, so positions count from its start and
        // not from the first appended byte.
        SeekToEnd();
        return true;
    }
    try {
        m_output = std::make_unique<talvane::common::AtomicFile>(path);
    } catch (const CQVIOException& e) {
        // An exception without a system error is passed on as EIO, so *error never reads as
        // success after a failure.
        return failed(e.GetOSError() != 0 ? e.GetOSError() : EIO);
    }
    return true;
}

void CQVTextFile::flushOutput()
{
    if (m_pending.empty())
        return;
    if (m_output) {
        m_output->Write(m_pending);
    } else if (m_appendFd >= 0) {
        const char* data = m_pending.data();
        std::size_t size = m_pending.size();
        // write may take only part of the data or be interrupted by a signal, so the loop goes on
        // with the rest. On a real error the pending text is dropped before the throw, so that a
        // later close does not try it again.
        while (size > 0) {
            const ssize_t n = ::write(m_appendFd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int osError = errno;
                m_pending.clear();
                throw CQVIOException(CQVIOException::CauseFromErrno(osError), m_fileName, osError, "write failed");
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    m_pending.clear();
}

void CQVTextFile::CloseFile()
{
    if (m_input) {
        std::fclose(m_input);
        m_input = nullptr;
    }
    if (m_output) {
        // The members are emptied before anything can throw. If Write or Commit fails, the object
        // already counts as closed and the local AtomicFile is destroyed on the way out.
        auto output = std::move(m_output);
        std::string pending = std::move(m_pending);
        m_pending.clear();
        output->Write(pending);
        output->Commit();
    }
    if (m_appendFd >= 0) {
        int fd = m_appendFd;
        try {
            // flushOutput writes through m_appendFd, so the member is cleared only afterwards, on
            // both paths; the descriptor is then closed once even when the flush throws.
            flushOutput();
        } catch (...) {
            m_appendFd = -1;
            ::close(fd);
            throw;
        }
        m_appendFd = -1;
        // The system may report a delayed write error only at close, so the result is passed on.
        if (::close(fd) != 0) {
            const int osError = errno;
            throw CQVIOException(CQVIOException::CauseFromErrno(osError), m_fileName, osError, "write failed");
        }
    }
}

void CQVTextFile::AbandonFile()
{
    if (m_input) {
        std::fclose(m_input);
        m_input = nullptr;
    }
    // Destroyed without Commit, so text written to a new file is given up. Appended text goes
    // straight into the existing file and is still flushed below.
    m_output.reset();
    if (m_appendFd >= 0) {
        try {
            flushOutput();
        } catch (const CQVIOException&) {
            // Appended lines that cannot be written are lost either way.
        }
        ::close(m_appendFd);
        m_appendFd = -1;
    }
    m_pending.clear();
}

void CQVTextFile::Rewind()
{
    if (m_input) {
        std::rewind(m_input);
    } else if (m_output) {
        // Pending text belongs to the old position and must go out before the seek, or it would
        // land at the start.
        flushOutput();
        m_output->Seek(0);
        m_written = 0;
    }
    clearState();
}

void CQVTextFile::SeekToEnd()
{
    clearState();
    if (m_input) {
        std::fseek(m_input, 0, SEEK_END);
        // Must follow clearState, which sets m_consumed to 0.
        m_consumed = m_fileLength;
    } else if (m_appendFd >= 0) {
        struct stat status
        {
        };
        if (::fstat(m_appendFd, &status) == 0)
            m_written = static_cast<std::uint64_t>(status.st_size);
    }
}

// When reading, m_consumed counts whole buffered lines, so this is the file offset after the
// current line and not that of the next character. When writing, text still pending is included.
std::uint64_t CQVTextFile::GetPosition() const { return m_reading ? m_consumed : m_written; }

std::uint64_t CQVTextFile::GetLength() const { return m_reading ? m_fileLength : m_written; }

void CQVTextFile::ThrowError(int code, std::string_view text) const
{
    // m_position counts the characters taken from the current line, so the column shows where
    // reading stood, usually just after the offending text.
    ThrowTextFileError(code, m_fileName, text, m_lineCount, static_cast<int>(m_position));
}

// ---------------------------------------------------------------------------
// Character level

void CQVTextFile::ReadNextLine()
{
    if (!m_input)
        throw CQVIOException(CQVIOException::Cause::generic, m_fileName, 0, "file is not open for reading");
    int ch = getc_unlocked(m_input);
    if (ch == EOF) {
        if (std::ferror(m_input))
            throw CQVIOException(CQVIOException::Cause::generic, m_fileName, errno, "read failed");
        throw CQVEndOfFile(m_fileName);
    }
    unsigned count = 0;
    for (;;) {
        // Counts bytes of the file, not stored characters: "ab" with a CRLF end adds 4 here but
        // gives a line of 3 characters.
        ++m_consumed;
        if (ch == '\r') {
            // A CRLF line end is read as one line feed.
            const int next = getc_unlocked(m_input);
            // A carriage return without a line feed is kept as an ordinary character and does not
            // end the line; the character after it goes back to the stream.
            if (next == '\n') {
                ++m_consumed;
                ch = '\n';
            } else if (next != EOF) {
                ungetc(next, m_input);
            }
        }
        m_line[count++] = static_cast<char>(ch);
        // A line longer than the buffer is handed out in pieces, and each piece raises
        // m_lineCount. A last line without a line feed ends at EOF and is kept without one.
        if (ch == '\n' || count == kMaxLineChars)
            break;
        ch = getc_unlocked(m_input);
        if (ch == EOF)
            break;
    }
    m_line[count] = '\0';
    m_length = count;
    m_position = 0;
    ++m_lineCount;
}

char CQVTextFile::GetChar()
{
    while (m_position >= m_length)
        ReadNextLine();
    return m_line[m_position++];
}

void CQVTextFile::UngetChar()
{
    // Steps back within the buffered line only. After GetChar has loaded a new line, one step
    // leads to the start of that line, never back into the one before.
    if (m_position > 0)
        --m_position;
}

void CQVTextFile::SkipBlanksAndComments()
{
    for (;;) {
        const char c = GetChar();
        if (IsSpaceChar(c))
            continue;
        if (c == m_commentChar) {
            // The next GetChar finds the line used up and loads another, so blanks and comments
            // are skipped across lines. At the end of the file CQVEndOfFile comes out of here, and
            // callers have to expect it.
            m_position = m_length; // drop the rest of the line
            continue;
        }
        UngetChar();
        return;
    }
}

char CQVTextFile::PeekChar(bool bSkip)
{
    if (bSkip)
        SkipBlanksAndComments();
    // Gives '\0' at the end of the file instead of an exception; the skip above can still throw
    // CQVEndOfFile.
    if (atFileEnd())
        return '\0';
    const char c = GetChar();
    UngetChar();
    return c;
}

void CQVTextFile::SkipDelimiters()
{
    for (;;) {
        const char c = GetChar();
        // Only spaces and commas count as delimiters. A tab or line feed stops the skip and is put
        // back.
        if (c != ' ' && c != ',') {
            UngetChar();
            return;
        }
        // Tested before the next GetChar, so a file that ends in delimiters returns normally.
        if (atLineEnd() && atFileEnd())
            return;
    }
}

bool CQVTextFile::SkipPast(std::string_view marker, CQVTextFile* pCopy, int nLineEnds)
{
    if (atLineEnd() && atFileEnd())
        return false;
    if (atLineEnd())
        ReadNextLine();
    for (;;) {
        // Compares within the buffered line only; a marker that spans a line end is never found.
        // After a match, reading goes on right behind the marker.
        if (GetLine().substr(m_position).starts_with(marker)) {
            m_position += static_cast<unsigned>(marker.size());
            if (pCopy) {
                // WriteLine ends the line itself, so nLineEnds counts extra line ends: 2 puts
                // three line feeds after the marker.
                pCopy->WriteLine(marker);
                for (int i = 0; i < nLineEnds; ++i)
                    pCopy->EndLine();
            }
            return true;
        }
        // Unlike a scan that gives up as soon as the last line is in the
        // buffer, the whole last line is searched too.
        if (atLineEnd() && atFileEnd())
            return false;
        const char c = GetChar();
        if (pCopy)
            pCopy->PutChar(c);
    }
}

// ---------------------------------------------------------------------------
// Items

// The text of a number: characters up to a comma, white space or the end of
// the line; the ending character is consumed and not stored.
std::string CQVTextFile::readNumberText()
{
    SkipBlanksAndComments();
    std::string text;
    for (;;) {
        const char c = GetChar();
        if (c == ',' || IsSpaceChar(c))
            break;
        text += c;
        // Stops at the end of the buffered line, so a number that closes a file without a line
        // feed is returned instead of running into CQVEndOfFile.
        if (atLineEnd())
            break;
    }
    return text;
}

std::int32_t CQVTextFile::ReadLong()
{
    std::string text = readNumberText();
    // Only the first character is checked here, and a leading '+' is refused. A comma where the
    // number should start gives an empty text and the same error.
    if (text.empty() || !(IsDigitChar(text[0]) || text[0] == '-'))
        ThrowError(TextFileError::kExpectingInteger, text);
    return talvane::common::ParseLeadingInt(text);
}

float CQVTextFile::ReadFloat()
{
    std::string text = readNumberText();
    const char first = text.empty() ? '\0' : text[0];
    if (!(IsDigitChar(first) || first == '-' || first == '.' || first == 'E' || first == 'e'))
        ThrowError(TextFileError::kExpectingFloat, text);
    return static_cast<float>(talvane::common::StringToDoubleC(text.c_str()));
}

std::string CQVTextFile::ReadToken(bool bAllowNumericStart, bool bAllowBlanks)
{
    SkipBlanksAndComments();
    std::string text;
    bool endedAtBlankInLine = false;
    for (;;) {
        const char c = GetChar();
        // Taken right after GetChar, while it still tells whether c was the last character of its
        // line. A final character that is neither blank nor comma is kept.
        const bool lineEnd = atLineEnd();
        if (c == ',')
            break;
        if (IsSpaceChar(c)) {
            if (lineEnd)
                break;
            // With bAllowBlanks, blanks inside the line become part of the text, including those
            // before the comma.
            if (!bAllowBlanks) {
                endedAtBlankInLine = true;
                break;
            }
        }
        text += c;
        if (lineEnd)
            break;
    }
    // A leading '-' counts as a numeric start too. The check comes after the whole token is read,
    // so the message can show it.
    if (!text.empty() && !bAllowNumericStart && (IsDigitChar(text[0]) || text[0] == '-'))
        ThrowError(TextFileError::kExpectingCharacter, text);
    if (endedAtBlankInLine) {
        // A comma after blanks still belongs to this token. The file may end
        // in those blanks; the token read is good all the same.
        try {
            SkipBlanksAndComments();
        } catch (const CQVEndOfFile&) {
            return text;
        }
        // For "abc , def" the token is "abc" and reading goes on after the comma. For "abc def"
        // the 'd' is put back for the next item.
        if (GetChar() != ',')
            UngetChar();
    }
    return text;
}

int CQVTextFile::ReadOperator()
{
    // The operator must be set off by a blank or comma: "<= 5" gives 3 and leaves the 5 unread,
    // while "<5" is one token and gives 0, as does any other text without a numeric start.
    const std::string op = ReadToken(false, false);
    if (op == "<")
        return 1;
    if (op == ">")
        return 2;
    if (op == "<=")
        return 3;
    if (op == ">=")
        return 4;
    if (op == "!=")
        return 5;
    return 0;
}

std::string CQVTextFile::ReadIdentifier(bool bAllowDigitStart)
{
    using talvane::common::IsAlnumChar;
    using talvane::common::IsAlphaChar;
    SkipBlanksAndComments();
    const char first = GetChar();
    if (!(IsAlphaChar(first) || first == '_' || (bAllowDigitStart && IsDigitChar(first))))
        ThrowError(TextFileError::kExpectingCharacter, "");
    std::string text(1, first);
    // Unlike ReadToken, this leaves the ending character unread: from "Wall-1(" it takes "Wall-1"
    // and the '(' comes next. The name also ends with the line.
    while (!atLineEnd()) {
        const char c = GetChar();
        if (!(IsAlnumChar(c) || c == '_' || c == '-')) {
            UngetChar();
            break;
        }
        text += c;
    }
    return text;
}

std::string CQVTextFile::ReadQuotedString(bool bSkipToComma)
{
    SkipBlanksAndComments();
    std::string text;
    char c = GetChar();
    const bool opened = (c == '"');
    if (!opened)
        text += c;
    bool closed = false;
    // True right after the opening quote, so "" gives an empty string without a look at what
    // follows, and again after a doubled quote.
    bool quoteCloses = true; // a quote read now closes the string at once
    bool lineEnded = atLineEnd();
    while (!lineEnded) {
        c = GetChar();
        lineEnded = atLineEnd();
        if (c == '"') {
            if (quoteCloses || lineEnded) {
                closed = true;
                break;
            }
            // The look ahead stays in this line, because a quote that ends the line has already
            // closed the string above.
            const char next = GetChar();
            const bool nextEndsLine = atLineEnd();
            if (next == '"') { // a doubled quote stands for one
                text += '"';
                quoteCloses = true;
                lineEnded = nextEndsLine;
                continue;
            }
            if (next == '-') { // continued in the next quoted piece
                // "abc"- followed by "def", on the same or a later line, gives abcdef. Blanks and
                // comments may stand between the pieces, but the next piece must start with a
                // quote.
                try {
                    SkipBlanksAndComments();
                } catch (const CQVEndOfFile&) {
                    ThrowError(TextFileError::kMissingStartingQuote, text);
                }
                if (GetChar() != '"')
                    ThrowError(TextFileError::kMissingStartingQuote, text);
                if (atLineEnd())
                    break;
                text += GetChar();
                quoteCloses = false;
                lineEnded = atLineEnd();
                continue;
            }
            UngetChar();
            closed = true;
            break;
        }
        quoteCloses = false;
        if (lineEnded)
            break; // the character that ends the line is not part of the text
        text += c;
    }
    // A missing opening quote is reported only now, so the message can show the text read; it goes
    // before a missing closing quote.
    if (!opened)
        ThrowError(TextFileError::kMissingStartingQuote, text);
    if (!closed)
        ThrowError(TextFileError::kMissingEndingQuote, text);
    if (bSkipToComma) {
        // Drops what is left of the field including its comma, but never goes beyond this line.
        while (!atLineEnd() && GetChar() != ',') { }
    }
    return text;
}

std::string CQVTextFile::ReadCSVField(bool bSkipToComma, bool bSkipBlanks)
{
    if (bSkipBlanks)
        SkipBlanksAndComments();
    std::string text;
    char c = GetChar();
    bool lineEnd = atLineEnd();
    // When blanks are not skipped, a comma met first is an empty field: "a,,b" read three times
    // gives a, an empty text and b. An empty line gives one empty field.
    if (!bSkipBlanks && (c == ',' || (lineEnd && IsSpaceChar(c))))
        return text;
    const bool quoted = (c == '"');
    if (!quoted) {
        if (lineEnd && (c == ',' || IsSpaceChar(c)))
            return text;
        text += c;
    }
    bool closed = false;
    while (!lineEnd) {
        c = GetChar();
        lineEnd = atLineEnd();
        // The first quote closes the field; doubled quotes have no special meaning here, unlike in
        // ReadQuotedString. A quoted field without its closing quote runs to the line end without
        // an error.
        if (quoted && c == '"') {
            closed = true;
            break;
        }
        if (!quoted && c == ',')
            break;
        if (lineEnd && (c == ',' || IsSpaceChar(c)))
            break;
        text += c;
    }
    // An unquoted field has already taken its comma. After a quoted one it is still unread unless
    // bSkipToComma asks for this step.
    if (quoted && closed && bSkipToComma) {
        while (!atLineEnd() && GetChar() != ',') { }
    }
    return text;
}

void CQVTextFile::ExchangeLong(std::int32_t& value, int width)
{
    // The open mode picks the direction, so one sequence of calls can both load and save a record.
    // The comma written after each number is the one ReadLong takes again, and the padding in
    // front is skipped as blanks.
    if (m_reading)
        value = ReadLong();
    else
        WriteLong(value, width, true);
}

void CQVTextFile::ExchangeFloat(float& value, int width)
{
    if (m_reading)
        value = ReadFloat();
    else
        WriteFloat(value, width, true);
}

// ---------------------------------------------------------------------------
// Writing

void CQVTextFile::requireWritable()
{
    if (!m_output && m_appendFd < 0)
        throw CQVIOException(CQVIOException::Cause::generic, m_fileName, 0, "file is not open for writing");
}

void CQVTextFile::writeText(std::string_view text)
{
    requireWritable();
    m_pending.append(text);
    // On output m_position is the column, which the item writers use to decide on a new line.
    // m_written grows here and not at the flush.
    m_position += static_cast<unsigned>(text.size());
    m_written += text.size();
    if (m_pending.size() >= kOutputChunk)
        flushOutput();
}

void CQVTextFile::writeBlanks(int count)
{
    // A negative count turned into size_t would ask for a huge string; callers pass one for widths
    // below 1.
    if (count > 0)
        writeText(std::string(static_cast<std::size_t>(count), ' '));
}

void CQVTextFile::PutChar(char c) { writeText(std::string_view(&c, 1)); }

int CQVTextFile::EndLine()
{
    // While reading, nothing changes and the current line count is returned.
    if (m_reading)
        return m_lineCount;
    writeText("\n");
    m_position = 0;
    return ++m_lineCount;
}

void CQVTextFile::WriteLine(std::string_view text)
{
    writeText(text);
    EndLine();
}

void CQVTextFile::WriteString(std::string_view text, unsigned width, bool bQuoted)
{
    width = std::min(width, kMaxLineChars);
    // The text is cut to width - 2 characters. Quoted, "abc" with width 10 becomes the quoted
    // text, 10 - 1 - 3 = 6 blanks and a comma. Unquoted, only the text itself is written, without
    // padding or comma.
    const std::size_t cut = std::min<std::size_t>(text.size(), width >= 2 ? width - 2 : 0);
    text = text.substr(0, cut);
    if (m_position + width >= kLineBufferSize)
        EndLine();
    if (!bQuoted) {
        writeText(text);
        return;
    }
    PutChar('"');
    writeText(text);
    PutChar('"');
    writeBlanks(static_cast<int>(width) - 1 - static_cast<int>(cut));
    PutChar(',');
}

void CQVTextFile::WriteField(std::string_view text, unsigned width)
{
    WriteString(text, width, false);
    width = std::min(width, kMaxLineChars);
    // Repeats the cut made in WriteString to find how much was written, so both must stay alike.
    // "abc" with width 10 gives 3 characters, 6 blanks and the comma, 10 in all.
    const std::size_t cut = std::min<std::size_t>(text.size(), width >= 2 ? width - 2 : 0);
    writeBlanks(static_cast<int>(width) - 1 - static_cast<int>(cut));
    PutChar(',');
}

void CQVTextFile::WriteLong(long value, int width, bool bComma)
{
    // The width is a minimum: 42 with width 6 gets four blanks in front, and a longer number is
    // written in full.
    const std::string text = FormatString("%*ld", width, value);
    if (m_position + text.size() >= kLineBufferSize)
        EndLine();
    writeText(text);
    if (bComma)
        PutChar(',');
}

void CQVTextFile::WriteFloat(float value, int width, bool bComma)
{
    // %g keeps six significant digits, so a saved value may be rounded: 1234567 is written as
    // 1.23457e+06.
    const std::string text = FormatString("%*g", width, static_cast<double>(value));
    if (m_position + text.size() >= kLineBufferSize)
        EndLine();
    writeText(text);
    if (bComma)
        PutChar(',');
}

int CountFileLines(std::string_view name)
{
    CQVTextFile file;
    try {
        if (!file.OpenFile(name, CQVTextFile::modeRead, nullptr, ';'))
            return 0;
        // The position moves by whole lines, so the loop ends without reaching the end-of-file
        // exception. Blank and comment lines count too, because ReadNextLine does not look at the
        // comment character.
        while (file.GetPosition() < file.GetLength())
            file.ReadNextLine();
        const int count = file.GetLineCount();
        file.CloseFile();
        return count;
    } catch (const std::exception&) {
        // A file that cannot be read gives 0, just as an empty one does.
        return 0;
    }
}
