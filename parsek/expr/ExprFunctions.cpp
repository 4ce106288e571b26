/*
 * Carries out the operations and functions of compiled expressions and, while an expression is
 * being compiled, checks and resolves their arguments. The parse checks turn command and keyword
 * names into numbers and store array elements negated, a form the run-time side relies on to tell
 * an element from a keyword. The run-time handlers take their arguments from the evaluation's
 * stack and leave results there; a filed error ends the evaluation. Reference functions read
 * keyword values through ReadForExpression, which evaluates inputs of the same component on demand
 * and records what was read as a dependency.
 */
#include "expr/ExprFunctions.h"

#include "expr/DependencyLists.h"

#include "common/Calendar.h"
#include "expr/ComponentCreation.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/PolygonFunctions.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace parsek::expr {

namespace {

// The command numbers that may stand as the first argument of a Global reference; resolveLiterals
// refuses other commands while parsing.
constexpr std::array<std::int32_t, 4> kGlobalCommands = {4, 42, 79, 93};
// The most reference keywords one chain may follow. The parse check and the run-time loop both
// allow ten steps, so a chain names at most eleven keywords.
constexpr int kMaxReferenceSteps = 10;
// The four marker numbers in reservedValueIndex lie below this limit, the nearest being -66666, so
// an ordinary number is settled with one comparison.
constexpr float kMarkerLimit = -66660.0f;

// ---------------------------------------------------------------- helpers

std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Case-insensitive order of two texts: <0, 0, >0.
int compareNoCase(const std::string& a, const std::string& b) { return lowerCase(a).compare(lowerCase(b)); }

// The sign bit is cleared before the test, so -0.0 is zero too; a NaN is not.
bool isZero(float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return (bits & 0x7fffffffU) == 0;
}

// Answers the 1-based number of the command, 0 when there is none. Upper and lower case are told
// apart here, unlike in the text comparisons of expressions.
std::int32_t commandIndexByName(const ParsekContext& ctx, std::string_view name)
{
    std::string wanted(name);
    // Trailing blanks do not count. For a text of blanks only, find_last_not_of answers npos, npos
    // + 1 is 0, and the whole text is erased and then refused below.
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    if (wanted.empty() || wanted.size() > 16)
        return 0;
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a)
        if (unpackTrimmed(ctx.command(a).name()) == wanted)
            return a;
    return 0;
}

// The relative index of a command's first keyword (its TYPE keyword when it has one).
std::int32_t firstKeywordOf(const ParsekContext& ctx, std::int32_t a)
{
    // 0 stands for no keyword: the command number is out of range or the command has no keyword
    // row.
    if (a < 1 || a > commandCount(ctx) || ctx.command(a).firstKeywordRow() <= 0)
        return 0;
    return firstKeywordNumber(ctx, a);
}

// Where this holds, the parse step leaves keyword names as text, and referenceFunction looks them
// up once the component is known.
bool hasSeveralTables(const ParsekContext& ctx, std::int32_t a)
{
    return a >= 1 && a <= commandCount(ctx) && ctx.command(a).typeCount() < -1;
}

// Files an error of the parse step. No value is being evaluated then, so no context is passed, and
// no Evaluation object notes the failure: the caller has to return false itself.
void parseError(ParsekContext& ctx, ExprError code, std::string_view detail, std::string_view text)
{
    const std::string d(detail);
    ReportExpressionError(requestBlock(ctx), errorCode(code), d.empty() ? nullptr : d.c_str(), -1, -1, nullptr, text,
        &exprState(ctx).trace);
}

// The shape of a reference function: the level it starts from (-1 for
// Global), whether it follows reference keywords, whether it answers the
// data status instead of the value.
struct RefForm
{
    int level;
    bool chain;
    bool status;
};

// Answers nothing for a function that is no reference function; the dispatcher and the parse check
// both use that to tell the two groups apart.
std::optional<RefForm> refForm(std::int32_t f)
{
    switch (f) {
    case kFnGlobal:
        return RefForm{-1, false, false};
    case kFnLocal:
        return RefForm{0, false, false};
    case kFnLocalRef:
        return RefForm{0, true, false};
    case kFnParent:
        return RefForm{1, false, false};
    case kFnParentRef:
        return RefForm{1, true, false};
    case kFnParent2:
        return RefForm{2, false, false};
    case kFnParent2Ref:
        return RefForm{2, true, false};
    case kFnParent3:
        return RefForm{3, false, false};
    case kFnParent3Ref:
        return RefForm{3, true, false};
    default:
        break;
    }
    if (f >= kFnLocalStatus && f <= kFnParent3RefStatus) {
        // The status functions come in pairs, the plain form before the one that follows
        // references: n = 5 gives level 2 with a chain.
        const int n = f - kFnLocalStatus; // Local, LocalRef, Parent, ParentRef, ...
        return RefForm{n / 2, n % 2 == 1, true};
    }
    return std::nullopt;
}

// ----------------------------------------------------- parse-time checks

