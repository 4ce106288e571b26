/*
 * Reads a keyword table file into a KeyTableImage and turns an image back into the same sequence
 * of framed records. Reading runs from readKeyTable through parseKeyTable, which takes records
 * strictly in file order from a RecordReader, because the second record's lengths fix the size the
 * next three must have. The row accessors then cut slices out of the one tables vector, using the
 * same lengths, so lengths and tables must stay in step. Writing builds all the bytes in memory
 * before it touches the disk. Malformed input and failed file operations surface as KeyTableError
 * with a file name and byte offset.
 */
#include "bdlfile/KeyTableFile.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>

namespace bdlkey {

namespace {

// Called from KeyTableError's base initializer, before file_ and offset_ exist, so it takes its
// parts as arguments.
std::string describe(const std::string& file, std::size_t offset, const std::string& what)
{
    return file + ": byte " + std::to_string(offset) + ": " + what;
}

// A cursor over the file's bytes. It owns neither the bytes nor the name, so both must outlive it;
// index serves only to number records in messages.
struct RecordReader
{
    std::span<const std::byte> bytes;
    const std::string& name;
    std::size_t at = 0;
    int index = 0;

    bool atEnd() const { return at == bytes.size(); }

    // Returns the next record's words and moves past it, or throws with the cursor still at the
    // record's start. The length is read here before nextFrame reads it again, so that an
    // oversized or uneven length gets its own message. A record of length 0 is valid and gives an
    // empty vector.
    std::vector<int32_t> next(const char* label)
    {
        ++index;
        const std::size_t start = at;
        const std::string what = "record " + std::to_string(index) + " (" + label + ")";
        if (bytes.size() - at < kFrameBytes)
            throw KeyTableError(name, start, what + " is missing or truncated");
        const uint32_t len = loadLE32(bytes.data() + at);
        if (len > kMaxRecordBytes)
            throw KeyTableError(name, start,
                what + " claims " + std::to_string(len) + " bytes, more than " + std::to_string(kMaxRecordBytes));
        if (len % 4 != 0)
            throw KeyTableError(
                name, start, what + " length " + std::to_string(len) + " is not a whole number of words");
        std::span<const std::byte> content;
        switch (nextFrame(bytes, at, content)) {
        case FrameStatus::Ok:
            break;
        case FrameStatus::LengthsDiffer:
            // nextFrame leaves the cursor alone on failure, so the closing length still lies four
            // bytes plus len past it; that is the offset reported.
            throw KeyTableError(name, at + kFrameBytes + len,
                what + " closing length " + std::to_string(loadLE32(bytes.data() + at + kFrameBytes + len)) +
                    " differs from its opening length " + std::to_string(len));
        // Only Truncated can arrive here, since the check above guarantees four bytes for the
        // length.
        default:
            throw KeyTableError(name, start, what + " is truncated");
        }
        std::vector<int32_t> words(len / 4);
        loadWords(content, std::span<int32_t>(words));
        return words;
    }
};

// Applies the limit RecordReader::next enforces, so no record is written that the reader would
// refuse for its size. The limit is 137500 words; beyond it nothing is appended, and the reported
// offset is where the record would have begun.
void appendRecord(std::vector<std::byte>& out, std::span<const int32_t> words)
{
    const std::size_t bytes = words.size() * 4;
    if (bytes > kMaxRecordBytes)
        throw KeyTableError("(writing)", out.size(),
            "a record of " + std::to_string(bytes) + " bytes exceeds " + std::to_string(kMaxRecordBytes));
    appendWordFrame(out, words);
}

} // namespace

KeyTableError::KeyTableError(const std::string& file, std::size_t offset, const std::string& what)
    : std::runtime_error(describe(file, offset, what)), file_(file), offset_(offset)
{
}

Lengths Lengths::fromWords(std::span<const int32_t, kLengthsWords> w)
{
    // Aggregate initialization follows the declaration order of the fields, so reordering them in
    // the struct would silently change the file layout. words() must list the same order.
    return Lengths{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10]};
}

std::array<int32_t, kLengthsWords> Lengths::words() const
{
    return {units, symbolRows, symbolCapacity, keywordUpper, keywordLower, commands, defaultsFirst, defaultsLast,
        exprFirst, exprLast, lastFilled};
}

