/*
 * Cuts a text held in memory into integers, words and quoted strings, keeping the line and column
 * for error messages. Each read method first calls skipDelimiters, then takes one item and a comma
 * that ends it. The position, line number and line start move together, and fail turns them into a
 * TextFileError that describeTextFileError can format. The scanner only views the text, so the
 * text must outlive it.
 */
#include "TextScanner.h"

#include <charconv>

namespace tallex {

std::string describeTextFileError(const std::string& heading, const TextFileError& error,
                                  const std::string& endOfFile)
{
    // The caller's wording replaces the exception's own only when the text ran out.
    std::string detail = error.kind == TextFileError::EndOfFile ? endOfFile : std::string(error.what());
    return heading + "\nLine " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " +
           detail;
}

// Checks all lines before anything is read, so an overlong line is reported even if it lies after
// an earlier mistake.
TextScanner::TextScanner(std::string_view text, char commentChar) : text_(text), comment_(commentChar)
{
    // Lines longer than the readers' buffer are refused up front rather than cut.
    std::size_t start = 0;
    int line = 1;
    // Runs one step past the last character so that a final line without a line end is measured
    // too. A line of exactly 10240 characters passes.
    for (std::size_t i = 0; i <= text_.size(); ++i) {
        if (i == text_.size() || text_[i] == '\n') {
            if (i - start > kMaxLineLength)
                throw TextFileError(TextFileError::LineTooLong, line, 1, "line longer than 10240 characters");
            start = i + 1;
            ++line;
        }
    }
}

// Reports the current position, so callers that have already read past a bad item must move pos_
// back first.
void TextScanner::fail(TextFileError::Kind kind, const std::string& what) const
{
    throw TextFileError(kind, line_, column(), what);
}

// Call only after pos_ has passed the line end; otherwise columns on the new line would be counted
// from the wrong place.
void TextScanner::advanceLine()
{
    ++line_;
    lineStart_ = pos_;
}

// Commas count as blanks here, so "1,,2" yields two items and an empty field cannot be expressed.
bool TextScanner::skipDelimiters()
{
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++pos_;
            advanceLine();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == comment_) {
            // Stops on the line end without taking it, so that the next pass counts the line.
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else {
            return true;
        }
    }
    return false;
}

void TextScanner::consumeTrailingComma()
{
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'))
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',')
        ++pos_;
}

// The token has at least one character, since skipDelimiters stops only on something that is not a
// delimiter.
std::string TextScanner::readTokenText()
{
    if (!skipDelimiters())
        fail(TextFileError::EndOfFile, "unexpected end of file");
    std::size_t start = pos_;
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == comment_)
            break;
        ++pos_;
    }
    std::string token(text_.substr(start, pos_ - start));
    if (pos_ < text_.size() && text_[pos_] == ',')
        ++pos_;
    return token;
}

int32_t TextScanner::readLong()
{
    if (!skipDelimiters())
        fail(TextFileError::EndOfFile, "unexpected end of file");
    std::size_t startColumnPos = pos_;
    std::string token = readTokenText();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Both tests are needed: the first catches text without a number and values beyond 32 bits,
    // the second a number with a tail, such as "12x".
    if (ec != std::errc() || end != token.data() + token.size()) {
        // In "10, 2x" the error is given at column 5, where "2x" starts. A token never crosses a
        // line end, so line_ is still right.
        pos_ = startColumnPos;  // report the column where the bad token starts
        fail(TextFileError::ExpectingInteger, "Invalid Parameter: '" + token + "' Expecting integer.");
    }
    return value;
}

std::string TextScanner::readWord()
{
    if (!skipDelimiters())
        fail(TextFileError::EndOfFile, "unexpected end of file");
    char first = text_[pos_];
    // Only the first character is tested: "A1" is a word, "1A" is refused.
    if ((first >= '0' && first <= '9') || first == '-') {
        std::size_t at = pos_;
        std::string token = readTokenText();
        pos_ = at;
        fail(TextFileError::ExpectingWord, "Invalid Parameter: '" + token + "' Expecting character.");
    }
    return readTokenText();
}

std::string TextScanner::readQuotedString()
{
    if (!skipDelimiters())
        fail(TextFileError::EndOfFile, "unexpected end of file");
    if (text_[pos_] != '"')
        fail(TextFileError::ExpectingQuote, "Invalid Parameter: expecting a quoted string.");
    std::string result;
    ++pos_;
    for (;;) {
        // The end of the text inside quotes counts as an unterminated quote, not as end of file.
        // The comment character has no special meaning in here.
        if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
            fail(TextFileError::UnterminatedQuote, "Invalid Parameter: line end inside a quoted string.");
        char c = text_[pos_++];
        if (c != '"') {
            result += c;
            continue;
        }
        if (pos_ < text_.size() && text_[pos_] == '"') {  // "" stands for one quote
            result += '"';
            ++pos_;
            continue;
        }
        if (pos_ < text_.size() && text_[pos_] == '-') {
            // "first"- "second" (possibly on the next line) is one string in two pieces.
            std::size_t look = pos_ + 1;
            int lineEnds = 0;
            // Line counts are held in locals until the second piece is found. If no quote follows,
            // nothing moves and the '-' is left for the next read.
            std::size_t lastLineStart = lineStart_;
            while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t' || text_[look] == '\r' ||
                                           text_[look] == '\n')) {
                if (text_[look] == '\n') {
                    ++lineEnds;
                    lastLineStart = look + 1;
                }
                ++look;
            }
            if (look < text_.size() && text_[look] == '"') {
                // Goes on inside the next piece, so "HOT"- "WATR" reads as HOTWATR.
                pos_ = look + 1;
                line_ += lineEnds;
                lineStart_ = lastLineStart;
                continue;
            }
        }
        break;
    }
    consumeTrailingComma();
    return result;
}

}  // namespace tallex
