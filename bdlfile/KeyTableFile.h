// Reader and writer of the keyword table file (BDLKEY.BIN, BDLKEYm.BIN).
//
// The file is a sequence of framed records: a 4-byte little-endian length L,
// L data bytes, L again. Records 1-5 hold the unit table, the lengths, the
// symbol/keyword/command rows, the default arrays and the default expression
// storage; records 6 and 7 (when present) hold the FUNCTION compiler's table.
// The same code serves the keyword-table compiler (writing), the Kevrin32
// stand-in (reading) and the round-trip test, so the byte layout lives in one
// place.
#pragma once

#include "bdlfile/Framing.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bdlkey {

inline constexpr int kUnitClasses = 300;
inline constexpr int kUnitWordsPerClass = UnitRow<const int32_t>::kWords;
inline constexpr int kUnitTableWords = kUnitClasses * kUnitWordsPerClass;
inline constexpr int kLengthsWords = 11;
inline constexpr int kSymbolRowWords = SymbolRow<const int32_t>::kWords;
inline constexpr int kKeywordRowWords = KeywordRow<const int32_t>::kWords;
inline constexpr int kCommandRowWords = CommandRow<const int32_t>::kWords;

// A malformed, truncated or unreadable keyword table file.
class KeyTableError : public std::runtime_error
{
public:
    KeyTableError(const std::string& file, std::size_t offset, const std::string& what);
    const std::string& file() const { return file_; }
    std::size_t offset() const { return offset_; }

private:
    std::string file_;
    std::size_t offset_;
};

// Record 2, in file order.
struct Lengths
{
    int32_t units = 0; // 0 English, 1 metric
    int32_t symbolRows = 0; // N1, predefined symbol rows
    int32_t symbolCapacity = 0; // rows of the symbol table
    int32_t keywordUpper = 0; // U
    int32_t keywordLower = 0; // Lo
    int32_t commands = 0; // N3
    int32_t defaultsFirst = 0; // A
    int32_t defaultsLast = 0; // B
    int32_t exprFirst = 0; // C (0: no expressions)
    int32_t exprLast = 0; // D
    int32_t lastFilled = 0; // E

    // The record's words, in file order (11 of them).
    static Lengths fromWords(std::span<const int32_t, kLengthsWords> w);
    std::array<int32_t, kLengthsWords> words() const;

    int32_t keywordRows() const { return keywordUpper >= keywordLower ? keywordUpper - keywordLower + 1 : 0; }
    // Record 3 holds the symbol rows, the keyword rows and the command rows, in that order.
    std::size_t symbolWords() const { return static_cast<std::size_t>(kSymbolRowWords) * std::max(0, symbolRows); }
    std::size_t keywordWords() const { return static_cast<std::size_t>(kKeywordRowWords) * keywordRows(); }
    std::size_t commandWords() const { return static_cast<std::size_t>(kCommandRowWords) * std::max(0, commands); }
    std::size_t tablesWords() const { return symbolWords() + keywordWords() + commandWords(); }
};

// The whole file as words, record by record.
struct KeyTableImage
{
    std::vector<int32_t> units; // record 1
    Lengths lengths; // record 2
    std::vector<int32_t> tables; // record 3
    std::vector<int32_t> defaults; // record 4: IA(A..B)
    std::vector<int32_t> expressions; // record 5: IA(C..D)
    std::vector<std::vector<int32_t>> trailing; // records 6 and later

    // Row views into record 3 (1-based row numbers as in the work array).
    std::span<const int32_t> symbolRow(int row) const;
    std::span<const int32_t> keywordRow(int row) const; // row in Lo..U
    std::span<const int32_t> commandRow(int command) const;
    std::span<int32_t> symbolRow(int row);
    std::span<int32_t> keywordRow(int row);
    std::span<int32_t> commandRow(int command);
    // Word at work-array position pos, which must lie in A..B.
    int32_t defaultWord(int64_t pos) const;
};

// Parses a whole file; `name` is used in messages. Throws KeyTableError.
KeyTableImage parseKeyTable(std::span<const std::byte> bytes, const std::string& name);
KeyTableImage readKeyTable(const std::filesystem::path& path);

// The file bytes of an image (records 1-5 and the trailing ones).
std::vector<std::byte> serializeKeyTable(const KeyTableImage& image);
// Writes beside the target and renames over it, so a failed write never
// leaves a half-written file. Throws KeyTableError.
void writeKeyTableFile(const std::filesystem::path& path, const KeyTableImage& image);

// Word helpers: text is four characters per word, blank-padded.
std::vector<int32_t> textToWords(std::string_view text, int words);
std::string wordsToText(std::span<const int32_t> words); // trailing blanks removed
float realOf(int32_t word);
int32_t wordOf(float value);

} // namespace bdlkey
