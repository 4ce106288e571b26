/*
 * Turns the category and library arrays into one flat byte buffer and back. Storing counts the
 * exact bytes first, then a writer fills a buffer of that size field by field. Loading walks the
 * bytes with a cursor that throws at the first field that does not fit, which the load turns into
 * false with both arrays emptied. The byte count, the store and the load each spell out the same
 * field order, so a change of layout has to be made in all of them. Categories come before
 * libraries because entries are checked against them, and entries can be passed over and read
 * later from their offset.
 */
#include "CacheCodec.h"

#include "common/QVArchive.h"
#include "common/StringFormat.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kitbin {

namespace {

using talvane::common::FormatString;

// The bytes a string takes: its length (one byte below 255, else 0xFF and a
// WORD below 0xFFFE, else 0xFF, 0xFFFF and a DWORD below 0xFFFFFFFF, else
// those and eight bytes), then its characters.
std::size_t stringBytes(std::size_t length)
{
    // A length of 254 takes 255 bytes in all, but 255 takes 258, because the byte 0xFF is itself
    // the mark that a WORD follows.
    if (length < 0xFF)
        return 1 + length;
    // The WORD form stops short of 0xFFFE because Reader takes that value as the mark of a
    // wide-character string. So 65533 characters take 65536 bytes and 65534 take 65541.
    if (length < 0xFFFE)
        return 3 + length;
    if (length < 0xFFFFFFFF)
        return 7 + length;
    return 15 + length;
}

// Adds up the fields in the order StoreCacheBytes writes them. Writer does not check for the end
// of its buffer, so a field added there must be counted here as well. Two empty arrays give 2 + 10
// = 12 bytes.
std::size_t cacheBytes(const CZAZUviCatArray& categories, const CZAZUviraryArray& libraries)
{
    std::size_t size = 2;
    for (const auto& array : categories) {
        // The array's command and its category count, a WORD each; the 6 added per category is its
        // three WORD values.
        size += 4;
        for (const auto& category : *array)
            size += stringBytes(category->m_name.size()) + 6;
    }
    // The key file's time and size, four bytes each, and the WORD library count.
    size += 10;
    for (const auto& library : libraries) {
        size += stringBytes(library->m_fileName.size()) + 8 + stringBytes(library->m_libraryName.size()) + 2;
        // The command count, a WORD per command, then the entry count: three commands give 2 + 6 +
        // 2 = 10.
        size += 2 + 2 * static_cast<std::size_t>(library->m_commands.GetSize()) + 2;
        // The 12 is two WORDs (command, category) and two DWORDs (line number, symbol type). An
        // entry with a three-letter name and empty descriptions takes 12 + 4 + 1 + 1 = 18 bytes.
        for (const auto& entry : library->m_entries)
            size += 12 + stringBytes(entry->m_name.size()) + stringBytes(entry->m_description1.size()) +
                stringBytes(entry->m_description2.size());
    }
    return size;
}

// The same exception, with the same words, as storing through an unnamed
// archive throws.
[[noreturn]] void outOfRange(const std::string& detail)
{
    throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, std::string(), detail);
}

// A write position moving through a buffer the caller owns and has sized with cacheBytes. Values
// that could exceed their field are checked before any of their bytes are written.
class Writer
{
public:
    explicit Writer(std::uint8_t* at) : m_at(at) { }

    // Takes a long long so that the range check sees the caller's value before it is narrowed;
    // what names the field in the exception's text.
    void word(long long value, const char* what)
    {
        if (value < 0 || value > kMaxCacheWord)
            outOfRange(FormatString("%s %lld does not fit the 16-bit field of the library cache", what, value));
        put(static_cast<std::uint64_t>(value), 2);
    }
    void dword(std::uint32_t value) { put(value, 4); }
    void time(std::int64_t seconds)
    {
        if (seconds < 0 || seconds > 0xFFFFFFFFLL)
            outOfRange(FormatString("time %lld cannot be stored in 32 bits", static_cast<long long>(seconds)));
        put(static_cast<std::uint64_t>(seconds), 4);
    }
    void text(std::string_view text)
    {
        const std::uint64_t length = text.size();
        if (length < 0xFF) {
            put(length, 1);
        } else {
            put(0xFF, 1);
            if (length < 0xFFFE) {
                put(length, 2);
            } else {
                put(0xFFFF, 2);
                if (length < 0xFFFFFFFF) {
                    put(length, 4);
                } else {
                    put(0xFFFFFFFF, 4);
                    put(length, 8);
                }
            }
        }
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty())
            std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }
    // The commands of a library as an integer array stores them: every
    // element checked before the count.
    void commands(const CIntArray& commands)
    {
        for (const int value : commands)
            if (value < 0 || value > 0xFFFF)
                outOfRange(
                    FormatString("integer array element %ld cannot be stored in 16 bits", static_cast<long>(value)));
        if (commands.GetSize() > 0xFFFF)
            outOfRange(FormatString("%s of %d elements cannot be stored: the format holds at most 65535",
                "integer array", commands.GetSize()));
        put(static_cast<std::uint64_t>(commands.GetSize()), 2);
        for (const int value : commands)
            put(static_cast<std::uint64_t>(value), 2);
    }
    const std::uint8_t* at() const { return m_at; }

