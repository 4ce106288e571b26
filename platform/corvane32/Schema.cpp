/*
 * Turns the text source of a database schema into a Schema, packs a Schema into a compact binary
 * file, and reads that file back. For text, SourceReader splits each line into tokens and
 * ParseSchemaSource acts on the first word, holding back references between names until the whole
 * source is read. For the binary form, Writer and Reader are mirror images: CompileSchema and
 * ReadCompiledSchema must visit the same fields in the same order, as the file carries no field
 * names. Bad sources and bad files are reported by throwing SchemaError with the file name and,
 * for text, the position.
 */
#include "platform/corvane32/Schema.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace corvane {

// The base class is built before the members, so the message still sees the whole file name; only
// afterwards is it moved into m_file.
SchemaError::SchemaError(std::string file, int line, int column, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": error: " + message),
      m_file(std::move(file)), m_line(line), m_column(column), m_message(message)
{
}

// Maps a 1-based position to an ID whose last digit runs from 1 to 8. Returns 0, which is no valid
// ID, for a position below 1 or an ID that does not fit a short.
short ComponentIDForOrdinal(int n)
{
    if (n < 1)
        return 0;
    // Eight IDs to each ten: position 8 gives 8, position 9 gives 8 / 8 * 10 + 0 + 1 = 11, and
    // position 17 gives 21. The last usable position is 26215, which gives 32767.
    const int id = (n - 1) / 8 * 10 + (n - 1) % 8 + 1;
    return id <= 32767 ? static_cast<short>(id) : 0;
}

// Accepts a decimal integer only if it fills the whole text: "12x", " 12", "+12" and an empty text
// all fail. On failure value keeps what it held.
bool ParseIntegerText(std::string_view text, long& value)
{
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty())
        return false;
    value = v;
    return true;
}

// Same whole-text rule as ParseIntegerText. from_chars also understands "inf" and "nan", so the
// finite test is what turns those away; a number too large for a float fails through ec.
bool ParseFloatText(std::string_view text, float& value)
{
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

namespace {

// One word, quoted text or key=value pair of a source line. For a pair, text holds the value and
// key the part before the '='.
struct Token
{
    std::string text; // quotes removed
    std::string key; // for key=value tokens
    bool quoted = false;
    bool hasValue = false;
    // Counted from 1, for error messages.
    int column = 1;
};

// Walks the source line by line and remembers the line number, so that fail can point at the line
// read last. It holds only a view of the source, which must outlive it; the tokens own their text.
class SourceReader
{
public:
    SourceReader(std::string_view text, const std::string& file) : m_text(text), m_file(file) { }

    // The next line's tokens; false at the end of the source.
    bool next(std::vector<Token>& tokens)
    {
        // Lines that yield no tokens, blank ones or those with only a comment, are passed over but
        // still counted, which keeps the line numbers in messages right.
        while (m_pos < m_text.size()) {
            const auto end = m_text.find('\n', m_pos);
            std::string_view line =
                m_text.substr(m_pos, end == std::string_view::npos ? m_text.size() - m_pos : end - m_pos);
            m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            ++m_line;
            // Sources with CRLF line ends would otherwise carry the '\r' into the last token of
            // each line.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            tokens.clear();
            split(line, tokens);
            if (!tokens.empty())
                return true;
        }
        return false;
    }

    // Reports against the line that next read last. An error found later for an earlier line has
    // to throw SchemaError itself with a saved line number.
    [[noreturn]] void fail(int column, const std::string& message) const
    {
        throw SchemaError(m_file, m_line, column, message);
    }
    int line() const { return m_line; }

private:
    // Cuts one line into tokens. For example, topic=12 gives key "topic" and text "12", and
    // default="a b" gives key "default" and the quoted text "a b".
    void split(std::string_view line, std::vector<Token>& tokens)
    {
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
                continue;
            }
            // A '#' starts a comment only where a token could begin; inside a word, a value or
            // quotes it is an ordinary character.
            if (line[i] == '#')
                break;
            Token t;
            t.column = static_cast<int>(i) + 1;
            // A key, then '=' and a value that may be quoted; or a lone word
            // or quoted text.
            std::string word;
            // A quote ends the word as well, so abc"d" makes two tokens.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '=' && line[i] != '"')
                word += line[i++];
            if (i < line.size() && line[i] == '=') {
                if (word.empty())
                    fail(t.column, "'=' without a key");
                t.key = word;
                t.hasValue = true;
                ++i;
                word.clear();
            } else if (!word.empty()) {
                t.text = word;
                tokens.push_back(std::move(t));
                continue;
            }
            // Reached after "key=" or, with an empty word, at an opening quote. A lone word has
            // already been stored above.
            if (i < line.size() && line[i] == '"') {
                const int quoteColumn = static_cast<int>(i) + 1;
                ++i;
                std::string text;
                bool closed = false;
                while (i < line.size()) {
                    const char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < line.size())
                        text += line[i++];
                    else
                        text += c;
                }
                if (!closed)
                    fail(quoteColumn, "missing closing quote");
                t.text = text;
                t.quoted = true;
            } else {
                // An unquoted value runs to the next blank, so it may contain further '=' signs.
                // With nothing after the '=' the token has a value that is empty.
                while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                    word += line[i++];
                t.text = word;
            }
            tokens.push_back(std::move(t));
        }
    }

    std::string_view m_text;
    std::string m_file;
    std::size_t m_pos = 0;
    int m_line = 0;
};