// Resolves the keyword names (and array indexes) of a reference function
// from literal j on, starting in command a.
bool resolveKeywords(ParsekContext& ctx, std::vector<ExprValue>& literals, std::size_t j, std::int32_t a, int level,
    bool chain, std::string_view text)
{
    // Numbers among these literals are array elements. They are negated as in the resolved case,
    // so referenceFunction sees an element as a number below 1 whether or not the names could be
    // resolved.
    if (level > 0 && a == 0) {
        // The parent is not known yet: names are resolved when evaluated.
        for (std::size_t i = j; i < literals.size(); ++i)
            if (literals[i].isNumber())
                literals[i].number = -literals[i].number;
        return true;
    }
    int steps = 0;
    while (j < literals.size()) {
        ExprValue& name = literals[j];
        if (!name.isText()) {
            parseError(ctx, ExprError::KeywordNameNotQuoted, {}, text);
            return false;
        }
        // No component exists while parsing, so the name is looked up with reference 0.
        const std::int32_t k = KeywordIndexByName(ctx, a, 0, name.text);
        if (k == 0) {
            parseError(ctx, ExprError::ParseBadKeywordArgument, name.text, text);
            return false;
        }
        // Only a name with one possible table is replaced by its number; the other names stay text
        // for the lookup at run time.
        if (!hasSeveralTables(ctx, a))
            name = ExprValue::ofNumber(static_cast<float>(k));
        ++j;
        if (j < literals.size() && literals[j].isNumber()) {
            // An array index: 0-based, below the keyword's number of values.
            const float n = literals[j].number;
            const std::int32_t count = std::max(keywordOf(ctx, k).valueCount(), 1);
            // Written as a negated range test so that a NaN is refused too. For a keyword with 4
            // values the indexes 0 to 3 pass, while 2.5 and 4 do not.
            if (!(n >= 0.0f && n < static_cast<float>(count)) || n != std::floor(n)) {
                parseError(ctx, ExprError::BadKeywordIndexArgument, {}, text);
                return false;
            }
            // Stored negated so that it cannot be taken for a keyword number: element 2 of keyword
            // 17 is kept as 17, -2. Element 0 becomes -0, which is below 1 as well.
            literals[j].number = -n;
            ++j;
        }
        if (j < literals.size()) {
            // Literals are left over. Only a chain may go on, and its next keyword is then looked
            // up in the command that keyword k refers to.
            if (!chain) {
                parseError(ctx, ExprError::BadKeywordIndexArgument, {}, text);
                return false;
            }
            if (++steps > kMaxReferenceSteps) {
                parseError(ctx, ExprError::ParseTooManyCommands, {}, text);
                return false;
            }
            a = KeywordTargetCommand(ctx, k);
        }
    }
    return true;
}

// Judges an argument by its last node, because operands come first and the last operation yields
// the argument's value. An argument that ends with EndIf or EndSwitch is therefore refused. A
// reference function is accepted by its number alone; whether its keyword holds a text is not
// tested here.
bool producesText(const NodeList& nodes, std::size_t begin, std::size_t end)
{
    if (end == begin + 1 && nodes[begin].isText())
        return true;
    if (end <= begin)
        return false;
    const ExprValue& last = nodes[end - 1];
    if (last.kind != NodeKind::Operation)
        return false;
    const std::int32_t f = last.function;
    if (last.handler == kOneArgument)
        return f == kFnStrUpper || f == kFnStrLower || f == kFnFtoa;
    return last.handler == kBdlFunction &&
        ((f >= kFnGlobal && f <= kFnParentRef) || (f >= kFnParent2 && f <= kFnParent3Ref));
}

// ---------------------------------------------------------- run time

// The value of a buffer read for keyword k, as the value pushed.
std::optional<ExprValue> pushedValue(Evaluation& ev, std::int32_t k, const ValueBuffer& buffer)
{
    const std::int32_t type = keywordType(ev.ctx, k);
    const Word w = buffer.word(0);
    // Tested before the type, so an unset symbolic value is pushed as its marker. Converted as an
    // integer, the marker's bit pattern would become an unrelated large number. Texts are left out
    // because their first word holds characters.
    if (type != 4 && IsMarkerValue(ev.ctx, w) != 0)
        return ExprValue::ofNumber(REALVIEW(w));
    if (isNumericType(type))
        return ExprValue::ofNumber(REALVIEW(w));
    if (isSymbolicType(type))
        return ExprValue::ofNumber(static_cast<float>(w));
    if (type == 4)
        return ExprValue::ofText(bufferText(buffer));
    // Any other type gives nothing, and the caller files UnknownDataType.
    return std::nullopt;
}

// The name of a two-argument operation in its messages.
std::string twoArgumentName(std::int32_t f)
{
    switch (f) {
    case kOpMultiply:
        return "*";
    case kOpAdd:
        return "+";
    case kOpSubtract:
        return "-";
    case kOpDivide:
        return "/";
    case kOpPower:
        return "**";
    case kOpOr:
        return "|";
    case kOpAnd:
        return "&";
    case kOpEqual:
        return "=";
    case kOpNotEqual:
        return "!=";
    case kOpLess:
        return "<";
    case kOpGreater:
        return ">";
    case kOpLessEqual:
        return "<=";
    case kOpGreaterEqual:
        return ">=";
    default:
        return std::string(functionName(f));
    }
}