private:
    // Writes the lowest byte first whatever the machine's own byte order: 0x1234 in two bytes
    // becomes 0x34, 0x12. Reader::get puts them together the same way.
    void put(std::uint64_t value, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            m_at[i] = static_cast<std::uint8_t>(value >> (8 * i));
        m_at += size;
    }

    std::uint8_t* m_at;
};

// A stream that is not a whole cache.
struct Damaged
{
};

// A read position in bytes owned by the caller. The offset must start within the bytes; after that
// each read calls need before it advances, so the offset cannot pass the end.
class Reader
{
public:
    Reader(std::span<const std::uint8_t> bytes, std::size_t offset) : m_bytes(bytes), m_offset(offset) { }

    std::uint16_t word() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t dword() { return static_cast<std::uint32_t>(get(4)); }
    // Returns a view into the cache bytes, not a copy, so it lasts only as long as they do. The
    // length marks are tried from the shortest form up, mirroring Writer::text.
    std::string_view text()
    {
        std::uint64_t length = get(1);
        if (length == 0xFF) {
            length = get(2);
            if (length == 0xFFFE)
                throw Damaged{}; // a wide-character string: never written
            if (length == 0xFFFF) {
                length = get(4);
                if (length == 0xFFFFFFFF)
                    length = get(8);
            }
        }
        // A damaged length can be as large as eight bytes allow, so it is compared with the bytes
        // left before a view is made from it.
        need(length);
        const std::string_view text(reinterpret_cast<const char*>(m_bytes.data() + m_offset), length);
        m_offset += length;
        return text;
    }
    void skipText() { text(); }
    // Room for count more items of size bytes.
    void need(std::uint64_t count, std::size_t size = 1) const
    {
        // Dividing the room left, rather than multiplying count by size, keeps a huge count from
        // overflowing. With 5 bytes left and size 2, two items fit and three throw.
        if (count > (m_bytes.size() - m_offset) / size)
            throw Damaged{};
    }
    std::size_t offset() const { return m_offset; }
    bool atEnd() const { return m_offset == m_bytes.size(); }

private:
    std::uint64_t get(std::size_t size)
    {
        need(1, size);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t{m_bytes[m_offset + i]} << (8 * i);
        m_offset += size;
        return value;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset;
};

// The categories the last entry's command has, kept across entries: most
// runs of entries share their command.
class CategoryCheck
{
public:
    explicit CategoryCheck(const CZAZUviCatArray& categories) : m_categories(categories) { }
    // An entry's category must exist in its command's category array.
    void check(int command, int category)
    {
        // Looks the command up again only when it changes. The kept pointer belongs to the
        // category array, so that array must not be changed while the check is in use.
        if (!m_last || m_last->m_command != command)
            m_last = m_categories.FindCommand(command);
        // A category is an index into the command's array: with three categories 0 to 2 pass and 3
        // is damage. A command without an array is damage too.
        if (!m_last || category >= m_last->GetSize())
            throw Damaged{};
    }

private:
    const CZAZUviCatArray& m_categories;
    const CBDLComLibCatArray* m_last = nullptr;
};

// check null: the entries' categories are not checked.
void readEntries(Reader& in, CZAZUvirary& library, CategoryCheck* check)
{
    // Replaces what the library held. If Damaged is thrown part way, the entries read so far stay
    // in it, and LoadCacheBytes then drops the whole library.
    library.m_entries.DeleteContents();
    const int count = in.word();
    library.m_entries.Reserve(count);
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<CZAZUviEntry>();
        entry->m_command = in.word();
        entry->m_category = in.word();
        // The DWORD is turned back into a signed value, so a stored 0xFFFFFFFF loads as -1.
        entry->m_lineNumber = static_cast<std::int32_t>(in.dword());
        entry->m_symbolType = static_cast<std::int32_t>(in.dword());
        entry->m_name.assign(in.text());
        entry->m_description1.assign(in.text());
        entry->m_description2.assign(in.text());
        if (check)
            check->check(entry->m_command, entry->m_category);
        library.m_entries.Add(std::move(entry));
    }
}

// Entries vary in length, so passing over them still means walking every string. This must consume
// the same fields as readEntries, or the next library would be read from the wrong place.
void skipEntries(Reader& in, CategoryCheck& check)
{
    const int count = in.word();
    for (int i = 0; i < count; ++i) {
        const int command = in.word();
        const int category = in.word();
        in.need(8);
        in.dword();
        in.dword();
        in.skipText();
        in.skipText();
        in.skipText();
        check.check(command, category);
    }
}

} // namespace