// A name is made of letters, digits and underscores and does not start with a digit. The casts are
// needed because the character functions are undefined for negative char values.
bool isName(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return !std::isdigit(static_cast<unsigned char>(s[0]));
}

// Reads the value of a key=value token as an int. The range test matters where long is wider than
// int, as the cast would otherwise change the number.
int intAttribute(const SourceReader& r, const Token& t)
{
    long v = 0;
    if (!ParseIntegerText(t.text, v) || v < -2147483647L || v > 2147483647L)
        r.fail(t.column, "'" + t.key + "' needs an integer, not '" + t.text + "'");
    return static_cast<int>(v);
}

// Parses at float precision and then widens, so a limit written as 0.1 is held as about
// 0.1000000015.
double floatAttribute(const SourceReader& r, const Token& t)
{
    float v = 0;
    if (!ParseFloatText(t.text, v))
        r.fail(t.column, "'" + t.key + "' needs a number, not '" + t.text + "'");
    return v;
}

// Tests that a text has the form its property type calls for. The parsed number is dropped, since
// callers store the text itself; what is worded to fit the message.
void checkValueText(const SourceReader& r, int column, const PropertyDef& p, const std::string& value, const char* what)
{
    long i = 0;
    float f = 0;
    switch (p.type) {
    case kInteger:
    case kSymbol:
        if (!ParseIntegerText(value, i))
            r.fail(column, std::string(what) + " of " + p.name + " must be an integer, not '" + value + "'");
        break;
    case kFloat:
        if (!ParseFloatText(value, f))
            r.fail(column, std::string(what) + " of " + p.name + " must be a number, not '" + value + "'");
        break;
    case kObjectRef:
        // An object reference accepts no literal value at all, whatever the text. Types without a
        // case of their own accept any text.
        r.fail(column, "an object reference (" + p.name + ") cannot be given " + what);
    default:
        break;
    }
}

