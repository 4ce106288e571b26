// Small reader for Tallex's text files (catalogue, key-object and filter
// files): integers, words and quoted strings separated by commas or white
// space, with a comment character that ends a line wherever white space is
// skipped. Errors carry the line and column where they were found.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallex {

struct TextFileError : std::runtime_error {
    enum Kind { EndOfFile, ExpectingInteger, ExpectingWord, ExpectingQuote, UnterminatedQuote, LineTooLong };
    TextFileError(Kind k, int l, int c, const std::string& what)
        : std::runtime_error(what), kind(k), line(l), column(c) {}
    Kind kind;
    int line;
    int column;
};

// The message for a reader's error: the heading, then the line, column and
// what was wrong (`endOfFile` when the text ran out).
std::string describeTextFileError(const std::string& heading, const TextFileError& error,
                                  const std::string& endOfFile);

class TextScanner {
public:
    static constexpr std::size_t kMaxLineLength = 10240;

    TextScanner(std::string_view text, char commentChar);

    // Skips blanks, commas, line ends and comments; false at the end of the text.
    bool skipDelimiters();
    int32_t readLong();
    // Text up to the next comma, white space or line end (a comma that ends it is consumed).
    std::string readWord();
    // A double-quoted string; "" inside stands for one quote and a closing quote
    // followed by '-' continues with the next quoted piece. A comma after it is consumed.
    std::string readQuotedString();

    int line() const { return line_; }
    int column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

private:
    [[noreturn]] void fail(TextFileError::Kind kind, const std::string& what) const;
    std::string readTokenText();
    void consumeTrailingComma();
    void advanceLine();

    std::string_view text_;
    char comment_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace tallex
