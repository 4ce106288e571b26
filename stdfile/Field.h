// A named field of a record of the simulation data file (.STD): its word
// position (1-based), its width in words and what its words hold. Every
// record layout (LoadsLayout.h, SystemsLayout.h, ...) is a table of these;
// the processor writes records through them (RecordView), the engine and the
// stdcheck command read through them (WordView in StdFile.h).
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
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

// A field whose kind is part of its type. The layouts name their fields
// with these (IntField, RealField, ...), so that a write of the wrong kind
// does not compile (RecordView); each is a Field, and reads go through the
// plain description. `kStorage` is how the words are stored: Int, Real,
// Text, or Keyword for a run of values kept as the component holds them.
template <WordKind Kind, WordKind Storage> struct KindField : Field
{
    static constexpr WordKind kKind = Kind;
    static constexpr WordKind kStorage = Storage;

protected:
    constexpr explicit KindField(const Field& f) : Field(f) { }
};

// A count, an ordinal, a flag or a code.
struct IntField : KindField<WordKind::Int, WordKind::Int>
{
    constexpr IntField(std::string_view name, int word, int count = 1)
        : KindField(Field{name, word, count, WordKind::Int})
    {
    }
};
struct RealField : KindField<WordKind::Real, WordKind::Real>
{
    constexpr RealField(std::string_view name, int word, int count = 1)
        : KindField(Field{name, word, count, WordKind::Real})
    {
    }
};
// Packed text, four characters a word.
struct TextField : KindField<WordKind::Text, WordKind::Text>
{
    constexpr TextField(std::string_view name, int word, int count)
        : KindField(Field{name, word, count, WordKind::Text})
    {
    }
};
// A word position in the file's data or the record.
struct PointerField : KindField<WordKind::Pointer, WordKind::Int>
{
    constexpr PointerField(std::string_view name, int word, int count = 1)
        : KindField(Field{name, word, count, WordKind::Pointer})
    {
    }
};
// The real value of COMMAND's KEYWORD at value position `position` (with
// count > 1: the keyword's first `count` values).
struct KeywordField : KindField<WordKind::Keyword, WordKind::Real>
{
    constexpr KeywordField(std::string_view command, std::string_view keyword, int word, int position, int count = 1)
        : KindField(Field{keyword, word, count, WordKind::Keyword, command, keyword, WordKind::Real, position})
    {
    }
};
// The integer value of COMMAND's KEYWORD: a code word's code, a reference's
// ordinal or a whole number stored as an integer.
struct CodeField : KindField<WordKind::Keyword, WordKind::Int>
{
    constexpr CodeField(std::string_view command, std::string_view keyword, int word, int position, int count = 1)
        : KindField(Field{keyword, word, count, WordKind::Keyword, command, keyword, WordKind::Int, position})
    {
    }
};
// COMMAND's values at positions first .. first + count - 1 in words word ..
// word + count - 1, as the component holds them; each word is named by the
// keyword table's keyword at its position.
struct ValueRun : KindField<WordKind::Keyword, WordKind::Keyword>
{
    constexpr ValueRun(std::string_view name, int word, int count, std::string_view command, int first)
        : KindField(Field{name, word, count, WordKind::Keyword, command, {}, WordKind::Real, first})
    {
    }
};

// Builders of fields of each kind, for readable layout tables.
constexpr IntField intField(std::string_view name, int word, int count = 1) { return IntField(name, word, count); }
constexpr RealField realField(std::string_view name, int word, int count = 1) { return RealField(name, word, count); }
constexpr TextField textField(std::string_view name, int word, int count) { return TextField(name, word, count); }
constexpr PointerField pointerField(std::string_view name, int word, int count = 1)
{
    return PointerField(name, word, count);
}
constexpr KeywordField keywordField(
    std::string_view command, std::string_view keyword, int word, int position, int count = 1)
{
    return KeywordField(command, keyword, word, position, count);
}
constexpr CodeField codeField(std::string_view command, std::string_view keyword, int word, int position, int count = 1)
{
    return CodeField(command, keyword, word, position, count);
}
constexpr ValueRun valueRun(std::string_view name, int word, int count, std::string_view command, int first)
{
    return ValueRun(name, word, count, command, first);
}
// The same field shown under another name.
template <class F> constexpr F named(F f, std::string_view name)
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