// Builds one property from a PROPERTY line. Flags and attributes may come in any order after the
// name, so checks that involve two of them wait until the whole line is read.
PropertyDef parseProperty(const SourceReader& r, const std::vector<Token>& tokens)
{
    if (tokens.size() < 2 || tokens[1].hasValue || tokens[1].quoted || !isName(tokens[1].text))
        r.fail(tokens.size() < 2 ? tokens[0].column : tokens[1].column, "PROPERTY needs a property name");
    PropertyDef p;
    p.name = tokens[1].text;
    // These record that the attribute was written, so leaving out the type or the count is an
    // error instead of silently taking the field's initial value.
    bool haveType = false, haveCount = false;
    int defaultColumn = 0;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!t.hasValue) {
            if (t.text == "readonly")
                p.readOnly = true;
            else if (t.text == "secret")
                p.secret = true;
            else if (t.text == "file")
                p.file = true;
            else
                r.fail(t.column, "unknown property flag '" + t.text + "'");
            continue;
        }
        if (t.key == "type") {
            p.type = intAttribute(r, t);
            if (p.type < 0 || p.type > 4)
                r.fail(t.column, "type " + t.text + " of " + p.name + " is outside 0-4");
            haveType = true;
        } else if (t.key == "count") {
            p.count = intAttribute(r, t);
            if (p.count < 1 || p.count > 999)
                r.fail(t.column, "element count " + t.text + " of " + p.name + " is outside 1-999");
            haveCount = true;
        } else if (t.key == "help") {
            p.helpID = intAttribute(r, t);
        } else if (t.key == "default") {
            p.defaultText = t.text;
            // Saved because the default can stand before the type it must be checked against.
            defaultColumn = t.column;
        } else if (t.key == "min") {
            p.minimum = floatAttribute(r, t);
        } else if (t.key == "max") {
            p.maximum = floatAttribute(r, t);
        } else if (t.key == "symbols") {
            p.symbolList = t.text;
        } else if (t.key == "ref") {
            p.refComponent = t.text;
        } else {
            r.fail(t.column, "unknown property attribute '" + t.key + "'");
        }
    }
    if (!haveType)
        r.fail(tokens[0].column, "property " + p.name + " has no type");
    if (!haveCount)
        r.fail(tokens[0].column, "property " + p.name + " has no element count");
    // An empty default counts as none, so default="" passes for every type.
    if (!p.defaultText.empty())
        checkValueText(r, defaultColumn, p, p.defaultText, "the default");
    if (!p.symbolList.empty() && p.type != kSymbol)
        r.fail(tokens[0].column, "only symbol properties (type 2) take a symbol list: " + p.name);
    if (p.type == kObjectRef && p.refComponent.empty())
        r.fail(tokens[0].column, "object reference " + p.name + " needs ref=<component>");
    if (p.type != kObjectRef && !p.refComponent.empty())
        r.fail(tokens[0].column, "only object references (type 4) take ref=: " + p.name);
    // Compared only if both limits are given; equal limits are allowed.
    if (p.minimum && p.maximum && *p.minimum > *p.maximum)
        r.fail(tokens[0].column, "min is above max for " + p.name);
    return p;
}

} // namespace

