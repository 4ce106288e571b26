/*
 * Turns the text of a BDL language definition into the records of a Source. The text is first cut
 * into logical lines of tokens; then the first word of each statement picks the method that reads
 * it, and block statements go on through the same line cursor up to their END. Finished records
 * are appended to the caller's Source, so several files can be parsed into one. References to
 * lists, commands and other keywords are kept as plain names and not looked up here. Errors are
 * thrown as SourceError with file, line and column, and leave the records already added in place.
 */
#include "tools/bdlkeyc/BdlSource.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace bdlkeyc {

namespace {

struct Token
{
    std::string text;
    // Counted from 1 in the joined logical line, not in the physical line.
    int column = 0;
};

// Only lines with at least one token are stored, which is why the parser reads tokens[0] without a
// check.
struct Line
{
    std::vector<Token> tokens;
    // The first physical line of a continued statement.
    int line = 0;
};

// Splits one logical line into tokens; quoted text and parenthesised lists
// stay inside one token.
std::vector<Token> tokenize(const std::string& s, const std::string& file, int lineNo)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        // Outside quotes and parentheses '#' starts a comment, even directly after a word: in
        // abc#x the token is abc and the rest is dropped.
        if (s[i] == '#')
            break;
        Token t;
        t.column = static_cast<int>(i) + 1;
        int depth = 0;
        bool quoted = false;
        while (i < s.size()) {
            const char c = s[i];
            // Inside quotes, spaces, '#' and parentheses are plain text. The quote marks stay in
            // the token, since unquote and parseDefault need them to tell quoted text from a word.
            if (quoted) {
                t.text.push_back(c);
                ++i;
                if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (depth == 0)
                    throw SourceError({file, lineNo, static_cast<int>(i) + 1}, "')' without '('");
                // Only at depth 0 do spaces end a token, so default=(1, 2) arrives as one token
                // with its space.
                --depth;
            } else if ((std::isspace(static_cast<unsigned char>(c)) || c == '#') && depth == 0) {
                break;
            }
            t.text.push_back(c);
            ++i;
        }
        if (quoted)
            throw SourceError({file, lineNo, t.column}, "unterminated quoted text");
        if (depth != 0)
            throw SourceError({file, lineNo, t.column}, "unclosed '('");
        out.push_back(std::move(t));
    }
    return out;
}

// Reads one text into a Source it does not own. The block methods share the cursor at_ with run,
// so each must leave it just after its own END, or run would take the rest of the block for
// statements.
class Parser
{
public:
    Parser(const std::string& file, Source& src) : file_(file), src_(src) { }

    void run(const std::string& text)
    {
        // All lines are loaded before the first statement runs. lines_ does not grow after that,
        // so the references into it stay valid while a block method moves at_ on.
        readLines(text);
        while (at_ < lines_.size()) {
            const Line& ln = lines_[at_++];
            statement(ln);
        }
    }

private:
    std::string file_;
    Source& src_;
    std::vector<Line> lines_;
    std::size_t at_ = 0;

    Loc loc(const Line& ln, const Token& t) const { return {file_, ln.line, t.column}; }
    Loc loc(const Line& ln) const { return {file_, ln.line, ln.tokens.empty() ? 1 : ln.tokens[0].column}; }