// Follows cacheBytes field for field. A value out of range throws out of the middle of the
// writing, and the half-filled buffer is dropped with it.
std::vector<std::uint8_t> StoreCacheBytes(const CZAZUviCatArray& categories, const CZAZUviraryArray& libraries)
{
    std::vector<std::uint8_t> bytes(cacheBytes(categories, libraries));
    Writer out(bytes.data());
    out.word(categories.GetSize(), "command count");
    for (const auto& array : categories) {
        out.word(array->m_command, "category command");
        out.word(array->GetSize(), "category count");
        for (const auto& category : *array) {
            out.text(category->m_name);
            out.word(category->m_value1, "category value");
            out.word(category->m_value2, "category value");
            out.word(category->m_value3, "category value");
        }
    }
    // Sizes beyond 4 GiB are stored modulo 2^32: one that loads back
    // different only makes the file be read again.
    out.time(libraries.m_keyFileTime);
    out.dword(static_cast<std::uint32_t>(libraries.m_keyFileSize));
    out.word(libraries.GetSize(), "library count");
    for (const auto& library : libraries) {
        out.text(library->m_fileName);
        out.time(library->m_fileTime);
        out.dword(static_cast<std::uint32_t>(library->m_fileSize));
        out.text(library->m_libraryName);
        out.word(library->m_english, "units flag");
        out.commands(library->m_commands);
        out.word(library->m_entries.GetSize(), "entry count");
        for (const auto& entry : library->m_entries) {
            out.word(entry->m_command, "entry command");
            out.word(entry->m_category, "entry category");
            out.dword(static_cast<std::uint32_t>(entry->m_lineNumber));
            out.dword(static_cast<std::uint32_t>(entry->m_symbolType));
            out.text(entry->m_name);
            out.text(entry->m_description1);
            out.text(entry->m_description2);
        }
    }
    // Catches a layout change made in only one of cacheBytes and this function, before the bytes
    // reach the caller.
    if (out.at() != bytes.data() + bytes.size())
        throw std::logic_error("library cache: the bytes counted and the bytes written differ");
    return bytes;
}

bool LoadCacheBytes(std::span<const std::uint8_t> bytes, CZAZUviCatArray& categories, CZAZUviraryArray& libraries,
    std::vector<std::size_t>* entryOffsets)
{
    categories.DeleteContents();
    libraries.DeleteContents();
    if (entryOffsets)
        entryOffsets->clear();
    // Only Damaged is caught, so other exceptions, such as a failed allocation, pass on to the
    // caller.
    try {
        Reader in(bytes, 0);
        const int arrays = in.word();
        for (int a = 0; a < arrays; ++a) {
            auto array = std::make_unique<CBDLComLibCatArray>();
            array->m_command = in.word();
            const int count = in.word();
            for (int c = 0; c < count; ++c) {
                auto category = std::make_unique<CBDLComLibCategory>();
                category->m_name.assign(in.text());
                category->m_value1 = in.word();
                category->m_value2 = in.word();
                category->m_value3 = in.word();
                array->Add(std::move(category));
            }
            categories.Add(std::move(array));
        }

        // Made only now that the categories are complete, since it keeps a reference to them and
        // pointers into them.
        CategoryCheck check(categories);
        libraries.m_keyFileTime = in.dword();
        libraries.m_keyFileSize = in.dword();
        const int count = in.word();
        for (int l = 0; l < count; ++l) {
            auto library = std::make_unique<CZAZUvirary>();
            library->m_fileName.assign(in.text());
            library->m_fileTime = in.dword();
            library->m_fileSize = in.dword();
            library->m_libraryName.assign(in.text());
            library->m_english = in.word();
            const int commands = in.word();
            // The whole list must be there before the array is sized: a count of 3 needs 6 more
            // bytes.
            in.need(static_cast<std::uint64_t>(commands), 2);
            library->m_commands.SetSize(commands);
            for (int c = 0; c < commands; ++c)
                library->m_commands[c] = in.word();
            // The offset noted is that of the entry count, where readEntries starts. One is added
            // per library, so the offsets and libraries share their indices.
            if (entryOffsets) {
                entryOffsets->push_back(in.offset());
                skipEntries(in, check);
            } else {
                readEntries(in, *library, &check);
            }
            libraries.Add(std::move(library));
        }
        // Bytes left over mean this is not one whole cache; that case falls through to the same
        // emptying as a damaged stream.
        if (in.atEnd())
            return true;
    } catch (const Damaged&) {
    }
    categories.DeleteContents();
    libraries.DeleteContents();
    if (entryOffsets)
        entryOffsets->clear();
    return false;
}

void LoadCacheEntries(std::span<const std::uint8_t> bytes, std::size_t offset, CZAZUvirary& library)
{
    // The bytes and the entries' categories were checked when the entries
    // were passed over.
    Reader in(bytes, offset);
    // Reads from the entry count up to this library's last entry and ignores what follows. No
    // categories are at hand here, hence the null check.
    readEntries(in, library, nullptr);
}

} // namespace kitbin