// Walks from a starting component along reference keywords to the value wanted. For a LocalRef
// form with keywords 12 and 30, keyword 12 of the component itself is read, its symbol is turned
// into a component of the target command, and keyword 30 is read there.
void referenceFunction(Evaluation& ev, std::int32_t function, std::int32_t arguments, const RefForm& form)
{
    ParsekContext& ctx = ev.ctx;
    std::vector<ExprValue> lits;
    // The first value popped is the first argument: lits[0] is the command for Global and the
    // first keyword for the other forms.
    for (std::int32_t i = 0; i < arguments; ++i) {
        ExprValue x;
        if (!ev.pop(x))
            return;
        lits.push_back(std::move(x));
    }
    // The 0 only fills the place of the result: the filed error ends the node loop before it is
    // used.
    const auto fail = [&](ExprError code, std::string_view detail = {}) {
        ev.error(code, detail);
        ev.push(ExprValue::ofNumber(0.0f));
    };
    std::int32_t a = 0, r = 0;
    std::size_t j = 0;
    if (form.level < 0) {
        if (lits.empty() || !lits[0].isNumber() || !wholePart(lits[0].number))
            return fail(ExprError::BadTableIndexes);
        a = *wholePart(lits[0].number);
        j = 1;
        std::int32_t first = 0, count = 0;
        if (a >= 1 && a <= commandCount(ctx))
            componentRange(ctx, a, first, count);
        // A Global reference reads the first component of the command; a command without
        // components ends in an error.
        r = count > 0 ? first : 0;
        if (r == 0)
            return fail(ExprError::BadTableIndexes);
    } else {
        // Level 0 is the component being evaluated and 1 to 3 are its parents, as levelsOf found
        // them. Reference 0 means that there is no such component.
        a = ev.context.levels.command(form.level);
        r = ev.context.levels.reference(form.level);
        if (r == 0)
            return fail(form.level == 0 ? ExprError::BadLocalIndex : ExprError::BadParentIndex);
    }
    std::int32_t k = 0, e = 0;
    for (int hops = 0;; ++hops) {
        if (j >= lits.size())
            return fail(ExprError::BadTableIndexes);
        const ExprValue& name = lits[j++];
        // A text is a name the parse step could not resolve; component r is known by now and
        // decides which keyword it means.
        if (name.isText()) {
            k = KeywordIndexByName(ctx, a, r, name.text);
            if (k == 0)
                return fail(ExprError::EvalBadKeywordArgument, name.text);
        } else if (const std::optional<std::int32_t> index = wholePart(name.number)) {
            k = *index;
        } else {
            return fail(ExprError::BadTableIndexes);
        }
        e = 0;
        // Elements were stored negated, so a number below 1 is an element and one from 1 up is the
        // next keyword: -2 selects element 2, counted from 0.
        if (j < lits.size() && lits[j].isNumber() && lits[j].number < 1.0f) {
            const std::optional<std::int32_t> element = wholePart(-static_cast<double>(lits[j].number));
            if (!element)
                return fail(ExprError::BadTableIndexes);
            e = *element;
            ++j;
        }
        if (!form.chain || j >= lits.size())
            break;
        if (hops >= kMaxReferenceSteps)
            return fail(ExprError::EvalTooManyCommands);
        // A reference keyword: its value names the component to go on from.
        ValueBuffer held;
        // Read like any other input, so each reference on the way becomes a dependency: when one
        // is set to another component, the result has to be computed again although the old
        // component did not change.
        if (ReadForExpression(ev, a, k, e, r, held) < 0 || held.used() < 4) {
            // ReadForExpression files Circularity itself but answers -1 without an error when
            // nothing could be read; only that case needs one here.
            if (!ev.failed())
                ev.error(ExprError::DataRetrieval);
            return ev.push(ExprValue::ofNumber(0.0f));
        }
        const Word s = held.word(0);
        if (IsMarkerValue(ctx, s) != 0) // an unset reference: its marker is the value
            return ev.push(ExprValue::ofNumber(REALVIEW(s)));
        // The symbol is looked up among the components of the command that k refers to, and
        // command and reference then move on together.
        const std::int32_t target = KeywordTargetCommand(ctx, k);
        const std::int32_t next = target != 0 ? ComponentOfSymbol(ctx, target, s) : 0;
        if (next == 0)
            return fail(ExprError::BadReference);
        a = target;
        r = next;
    }
    // The numbers come from a compiled form or a name lookup, so they are checked against the
    // component actually reached: the keyword must belong to command a, the element lie below its
    // value count, and the value have a status word.
    const bool validElement = e >= 0 && e < std::max(keywordOf(ctx, k).valueCount(), 1);
    if (a < 1 || a > commandCount(ctx) || !keywordOfCommand(ctx, a, k) || !validElement ||
        StatusWordPosition(ctx, a, k, e, r) == 0)
        return fail(ExprError::BadTableIndexes);
    ValueBuffer value;
    // For a status form the dependency remembers the status as well, not the value.
    const std::int32_t status = ReadForExpression(ev, a, k, e, r, value, form.status ? kReadStatus : kReadValue);
    // An input that failed has filed its error already, so no second one is added.
    if (ev.failed())
        return;
    if (status < 0 || value.used() == 0)
        return fail(ExprError::DataRetrieval);
    if (form.status)
        return ev.push(ExprValue::ofNumber(static_cast<float>(status)));
    std::optional<ExprValue> pushed = pushedValue(ev, k, value);
    if (!pushed)
        return fail(ExprError::UnknownDataType);
    static_cast<void>(function);
    ev.push(std::move(*pushed));
}

void parameterFunction(Evaluation& ev)
{
    ExprValue name;
    if (!ev.pop(name))
        return;
    if (!name.isText()) {
        ev.error(ExprError::EvalArgumentCount, "Parameter");
        return ev.push(ExprValue::ofNumber(0.0f));
    }
    const std::int32_t p = ParameterIndexByName(ev.ctx, name.text);
    if (p == 0) {
        ev.error(ExprError::ParameterNotFound, name.text);
        return ev.push(ExprValue::ofNumber(0.0f));
    }
    const ParamRow<Word> row = parameterRow(ev.ctx, p);
    // A numeric parameter remembers its value; a text one is re-read on any
    // change of it.
    const ErrorContext where{ev.context.keyword, ev.context.element, ev.context.reference};
    const Word number = row.number();
    // Parameters go into the list under -p, which keeps them apart from components, whose
    // references are positive.
    AddDependency(ev.ctx, -p, kParameterKeyword, 0, nullptr, &where, 1, row.numeric() != 0 ? kReadValue : 0, &number);
    if (row.numeric() != 0)
        return ev.push(ExprValue::ofNumber(REALVIEW(row.number())));
    ev.push(ExprValue::ofText(unpackTrimmed(row.symbolName())));
}

