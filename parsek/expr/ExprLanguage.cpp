/*
 * Turns an expression text into a postfix node list in one pass, and packs such a list into bytes
 * and back. ParseExpression copies the text into the expression state and runs a Parser over that
 * copy; its scanner keeps one token of lookahead, and its grammar methods append operands before
 * the operation that consumes them. A syntax error unwinds the grammar through false returns,
 * while a wrong argument or count is only reported, so that parsing can go on and report more.
 * Names are resolved through constant tables, whose numbers end up in the nodes and so in the
 * compiled bytes.
 */
#include "expr/ExprLanguage.h"

#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/ExprFunctions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace parsek::expr {

namespace {

// Token numbers.
enum Token : std::int32_t {
    // Single-character tokens are their own character codes, so the named ones start above 255.
    // The operator tokens come from the Operator enumeration, which fills the gap between 265 and
    // 278; the two ranges must stay disjoint.
    kTokEnd = 0,
    kTokError = 257,
    kTokIf = 258,
    kTokThen = 259,
    kTokElse = 260,
    kTokEndIf = 261,
    kTokSwitch = 262,
    kTokCase = 263,
    kTokDefault = 264,
    kTokEndSwitch = 265,
    kTokNumber = 278,
    kTokText = 279,
    kTokReserved = 280,
    kTokFunction = 281,
    kTokBdlFunction = 282,
};

// The last column is the exact argument count that addFunction enforces. The declared size must
// equal the number of rows: a spare row would hold a null name, which the lookups would turn into
// a string view.
constexpr std::array<FunctionEntry, 36> kFixedFunctions = {{
    {"log", kOneArgument, kFnLog, 1},
    {"exp", kOneArgument, kFnExp, 1},
    {"pow", kTwoArguments, kFnPow, 2},
    {"abs", kOneArgument, kFnAbs, 1},
    {"strupper", kOneArgument, kFnStrUpper, 1},
    {"strlower", kOneArgument, kFnStrLower, 1},
    {"min", kTwoArguments, kFnMin, 2},
    {"max", kTwoArguments, kFnMax, 2},
    {"mod", kTwoArguments, kFnMod, 2},
    {"int", kOneArgument, kFnInt, 1},
    {"log10", kOneArgument, kFnLog10, 1},
    {"sin", kOneArgument, kFnSin, 1},
    {"asin", kOneArgument, kFnAsin, 1},
    {"cos", kOneArgument, kFnCos, 1},
    {"acos", kOneArgument, kFnAcos, 1},
    {"tan", kOneArgument, kFnTan, 1},
    {"atan", kOneArgument, kFnAtan, 1},
    {"sqrt", kOneArgument, kFnSqrt, 1},
    {"ftoa", kOneArgument, kFnFtoa, 1},
    {"RefIndex", kBdlFunction, kFnRefIndex, 0},
    {"SymValue", kBdlFunction, kFnSymValue, 1},
    {"ResVal", kBdlFunction, kFnResVal, 1},
    {"CalcAz", kBdlFunction, kFnCalcAz, 2},
    {"PolyArea", kBdlFunction, kFnPolyArea, 1},
    {"PolyPerim", kBdlFunction, kFnPolyPerim, 1},
    {"CalcW", kBdlFunction, kFnCalcW, 2},
    {"ParentPV", kBdlFunction, kFnParentPV, 3},
    {"SymIndex", kBdlFunction, kFnSymIndex, 3},
    {"CompIndex", kBdlFunction, kFnCompIndex, 2},
    {"MirrorPoly", kBdlFunction, kFnMirrorPoly, 1},
    {"LocalSym", kBdlFunction, kFnLocalSym, 0},
    {"CalcDegN", kBdlFunction, kFnCalcDegN, 2},
    {"ParentSym", kBdlFunction, kFnParentSym, 0},
    {"Parent2Sym", kBdlFunction, kFnParent2Sym, 0},
    {"Parent3Sym", kBdlFunction, kFnParent3Sym, 0},
    {"DayOfWeek", kBdlFunction, kFnDayOfWeek, 4},
}};

// Short names of the fixed-argument functions.
constexpr std::array<std::pair<const char*, std::int32_t>, 17> kFixedShortNames = {{
    {"#RI", kFnRefIndex},
    {"#SV", kFnSymValue},
    {"#RV", kFnResVal},
    {"#CA", kFnCalcAz},
    {"#A", kFnPolyArea},
    {"#PP", kFnPolyPerim},
    {"#CW", kFnCalcW},
    {"#PV", kFnParentPV},
    {"#SI", kFnSymIndex},
    {"#CI", kFnCompIndex},
    {"#MP", kFnMirrorPoly},
    {"#LS", kFnLocalSym},
    {"#CDN", kFnCalcDegN},
    {"#PS", kFnParentSym},
    {"#P2S", kFnParent2Sym},
    {"#P3S", kFnParent3Sym},
    {"#DOW", kFnDayOfWeek},
}};

// Long and short names each have a row here, the long one first, because functionName answers the
// first row with a matching number.
constexpr std::array<FunctionEntry, 34> kLiteralFunctions = {{
    {"Global", kBdlFunction, kFnGlobal, -1},
    {"#G", kBdlFunction, kFnGlobal, -1},
    {"Local", kBdlFunction, kFnLocal, -1},
    {"#L", kBdlFunction, kFnLocal, -1},
    {"Parameter", kBdlFunction, kFnParameter, -1},
    {"#PA", kBdlFunction, kFnParameter, -1},
    {"Parent", kBdlFunction, kFnParent, -1},
    {"#P", kBdlFunction, kFnParent, -1},
    {"Parent2", kBdlFunction, kFnParent2, -1},
    {"#P2", kBdlFunction, kFnParent2, -1},
    {"Parent3", kBdlFunction, kFnParent3, -1},
    {"#P3", kBdlFunction, kFnParent3, -1},
    {"LocalRef", kBdlFunction, kFnLocalRef, -1},
    {"#LR", kBdlFunction, kFnLocalRef, -1},
    {"ParentRef", kBdlFunction, kFnParentRef, -1},
    {"#PR", kBdlFunction, kFnParentRef, -1},
    {"Parent2Ref", kBdlFunction, kFnParent2Ref, -1},
    {"#P2R", kBdlFunction, kFnParent2Ref, -1},
    {"Parent3Ref", kBdlFunction, kFnParent3Ref, -1},
    {"#P3R", kBdlFunction, kFnParent3Ref, -1},
    {"NumComps", kBdlFunction, kFnNumComps, -1},
    {"#NC", kBdlFunction, kFnNumComps, -1},
    {"LocalStatus", kBdlFunction, 47, -1},
    {"#LST", kBdlFunction, 47, -1},
    {"LocalRefStatus", kBdlFunction, 48, -1},
    {"#LRST", kBdlFunction, 48, -1},
    {"ParentStatus", kBdlFunction, 49, -1},
    {"#PST", kBdlFunction, 49, -1},
    {"ParentRefStatus", kBdlFunction, 50, -1},
    {"#PRST", kBdlFunction, 50, -1},
    {"Parent2Status", kBdlFunction, 51, -1},
    {"#P2ST", kBdlFunction, 51, -1},
    {"Parent2RefStatus", kBdlFunction, 52, -1},
    {"#P2RST", kBdlFunction, 52, -1},
}};
constexpr std::array<FunctionEntry, 4> kLiteralFunctionsTail = {{
    {"Parent3Status", kBdlFunction, 53, -1},
    {"#P3ST", kBdlFunction, 53, -1},
    {"Parent3RefStatus", kBdlFunction, kFnParent3RefStatus, -1},
    {"#P3RST", kBdlFunction, kFnParent3RefStatus, -1},
}};

// A word's position is stored in its node and in the compiled bytes ("unused" is 5), so reordering
// the list would change what stored expressions mean.
constexpr std::array<const char*, 10> kReservedWords = {
    "undef", "undefined", "reqrd", "required", "unusd", "unused", "no_def", "no_default", "unfild", "unfilled"};

struct KeywordToken
{
    const char* name;
    std::int32_t token;
};
constexpr std::array<KeywordToken, 8> kKeywordTokens = {{
    {"if", kTokIf},
    {"then", kTokThen},
    {"else", kTokElse},
    {"endif", kTokEndIf},
    {"switch", kTokSwitch},
    {"case", kTokCase},
    {"default", kTokDefault},
    {"endswitch", kTokEndSwitch},
}};

struct Dotted
{
    const char* word;
    std::int32_t token;
};
// These are matched against the text at the cursor, first hit wins. The closing dot keeps any word
// from being the start of another.
constexpr std::array<Dotted, 9> kDottedWords = {{
    {".OR.", kOpOr},
    {".AND.", kOpAnd},
    {".EQ.", kOpEqual},
    {".NE.", kOpNotEqual},
    {".LT.", kOpLess},
    {".GT.", kOpGreater},
    {".LE.", kOpLessEqual},
    {".GE.", kOpGreaterEqual},
    {".NOT.", kOpNot},
}};

// Longer names are cut to this length before lookup, though the scanner still passes over the
// whole name.
constexpr std::size_t kSignificantNameChars = 33;
// Deepest nesting the parser follows before it gives up, as the table
// parser's 200-state stack did.
constexpr int kMaxNesting = 60;

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// These tests do not depend on the locale. None of them accepts a zero character, so the scanning
// loops stop when at() answers zero past the end of the text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The decimal text as a real, read the same way in every locale.
float decimalValue(std::string_view digits)
{
    double v = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    static_cast<void>(end);
    // from_chars gives the same error for too large and too small and leaves v alone, so the
    // exponent's sign decides: 1e-400 becomes 0 and 1e400 becomes infinity.
    if (ec == std::errc::result_out_of_range) {
        const bool tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
        return tiny ? 0.0f : std::numeric_limits<float>::infinity();
    }
    if (ec != std::errc())
        return 0.0f;
    return static_cast<float>(v);
}

// Which field counts depends on the token. A default lexeme is the end token, so scan can return
// one untouched when the text runs out.
struct Lexeme
{
    std::int32_t token = kTokEnd;
    float number = 0.0f;
    std::string text; // text literals and names
    // Points into the constant function tables, so it stays valid after the lexeme is overwritten.
    const FunctionEntry* entry = nullptr;
    std::int32_t position = 0; // reserved words
};

// Recursive descent with one token of lookahead. A grammar method starts with its first token in
// look_ and, on success, leaves the token after its construct there. A false return means the
// parse is over; nodes appended so far stay in the list.
class Parser
{
public:
    Parser(ParsekContext& ctx, std::string_view text, NodeList& nodes)
        : ctx_(ctx), text_(text), nodes_(nodes), block_(requestBlock(ctx)),
          errorsAtStart_(block_ != nullptr ? countErrors(*block_) : 0)
    {
    }