// A field of a layout, its kind in its type.
template <class F>
concept LaidOutField = std::derived_from<F, Field> && requires
{
    F::kStorage;
};
// Fields whose words are integers (counts, codes, pointers), reals, or a
// command's values as the component holds them.
template <class F>
concept IntWords = LaidOutField<F> && F::kStorage == WordKind::Int;
template <class F>
concept RealWords = LaidOutField<F> && F::kStorage == WordKind::Real;
template <class F>
concept TextWords = LaidOutField<F> && F::kStorage == WordKind::Text;
template <class F>
concept KeywordValueWords = LaidOutField<F> && requires
{
    requires F::kKind == WordKind::Keyword;
};

// Any field whose words are integers (an IntField, a PointerField or a
// CodeField), for a table of fields of mixed kinds written alike.
struct IntWordsField : Field
{
    static constexpr WordKind kStorage = WordKind::Int;
    template <IntWords F> constexpr IntWordsField(const F& f) : Field(f) { }
};

// A write to a field that lies (in part) outside the record: a fault of the
// builder, fatal to the data being written.
class FieldOutsideRecord : public std::out_of_range
{
public:
    FieldOutsideRecord(const Field& f, int element, std::size_t recordWords)
        : std::out_of_range("field \"" + std::string(f.name) + "\" (word " + std::to_string(f.word + element) +
              ") lies outside a record of " + std::to_string(recordWords) + " words")
    {
    }
};

// A record being written: named fields set into its words, each write typed
// by the field's kind (a real into an integer field does not compile). A
// field or element outside the record throws FieldOutsideRecord, in every
// build.
class RecordView
{
public:
    explicit RecordView(std::span<std::int32_t> words) : m_words(words) { }
    std::span<std::int32_t> words() const { return m_words; }
    bool has(const Field& f, int element = 0) const
    {
        return f.word >= 1 && element >= 0 && element < f.count && std::size_t(f.word + element) <= m_words.size();
    }
    // The field's words, for copying a block of them in.
    template <LaidOutField F> std::span<std::int32_t> span(const F& f) const
    {
        if (f.count == 0)
            return {};
        return m_words.subspan(at(f, f.count - 1) - std::size_t(f.count - 1), std::size_t(f.count));
    }
    template <IntWords F> void setInt(const F& f, std::int32_t v, int element = 0) const
    {
        m_words[at(f, element)] = v;
    }
    template <RealWords F> void setReal(const F& f, float v, int element = 0) const
    {
        std::int32_t w;
        std::memcpy(&w, &v, sizeof w);
        m_words[at(f, element)] = w;
    }
    // A real given as its word: a value copied from a component, which may
    // be an unset marker.
    template <RealWords F> void setRealWord(const F& f, std::int32_t w, int element = 0) const
    {
        m_words[at(f, element)] = w;
    }
    // Four characters of packed text.
    template <TextWords F> void setText(const F& f, std::int32_t fourCharacters, int element = 0) const
    {
        m_words[at(f, element)] = fourCharacters;
    }
    // A command's value copied through as the component holds it (a real's
    // bits, a code or an unset marker).
    template <KeywordValueWords F> void setValue(const F& f, std::int32_t held, int element = 0) const
    {
        m_words[at(f, element)] = held;
    }

private:
    // The 0-based index of the element's word; throws when it lies outside.
    std::size_t at(const Field& f, int element) const
    {
        if (!has(f, element)) [[unlikely]]
            outside(f, element);
        return std::size_t(f.word - 1 + element);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void outside(const Field& f, int element) const
    {
        throw FieldOutsideRecord(f, element, m_words.size());
    }

    std::span<std::int32_t> m_words;
};

} // namespace stdfile