void levelSymbol(Evaluation& ev, int level)
{
    const std::int32_t r = ev.context.levels.reference(level);
    if (r < 1) {
        ev.error(level == 0 ? ExprError::BadLocalIndex : ExprError::BadParentIndex);
        return ev.push(ExprValue::ofNumber(0.0f));
    }
    const std::int32_t first = ev.ctx.command(1).firstComponent();
    // A reference below the first component of command 1 has no component record to read, so it
    // gives symbol 0 without an error.
    const std::int32_t s = r < first ? 0 : componentOf(ev.ctx, r).nameSymbol();
    ev.push(ExprValue::ofNumber(static_cast<float>(s)));
}

// The arguments are the symbol name, the command and, for kFnSymIndex, the keyword. The last one
// lies on top, so the keyword is popped first and the name last. The symbol type to search comes
// from the keyword for kFnSymIndex and from the command for kFnCompIndex.
void symbolIndexFunction(Evaluation& ev, std::int32_t function)
{
    ParsekContext& ctx = ev.ctx;
    std::int32_t type = 0, keyword = 0;
    if (function == kFnSymIndex) {
        float k = 0;
        if (!popNumber(ev, k, function))
            return;
        const std::optional<std::int32_t> index = wholePart(k);
        keyword = index.value_or(0);
        // A number that wholePart cannot turn into an index is refused like a keyword without
        // symbols; its error then carries no keyword name.
        if (!index || IsSymbolicKeyword(ctx, keyword) == 0) {
            ev.error(ExprError::EvalBadKeywordArgument, index ? keywordName(ctx, keyword) : std::string());
            return ev.push(ExprValue::ofNumber(0.0f));
        }
        type = KeywordSymbolType(ctx, keyword);
    }
    float a = 0;
    // The command is popped for both functions, since the name lies below it, but only
    // kFnCompIndex uses its value.
    if (!popNumber(ev, a, function))
        return;
    if (function == kFnCompIndex) {
        const std::optional<std::int32_t> command = wholePart(a);
        type = command ? CommandSymbolType(ctx, *command) : 0;
        if (type <= 0) {
            ev.error(ExprError::EvalBadCommandArgument);
            return ev.push(ExprValue::ofNumber(0.0f));
        }
    }
    ExprValue name;
    if (!ev.pop(name))
        return;
    if (!name.isText()) {
        ev.error(ExprError::EvalArgumentCount, functionName(function));
        return;
    }
    std::int32_t s = SymbolIndexByName(ctx, name.text, type);
    // A keyword whose values come from the predefined lists makes the symbol.
    if (s == 0 && function == kFnSymIndex && keywordOf(ctx, keyword).builtinList() == 4)
        s = CreatePredefinedSymbol(ctx, name.text, type);
    if (s == 0) {
        ev.error(ExprError::SymbolNotFound, name.text);
        return ev.push(ExprValue::ofNumber(0.0f));
    }
    ev.push(ExprValue::ofNumber(static_cast<float>(s)));
}

void numCompsFunction(Evaluation& ev, std::int32_t arguments)
{
    ParsekContext& ctx = ev.ctx;
    float a = 0, type = 0;
    if (!popNumber(ev, a, kFnNumComps))
        return;
    // The command lies on top of the type, the reverse of their order in kFnSymIndex, where the
    // last argument is on top.
    if (arguments >= 2 && !popNumber(ev, type, kFnNumComps))
        return;
    // A command number out of range names no command: it has no components.
    const std::int32_t command = wholePart(a).value_or(0);
    std::int32_t first = 0, count = 0;
    if (command >= 1 && command <= commandCount(ctx))
        componentRange(ctx, command, first, count);
    const ErrorContext where{ev.context.keyword, ev.context.element, ev.context.reference};
    const std::int32_t typeKeyword = firstKeywordOf(ctx, command);
    const bool all = arguments < 2 || command == kParameterCommand;
    // Recorded before counting and even when the count is 0, because a component created later
    // changes the answer. Keyword -1 is passed when all components count; with a type the entry
    // names the type keyword.
    AddDependency(ctx, 0, all ? -1 : typeKeyword, command, nullptr, &where, 0, 0, nullptr);
    if (all)
        return ev.push(ExprValue::ofNumber(static_cast<float>(count)));
    const std::optional<std::int32_t> wanted = wholePart(type);
    std::int32_t n = 0;
    // A type that is not a usable whole number leaves wanted empty, so the loop does not start and
    // the count is 0.
    for (std::int32_t r = first; wanted && r < first + count; ++r) {
        ValueBuffer held;
        // Read directly and not through ReadForExpression: the one entry added above already
        // covers the whole count. A component counts only if its type has a positive status.
        if (RetrieveValue(ctx, command, typeKeyword, held, r, 0, 2) > 0 && held.word(0) == wanted)
            ++n;
    }
    ev.push(ExprValue::ofNumber(static_cast<float>(n)));
}

} // namespace

// --------------------------------------------------------------- handlers