    void readLines(const std::string& text)
    {
        std::istringstream in(text);
        std::string raw, pending;
        int lineNo = 0, startLine = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            // Files are opened in binary mode, so a CRLF ending leaves '\r' here. It has to go
            // before the test for a final backslash, which would otherwise not see one.
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            // An earlier continued part leaves at least a space in pending, so an empty pending
            // means that a new logical line starts here.
            if (pending.empty())
                startLine = lineNo;
            // The added space keeps words of two physical lines apart. "UNIT 8 \" followed by
            // "factor=2" becomes one line in which factor has column 9, reported on the line of
            // UNIT. A '#' comment in the first part would hide the joined part too.
            if (!raw.empty() && raw.back() == '\\') {
                raw.pop_back();
                pending += raw + " ";
                continue;
            }
            pending += raw;
            Line ln;
            ln.line = startLine;
            ln.tokens = tokenize(pending, file_, startLine);
            pending.clear();
            if (!ln.tokens.empty())
                lines_.push_back(std::move(ln));
        }
        // Text is left over only if the last line read ended with a backslash and nothing followed
        // to complete it.
        if (!pending.empty())
            throw SourceError({file_, startLine, 1}, "the last line ends with a continuation '\\'");
    }

    // key=value split; returns false for a plain word.
    static bool splitAttr(const std::string& tok, std::string& key, std::string& value)
    {
        const auto eq = tok.find('=');
        // A token that starts with a quote is a plain word even if it contains '='. Otherwise the
        // first '=' splits, so the value may hold further ones.
        if (eq == std::string::npos || eq == 0 || tok[0] == '"')
            return false;
        key = tok.substr(0, eq);
        value = tok.substr(eq + 1);
        return true;
    }

    // The whole text must be a number that fits an int: "-2" passes, while "", "12x", "+3" and an
    // overflowing value throw.
    int toInt(const std::string& s, const Loc& l) const
    {
        int v = 0;
        const char* b = s.data();
        const char* e = s.data() + s.size();
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || p != e)
            throw SourceError(l, "'" + s + "' is not a whole number");
        return v;
    }

    // Words that stand for a reserved number. Since the result is an ordinary float, a source that
    // writes -99999 gets the same value as one that writes required.
    static std::optional<float> markerValue(const std::string& s)
    {
        if (s == "required")
            return -99999.0f;
        if (s == "n/a")
            return -88888.0f;
        if (s == "nodef")
            return -77777.0f;
        if (s == "sim")
            return -66666.0f;
        return std::nullopt;
    }

    // Accepts the marker words as well as numbers, so min=, max= and factor= take them too.
    float toReal(const std::string& s, const Loc& l) const
    {
        if (auto m = markerValue(s))
            return *m;
        float v = 0;
        const char* b = s.data();
        const char* e = s.data() + s.size();
        // std::from_chars does not accept a leading '+', so it is skipped here.
        if (b != e && *b == '+')
            ++b;
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || p != e)
            throw SourceError(l, "'" + s + "' is not a number");
        return v;
    }

    std::string unquote(const std::string& s, const Loc& l) const
    {
        // The length test keeps a lone quote mark from counting as both the opening and the
        // closing one. Two quote marks with nothing between them give an empty text.
        if (s.size() < 2 || s.front() != '"' || s.back() != '"')
            throw SourceError(l, "quoted text expected, found '" + s + "'");
        return s.substr(1, s.size() - 2);
    }

    // Walks the attributes of a statement from token `from` on. `handle` gets
    // (key, value, place) for key=value and (word, "", place) for a plain word,
    // and returns false for one it does not know.
    template <class Handler>
    void attributes(const Line& ln, std::size_t from, const char* statement, Handler&& handle) const
    {
        for (std::size_t i = from; i < ln.tokens.size(); ++i) {
            std::string k, v;
            const Loc l = loc(ln, ln.tokens[i]);
            if (!splitAttr(ln.tokens[i].text, k, v))
                k = ln.tokens[i].text;
            // The handler is responsible for refusing a value after a word that takes none; here
            // such a word looks the same as a key, apart from its empty value.
            if (!handle(k, v, l))
                throw SourceError(l, std::string("unknown ") + statement + " attribute '" + ln.tokens[i].text + "'");
        }
    }

    // Gives one item for a single value and one per comma for a list in parentheses. For example,
    // (1,blank,"COLD") becomes the number 1, a blank and the name COLD.
    DefaultSpec parseDefault(const std::string& value, const Loc& l) const
    {
        DefaultSpec d;
        d.loc = l;
        std::vector<std::string> parts;
        if (!value.empty() && value.front() == '(') {
            if (value.back() != ')')
                throw SourceError(l, "a default list must end with ')'");
            std::string inner = value.substr(1, value.size() - 2), cur;
            for (char c : inner) {
                if (c == ',') {
                    parts.push_back(cur);
                    cur.clear();
                } else if (!std::isspace(static_cast<unsigned char>(c))) {
                    cur.push_back(c);
                }
            }
            // The last item has no comma after it and is added here. For "()" or "(1,)" it is
            // empty and is refused below, as is default= without a value.
            parts.push_back(cur);
        } else {
            parts.push_back(value);
        }
        for (const std::string& p : parts) {
            if (p.empty())
                throw SourceError(l, "empty item in a default");
            DefaultItem item;
            // The order of the tests matters: quoted text is checked before numbers and markers,
            // so "70" or "required" in quotes is a name, while the same text without quotes is a
            // number.
            if (p == "blank") {
                item.kind = DefaultItem::Kind::Blank;
            } else if (p.size() >= 2 && p.front() == '"' && p.back() == '"') {
                item.kind = DefaultItem::Kind::Name;
                item.name = p.substr(1, p.size() - 2);
            } else if (markerValue(p) || std::isdigit(static_cast<unsigned char>(p[0])) ||
                ((p[0] == '-' || p[0] == '+' || p[0] == '.') && p.size() > 1 &&
                    (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '.'))) {
                // Text that begins like a number, such as 70, -5 or -.5, must be one to its end.
                // 2X therefore throws in toReal instead of becoming a name, and has to be quoted
                // to be used as one.
                item.kind = DefaultItem::Kind::Number;
                item.number = toReal(p, l);
            } else {
                item.kind = DefaultItem::Kind::Name;
                item.name = p;
            }
            d.items.push_back(item);
        }
        return d;
    }

    // The count includes the statement word itself, so 3 means two operands. Callers check it
    // before they index into the tokens.
    void need(const Line& ln, std::size_t n, const char* what) const
    {
        if (ln.tokens.size() < n)
            throw SourceError(loc(ln), std::string("incomplete ") + what + " statement");
    }

    // Statement words must match exactly, in capitals. The block methods consume their own END, so
    // an END that arrives here is an unknown statement.
    void statement(const Line& ln)
    {
        const std::string& head = ln.tokens[0].text;
        if (head == "UNIT")
            unit(ln);
        else if (head == "LIST")
            list(ln);
        else if (head == "SYMBOL")
            symbol(ln);
        else if (head == "SYMBOLS")
            symbols(ln);
        else if (head == "RESERVE")
            reserve(ln);
        else if (head == "COMMAND")
            command(ln);
        else if (head == "KEYWORDS")
            keywords(ln);
        else if (head == "FUNCTION-TABLE")
            functionTable(ln);
        else
            throw SourceError(loc(ln), "unknown statement '" + head + "'");
    }

    void unit(const Line& ln)
    {
        need(ln, 2, "UNIT");
        UnitDef u;
        u.loc = loc(ln);
        // The number is reported at its own column, not at the start of the statement.
        u.cls = toInt(ln.tokens[1].text, loc(ln, ln.tokens[1]));
        attributes(ln, 2, "UNIT", [&](const std::string& k, const std::string& v, const Loc& l) {
            if (k == "factor")
                u.factor = toReal(v, l);
            else if (k == "english")
                u.english = unquote(v, l);
            else if (k == "metric")
                u.metric = unquote(v, l);
            else
                return false;
            return true;
        });
        src_.units.push_back(u);
    }

    void list(const Line& ln)
    {
        need(ln, 3, "LIST");
        ListDef d;
        d.loc = loc(ln);
        d.kind = toInt(ln.tokens[1].text, loc(ln, ln.tokens[1]));
        d.name = ln.tokens[2].text;
        attributes(ln, 3, "LIST", [&](const std::string& k, const std::string& v, const Loc&) {
            // type-list is a bare word; type-list=1 is refused as unknown.
            if (k != "type-list" || !v.empty())
                return false;
            d.typeList = true;
            return true;
        });
        while (true) {
            // The lines ran out before END, so there is no current line to name and the error
            // points at the LIST statement.
            if (at_ >= lines_.size())
                throw SourceError(d.loc, "LIST " + d.name + " has no END");
            const Line& m = lines_[at_++];
            // This compares the raw token, so a member called END can still be listed by writing
            // it in quotes.
            if (m.tokens[0].text == "END")
                break;
            if (m.tokens.size() < 2)
                throw SourceError(loc(m), "a list member needs a name and a code");
            ListMember mem;
            mem.loc = loc(m);
            mem.name = m.tokens[0].text;
            // Quotes allow a name with spaces. A name that opens with a quote but does not close
            // with one throws in unquote.
            if (mem.name.size() >= 2 && mem.name.front() == '"')
                mem.name = unquote(mem.name, mem.loc);
            mem.code = toInt(m.tokens[1].text, loc(m, m.tokens[1]));
            attributes(m, 2, "list member", [&](const std::string& k, const std::string& v, const Loc& l) {
                if (k != "row")
                    return false;
                mem.row = toInt(v, l);
                return true;
            });
            d.members.push_back(mem);
        }
        src_.lists.push_back(std::move(d));
    }

    void symbol(const Line& ln)
    {
        need(ln, 2, "SYMBOL");
        SymbolDef s;
        s.loc = loc(ln);
        s.name = ln.tokens[1].text;
        attributes(ln, 2, "SYMBOL", [&](const std::string& k, const std::string& v, const Loc& l) {
            if (k == "kind")
                s.kind = toInt(v, l);
            else if (k == "code")
                s.code = toInt(v, l);
            else if (k == "row")
                s.row = toInt(v, l);
            else
                return false;
            return true;
        });
        src_.symbols.push_back(s);
    }

    void symbols(const Line& ln)
    {
        // Non-zero rows from an earlier SYMBOLS reveal the second one, also when the first came
        // from another file parsed into the same Source; the message gives that place.
        if (src_.symbolRows != 0)
            throw SourceError(loc(ln), "SYMBOLS is given twice (first at " + src_.symbolsLoc.str() + ")");
        src_.symbolsLoc = loc(ln);
        attributes(ln, 1, "SYMBOLS", [&](const std::string& k, const std::string& v, const Loc& l) {
            if (k == "rows")
                src_.symbolRows = toInt(v, l);
            else if (k == "capacity")
                src_.symbolCapacity = toInt(v, l);
            else
                return false;
            return true;
        });
    }

    void reserve(const Line& ln)
    {
        need(ln, 3, "RESERVE");
        const int a = toInt(ln.tokens[1].text, loc(ln, ln.tokens[1]));
        const int b = toInt(ln.tokens[2].text, loc(ln, ln.tokens[2]));
        // Equal ends are allowed and reserve a single number.
        if (b < a)
            throw SourceError(loc(ln, ln.tokens[2]), "reserved range ends before it starts");
        src_.reserved.emplace_back(a, b);
        // Kept in step with reserved: the entry at an index here is the place of the range at the
        // same index there.
        src_.reservedLoc.push_back(loc(ln));
    }

    void command(const Line& ln)
    {
        need(ln, 3, "COMMAND");
        CommandDef c;
        c.loc = loc(ln);
        c.number = toInt(ln.tokens[1].text, loc(ln, ln.tokens[1]));
        c.name = ln.tokens[2].text;
        attributes(ln, 3, "COMMAND", [&](const std::string& k, const std::string& v, const Loc& l) {
            if (k == "class")
                c.cls = toInt(v, l);
            else if (k == "code2")
                c.code2 = toInt(v, l);
            else if (k == "kind")
                c.kind = toInt(v, l);
            else if (k == "cap")
                c.cap = toInt(v, l);
            else if (k == "alias")
                c.alias = v;
            else if (k == "abbrev")
                c.abbrev = v;
            else if (k == "header")
                c.header = toInt(v, l);
            else if (k == "types")
                c.types = toInt(v, l);
            else if (k == "extra") {
                // A leading '+' chooses the relative field: extra=+5 sets extraPlus to 5, and
                // extra=5 sets extraAbs. The sign is cut off because toInt refuses it.
                if (!v.empty() && v[0] == '+')
                    c.extraPlus = toInt(v.substr(1), l);
                else
                    c.extraAbs = toInt(v, l);
            } else if (k == "link") {
                // For example, link=3/7 gives 3 as own and 7 as parent link. A missing number on
                // either side leaves an empty text, which toInt refuses.
                const auto slash = v.find('/');
                if (slash == std::string::npos)
                    throw SourceError(l, "link must be <own>/<parent>");
                c.ownLink = toInt(v.substr(0, slash), l);
                c.parentLink = toInt(v.substr(slash + 1), l);
            } else {
                return false;
            }
            return true;
        });
        if (!c.cls)
            throw SourceError(c.loc, "COMMAND " + c.name + " needs class=");
        src_.commands.push_back(c);
    }

    // Builds one keyword from one line. It reads nothing from the cursor, so REPEAT can call it
    // with lines it has made itself.
    KeywordDef keywordLine(const Line& ln)
    {
        KeywordDef k;
        k.loc = loc(ln);
        k.name = ln.tokens[0].text;
        // The bare word lib is a short form of builtin=4; if a line has both, the later one wins.
        // In default[COLD]=5 the key has 13 characters, so substr(8, 4) takes COLD as the TYPE
        // name of that default.
        attributes(ln, 1, "keyword", [&](const std::string& key, const std::string& v, const Loc& l) {
            if (key == "lib" && v.empty())
                k.builtin = 4;
            else if (key == "pos")
                k.pos = toInt(v, l);
            else if (key == "type")
                k.type = toInt(v, l);
            else if (key == "len")
                k.len = toInt(v, l);
            else if (key == "uc")
                k.uc = toInt(v, l);
            else if (key == "min")
                k.min = toReal(v, l);
            else if (key == "max")
                k.max = toReal(v, l);
            else if (key == "list")
                k.list = v;
            else if (key == "ref")
                k.ref = v;
            else if (key == "refkind")
                k.refKind = toInt(v, l);
            else if (key == "words")
                k.words = toInt(v, l);
            else if (key == "builtin")
                k.builtin = toInt(v, l);
            else if (key == "abbrev")
                k.abbrev = v;
            else if (key == "share")
                k.share = v;
            else if (key == "default")
                k.dflt = parseDefault(v, l);
            else if (key.rfind("default[", 0) == 0 && key.back() == ']')
                k.typeDefaults.emplace_back(key.substr(8, key.size() - 9), parseDefault(v, l));
            else
                return false;
            return true;
        });
        // Type 0 marks a keyword whose type was not given, so type=0 is refused as well.
        if (k.type == 0)
            throw SourceError(k.loc, "keyword " + k.name + " needs type=");
        return k;
    }

    static std::string substitute(const std::string& s, const std::string& var, int value)
    {
        // With var N and value 3, "ZONE-{N}" becomes "ZONE-3". Braces around another name stay as
        // they are.
        const std::string pat = "{" + var + "}";
        std::string out;
        std::size_t i = 0;
        while (true) {
            const auto p = s.find(pat, i);
            if (p == std::string::npos) {
                out += s.substr(i);
                return out;
            }
            out += s.substr(i, p - i) + std::to_string(value);
            // Continuing after the pattern in s means that inserted digits are not searched again.
            i = p + pat.size();
        }
    }

    void keywords(const Line& ln)
    {
        need(ln, 2, "KEYWORDS");
        KeywordBlock b;
        b.loc = loc(ln);
        b.command = ln.tokens[1].text;
        // The block starts with one unnamed set, so a command without TYPESET lines ends with
        // exactly that set, and sets.back() below has a set to return.
        b.sets.push_back(KeywordSet{"", b.loc, {}});
        while (true) {
            if (at_ >= lines_.size())
                throw SourceError(b.loc, "KEYWORDS " + b.command + " has no END");
            const Line& m = lines_[at_++];
            const std::string& h = m.tokens[0].text;
            if (h == "END")
                break;
            if (h == "TYPESET") {
                need(m, 2, "TYPESET");
                // The first TYPESET drops the unnamed set if it is still empty: TYPESET COLD and
                // then HOT leave two sets, not three. If it already holds keywords they would
                // belong to no TYPE, so that is an error.
                if (b.sets.size() == 1 && b.sets[0].typeName.empty() && b.sets[0].keywords.empty())
                    b.sets.clear();
                else if (!b.sets.empty() && b.sets[0].typeName.empty())
                    throw SourceError(loc(m), "keywords before the first TYPESET of a command with TYPE sets");
                b.sets.push_back(KeywordSet{m.tokens[1].text, loc(m), {}});
            } else if (h == "FROM") {
                need(m, 4, "FROM");
                // FROM is stored as a stand-alone record with a command and a first and last
                // number, and is not expanded here. It has no type, so it must not pass through
                // keywordLine, which would refuse it.
                KeywordDef k;
                k.loc = loc(m);
                k.fromCommand = m.tokens[1].text;
                k.fromFirst = toInt(m.tokens[2].text, loc(m, m.tokens[2]));
                k.fromLast = toInt(m.tokens[3].text, loc(m, m.tokens[3]));
                b.sets.back().keywords.push_back(k);
            } else if (h == "REPEAT") {
                need(m, 4, "REPEAT");
                const std::string var = m.tokens[1].text;
                const int from = toInt(m.tokens[2].text, loc(m, m.tokens[2]));
                const int to = toInt(m.tokens[3].text, loc(m, m.tokens[3]));
                // The body is collected up to END first, because its lines are needed again for
                // each value of the variable.
                std::vector<Line> body;
                while (true) {
                    if (at_ >= lines_.size())
                        throw SourceError(loc(m), "REPEAT has no END");
                    const Line& r = lines_[at_++];
                    if (r.tokens[0].text == "END")
                        break;
                    // A nested REPEAT is refused because its END would close the outer one. The
                    // other two are not keyword lines, which is all the expansion below can build.
                    if (r.tokens[0].text == "REPEAT" || r.tokens[0].text == "TYPESET" || r.tokens[0].text == "FROM")
                        throw SourceError(loc(r), r.tokens[0].text + " is not allowed inside REPEAT");
                    body.push_back(r);
                }
                // Both bounds are included, and the whole body is repeated per value: A{N} and
                // B{N} from 1 to 2 give A1, B1, A2, B2. Each line is copied, so the placeholders
                // in body survive for the next value. If from is greater than to, no keyword is
                // added.
                for (int i = from; i <= to; ++i)
                    for (Line r : body) {
                        // Attributes are substituted as well as the name, so pos={N} can count
                        // along. Columns stay those of the source line.
                        for (Token& t : r.tokens)
                            t.text = substitute(t.text, var, i);
                        b.sets.back().keywords.push_back(keywordLine(r));
                    }
            } else {
                b.sets.back().keywords.push_back(keywordLine(m));
            }
        }
        src_.blocks.push_back(std::move(b));
    }

    void functionTable(const Line& ln)
    {
        FunctionTable& f = src_.function;
        // The table belongs to the Source, so a second one is also refused when it comes from
        // another file.
        if (f.given)
            throw SourceError(loc(ln), "FUNCTION-TABLE is given twice (first at " + f.loc.str() + ")");
        f.given = true;
        f.loc = loc(ln);
        attributes(ln, 1, "FUNCTION-TABLE", [&](const std::string& k, const std::string& v, const Loc& l) {
            if (k == "symbols")
                f.symbols = toInt(v, l);
            else if (k == "constants")
                f.constants = toInt(v, l);
            else if (k == "literals")
                f.literals = toInt(v, l);
            else if (k == "labels")
                f.labels = toInt(v, l);
            else
                return false;
            return true;
        });
        while (true) {
            if (at_ >= lines_.size())
                throw SourceError(f.loc, "FUNCTION-TABLE has no END");
            const Line& m = lines_[at_++];
            if (m.tokens[0].text == "END")
                break;
            // Besides END, GLOBAL lines are all this block accepts, and each needs a name.
            if (m.tokens[0].text != "GLOBAL" || m.tokens.size() < 2)
                throw SourceError(loc(m), "GLOBAL <name> ... expected");
            GlobalVar g;
            g.loc = loc(m);
            g.name = m.tokens[1].text;
            attributes(m, 2, "GLOBAL", [&](const std::string& k, const std::string& v, const Loc& l) {
                // As a bare word, protected takes no value; protected=1 is refused.
                if (k == "protected" && v.empty())
                    g.isProtected = true;
                else if (k == "value")
                    g.value = toInt(v, l);
                else if (k == "type")
                    g.type = toInt(v, l);
                else if (k == "attr")
                    g.attr = toInt(v, l);
                else
                    return false;
                return true;
            });
            f.globals.push_back(g);
        }
    }
};

} // namespace

// fileName is used for error places and not opened, so text held in memory can be parsed under any
// name.
void parseText(const std::string& text, const std::string& fileName, Source& source)
{
    Parser(fileName, source).run(text);
}

void parseFile(const std::filesystem::path& path, Source& source)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError({path.string(), 0, 0}, "cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    parseText(ss.str(), path.string(), source);
}

} // namespace bdlkeyc
