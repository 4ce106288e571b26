// A named field of a record of the simulation data file (.STD): its word
// position (1-based), its width in words and what its words hold. Every
// record layout (LoadsLayout.h, SystemsLayout.h, ...) is a table of these;
// the processor writes records through them (RecordView), the engine and the
// stdcheck command read through them (WordView in StdFile.h).
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace stdfile {

enum class WordKind {
    Int, // 32-bit integer: a count, an ordinal, a flag or a code
    Real, // 32-bit IEEE real
    Text, // packed text, four characters a word
    Pointer, // 32-bit integer: a word position (in the file's data or the record)
    Keyword, // the value of a command's keyword, stored as `Field::stored` says
};

struct Field
{
    std::string_view name;
    int word = 1; // first word, 1-based
    int count = 1; // words
    WordKind kind = WordKind::Int;
    // For WordKind::Keyword: the command and keyword whose value the word
    // holds (their names in the keyword table, where the value's range
    // stands), how the value is stored (Int for a code word or a reference)
    // and the value position of the first word. A run of values (count > 1
    // and no keyword name) holds the values of consecutive positions, each
    // word the value of the command's keyword at its position.
    std::string_view command{};
    std::string_view keyword{};
    WordKind stored = WordKind::Real;
    int position = 0;
};

// How a field's words are stored: Int, Real or Text.
constexpr WordKind storage(const Field& f)
{
    switch (f.kind) {
    case WordKind::Pointer:
        return WordKind::Int;
    case WordKind::Keyword:
        return f.stored;
    default:
        return f.kind;
    }
}
constexpr bool isKeyword(const Field& f) { return f.kind == WordKind::Keyword; }
constexpr int lastWord(const Field& f) { return f.word + f.count - 1; }

// Builders of fields of each kind, for readable layout tables.
constexpr Field intField(std::string_view name, int word, int count = 1)
{
    return Field{name, word, count, WordKind::Int};
}
constexpr Field realField(std::string_view name, int word, int count = 1)
{
    return Field{name, word, count, WordKind::Real};
}
constexpr Field textField(std::string_view name, int word, int count)
{
    return Field{name, word, count, WordKind::Text};
}
constexpr Field pointerField(std::string_view name, int word, int count = 1)
{
    return Field{name, word, count, WordKind::Pointer};
}
// The real value of COMMAND's KEYWORD at value position `position` (with
// count > 1: the keyword's first `count` values).
constexpr Field keywordField(std::string_view command, std::string_view keyword, int word, int position, int count = 1)
{
    return Field{keyword, word, count, WordKind::Keyword, command, keyword, WordKind::Real, position};
}
// The integer value of COMMAND's KEYWORD: a code word's code, a reference's
// ordinal or a whole number stored as an integer.
constexpr Field codeField(std::string_view command, std::string_view keyword, int word, int position, int count = 1)
{
    return Field{keyword, word, count, WordKind::Keyword, command, keyword, WordKind::Int, position};
}
// COMMAND's values at positions first .. first + count - 1 in words word ..
// word + count - 1, as the component holds them; each word is named by the
// keyword table's keyword at its position.
constexpr Field valueRun(std::string_view name, int word, int count, std::string_view command, int first)
{
    return Field{name, word, count, WordKind::Keyword, command, {}, WordKind::Real, first};
}
// The same field shown under another name.
constexpr Field named(Field f, std::string_view name)
{
    f.name = name;
    return f;
}
constexpr bool isValueRun(const Field& f) { return f.kind == WordKind::Keyword && f.keyword.empty(); }

// Whether `fields` tile words 1 .. `words` exactly once, in order: a layout
// that names every word of its record.
constexpr bool coversEveryWord(std::span<const Field> fields, int words)
{
    int next = 1;
    for (const Field& f : fields) {
        if (f.word != next || f.count < 1)
            return false;
        next = f.word + f.count;
    }
    return next == words + 1;
}

// A record being written: named fields set into its words. Writing a field
// that lies outside the record, or with the wrong storage type, is a fault
// of the caller (asserted); in a release build the write is dropped.
class RecordView
{
public:
    explicit RecordView(std::span<std::int32_t> words) : m_words(words) { }
    std::span<std::int32_t> words() const { return m_words; }
    bool has(const Field& f, int element = 0) const
    {
        return f.word >= 1 && element >= 0 && element < f.count && std::size_t(f.word + element) <= m_words.size();
    }
    // The word itself (integer or real bits), for copying values through.
    std::int32_t& word(const Field& f, int element = 0) const
    {
        assert(has(f, element));
        return has(f, element) ? m_words[std::size_t(f.word - 1 + element)] : m_spill;
    }
    std::span<std::int32_t> span(const Field& f) const
    {
        assert(has(f, f.count - 1));
        return has(f, f.count - 1) ? m_words.subspan(std::size_t(f.word - 1), std::size_t(f.count))
                                   : std::span<std::int32_t>();
    }
    void setInt(const Field& f, std::int32_t v, int element = 0) const
    {
        assert(storage(f) == WordKind::Int);
        word(f, element) = v;
    }
    void setReal(const Field& f, float v, int element = 0) const
    {
        assert(storage(f) == WordKind::Real);
        std::int32_t w;
        std::memcpy(&w, &v, sizeof w);
        word(f, element) = w;
    }

private:
    std::span<std::int32_t> m_words;
    inline static thread_local std::int32_t m_spill = 0;
};

} // namespace stdfile