    void run()
    {
        // Loads the first token, which the grammar methods expect to find in look_.
        advance();
        // expression() can succeed although an error was reported; without a request block failed_
        // is the only sign of that.
        if (!expression() || failed_)
            return;
        // Catches text left over after a complete expression, as in "1 2".
        if (look_.token != kTokEnd)
            syntaxError();
    }

private:
    // ---- errors
    bool errorRecorded() const { return block_ != nullptr && countErrors(*block_) > errorsAtStart_; }

    // Records an error without stopping the grammar, so one parse can report several.
    void report(ExprError code, const std::string& detail, std::int32_t start = -1, std::int32_t end = -1)
    {
        ReportExpressionError(block_, code, detail.empty() ? nullptr : detail.c_str(), start, end, nullptr, text_,
            &exprState(ctx_).trace);
        if (block_ == nullptr)
            failed_ = true;
    }

    // Answers false in every case, so that callers can return its result directly.
    bool syntaxError()
    {
        failed_ = true;
        // One error is enough: an unknown name, for example, is reported by the scanner and then
        // makes the grammar fail here too. Errors from before this parse do not count.
        if (errorRecorded())
            return false;
        // The excerpt begins ten characters before the cursor, which already stands behind the
        // lookahead token. With the cursor at 25 in a long text it covers 15 to 33, and the
        // reported range is 15 to 35.
        const std::size_t start = cursor_ > 10 ? cursor_ - 10 : 0;
        const std::string excerpt(text_.substr(std::min(start, text_.size()), 19));
        const auto end = static_cast<std::int32_t>(std::min(start + 20, text_.size()));
        ReportExpressionError(block_, ExprError::SyntaxError, excerpt.c_str(), static_cast<std::int32_t>(start), end,
            nullptr, text_, &exprState(ctx_).trace);
        return false;
    }