// Rows count from 1, and no accessor checks its row number: the caller must stay within the counts
// in lengths.
std::span<const int32_t> KeyTableImage::symbolRow(int row) const
{
    return std::span<const int32_t>(tables).subspan(
        static_cast<std::size_t>(row - 1) * kSymbolRowWords, kSymbolRowWords);
}
std::span<int32_t> KeyTableImage::symbolRow(int row)
{
    return std::span<int32_t>(tables).subspan(static_cast<std::size_t>(row - 1) * kSymbolRowWords, kSymbolRowWords);
}
// Keyword rows are numbered from keywordLower, which lies above the symbol table's full capacity,
// but the record packs them straight after the symbol rows present. With 50 symbol rows and
// keywordLower 101, row 103 starts at word 50 * 16 + 2 * 16 = 832.
std::span<const int32_t> KeyTableImage::keywordRow(int row) const
{
    const std::size_t base = static_cast<std::size_t>(lengths.symbolRows) * kSymbolRowWords;
    return std::span<const int32_t>(tables).subspan(
        base + static_cast<std::size_t>(row - lengths.keywordLower) * kKeywordRowWords, kKeywordRowWords);
}
std::span<int32_t> KeyTableImage::keywordRow(int row)
{
    const std::size_t base = static_cast<std::size_t>(lengths.symbolRows) * kSymbolRowWords;
    return std::span<int32_t>(tables).subspan(
        base + static_cast<std::size_t>(row - lengths.keywordLower) * kKeywordRowWords, kKeywordRowWords);
}
// Commands follow both other tables: with 50 symbol rows and 20 keyword rows, command 2 starts at
// word 70 * 16 + 24 = 1144.
std::span<const int32_t> KeyTableImage::commandRow(int command) const
{
    const std::size_t base = static_cast<std::size_t>(lengths.symbolRows) * kSymbolRowWords +
        static_cast<std::size_t>(lengths.keywordRows()) * kKeywordRowWords;
    return std::span<const int32_t>(tables).subspan(
        base + static_cast<std::size_t>(command - 1) * kCommandRowWords, kCommandRowWords);
}
std::span<int32_t> KeyTableImage::commandRow(int command)
{
    const std::size_t base = static_cast<std::size_t>(lengths.symbolRows) * kSymbolRowWords +
        static_cast<std::size_t>(lengths.keywordRows()) * kKeywordRowWords;
    return std::span<int32_t>(tables).subspan(
        base + static_cast<std::size_t>(command - 1) * kCommandRowWords, kCommandRowWords);
}

// Converts a work-array position to an index: with defaultsFirst 5001, position 5003 is
// defaults[2]. When the range is empty, every position throws.
int32_t KeyTableImage::defaultWord(int64_t pos) const
{
    if (pos < lengths.defaultsFirst || pos > lengths.defaultsLast)
        throw std::out_of_range("default array position " + std::to_string(pos) + " outside the default tables");
    return defaults[static_cast<std::size_t>(pos - lengths.defaultsFirst)];
}

KeyTableImage parseKeyTable(std::span<const std::byte> bytes, const std::string& name)
{
    RecordReader in{bytes, name};
    KeyTableImage image;
    image.units = in.next("Units Table");
    if (image.units.size() != static_cast<std::size_t>(kUnitTableWords))
        throw KeyTableError(name, 0,
            "the unit table holds " + std::to_string(image.units.size()) + " words, not " +
                std::to_string(kUnitTableWords));
    const std::size_t lengthsAt = in.at;
    const std::vector<int32_t> len = in.next("Lengths");
    if (len.size() != static_cast<std::size_t>(kLengthsWords))
        throw KeyTableError(
            name, lengthsAt, "the lengths record holds " + std::to_string(len.size()) + " words, not 11");
    Lengths& L = image.lengths;
    L = Lengths::fromWords(std::span<const int32_t, kLengthsWords>(len.data(), kLengthsWords));
    // Never returns normally, so each check below can rely on the ones before it.
    auto bad = [&](const std::string& what) { throw KeyTableError(name, lengthsAt, "inconsistent lengths: " + what); };
    if (L.units != 0 && L.units != 1)
        bad("units word " + std::to_string(L.units) + " is neither 0 nor 1");
    if (L.symbolRows < 0 || L.symbolCapacity < L.symbolRows)
        bad("symbol rows " + std::to_string(L.symbolRows) + " against capacity " + std::to_string(L.symbolCapacity));
    // An upper row one below the lower means no keyword rows. The lower row must exceed the symbol
    // capacity so that symbol and keyword row numbers cannot overlap.
    if (L.commands < 0 || L.keywordLower < 1 || L.keywordUpper < L.keywordLower - 1 ||
        L.keywordLower <= L.symbolCapacity)
        bad("keyword rows " + std::to_string(L.keywordLower) + ".." + std::to_string(L.keywordUpper) +
            " or command count " + std::to_string(L.commands));
    // Last may be first - 1 for an empty table but no less, which keeps the word count computed
    // below from going negative before its cast to size_t.
    if (L.defaultsFirst < 1 || L.defaultsLast < L.defaultsFirst - 1 || L.lastFilled < L.defaultsLast)
        bad("default tables " + std::to_string(L.defaultsFirst) + ".." + std::to_string(L.defaultsLast));
    if (L.exprFirst != 0 && (L.exprLast < L.exprFirst - 1 || L.lastFilled < L.exprLast))
        bad("expression storage " + std::to_string(L.exprFirst) + ".." + std::to_string(L.exprLast));

    const std::size_t tablesAt = in.at;
    image.tables = in.next("Symbol/Keyword/Command Tables");
    if (image.tables.size() != L.tablesWords())
        throw KeyTableError(name, tablesAt,
            "the table record holds " + std::to_string(image.tables.size()) + " words; the lengths call for " +
                std::to_string(L.tablesWords()));
    const std::size_t defaultsAt = in.at;
    image.defaults = in.next("Default Tables");
    if (image.defaults.size() != static_cast<std::size_t>(L.defaultsLast - L.defaultsFirst + 1))
        throw KeyTableError(name, defaultsAt,
            "the default tables hold " + std::to_string(image.defaults.size()) + " words; the lengths call for " +
                std::to_string(L.defaultsLast - L.defaultsFirst + 1));
    const std::size_t exprAt = in.at;
    // This record must be present even when exprFirst is 0; it then has to be empty.
    image.expressions = in.next("Default Expression Storage");
    const std::size_t exprWords = L.exprFirst == 0 ? 0 : static_cast<std::size_t>(L.exprLast - L.exprFirst + 1);
    if (image.expressions.size() != exprWords)
        throw KeyTableError(name, exprAt,
            "the expression storage holds " + std::to_string(image.expressions.size()) +
                " words; the lengths call for " + std::to_string(exprWords));
    // Further records are kept word for word so that serializeKeyTable can write them back. Stray
    // bytes after the last record fail here as a bad record.
    while (!in.atEnd())
        image.trailing.push_back(in.next("trailing"));
    return image;
}