// Works as a small state machine. While list is set, lines belong to that symbol list until END;
// otherwise PROPERTY adds to the component declared last. The first error throws, so no partial
// schema is returned.
Schema ParseSchemaSource(std::string_view text, const std::string& fileName)
{
    SourceReader r(text, fileName);
    Schema s;
    std::vector<Token> tokens;
    // Points into s.symbolLists. That holds because no list is added while one is open, so the
    // vector cannot reallocate under it.
    SymbolListDef* list = nullptr;
    // Lists and components have separate sets, so a symbol list may share its name with a
    // component.
    std::set<std::string> componentNames, listNames;
    std::set<std::string> propertyNames; // of the current component
    struct Pending
    {
        int line, column;
        std::string what, name;
        std::size_t component = 0;
    };
    // Waiting until the end lets a parent, ref or symbol list name something declared further
    // down. Line and column are saved here because the reader has moved on by then.
    std::vector<Pending> refs; // checked once every name is known
    while (r.next(tokens)) {
        const std::string& word = tokens[0].text;
        if (tokens[0].hasValue || tokens[0].quoted)
            r.fail(tokens[0].column, "a statement starts with a keyword");
        if (list) {
            if (word == "END") {
                list = nullptr;
                continue;
            }
            if (word != "SYMBOL")
                r.fail(tokens[0].column, "SYMBOL or END expected in symbol list " + list->name);
            long v = 0;
            if (tokens.size() != 3 || !ParseIntegerText(tokens[1].text, v) || !tokens[2].quoted)
                r.fail(tokens[0].column, "SYMBOL needs a value and a quoted text");
            list->entries.push_back({v, tokens[2].text});
            continue;
        }
        if (word == "SYMBOLS") {
            if (tokens.size() != 2 || !isName(tokens[1].text))
                r.fail(tokens[0].column, "SYMBOLS needs a list name");
            if (!listNames.insert(tokens[1].text).second)
                r.fail(tokens[1].column, "duplicate symbol list name '" + tokens[1].text + "'");
            // The list is stored before its entries are known, and the SYMBOL lines that follow
            // fill it in place.
            s.symbolLists.push_back({tokens[1].text, {}});
            list = &s.symbolLists.back();
        } else if (word == "COMPONENT") {
            if (tokens.size() < 2 || tokens[1].hasValue || !isName(tokens[1].text))
                r.fail(tokens[0].column, "COMPONENT needs a component name");
            if (!componentNames.insert(tokens[1].text).second)
                r.fail(tokens[1].column, "duplicate component name '" + tokens[1].text + "'");
            ComponentDef c;
            c.name = tokens[1].text;
            // The ID comes from the order in the source: the first component gets 1, the ninth 11.
            // Putting a new component before others therefore shifts the IDs of those after it.
            c.id = ComponentIDForOrdinal(static_cast<int>(s.components.size()) + 1);
            if (c.id == 0)
                r.fail(tokens[0].column, "too many components");
            for (std::size_t i = 2; i < tokens.size(); ++i) {
                const Token& t = tokens[i];
                if (!t.hasValue && t.text == "provisional")
                    c.provisional = true;
                else if (t.hasValue && t.key == "topic")
                    c.topicHelpID = intAttribute(r, t);
                else if (t.hasValue && t.key == "parent") {
                    c.parent = t.text;
                    // Queued even for an empty parent=, which then fails the final check because
                    // no component has an empty name.
                    refs.push_back({r.line(), t.column, "parent component", t.text});
                } else
                    r.fail(t.column, "unknown component attribute '" + (t.hasValue ? t.key : t.text) + "'");
            }
            s.components.push_back(std::move(c));
            // Property names need to be unique only within their own component.
            propertyNames.clear();
        } else if (word == "PROPERTY") {
            if (s.components.empty())
                r.fail(tokens[0].column, "PROPERTY before the first COMPONENT");
            // The property is checked on its own first; its duplicate test and references need the
            // component and the rest of the schema.
            PropertyDef p = parseProperty(r, tokens);
            if (!propertyNames.insert(p.name).second)
                r.fail(tokens[1].column,
                    "duplicate property name '" + p.name + "' in component " + s.components.back().name);
            if (!p.symbolList.empty())
                refs.push_back({r.line(), tokens[0].column, "symbol list", p.symbolList});
            if (!p.refComponent.empty())
                refs.push_back({r.line(), tokens[0].column, "referenced component", p.refComponent});
            // The same limit that ReadCompiledSchema enforces, so a source that passes here is not
            // refused there for its property count.
            if (s.components.back().properties.size() >= 999)
                r.fail(tokens[0].column, "a component holds at most 999 properties");
            s.components.back().properties.push_back(std::move(p));
        } else if (word == "OBJECT") {
            if (tokens.size() < 3 || !tokens[2].quoted || tokens[2].text.empty())
                r.fail(tokens[0].column, "OBJECT needs a component and a quoted name");
            InitialObject o;
            o.component = tokens[1].text;
            o.name = tokens[2].text;
            // Unlike the queued references, an OBJECT is resolved at once, so its component and
            // the properties it sets must stand above it in the source.
            const auto comp = std::find_if(
                s.components.begin(), s.components.end(), [&](const ComponentDef& c) { return c.name == o.component; });
            if (comp == s.components.end())
                r.fail(tokens[1].column, "unknown component '" + o.component + "'");
            for (std::size_t i = 3; i < tokens.size(); ++i) {
                const Token& t = tokens[i];
                if (!t.hasValue)
                    r.fail(t.column, "OBJECT values are written property=value");
                InitialValue v;
                v.property = t.key;
                // Splits an element off the key: Height[2]=4 arrives with the key "Height[2]" and
                // becomes property Height, element 2.
                if (const auto open = t.key.find('['); open != std::string::npos) {
                    long e = 0;
                    // The test for ']' comes first so that the length below it cannot wrap: for
                    // "Height[" it would be 7 - 6 - 2. Empty brackets fail as an empty number.
                    if (t.key.back() != ']' || !ParseIntegerText(t.key.substr(open + 1, t.key.size() - open - 2), e) ||
                        e < 0)
                        r.fail(t.column, "bad element in '" + t.key + "'");
                    v.property = t.key.substr(0, open);
                    v.element = static_cast<int>(e);
                }
                const auto prop = std::find_if(comp->properties.begin(), comp->properties.end(),
                    [&](const PropertyDef& p) { return p.name == v.property; });
                if (prop == comp->properties.end())
                    r.fail(t.column, "unknown property '" + v.property + "' of " + o.component);
                // Elements count from 0, so a property with count=3 takes elements 0 to 2.
                if (v.element >= prop->count)
                    r.fail(t.column, "element " + std::to_string(v.element) + " is beyond " + v.property);
                checkValueText(r, t.column, *prop, t.text, "the value");
                v.value = t.text;
                o.values.push_back(std::move(v));
            }
            s.initialObjects.push_back(std::move(o));
        } else {
            r.fail(tokens[0].column, "unknown statement '" + word + "'");
        }
    }
    // Reported at the last line read, with column 0 because no token is to blame.
    if (list)
        r.fail(0, "symbol list " + list->name + " has no END");
    for (const auto& p : refs) {
        // The wording in what also selects the set to search, so it must match the text given when
        // the reference was queued.
        const bool known = p.what == "symbol list" ? listNames.contains(p.name) : componentNames.contains(p.name);
        if (!known)
            throw SchemaError(fileName, p.line, p.column, "unknown " + p.what + " '" + p.name + "'");
    }
    return s;
}