    // ---- scanner
    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    void skipSpace()
    {
        while (isSpace(at(cursor_)))
            ++cursor_;
    }

    // Passes at most one slash-star comment and then at most one dollar comment before a token.
    void skipBlank()
    {
        skipSpace();
        if (at(cursor_) == '/' && at(cursor_ + 1) == '*') {
            const std::size_t close = text_.find("*/", cursor_ + 2);
            // An unclosed comment swallows the rest of the text, so the next token is the end.
            cursor_ = close == std::string_view::npos ? text_.size() : close + 2;
        }
        if (at(cursor_) == '$') {
            ++cursor_;
            // A dollar comment ends at the next dollar or at the end of the line, whichever comes
            // first; that character is consumed too.
            while (cursor_ < text_.size() && at(cursor_) != '$' && at(cursor_) != '\n' && at(cursor_) != '\r')
                ++cursor_;
            if (cursor_ < text_.size())
                ++cursor_;
        }
        skipSpace();
    }

    // The caller has made sure that the cursor is on a digit, or on a point with a digit behind
    // it.
    Lexeme scanNumber()
    {
        Lexeme x;
        x.token = kTokNumber;
        const std::size_t start = cursor_;
        while (isDigit(at(cursor_)) || at(cursor_) == '.')
            ++cursor_;
        std::size_t end = cursor_;
        if (at(end) == 'E' || at(end) == 'e') {
            std::size_t e = end + 1;
            if (at(e) == '+' || at(e) == '-')
                ++e;
            // An E without digits is not an exponent: in "2e" the number is 2 and the letter is
            // left for the next token.
            if (isDigit(at(e))) {
                while (isDigit(at(e)))
                    ++e;
                cursor_ = e;
            }
        }
        // The conversion reads what it can of the run (one point) and the
        // exponent when it directly follows the digits it read.
        std::string digits(text_.substr(start, cursor_ - start));
        // Cuts at the second point, so "1.2.3" reads as 1.2 although the cursor has passed all of
        // it. Without any point, npos + 1 wraps to 0 and the search again finds nothing.
        const std::size_t secondPoint = digits.find('.', digits.find('.') + 1);
        if (secondPoint != std::string::npos && digits.find('.') != std::string::npos)
            digits.resize(secondPoint);
        x.number = decimalValue(digits);
        // A percent sign directly behind the number scales it: "50%" is 0.5.
        if (at(cursor_) == '%') {
            ++cursor_;
            x.number /= 100.0f;
        }
        return x;
    }