KeyTableImage readKeyTable(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw KeyTableError(path.string(), 0, "cannot open the keyword table file");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw KeyTableError(path.string(), 0, "cannot read the keyword table file");
    return parseKeyTable(std::as_bytes(std::span<const char>(raw)), path.string());
}

// The vectors are not compared with lengths here: whoever resizes a table must update lengths too,
// or parseKeyTable will reject the result.
std::vector<std::byte> serializeKeyTable(const KeyTableImage& image)
{
    std::vector<std::byte> out;
    appendRecord(out, image.units);
    appendRecord(out, image.lengths.words());
    appendRecord(out, image.tables);
    appendRecord(out, image.defaults);
    appendRecord(out, image.expressions);
    for (const auto& rec : image.trailing)
        appendRecord(out, rec);
    return out;
}

void writeKeyTableFile(const std::filesystem::path& path, const KeyTableImage& image)
{
    // Serialized first, so a record over the limit throws before any file is created.
    const std::vector<std::byte> bytes = serializeKeyTable(image);
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw KeyTableError(temp.string(), 0, "cannot create the file");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes buffered bytes out now, so that a write error shows in the stream state
        // before the rename.
        out.flush();
        if (!out) {
            out.close();
            // A failed removal is ignored so that it cannot replace the error being reported.
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw KeyTableError(temp.string(), 0, "cannot write the file");
        }
    }
    std::error_code ec;
    // The stream's scope has ended, so the temporary file is closed by now; Windows can refuse to
    // rename an open one.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw KeyTableError(path.string(), 0, "cannot replace the file: " + ec.message());
    }
}

// The first character goes in the lowest byte: "AB" in one word gives 0x20204241. Text beyond
// words * 4 characters is cut off, and words must not be negative.
std::vector<int32_t> textToWords(std::string_view text, int words)
{
    std::vector<int32_t> out(static_cast<std::size_t>(words), 0x20202020);
    for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(words) * 4; ++i) {
        uint32_t w = static_cast<uint32_t>(out[i / 4]);
        const int shift = static_cast<int>(8 * (i % 4));
        // Going through unsigned char stops a character above 0x7F from sign-extending over the
        // neighbouring bytes.
        w = (w & ~(0xFFu << shift)) | (static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << shift);
        out[i / 4] = static_cast<int32_t>(w);
    }
    return out;
}

// Unpacks each word lowest byte first, the reverse of textToWords. Trailing NULs go as well as
// blanks, so blanks that ended the original text are lost; inner ones stay.
std::string wordsToText(std::span<const int32_t> words)
{
    std::string s;
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((static_cast<uint32_t>(w) >> (8 * i)) & 0xFF));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Both reinterpret the bits and convert no value: 1.0f corresponds to the word 0x3F800000, not 1.
float realOf(int32_t word) { return std::bit_cast<float>(word); }
int32_t wordOf(float value) { return std::bit_cast<int32_t>(value); }

} // namespace bdlkey