void OneArgumentHandler(Evaluation& ev, std::int32_t function)
{
    ExprValue x;
    if (!ev.pop(x))
        return;
    // A text has rules of its own. The case functions change only the unaccented letters, the
    // numeric functions listed give a null text, Not gives 1 for a null text and 0 for any other,
    // and the remaining functions hand the text back unchanged.
    if (x.isText()) {
        switch (function) {
        case kFnStrUpper:
            for (char& c : x.text)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            break;
        case kFnStrLower:
            for (char& c : x.text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            break;
        case kFnLog:
        case kFnExp:
        case kFnAbs:
        case kFnFtoa:
        case kOpNegate:
            x = ExprValue::ofNullText();
            break;
        case kOpNot:
            x = ExprValue::ofNumber(x.nullText ? 1.0f : 0.0f);
            break;
        default:
            break;
        }
        return ev.push(std::move(x));
    }
    // Computed in double and rounded to float only when the result is pushed.
    const double v = x.number;
    double y = v;
    switch (function) {
    case kFnLog:
    case kFnLog10:
        // After an error the function is still computed, but the test of failed() at the end keeps
        // the result off the stack.
        if (v <= 0.0)
            ev.error(ExprError::LogOfNonPositive);
        y = function == kFnLog ? std::log(v) : std::log10(v);
        break;
    case kFnExp:
        y = std::exp(v);
        break;
    case kFnAbs:
        y = std::fabs(v);
        break;
    case kFnStrUpper:
    case kFnStrLower:
        y = 0.0;
        break;
    case kFnInt:
        // Rounds down and does not cut off: -1.5 becomes -2.
        y = std::floor(v);
        break;
    case kFnSin:
        y = std::sin(v);
        break;
    case kFnCos:
        y = std::cos(v);
        break;
    case kFnTan:
        y = std::tan(v);
        break;
    case kFnAtan:
        y = std::atan(v);
        break;
    case kFnAsin:
    case kFnAcos:
        // The negated test also refuses a NaN, for which both comparisons are false.
        if (!(v >= -1.0 && v <= 1.0))
            ev.error(ExprError::TrigOutOfRange);
        y = function == kFnAsin ? std::asin(v) : std::acos(v);
        break;
    case kFnSqrt:
        if (v < 0.0)
            ev.error(ExprError::SqrtOfNegative);
        y = std::sqrt(v);
        break;
    case kFnFtoa: {
        char text[400];
        // to_chars writes a decimal point whatever the locale is, with six decimals: 2.5 becomes
        // 2.500000. The largest float has 39 digits before the point, so the buffer has ample
        // room.
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
        if (ec != std::errc())
            return ev.error(ExprError::EvalOutOfMemory);
        return ev.push(ExprValue::ofText(std::string(text, end)));
    }
    case kOpNegate:
        y = -v;
        break;
    case kOpNot:
        y = isZero(x.number) ? 1.0 : 0.0;
        break;
    default:
        break;
    }
    if (!ev.failed())
        ev.push(ExprValue::ofNumber(static_cast<float>(y)));
}

void TwoArgumentHandler(Evaluation& ev, std::int32_t function)
{
    // The right operand was pushed last and is popped first: for 7, 3 and a subtraction, right is
    // 3, left is 7 and the result is 4.
    ExprValue right, left;
    if (!ev.pop(right) || !ev.pop(left))
        return;
    double result = 0.0;
    if (left.isNumber() && right.isNumber()) {
        // The arithmetic runs in double, while the comparisons below use the floats as they were
        // on the stack.
        const double l = left.number, r = right.number;
        switch (function) {
        case kFnPow:
        case kOpPower:
            result = std::pow(l, r);
            break;
        case kFnMin:
            // With a NaN on either side the comparison is false and the right operand is the
            // answer; the maximum behaves the same way.
            result = left.number < right.number ? l : r;
            break;
        case kFnMax:
            result = left.number > right.number ? l : r;
            break;
        case kFnMod:
            // fmod gives the result the sign of the left operand: -7 and 3 give -1.
            result = std::fmod(l, r);
            break;
        case kOpMultiply:
            result = l * r;
            break;
        case kOpAdd:
            result = l + r;
            break;
        case kOpSubtract:
            result = l - r;
            break;
        case kOpDivide:
            // Tested before dividing, with -0.0 included. Nothing is pushed, and the filed error
            // ends the evaluation.
            if (isZero(right.number)) {
                ev.error(ExprError::DivisionByZero);
                return;
            }
            result = l / r;
            break;
        case kOpOr:
            result = (!isZero(left.number) || !isZero(right.number)) ? 1.0 : 0.0;
            break;
        case kOpAnd:
            result = (!isZero(left.number) && !isZero(right.number)) ? 1.0 : 0.0;
            break;
        case kOpEqual:
            result = left.number == right.number;
            break;
        case kOpNotEqual:
            result = left.number != right.number;
            break;
        case kOpLess:
            result = left.number < right.number;
            break;
        case kOpGreater:
            result = left.number > right.number;
            break;
        case kOpLessEqual:
            result = left.number <= right.number;
            break;
        case kOpGreaterEqual:
            result = left.number >= right.number;
            break;
        default:
            break;
        }
        return ev.push(ExprValue::ofNumber(static_cast<float>(result)));
    }
    if (left.isText() && right.isText()) {
        // A null text equals any text: the tests for equal, less or equal and greater or equal
        // answer 1, the other three 0. Switch labels are matched by the same rule.
        const bool null = left.nullText || right.nullText;
        const int order = null ? 0 : compareNoCase(left.text, right.text);
        switch (function) {
        case kOpAdd:
            // Addition joins the texts. Apart from it only the six comparisons are defined for
            // texts; any other operation files an error.
            return ev.push(ExprValue::ofText(left.text + right.text));
        case kOpEqual:
            result = null || order == 0;
            break;
        case kOpNotEqual:
            result = !null && order != 0;
            break;
        case kOpLess:
            result = !null && order < 0;
            break;
        case kOpGreater:
            result = !null && order > 0;
            break;
        case kOpLessEqual:
            result = null || order <= 0;
            break;
        case kOpGreaterEqual:
            result = null || order >= 0;
            break;
        default:
            ev.error(ExprError::EvalArgumentCount, twoArgumentName(function));
            return;
        }
        return ev.push(ExprValue::ofNumber(static_cast<float>(result)));
    }
    // One operand is a text and the other a number. No conversion is tried, not even for a test of
    // equality.
    ev.error(ExprError::EvalArgumentCount, twoArgumentName(function));
}

void ErrorFunctionHandler(Evaluation& ev)
{
    // The construct leaves two values, its left operand and the text in
    // parentheses; both are consumed and nothing is pushed. This library
    // installs no host callback for them.
    ExprValue text, number;
    if (!ev.pop(text) || !ev.pop(number))
        return;
}

void BdlFunctionDispatcher(Evaluation& ev, std::int32_t function, std::int32_t arguments)
{
    if (function < kFnGlobal || function > kFnDayOfWeek) {
        ev.error(ExprError::EvalBadFunctionName);
        return;
    }
    // Asked before the switch, because the reference functions share one routine that works from
    // their form; the cases below handle the other functions.
    if (const std::optional<RefForm> form = refForm(function))
        return referenceFunction(ev, function, arguments, *form);
    switch (function) {
    case kFnParameter:
        return parameterFunction(ev);
    case kFnRefIndex:
        // Nothing is popped: the reference comes from the context of the value being evaluated.
        return ev.push(ExprValue::ofNumber(static_cast<float>(ev.context.reference)));
    case kFnLocalSym:
        return levelSymbol(ev, 0);
    case kFnParentSym:
    case kFnParent2Sym:
    case kFnParent3Sym:
        // Relies on the three functions having consecutive numbers: kFnParentSym gives level 1 and
        // kFnParent3Sym level 3.
        return levelSymbol(ev, function - kFnParentSym + 1);
    case kFnSymIndex:
    case kFnCompIndex:
        return symbolIndexFunction(ev, function);
    case kFnSymValue: {
        float s = 0;
        if (!popNumber(ev, s, function))
            return;
        // A number below 1 names no symbol and gives 0 without an error. The reserved markers are
        // negative, so an unset symbol ends here too.
        if (s < 1.0f)
            return ev.push(ExprValue::ofNumber(0.0f));
        const std::optional<std::int32_t> index = wholePart(s);
        // -999 marks a symbol without an ordinal. A number past the symbol table is mapped to it
        // as well, so that one test below covers both.
        const std::int32_t ordinal = index && *index <= symbolCount(ev.ctx) ? symbolOf(ev.ctx, *index).ordinal() : -999;
        if (ordinal == -999) {
            ev.error(ExprError::BadSymbolTableIndex);
            return ev.push(ExprValue::ofNumber(0.0f));
        }
        return ev.push(ExprValue::ofNumber(static_cast<float>(ordinal)));
    }
    case kFnResVal: {
        float x = 0;
        if (!popNumber(ev, x, function))
            return;
        return ev.push(ExprValue::ofNumber(static_cast<float>(reservedValueIndex(x))));
    }
    case kFnNumComps:
        return numCompsFunction(ev, arguments);
    case kFnCalcDegN: {
        float sign = 0, angle = 0;
        // The sign lies on top of the angle and has to be popped first.
        if (!popNumber(ev, sign, function) || !popNumber(ev, angle, function))
            return;
        return ev.push(ExprValue::ofNumber(normalisedDegrees(angle, sign)));
    }
    case kFnDayOfWeek: {
        std::array<float, 4> v{};
        // Filled from the end, because the leap flag lies on top of the stack and the year at the
        // bottom.
        for (int i = 3; i >= 0; --i)
            if (!popNumber(ev, v[static_cast<std::size_t>(i)], function))
                return;
        // A year, month or day beyond the int range is as invalid a date as
        // any outside the calendar: day 1. The leap flag is its integer part
        // tested for zero, which it is exactly when it lies within (-1, 1).
        const auto n = [&](int i) { return wholePart(v[static_cast<std::size_t>(i)]); };
        const std::optional<std::int32_t> year = n(0), month = n(1), day = n(2);
        const bool leap = !(std::fabs(v[3]) < 1.0f);
        const std::int32_t w = year && month && day ? dayOfWeek(*year, *month, *day, leap ? 1 : 0) : 1;
        return ev.push(ExprValue::ofNumber(static_cast<float>(w)));
    }
    case kFnCalcAz:
    case kFnPolyArea:
    case kFnPolyPerim:
    case kFnCalcW:
    case kFnParentPV:
    case kFnMirrorPoly:
        return PolygonFunction(ev, function);
    default:
        ev.error(ExprError::EvalBadFunctionName);
        return;
    }
}

// ------------------------------------------------------ parse-time checks

bool checkSymbolArguments(ParsekContext& ctx, const FunctionEntry& entry, NodeList& nodes,
    const std::vector<std::size_t>& argStarts, std::string_view text)
{
    // Checks the arguments while they are still ranges of nodes, each running up to the start of
    // the next. The symbol name may be any text expression, since symbolIndexFunction looks it up
    // at run time. The command and the keyword must be literals, because their numbers are put in
    // here.
    const std::size_t n = argStarts.size();
    if (n < 2 || n > 3) {
        parseError(ctx, ExprError::ArgumentsTwoOrThree, {}, text);
        return false;
    }
    const auto endOf = [&](std::size_t i) { return i + 1 < n ? argStarts[i + 1] : nodes.size(); };
    // The symbol, command and keyword names, in argument order.
    constexpr ExprError kUnquoted[] = {
        ExprError::SymbolNameNotQuoted, ExprError::CommandNameNotQuoted, ExprError::KeywordNameNotQuoted};
    for (std::size_t i = 0; i < n; ++i)
        if (!producesText(nodes, argStarts[i], endOf(i))) {
            parseError(ctx, kUnquoted[i], {}, text);
            return false;
        }
    // Only literal texts can be resolved; anything else is a failed lookup.
    const auto literal = [&](std::size_t i) -> std::optional<std::string> {
        if (endOf(i) == argStarts[i] + 1 && nodes[argStarts[i]].isText())
            return nodes[argStarts[i]].text;
        return std::nullopt;
    };
    const std::optional<std::string> commandName = literal(1);
    const std::int32_t a = commandName ? commandIndexByName(ctx, *commandName) : 0;
    if (a == 0) {
        parseError(ctx, ExprError::ParseBadCommandArgument, commandName.value_or(std::string()), text);
        return false;
    }
    std::int32_t k = 0;
    if (n == 3) {
        const std::optional<std::string> keyword = literal(2);
        k = keyword ? KeywordIndexByName(ctx, a, 0, *keyword) : 0;
        if (k == 0) {
            parseError(ctx, ExprError::ParseBadKeywordArgument, keyword.value_or(std::string()), text);
            return false;
        }
        // Replaced in place: a literal is a single node, so the positions in argStarts stay right.
        nodes[argStarts[2]] = ExprValue::ofNumber(static_cast<float>(k));
    }
    nodes[argStarts[1]] = ExprValue::ofNumber(static_cast<float>(a));
    static_cast<void>(entry);
    return true;
}

// Turns the names in a function's literal arguments into the numbers that the run-time functions
// expect. A false answer means that an error has been filed. Functions that are neither
// kFnNumComps nor reference functions pass unchanged.
bool resolveLiterals(
    ParsekContext& ctx, const FunctionEntry& entry, std::vector<ExprValue>& literals, std::string_view text)
{
    const std::size_t n = literals.size();
    const ExprLevels& levels = exprState(ctx).compileLevels;
    if (entry.function == kFnNumComps) {
        if (n < 1 || n > 2) {
            parseError(ctx, ExprError::ArgumentsOneOrTwo, {}, text);
            return false;
        }
        if (!literals[0].isText()) {
            parseError(ctx, ExprError::CommandNameNotQuoted, {}, text);
            return false;
        }
        if (n == 2 && !literals[1].isText()) {
            parseError(ctx, ExprError::CommandTypeNotQuoted, {}, text);
            return false;
        }
        const std::int32_t a = commandIndexByName(ctx, literals[0].text);
        if (a == 0) {
            parseError(ctx, ExprError::ParseBadCommandArgument, literals[0].text, text);
            return false;
        }
        if (n == 2) {
            if (ctx.command(a).typeCount() == 0) {
                parseError(ctx, ExprError::NotATypeCommand, {}, text);
                return false;
            }
            // The type name is searched among the symbols of the command's first keyword. Its
            // number replaces the name, and numCompsFunction compares the components' types with
            // it.
            const std::int32_t s =
                SymbolIndexByName(ctx, literals[1].text, KeywordSymbolType(ctx, firstKeywordOf(ctx, a)));
            if (s == 0) {
                parseError(ctx, ExprError::BadCommandTypeArgument, literals[1].text, text);
                return false;
            }
            literals[1] = ExprValue::ofNumber(static_cast<float>(s));
        }
        literals[0] = ExprValue::ofNumber(static_cast<float>(a));
        return true;
    }
    const std::optional<RefForm> form = refForm(entry.function);
    if (!form)
        return true;
    if (form->level < 0) {
        if (n < 2 || n > 3) {
            parseError(ctx, ExprError::ArgumentsTwoOrThree, {}, text);
            return false;
        }
        if (!literals[0].isText()) {
            parseError(ctx, ExprError::CommandNameNotQuoted, {}, text);
            return false;
        }
        const std::int32_t a = commandIndexByName(ctx, literals[0].text);
        if (a == 0) {
            parseError(ctx, ExprError::ParseBadCommandArgument, literals[0].text, text);
            return false;
        }
        if (std::find(kGlobalCommands.begin(), kGlobalCommands.end(), a) == kGlobalCommands.end()) {
            parseError(ctx, ExprError::CommandNotGlobal, {}, text);
            return false;
        }
        literals[0] = ExprValue::ofNumber(static_cast<float>(a));
        // Starts at literal 1, behind the command. Level 0 is passed because the command is known
        // here, so the names are resolved at once.
        return resolveKeywords(ctx, literals, 1, a, 0, false, text);
    }
    if (!form->chain && (n < 1 || n > 2)) {
        parseError(ctx, ExprError::ArgumentsOneOrTwo, {}, text);
        return false;
    }
    if (form->chain && n < 2) {
        parseError(ctx, ExprError::ArgumentsTwoOrMore, {}, text);
        return false;
    }
    // The command comes from the levels in force while compiling. For a parent that is not known
    // yet it is 0, and resolveKeywords then leaves the names as text.
    return resolveKeywords(ctx, literals, 0, levels.command(form->level), form->level, form->chain, text);
}

// ----------------------------------------------------------- value reads

std::int32_t ReadForExpression(Evaluation& ev, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    ValueBuffer& out, std::int32_t dependencyKind)
{
    ParsekContext& ctx = ev.ctx;
    // Parameters get no status word here, so the state tests are passed over and their value is
    // simply retrieved.
    const std::int32_t pos = a != kParameterCommand ? StatusWordPosition(ctx, a, k, e, r) : 0;
    const Word statusWord = pos != 0 ? iaWord(ctx, pos) : 0;
    // Only expression values of the component being evaluated are computed on demand; a value of
    // another component is read as it stands.
    if (pos != 0 && isExpressionStatus(dataStatus(statusWord)) && r == ev.context.reference) {
        const std::int32_t state = statusWord / 128 % 4;
        const bool itself =
            a == ev.context.command && k == ev.context.keyword && e == ev.context.element && r == ev.context.reference;
        // An input in state 0 is evaluated now and read further down. If A reads B and B reads A,
        // A has state 1 while B is evaluated; B finds that state and files Circularity. The error
        // also fails A, because both count the errors of one request block.
        if (state == 0) {
            EvaluateValue(ctx, a, k, e, r);
        } else if (state == 1) {
            if (!itself) {
                ev.error(ExprError::Circularity);
                return -1;
            }
            // The value being computed reads its previous value.
            const Word previous = iaWord(ctx, pos + 3LL * ctx.command(a).valueLength());
            // Returned without adding a dependency, so the value is not listed as an input of
            // itself.
            out.setKind(isNumericType(keywordType(ctx, k)) ? ValueKind::Reals : ValueKind::Ints);
            out.AppendBytes(&previous, 4);
            return dataStatus(statusWord);
        }
    }
    const std::int32_t status = RetrieveValue(ctx, a, k, out, r, e, 2);
    // Nothing was read, so no dependency is added; filing an error is left to the caller.
    if (out.used() == 0)
        return -1;
    const ErrorContext where{ev.context.keyword, ev.context.element, ev.context.reference};
    // The entry has to remember what the expression used: the status for a status read, otherwise
    // the first word of the value.
    const Word remembered = dependencyKind == kReadStatus ? status : out.word(0);
    // 1 is passed only for the value of a numeric keyword. A status is a whole number even when
    // the keyword is numeric.
    const std::int32_t valueType = dependencyKind == kReadValue && isNumericType(keywordType(ctx, k)) ? 1 : 0;
    AddDependency(ctx, r, k, e, nullptr, &where, valueType, dependencyKind, &remembered);
    return status;
}

// Answers 1 to 7 from the day's number counted from 1 January 1900; 1 also stands for an invalid
// date. For 1 January 2000 the number is 36500 + 25 + 0 + 1 = 36526, which 7 divides evenly, so
// the answer is 7, a Saturday.
std::int32_t dayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t leap)
{
    // The number of 31 December 2050: 54788 days in the years before and 365 in that year.
    constexpr std::int32_t kLastDay = 55153;
    if (year < 1900 || year > 2050 || month < 1 || month > 12)
        return 1;
    // 1900 and every fourth year after it count 366 days.
    const std::int32_t years = year - 1900;
    // (years + 3) / 4 counts the leap years already complete: 0 for 1900, 1 for 1901 to 1904, 2
    // for 1905.
    const std::int64_t beforeYear = 365LL * years + (years + 3) / 4;
    // The flag decides only whether the year's own leap day is counted; those of earlier years are
    // in beforeYear either way.
    const bool leapYear = leap != 0 && year % 4 == 0;
    const std::int64_t g = beforeYear + talvane::common::calendar::daysBeforeMonth(month, leapYear) + day;
    if (g < 1 || g > kLastDay)
        return 1;
    const auto w = static_cast<std::int32_t>(g % 7);
    return w == 0 ? 7 : w;
}