    // The order of the lookups decides what a name means: the error construct, fixed-argument
    // functions, literal-argument functions, keywords, then reserved words. Only the last are
    // case-sensitive.
    Lexeme scanName()
    {
        Lexeme x;
        const std::size_t start = cursor_;
        while (isLetter(at(cursor_)) || isDigit(at(cursor_)) || at(cursor_) == '_' || at(cursor_) == '#')
            ++cursor_;
        const std::string_view whole = text_.substr(start, cursor_ - start);
        const std::string_view name = whole.substr(0, std::min(whole.size(), kSignificantNameChars));
        x.text = std::string(name);
        if (equalsNoCase(name, "error") || equalsNoCase(name, "#E")) {
            x.token = kTokError;
            return x;
        }
        if ((x.entry = findFunction(name, false)) != nullptr) {
            x.token = kTokFunction;
            return x;
        }
        if ((x.entry = findFunction(name, true)) != nullptr) {
            x.token = kTokBdlFunction;
            return x;
        }
        for (const auto& k : kKeywordTokens)
            if (equalsNoCase(name, k.name)) {
                x.token = k.token;
                return x;
            }
        if (ReservedWordLookup(name, x.position) != 0) {
            x.token = kTokReserved;
            return x;
        }
        // The end token makes the grammar stop here. If it still needs an operand, syntaxError
        // finds this error recorded and adds none; if the expression was complete, run() ends
        // normally with the error on record.
        report(ExprError::ParseBadFunctionName, x.text);
        x.token = kTokEnd;
        return x;
    }