Schema ParseSchemaFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are; the line reader deals with CRLF itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SchemaError(path.string(), 0, 0, "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSchemaSource(text.str(), path.string());
}

// The compiled file: the 8-byte mark, the layout version, the payload's
// size and its FNV-1a checksum (little-endian 32-bit words), then the
// payload. Strings are a 32-bit length and their bytes.
namespace {

constexpr char kMark[8] = {'T', 'L', 'V', 'C', 'O', 'R', 'V', '\x1a'};
// ReadCompiledSchema accepts this number alone. A change to the order or size of the written
// fields needs a new one, or files in the old layout would be read as if they had the new.
constexpr std::uint32_t kLayoutVersion = 1;

// The unsigned product wraps modulo 2^32, which the algorithm relies on. Taking each byte as
// unsigned char keeps values from 0x80 up from being sign-extended before the XOR.
std::uint32_t fnv1a(std::string_view bytes)
{
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Collects the binary form in memory. Numbers are built by shifting, so the bytes come out alike
// on any host: 0x01020304 is stored as 04 03 02 01.
class Writer
{
public:
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // Stores the bit pattern of the double, low word first, so a value comes back exactly.
    void f64(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    // The length goes first and no terminator follows, so a text may hold null characters.
    void str(std::string_view s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        m_out += s;
    }
    std::string& bytes() { return m_out; }

private:
    std::string m_out;
};

// Takes values off the front of a byte view in the order Writer put them there. The position never
// passes the end, since each read calls need first; the bytes must outlive the reader.
class Reader
{
public:
    Reader(std::string_view bytes, const std::string& file) : m_bytes(bytes), m_file(file) { }
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{static_cast<unsigned char>(m_bytes[m_pos + i])} << (8 * i);
        m_pos += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double f64()
    {
        // Two separate statements fix the order of the reads. Within one expression the compiler
        // could evaluate the high word first.
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        const std::uint64_t bits = lo | (hi << 32);
        double v = 0;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string str()
    {
        const std::uint32_t n = u32();
        // Without this, substr would quietly return a shorter string at the end of the data.
        need(n);
        std::string s(m_bytes.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    // A count of records that each take at least minBytes.
    std::uint32_t count(std::size_t minBytes)
    {
        const std::uint32_t n = u32();
        // Dividing avoids the overflow that n * minBytes could cause. With 100 bytes left and
        // records of at least 24, a count above 4 is refused before the loop that uses it starts.
        if (minBytes > 0 && n > (m_bytes.size() - m_pos) / minBytes)
            fail("a count runs past the end of the file");
        return n;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }
    [[noreturn]] void fail(const std::string& why) const { throw SchemaError(m_file, 0, 0, why); }

private:
    void need(std::size_t n) const
    {
        // Subtracting from the size cannot wrap because m_pos is at most the size, whereas m_pos +
        // n might.
        if (m_bytes.size() - m_pos < n)
            fail("the file is truncated");
    }
    std::string_view m_bytes;
    std::string m_file;
    std::size_t m_pos = 0;
};

// Bits of the flag word stored with each property. They are part of the file layout, so a changed
// value would alter the meaning of existing files.
constexpr std::uint32_t kReadOnly = 1, kSecret = 2, kFile = 4, kHasMin = 8, kHasMax = 16;

} // namespace

// Writes the payload first, because the header in front of it needs its size and checksum. Lists
// and records are each preceded by their count.
std::string CompileSchema(const Schema& schema)
{
    Writer w;
    w.u32(static_cast<std::uint32_t>(schema.symbolLists.size()));
    for (const auto& l : schema.symbolLists) {
        w.str(l.name);
        w.u32(static_cast<std::uint32_t>(l.entries.size()));
        for (const auto& e : l.entries) {
            w.i32(static_cast<std::int32_t>(e.value));
            w.str(e.text);
        }
    }
    w.u32(static_cast<std::uint32_t>(schema.components.size()));
    for (const auto& c : schema.components) {
        w.i32(c.id);
        w.str(c.name);
        w.i32(c.topicHelpID);
        w.u32(c.provisional ? 1 : 0);
        w.str(c.parent);
        w.u32(static_cast<std::uint32_t>(c.properties.size()));
        for (const auto& p : c.properties) {
            w.str(p.name);
            w.i32(p.type);
            w.i32(p.count);
            w.i32(p.helpID);
            w.u32((p.readOnly ? kReadOnly : 0) | (p.secret ? kSecret : 0) | (p.file ? kFile : 0) |
                (p.minimum ? kHasMin : 0) | (p.maximum ? kHasMax : 0));
            // Both limits are written even when absent, so the fields stay in fixed places; the
            // flag bits tell a missing limit from a real 0.
            w.f64(p.minimum.value_or(0));
            w.f64(p.maximum.value_or(0));
            w.str(p.defaultText);
            w.str(p.symbolList);
            w.str(p.refComponent);
        }
    }
    w.u32(static_cast<std::uint32_t>(schema.initialObjects.size()));
    for (const auto& o : schema.initialObjects) {
        w.str(o.component);
        w.str(o.name);
        w.u32(static_cast<std::uint32_t>(o.values.size()));
        for (const auto& v : o.values) {
            w.str(v.property);
            w.i32(v.element);
            w.str(v.value);
        }
    }
    Writer head;
    head.bytes().append(kMark, sizeof kMark);
    head.u32(kLayoutVersion);
    head.u32(static_cast<std::uint32_t>(w.bytes().size()));
    head.u32(fnv1a(w.bytes()));
    return head.bytes() + w.bytes();
}

// Checks the header in full before reading a single record, then rebuilds the schema in the order
// CompileSchema wrote it.
Schema ReadCompiledSchema(std::string_view bytes, const std::string& fileName)
{
    // The header takes 20 bytes: 8 for the mark and 4 each for version, size and checksum.
    if (bytes.size() < 20 || bytes.substr(0, 8) != std::string_view(kMark, 8))
        throw SchemaError(fileName, 0, 0, "not a building database file");
    Reader h(bytes.substr(8, 12), fileName);
    const std::uint32_t version = h.u32();
    const std::uint32_t size = h.u32();
    const std::uint32_t sum = h.u32();
    // Tested before size and checksum, so a file in another layout is reported as such and not as
    // damaged.
    if (version != kLayoutVersion)
        throw SchemaError(fileName, 0, 0, "layout version " + std::to_string(version) + " is not known");
    const std::string_view payload = bytes.substr(20);
    if (payload.size() != size)
        throw SchemaError(fileName, 0, 0, "the file is truncated or has bytes past its end");
    if (fnv1a(payload) != sum)
        throw SchemaError(fileName, 0, 0, "the file is damaged (checksum)");
    Reader r(payload, fileName);
    Schema s;
    // The arguments to count are the sizes of records with empty strings and lists. An empty
    // symbol list takes 8 bytes: a name length and an entry count.
    for (std::uint32_t n = r.count(8); n > 0; --n) {
        SymbolListDef l;
        l.name = r.str();
        for (std::uint32_t k = r.count(8); k > 0; --k) {
            SymbolEntry e;
            e.value = r.i32();
            e.text = r.str();
            l.entries.push_back(std::move(e));
        }
        s.symbolLists.push_back(std::move(l));
    }
    // Six words make 24: ID, name length, help ID, provisional, parent length and property count.
    for (std::uint32_t n = r.count(24); n > 0; --n) {
        ComponentDef c;
        c.id = static_cast<short>(r.i32());
        c.name = r.str();
        c.topicHelpID = r.i32();
        c.provisional = r.u32() != 0;
        c.parent = r.str();
        // An empty property takes 48 bytes: five words, two 8-byte limits and three string
        // lengths, or 20 + 16 + 12.
        for (std::uint32_t k = r.count(48); k > 0; --k) {
            PropertyDef p;
            p.name = r.str();
            p.type = r.i32();
            p.count = r.i32();
            p.helpID = r.i32();
            const std::uint32_t flags = r.u32();
            // Always read, in written order, to keep the position right; the flags below decide
            // whether the numbers are used.
            const double lo = r.f64(), hi = r.f64();
            p.readOnly = flags & kReadOnly;
            p.secret = flags & kSecret;
            p.file = flags & kFile;
            if (flags & kHasMin)
                p.minimum = lo;
            if (flags & kHasMax)
                p.maximum = hi;
            p.defaultText = r.str();
            p.symbolList = r.str();
            p.refComponent = r.str();
            // Repeats the ranges of the text parser, since a matching checksum says only that the
            // payload is as it was written.
            if (p.type < 0 || p.type > 4 || p.count < 1 || p.count > 999)
                r.fail("property " + p.name + " has a bad type or element count");
            c.properties.push_back(std::move(p));
        }
        if (c.id <= 0 || c.properties.size() > 999)
            r.fail("component " + c.name + " has a bad ID or too many properties");
        s.components.push_back(std::move(c));
    }
    // Here 12 covers two string lengths and a value count; for a value it covers two string
    // lengths and the element.
    for (std::uint32_t n = r.count(12); n > 0; --n) {
        InitialObject o;
        o.component = r.str();
        o.name = r.str();
        for (std::uint32_t k = r.count(12); k > 0; --k) {
            InitialValue v;
            v.property = r.str();
            v.element = r.i32();
            v.value = r.str();
            o.values.push_back(std::move(v));
        }
        s.initialObjects.push_back(std::move(o));
    }
    // The records must use up the payload exactly; anything left over means that counts and
    // contents disagree.
    if (!r.atEnd())
        r.fail("bytes past the end of the schema");
    return s;
}

} // namespace corvane