// A negative sign turns the angle by half a circle, and the result is brought into one turn: 200
// with sign -1 gives 380 and then 20, and -30 with sign 1 gives 330.
float normalisedDegrees(float angle, float sign)
{
    double a = angle;
    if (sign < 0.0f)
        a += 180.0;
    double y = std::fmod(a, 360.0);
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn.
    if (y < 0.0)
        y += 360.0;
    return static_cast<float>(y);
}

// Answers 1 to 4 for the four marker numbers and 0 for anything else: -88888 gives 2. The exact
// comparison works because whole numbers of this size have an exact float form.
std::int32_t reservedValueIndex(float x)
{
    if (x >= kMarkerLimit)
        return 0;
    constexpr std::array<float, 4> kMarkers = {-99999.0f, -88888.0f, -77777.0f, -66666.0f};
    for (std::size_t i = 0; i < kMarkers.size(); ++i)
        if (x == kMarkers[i])
            return static_cast<std::int32_t>(i) + 1;
    return 0;
}

// Changes v only when the answer is true. After false the error is filed, and the caller has to
// return without pushing a result.
bool popNumber(Evaluation& ev, float& v, std::int32_t function)
{
    ExprValue x;
    if (!ev.pop(x))
        return false;
    if (!x.isNumber()) {
        ev.error(ExprError::EvalArgumentCount, functionName(function));
        return false;
    }
    v = x.number;
    return true;
}

} // namespace parsek::expr