    Lexeme scan()
    {
        skipBlank();
        const char c = at(cursor_);
        Lexeme x;
        // A zero character inside the text ends it, just as the real end does.
        if (cursor_ >= text_.size() || c == '\0')
            return x;
        // A point starts a number only when a digit follows; otherwise it may open a dotted word
        // such as .EQ.
        if (isDigit(c) || (c == '.' && isDigit(at(cursor_ + 1))))
            return scanNumber();
        if (c == '"') {
            // There is no escape for a quote inside a text, and an unclosed text runs to the end
            // of the input.
            const std::size_t close = text_.find('"', cursor_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            x.token = kTokText;
            x.text = std::string(text_.substr(cursor_ + 1, end - cursor_ - 1));
            x.text = x.text.substr(0, x.text.find('\0'));
            cursor_ = close == std::string_view::npos ? text_.size() : close + 1;
            return x;
        }
        if (isLetter(c) || c == '#')
            return scanName();
        // Looking one character ahead lets the two-character operators win over their
        // one-character beginnings, so "<=" is not read as "<" and "=".
        const char n = at(cursor_ + 1);
        const auto two = [&](std::int32_t token) {
            cursor_ += 2;
            x.token = token;
            return x;
        };
        const auto one = [&](std::int32_t token) {
            cursor_ += 1;
            x.token = token;
            return x;
        };
        switch (c) {
        case '!':
            return n == '=' ? two(kOpNotEqual) : one(kOpNot);
        case '&':
            return n == '&' ? two(kOpAnd) : one(kOpAnd);
        case '*':
            return n == '*' ? two(kOpPower) : one('*');
        case '<':
            return n == '>' ? two(kOpNotEqual) : n == '=' ? two(kOpLessEqual) : one(kOpLess);
        case '=':
            return n == '=' ? two(kOpEqual) : one(kOpEqual);
        case '>':
            return n == '=' ? two(kOpGreaterEqual) : one(kOpGreater);
        case '|':
            return n == '|' ? two(kOpOr) : one(kOpOr);
        case '.':
            for (const auto& d : kDottedWords) {
                const std::size_t len = std::strlen(d.word);
                if (equalsNoCase(text_.substr(cursor_, std::min(len, text_.size() - cursor_)), d.word)) {
                    cursor_ += len;
                    x.token = d.token;
                    return x;
                }
            }
            // No grammar rule accepts a lone point, so it ends as a syntax error.
            return one('.');
        default:
            // The character stands for itself, which gives + - and / their operator numbers
            // directly. The cast keeps characters above 127 from becoming negative tokens.
            return one(static_cast<unsigned char>(c));
        }
    }

    // Scanning can itself report an unknown name, so that error may be recorded before the
    // construct in front of it is finished.
    void advance() { look_ = scan(); }

    bool expect(std::int32_t token)
    {
        if (look_.token != token)
            return syntaxError();
        advance();
        return true;
    }

    // ---- node actions
    void append(ExprValue v) { nodes_.push_back(std::move(v)); }
    void operation(std::int32_t handler, std::int32_t function, std::int32_t arguments)
    {
        append(ExprValue::ofOperation(handler, function, arguments));
    }

    // The argument nodes are already in the list; this adds the operation that consumes them.
    // After a reported error no operation is added, but the parse goes on.
    void addFunction(const FunctionEntry& entry, std::vector<std::size_t> argStarts)
    {
        const auto given = static_cast<std::int32_t>(argStarts.size());
        // Runs before the count is checked, so the check can be handed any number of argument
        // starts. It also gets the node list itself, because it replaces literal texts by indexes
        // in place.
        if (entry.function == kFnSymIndex || entry.function == kFnCompIndex)
            if (!checkSymbolArguments(ctx_, entry, nodes_, argStarts, text_))
                return;
        if (entry.arguments != -1 && entry.arguments != given) {
            report(ExprError::ParseArgumentCount, entry.name);
            return;
        }
        operation(entry.handler, entry.function, given);
    }

    void addBdlFunction(const FunctionEntry& entry, std::vector<ExprValue> literals)
    {
        // Parameter keeps its single quoted name as text; the literals of the other functions go
        // through resolveLiterals.
        if (entry.function == kFnParameter) {
            if (literals.size() != 1) {
                report(ExprError::OnlyOneArgument, entry.name);
                return;
            }
            if (!literals.front().isText()) {
                report(ExprError::ArgumentNotQuoted, entry.name);
                return;
            }
        } else if (!resolveLiterals(ctx_, entry, literals, text_)) {
            return;
        }
        // Counted after resolveLiterals, which may change the vector.
        const auto count = static_cast<std::int32_t>(literals.size());
        // Literals go in back to front: a, b, c are appended as c, b, a, so the first one written
        // stands directly before the operation. Arguments of the fixed-argument functions keep
        // their written order.
        for (auto it = literals.rbegin(); it != literals.rend(); ++it)
            append(std::move(*it));
        operation(entry.handler, entry.function, count);
    }

    // ---- grammar
    struct Nest
    {
        // Tied to scope, so each early return in the grammar gives the level back.
        explicit Nest(int& depth) : depth_(depth) { ++depth_; }
        ~Nest() { --depth_; }
        int& depth_;
    };

    bool expression()
    {
        Nest nest(depth_);
        // Bounds the recursion. expression() and prefix() both count, so a pair of parentheses
        // costs two levels: 29 nested pairs still parse, and the 30th reaches depth 61 and fails.
        if (depth_ > kMaxNesting)
            return syntaxError();
        if (!binary(kOrLevel))
            return false;
        // Binds loosest and follows its first operand: "a + b error(c)" gives a, b, +, c, error,
        // so the construct covers the whole sum. Repeated ones group from the left.
        while (look_.token == kTokError) {
            advance();
            if (!expect('(') || !expression() || !expect(')'))
                return false;
            operation(kErrorFunction, kFnError, 2);
        }
        return true;
    }

    // Binary operator levels, lowest first; below the last come the prefix
    // operators.
    enum Level : int { kOrLevel, kAndLevel, kComparisonLevel, kAddLevel, kMultiplyLevel, kPowerLevel, kPrefixLevel };

    // The operator a token stands for at a level, 0 when none.
    static std::int32_t operatorAt(int level, std::int32_t token)
    {
        switch (level) {
        case kOrLevel:
            return token == kOpOr ? kOpOr : 0;
        case kAndLevel:
            return token == kOpAnd ? kOpAnd : 0;
        case kComparisonLevel:
            // Relies on the six comparison numbers being consecutive, 268 to 273.
            return token >= kOpEqual && token <= kOpGreaterEqual ? token : 0;
        case kAddLevel:
            return token == '+' ? kOpAdd : token == '-' ? kOpSubtract : 0;
        case kMultiplyLevel:
            return token == '*' ? kOpMultiply : token == '/' ? kOpDivide : 0;
        case kPowerLevel:
            return token == kOpPower ? kOpPower : 0;
        default:
            return 0;
        }
    }

    // Left-associative, except that comparisons do not chain.
    bool binary(int level)
    {
        // Each level parses its operands one level higher, so tighter operators are appended
        // first: "1+2*3" gives 1, 2, 3, *, +. kPrefixLevel must stay directly behind the last
        // binary level to end the recursion.
        if (level == kPrefixLevel)
            return prefix();
        if (!binary(level + 1))
            return false;
        // Looping rather than recursing on the right side makes the operators left-associative:
        // "2**3**2" gives 2, 3, **, 2, **, that is (2**3)**2.
        while (const std::int32_t op = operatorAt(level, look_.token)) {
            advance();
            if (!binary(level + 1))
                return false;
            operation(kTwoArguments, op, 2);
            // After one comparison a second at the same level is a syntax error: "a<b<c" fails,
            // while "(a<b)<c" passes.
            if (level == kComparisonLevel)
                return operatorAt(level, look_.token) == 0 || syntaxError();
        }
        return true;
    }

    // Prefix operators bind tighter than **, so "-2**2" gives 2, negate, 2, **, that is (-2)**2.
    // An operand of ** may itself have a sign, as in "2**-1".
    bool prefix()
    {
        Nest nest(depth_);
        if (depth_ > kMaxNesting)
            return syntaxError();
        // Kept in a local because advance() overwrites look_, while the operation can only be
        // appended after its operand.
        const std::int32_t t = look_.token;
        if (t == '-' || t == '+' || t == kOpNot) {
            advance();
            if (!prefix())
                return false;
            // A prefix plus is accepted but leaves no node.
            if (t == '-')
                operation(kOneArgument, kOpNegate, 1);
            else if (t == kOpNot)
                operation(kOneArgument, kOpNot, 1);
            return true;
        }
        return primary();
    }

    bool primary()
    {
        switch (look_.token) {
        case kTokNumber:
            // Appended before advance(), which replaces the lookahead that holds the value.
            append(ExprValue::ofNumber(look_.number));
            advance();
            return true;
        case kTokText:
            append(ExprValue::ofText(look_.text));
            advance();
            return true;
        case kTokReserved: {
            ExprValue v;
            v.kind = NodeKind::Reserved;
            // The position travels in the number field; 0 to 9 are exact as a float.
            v.number = static_cast<float>(look_.position);
            append(v);
            advance();
            return true;
        }
        case kTokFunction:
            return functionCall();
        case kTokBdlFunction:
            return bdlFunctionCall();
        case '(':
            advance();
            // Parentheses leave no node, since the order of the nodes already carries the
            // grouping.
            return expression() && expect(')');
        case kTokIf:
            return ifForm();
        case kTokSwitch:
            return switchForm();
        default:
            // The end token also arrives here, for instance after "1 +".
            return syntaxError();
        }
    }

    bool functionCall()
    {
        const FunctionEntry* entry = look_.entry;
        advance();
        if (!expect('('))
            return false;
        std::vector<std::size_t> argStarts;
        const auto argument = [&] {
            // Noted before the argument is parsed, so it is the index of the argument's first
            // node.
            argStarts.push_back(nodes_.size());
            return expression();
        };
        // An empty pair of parentheses is allowed here, which functions with 0 arguments need;
        // whether the count fits is left to addFunction.
        if ((look_.token != ')' && !commaList(argument)) || !expect(')'))
            return false;
        addFunction(*entry, std::move(argStarts));
        return true;
    }

    // item { "," item }
    template <class Item> bool commaList(const Item& item)
    {
        // A comma must be followed by another item, so "min(1,)" is a syntax error.
        for (;;) {
            if (!item())
                return false;
            if (look_.token != ',')
                return true;
            advance();
        }
    }

    // Takes a bare number or text only; a signed number such as -1 is two tokens and fails.
    bool literal(std::vector<ExprValue>& literals)
    {
        if (look_.token == kTokNumber)
            literals.push_back(ExprValue::ofNumber(look_.number));
        else if (look_.token == kTokText)
            literals.push_back(ExprValue::ofText(look_.text));
        else
            return syntaxError();
        advance();
        return true;
    }

    bool bdlFunctionCall()
    {
        const FunctionEntry* entry = look_.entry;
        advance();
        if (!expect('('))
            return false;
        // The literals are held back from the node list because they are resolved first and then
        // appended in reverse. At least one is required: empty parentheses are a syntax error.
        std::vector<ExprValue> literals;
        if (!commaList([&] { return literal(literals); }) || !expect(')'))
            return false;
        addBdlFunction(*entry, std::move(literals));
        return true;
    }

    // The nodes come out as condition, If, then-part, Else, else-part, EndIf. The else part is
    // mandatory.
    bool ifForm()
    {
        advance();
        if (!expect('(') || !expression() || !expect(')'))
            return false;
        append(ExprValue::ofMarker(NodeKind::If));
        if (!expect(kTokThen) || !expression())
            return false;
        append(ExprValue::ofMarker(NodeKind::Else));
        if (!expect(kTokElse) || !expression() || !expect(kTokEndIf))
            return false;
        append(ExprValue::ofMarker(NodeKind::EndIf));
        return true;
    }

    // "switch 1 case 2: 5 default: 0 endswitch" gives 1, Switch, 2, 5, Case, Default, 0,
    // EndSwitch. Each Case marker follows its label and value, while Default precedes its value.
    // At least one case and the default are required, and the default comes last.
    bool switchForm()
    {
        advance();
        if (!expression())
            return false;
        append(ExprValue::ofMarker(NodeKind::Switch));
        if (look_.token != kTokCase)
            return syntaxError();
        while (look_.token == kTokCase) {
            advance();
            std::vector<ExprValue> label;
            if (!literal(label))
                return false;
            append(std::move(label.front()));
            if (!expect(':') || !expression())
                return false;
            append(ExprValue::ofMarker(NodeKind::Case));
        }
        if (!expect(kTokDefault))
            return false;
        append(ExprValue::ofMarker(NodeKind::Default));
        if (!expect(':') || !expression() || !expect(kTokEndSwitch))
            return false;
        append(ExprValue::ofMarker(NodeKind::EndSwitch));
        return true;
    }

    ParsekContext& ctx_;
    // Only a view: the text must outlive the parser and stay unchanged while it runs.
    std::string_view text_;
    NodeList& nodes_;
    // May be null; errors then show only in failed_.
    BDLRequestBlock* block_;
    // Initialised from block_, so it must be declared after it.
    std::int32_t errorsAtStart_;
    // The next unread character, already behind the token held in look_.
    std::size_t cursor_ = 0;
    Lexeme look_;
    bool failed_ = false;
    int depth_ = 0;
};

// Writes the lowest byte first whatever the machine's byte order and needs no alignment: 258
// becomes 2, 1, 0, 0.
void putInt(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t getInt(const unsigned char* p)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// One kind byte and three 4-byte integers: payload, function and argument count.
constexpr std::int32_t kNodeBytes = 13;
// The total size and the node count, 4 bytes each.
constexpr std::int32_t kHeaderBytes = 8;

} // namespace

const FunctionEntry* findFunction(std::string_view name, bool literal)
{
    if (literal) {
        for (const auto& f : kLiteralFunctions)
            if (equalsNoCase(name, f.name))
                return &f;
        for (const auto& f : kLiteralFunctionsTail)
            if (equalsNoCase(name, f.name))
                return &f;
        return nullptr;
    }
    for (const auto& f : kFixedFunctions)
        if (equalsNoCase(name, f.name))
            return &f;
    // A short name leads to the row of the long one, so errors show the long name. In the literal
    // tables a short name has its own row and is reported as written.
    for (const auto& [shortName, number] : kFixedShortNames)
        if (equalsNoCase(name, shortName))
            for (const auto& f : kFixedFunctions)
                if (f.function == number)
                    return &f;
    return nullptr;
}

std::string_view functionName(std::int32_t function)
{
    for (const auto& f : kFixedFunctions)
        if (f.function == function)
            return f.name;
    for (const auto& f : kLiteralFunctions)
        if (f.function == function)
            return f.name;
    for (const auto& f : kLiteralFunctionsTail)
        if (f.function == function)
            return f.name;
    // The error construct is a token of its own and has no table row.
    return function == kFnError ? "error" : "";
}

std::int32_t ReservedWordLookup(std::string_view name, std::int32_t& position)
{
    for (std::size_t i = 0; i < kReservedWords.size(); ++i)
        if (name == kReservedWords[i]) {
            // position is set only on a match; otherwise the caller's value stays.
            position = static_cast<std::int32_t>(i);
            return 1;
        }
    return 0;
}

void ParseExpression(ParsekContext& ctx, std::string_view text, NodeList& nodes)
{
    nodes.clear();
    // The parser reads this copy, so it must be assigned first and left alone until run() returns;
    // a nested parse on the same context would pull the text from under it.
    exprState(ctx).lastParsedText.assign(text);
    Parser parser(ctx, exprState(ctx).lastParsedText, nodes);
    parser.run();
}

std::int32_t compiledSize(const NodeList& nodes)
{
    // Summed in 64 bits and capped, so a huge list cannot wrap to a small size. A list with the
    // single text "AB" takes 8 + 13 + 4 + 2 = 27 bytes.
    std::int64_t total = kHeaderBytes;
    for (const auto& n : nodes)
        total += n.kind == NodeKind::Text ? kNodeBytes + 4 + static_cast<std::int64_t>(n.text.size()) : kNodeBytes;
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

// The destination must hold compiledSize(nodes) bytes; total is written to the header as given and
// not checked against the nodes.
void WriteNodeList(const NodeList& nodes, unsigned char* destination, std::int32_t total)
{
    putInt(destination, total);
    putInt(destination + 4, static_cast<std::int32_t>(nodes.size()));
    unsigned char* p = destination + kHeaderBytes;
    for (const auto& n : nodes) {
        p[0] = static_cast<unsigned char>(n.kind);
        // The payload is the handler for an operation, 0 for a text, and the bits of the number
        // otherwise, which keeps the float exact.
        std::int32_t payload = 0;
        if (n.kind == NodeKind::Operation)
            payload = n.handler;
        else if (n.kind != NodeKind::Text)
            std::memcpy(&payload, &n.number, 4);
        putInt(p + 1, payload);
        putInt(p + 5, n.kind == NodeKind::Operation ? n.function : 0);
        putInt(p + 9, n.kind == NodeKind::Operation ? n.arguments : 0);
        p += kNodeBytes;
        if (n.kind == NodeKind::Text) {
            putInt(p, static_cast<std::int32_t>(n.text.size()));
            std::memcpy(p + 4, n.text.data(), n.text.size());
            p += 4 + n.text.size();
        }
    }
}

std::int32_t ReadNodeList(NodeList& nodes, const unsigned char* compiled, std::int32_t size)
{
    // Null or too short input leaves nodes as they were, and the answer is still 1.
    if (compiled == nullptr || size < kHeaderBytes)
        return 1;
    // The smaller of the stated total and the real size bounds all reads below.
    const std::int32_t total = std::min(getInt(compiled), size);
    const std::int32_t count = getInt(compiled + 4);
    std::int32_t at = kHeaderBytes;
    // The count is only an upper limit: reading also stops when no full node fits, and a negative
    // count reads nothing.
    for (std::int32_t i = 0; i < count && at + kNodeBytes <= total; ++i) {
        const unsigned char* p = compiled + at;
        ExprValue v;
        v.kind = static_cast<NodeKind>(p[0]);
        const std::int32_t payload = getInt(p + 1);
        at += kNodeBytes;
        if (v.kind == NodeKind::Operation) {
            v.handler = payload;
            v.function = getInt(p + 5);
            v.arguments = getInt(p + 9);
        } else if (v.kind == NodeKind::Text) {
            if (at + 4 > total)
                break;
            const std::int32_t length = getInt(compiled + at);
            at += 4;
            // Compared with the bytes left instead of adding to the offset, so a huge length
            // cannot overflow. A text that does not fit ends the reading; the nodes before it are
            // kept.
            if (length < 0 || length > total - at)
                break;
            v.text.assign(reinterpret_cast<const char*>(compiled + at), static_cast<std::size_t>(length));
            at += length;
        } else {
            std::memcpy(&v.number, &payload, 4);
        }
        nodes.push_back(std::move(v));
    }
    return 1;
}

} // namespace parsek::expr
