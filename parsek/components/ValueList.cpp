#include "components/ValueList.h"

#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <array>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parsek {

namespace {

using Name = std::array<Word, kNameWords>;

// Where a value came from, in listing order.
enum class Group { Input, Library, From, Like, Default, UserDefault };

struct GroupRule
{
    Group group;
    std::int32_t codes[2]; // the status codes listed in the group
    Msg2 first; // the first of its four line layouts
};

constexpr GroupRule kGroups[] = {
    {Group::Input, {bdlkey::kStatusInput, bdlkey::kStatusInputExpression}, Msg2::InputNamedValue},
    {Group::Library, {bdlkey::kStatusLibrary, bdlkey::kStatusLibraryExpression}, Msg2::LibraryNamedValue},
    {Group::From, {bdlkey::kStatusInput, bdlkey::kStatusInputExpression}, Msg2::FromNamedValue},
    {Group::Like, {bdlkey::kStatusLiked, bdlkey::kStatusLikedExpression}, Msg2::LikeNamedValue},
    {Group::Default, {bdlkey::kStatusDefault, bdlkey::kStatusDefaultExpression}, Msg2::DefaultNamedValue},
    {Group::UserDefault, {bdlkey::kStatusUserDefault, bdlkey::kStatusUserDefaultExpression},
        Msg2::UserDefaultNamedValue},
};

// Line layouts after a group's first code.
constexpr int kContinuation = 2, kSymbolic = 4;

constexpr char kDashHeader[] = "- - - - - - - - - - - - - - - - ";
constexpr char kNoName[] = "** EXPRESSION ERROR - NO NAME **";

bool isListType(std::int32_t type) { return (type >= 11 && type <= 18) || type == 20; }
bool isNumberType(std::int32_t type) { return type == 1 || type == 5 || type == 6 || type == 7; }
bool isSymbolType(std::int32_t type) { return type == 2 || type == 3 || type == 8 || type == 10; }
bool isNumberListType(std::int32_t type) { return type == 11 || type == 15 || type == 16; }
bool isSymbolListType(std::int32_t type) { return type == 12 || type == 13 || type == 18; }

// Values that end a keyword's values: the end of a list, or not applicable.
bool endsValues(Word w) { return w == kMarkNoDefault || w == kMarkSimCalc; }

Name textName(std::string_view text)
{
    Name n{};
    packText(text, n);
    return n;
}

Name symbolName(const ParsekContext& ctx, Word symbol)
{
    if (symbol > ctx.tables.symbolControl[0])
        return textName(kNoName);
    Name n{};
    const auto words = symbolAt(ctx, symbol).name();
    std::copy(words.begin(), words.end(), n.begin());
    return n;
}

// The commands whose undefined values are not reported: the sub-commands
// that another component's values are taken from.
bool undefinedIsQuiet(std::int32_t kind)
{
    return kind == 9 || (kind >= 49 && kind <= 54) || (kind >= 56 && kind <= 58);
}

// A link through which a component takes values from the component one of
// its keywords names: the keyword and the range of value indices filled.
struct FromLink
{
    std::int32_t keywordIndex = 0;
    std::int32_t first = 0, last = 0;
};

std::vector<FromLink> fromLinks(ParsekContext& ctx, std::int32_t kind, const KeywordSet& keys)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> links; // (keyword number, named kind)
    if (kind == 8)
        links.emplace_back(13, 9);
    else if (kind == 48)
        for (std::int32_t j = 1; j <= 6; ++j)
            links.emplace_back(j + 1, 48 + j);
    else if (kind == 55)
        for (std::int32_t j = 1; j <= 3; ++j)
            links.emplace_back(j + 1, 55 + j);
    std::vector<FromLink> out;
    const std::int32_t base = keywordAt(ctx, keys.firstRow).position();
    for (const auto& [keyword, named] : links) {
        if (keyword > keys.count || named > ctx.commandCount())
            continue;
        const CommandRec cmd = ctx.command(named);
        if (cmd.keywordsPerSet() <= 0)
            continue;
        FromLink link;
        link.keywordIndex = keywordIndex(ctx, keys, keyword);
        link.first = keywordAt(ctx, cmd.firstKeywordRow()).position() - base + 1;
        const KeywordRec lastRow = keywordAt(ctx, cmd.firstKeywordRow() + cmd.keywordsPerSet() - 1);
        link.last = lastRow.position() + std::max(1, lastRow.valueCount()) - 1 - base + 1;
        out.push_back(link);
    }
    return out;
}

// The component being listed and the state of the line being written.
class Lister
{
public:
    Lister(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
        : ctx_(ctx), kind_(kind), component_(component), keys_(keysOf(ctx, component, kind)),
          arrays_(arraysOf(ctx, component, kind))
    {
    }

    void run()
    {
        // A listing the print level hides whole shows nothing but its reports
        // of unset values: with none to make it is not walked. (Its hidden
        // lines would only be counted in their classes, 4 and above, which
        // no summary reads.)
        if (listingHidden() && !unsetToReport())
            return;
        const ComponentRec rec = component_ > 0 ? componentRec(ctx_, component_) : ComponentRec{};
        liked_ = rec.valid() ? rec.liked() : 0;
        if (const int cls = msg2Class(ctx_, Msg2::DataFor); classPrinted(ctx_, cls)) {
            const Name name = rec.valid() && rec.nameSymbol() > 0 ? symbolName(ctx_, rec.nameSymbol()) : commandName();
            DIAGMSG2(ctx_, Msg2::DataFor, name);
        } else {
            countClass(ctx_, cls);
        }
        links_ = fromLinks(ctx_, kind_, keys_);
        collectKeywords();
        for (const GroupRule& g : kGroups) {
            if (g.group == Group::Like && liked_ <= 0)
                continue;
            if (g.group == Group::Default && liked_ > 0)
                continue;
            listGroup(g);
        }
    }

private:
    // The listing's lines are its title and every line layout of every group.
    bool listingHidden() const
    {
        std::int32_t& lowest = ctx_.reader.diag.listingLowestClass[ctx_.reader.diag.noLimits ? 1 : 0];
        if (lowest == 0) {
            lowest = msg2Class(ctx_, Msg2::DataFor);
            for (const GroupRule& g : kGroups)
                for (const int variant : {0, kContinuation, kSymbolic, kSymbolic + kContinuation})
                    lowest = std::min(lowest, msg2Class(ctx_, Msg2(static_cast<int>(g.first) + variant)));
        }
        return !classPrinted(ctx_, lowest);
    }

    // Whether a value in force is unset as reportUnset reports it (a required
    // value, or one the input gave as unused), wherever it lies.
    bool unsetToReport() const
    {
        if (undefinedIsQuiet(kind_) || arrays_.length <= 0)
            return false;
        if (!ctx_.ia.contains(arrays_.statusPos(1), 3 * arrays_.length))
            return true; // the walk finds what there is
        // Nearly every component has none: the values are scanned a block at
        // a time, without a branch per word, for a required mark or an unused
        // one the input gave too (values unused for the type are common and
        // were not given), and only a block holding one is looked at word by
        // word. The blocks are 16 words (then 4), compared four at once, where
        // the machine has vector compares; 32 words otherwise.
        const WordsIn givenValues = ia().span(arrays_.valuePos(1), arrays_.length);
        const WordsIn values = ia().span(arrays_.valuePos(1) + arrays_.length, arrays_.length);
        const auto reported = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const auto at = static_cast<std::int32_t>(i) + 1;
                if (values[i] == kMarkRequired || (values[i] == kMarkUnused && unusedAsGiven(at)))
                    return true;
            }
            return false;
        };
#if defined(__SSE2__)
        const auto load = [](const Word* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128i required = _mm_set1_epi32(kMarkRequired), unused = _mm_set1_epi32(kMarkUnused);
        const auto marks = [&](std::size_t at) {
            const __m128i v = load(values.data() + at);
            return _mm_or_si128(_mm_cmpeq_epi32(v, required),
                _mm_and_si128(_mm_cmpeq_epi32(v, unused), _mm_cmpeq_epi32(load(givenValues.data() + at), unused)));
        };
        std::size_t from = 0;
        for (; from + 16 <= values.size(); from += 16) {
            const __m128i marked = _mm_or_si128(
                _mm_or_si128(marks(from), marks(from + 4)), _mm_or_si128(marks(from + 8), marks(from + 12)));
            if (_mm_movemask_epi8(marked) != 0 && reported(from, from + 16))
                return true;
        }
        for (; from + 4 <= values.size(); from += 4)
            if (_mm_movemask_epi8(marks(from)) != 0 && reported(from, from + 4))
                return true;
        return reported(from, values.size());
#else
        constexpr std::size_t kBlock = 32;
        for (std::size_t from = 0; from < values.size(); from += kBlock) {
            const std::size_t to = std::min(values.size(), from + kBlock);
            if (to - from == kBlock) {
                // A whole block: a fixed count the compiler may turn into
                // vector compares.
                std::uint32_t marked = 0;
                for (std::size_t i = 0; i < kBlock; ++i) {
                    const Word v = values[from + i];
                    marked |= static_cast<std::uint32_t>(v == kMarkRequired) |
                        (static_cast<std::uint32_t>(v == kMarkUnused) &
                            static_cast<std::uint32_t>(givenValues[from + i] == kMarkUnused));
                }
                if (marked == 0)
                    continue;
            }
            if (reported(from, to))
                return true;
        }
        return false;
#endif
    }

    Name commandName() const
    {
        std::string text = unpackTrimmed(ctx_.commandName(kind_));
        return textName(text);
    }

    // Listing reads the arrays and never writes them: through the constant view.
    const WorkArray& ia() const { return ctx_.ia; }
    std::int32_t status(std::int32_t index) const { return ia()[arrays_.statusPos(index)]; }
    Word given(std::int32_t index) const { return ia()[arrays_.valuePos(index)]; }
    Word inForce(std::int32_t index) const { return ia()[arrays_.valuePos(index) + arrays_.length]; }

    bool fromMark(std::int32_t index) const
    {
        return component_ > 0 && ctx_.command(kind_).kindCode() != 99 && BITSGET(6, 6, status(index)) != 0;
    }

    // The keywords that own their values (a keyword sharing the values of one
    // before it is listed with that one) and have a value in force, with the
    // status code of their first value: the same for every group, so walked
    // once. Listing reads the arrays and never writes them.
    void collectKeywords()
    {
        std::int32_t highest = 0;
        if (keys_.count <= 0)
            return;
        const KeywordPlan& plan = keywordPlan(ctx_, keys_);
        keywords_.reserve(static_cast<std::size_t>(keys_.count));
        for (std::int32_t k = 1; k <= keys_.count; ++k) {
            const PlannedKeyword& kw = plan.keywords[static_cast<std::size_t>(k - 1)];
            const std::int32_t index = kw.index;
            if (index <= highest || index < 1 || index > arrays_.length)
                continue;
            highest = std::min(arrays_.length, isListType(kw.type) ? index : index + kw.count - 1);
            const std::int32_t code = BITSGET(1, 5, status(index));
            if (code == 0 || endsValues(inForce(index)))
                continue;
            keywords_.push_back({k, &kw, code});
        }
    }

    void listGroup(const GroupRule& g)
    {
        rule_ = &g;
        for (const int variant : {0, kContinuation, kSymbolic, kSymbolic + kContinuation})
            lineClass_[variant / 2] = msg2Class(ctx_, Msg2(static_cast<int>(g.first) + variant));
        static const Name kDashes = textName(kDashHeader);
        header_ = g.group == Group::Like ? likedName() : kDashes;
        firstLine_ = true;
        named_ = 0;
        for (const Listed& l : keywords_) {
            // A keyword whose first value is of another group lists nothing.
            if (l.code != g.codes[0] && l.code != g.codes[1])
                continue;
            ctx_.reader.current.keyword = l.k;
            listKeyword(*l.kw);
        }
    }

    Name likedName() const
    {
        const ComponentRec rec = componentRec(ctx_, liked_);
        return rec.valid() && rec.nameSymbol() > 0 ? symbolName(ctx_, rec.nameSymbol()) : textName("");
    }

    bool inGroup(std::int32_t index) const
    {
        const std::int32_t s = BITSGET(1, 5, status(index));
        return s == rule_->codes[0] || s == rule_->codes[1];
    }

    void listKeyword(const PlannedKeyword& kw)
    {
        const std::int32_t index = kw.index, type = kw.type;
        if (BITSGET(1, 5, status(index)) == 0 || endsValues(inForce(index)))
            return;
        const std::int32_t width = type == 4 ? std::max(1, kw.textWords) : 1;
        const std::int32_t elements = isListType(type) ? 1 : (kw.count + width - 1) / width;
        const auto name = keywordAt(ctx_, kw.row).name();
        std::copy(name.begin(), name.end(), keyword_.begin());
        for (std::int32_t e = 0; e < elements; ++e) {
            const std::int32_t at = index + e * width;
            if (at > arrays_.length || endsValues(inForce(at)) || !inGroup(at))
                return;
            const bool marked = fromMark(at);
            if (rule_->group == Group::Input && marked)
                return;
            if (rule_->group == Group::From) {
                if (!marked)
                    return;
                followLink(at);
            }
            const Word v = inForce(at);
            if (v == kMarkRequired || v == kMarkUnused) {
                if (!undefinedIsQuiet(kind_))
                    reportUnset(at, v);
                return;
            }
            listValue(kw, at, type, width);
        }
    }

    // The FROM group's header: the name of the component the values came from.
    void followLink(std::int32_t at)
    {
        for (const FromLink& link : links_) {
            if (at < link.first || at > link.last || link.keywordIndex < 1 || link.keywordIndex > arrays_.length)
                continue;
            const Word named = given(link.keywordIndex);
            if (named != named_ && VALSET(named) && named > 0 && named <= ctx_.tables.symbolControl[0]) {
                named_ = named;
                header_ = symbolName(ctx_, named);
                firstLine_ = true;
            }
            return;
        }
    }

    // An unused value in force is reported when the input gave it as unused.
    bool unusedAsGiven(std::int32_t at) const { return given(at) == kMarkUnused && BITSGET(1, 5, status(at)) % 2 == 1; }

    void reportUnset(std::int32_t at, Word v)
    {
        const Word first[1] = {firstLine_ ? 1 : 0};
        if (v == kMarkRequired) {
            DIAGMSG2(ctx_, Msg2::ErrorTextEcho, header_, keyword_, textName("*UNDEFINED*"), first);
            firstLine_ = false;
        } else if (unusedAsGiven(at)) {
            DIAGMSG2(ctx_, Msg2::WarningTextEcho, header_, keyword_, textName("*UNUSED*"), first);
            firstLine_ = false;
        }
    }

    // A value line the print level leaves out is only counted: all that
    // DIAGMSG2 would do with it.
    bool countedOnly(int variant)
    {
        const int cls = lineClass_[(variant + (firstLine_ ? 0 : kContinuation)) / 2];
        if (classPrinted(ctx_, cls))
            return false;
        countClass(ctx_, cls);
        firstLine_ = false;
        return true;
    }

    void numberLine(Word value, std::int32_t unitClass)
    {
        if (countedOnly(0))
            return;
        const Word v[1] = {value}, unit[1] = {unitClass};
        DIAGMSG2(
            ctx_, Msg2(static_cast<int>(rule_->first) + (firstLine_ ? 0 : kContinuation)), header_, keyword_, v, unit);
        firstLine_ = false;
    }

    void symbolLine(WordsIn text)
    {
        if (countedOnly(kSymbolic))
            return;
        Name words;
        words.fill(kBlankWord);
        std::copy_n(text.begin(), std::min(text.size(), words.size()), words.begin());
        DIAGMSG2(ctx_, Msg2(static_cast<int>(rule_->first) + kSymbolic + (firstLine_ ? 0 : kContinuation)), header_,
            keyword_, words);
        firstLine_ = false;
    }

    void symbolItem(Word symbol)
    {
        if (symbol <= 0 || countedOnly(kSymbolic))
            return;
        const Name n = symbolName(ctx_, symbol);
        symbolLine(n);
    }

    void listValue(const PlannedKeyword& kw, std::int32_t at, std::int32_t type, std::int32_t width)
    {
        const Word v = inForce(at);
        if (isNumberType(type)) {
            numberLine(v, kw.unitClass);
        } else if (isSymbolType(type)) {
            symbolItem(v);
        } else if (type == 4) {
            const std::int32_t words = std::min(width, arrays_.length - at + 1);
            for (std::int32_t w = 0; w < words; w += 8)
                symbolLine(ctx_.ia.span(arrays_.valuePos(at) + arrays_.length + w, std::min(8, words - w)));
        } else if (isNumberListType(type) || isSymbolListType(type)) {
            for (const Word item : listBlockIn(ctx_, v).elements()) {
                if (isNumberListType(type))
                    numberLine(item, kw.unitClass);
                else
                    symbolItem(item);
            }
        } else if (type == 20) {
            listChildren(kw.textWords);
        }
    }

    // The named components of the child command whose parent is this one.
    void listChildren(std::int32_t childKindCode)
    {
        const std::int32_t child = CMDFIND(ctx_, &CommandRec::kindCode, childKindCode);
        if (child == 0 || component_ <= 0)
            return;
        const CommandRec cmd = ctx_.command(child);
        for (std::int32_t i = 0; i < cmd.componentCount(); ++i) {
            const ComponentRec rec = componentRec(ctx_, cmd.firstComponent() + i);
            if (rec.valid() && rec.parent() == component_ && rec.nameSymbol() > 0)
                symbolItem(rec.nameSymbol());
        }
    }

    struct Listed
    {
        std::int32_t k;
        const PlannedKeyword* kw;
        std::int32_t code;
    };

    ParsekContext& ctx_;
    std::int32_t kind_, component_;
    KeywordSet keys_;
    ValueArrays arrays_;
    std::int32_t liked_ = 0;
    std::vector<FromLink> links_;
    std::vector<Listed> keywords_;
    const GroupRule* rule_ = nullptr;
    Name header_{};
    std::array<Word, 4> keyword_{};
    bool firstLine_ = true;
    std::array<int, 4> lineClass_{}; // the group's line layouts' classes, by variant / 2
    Word named_ = 0;
};

// Runs f with the component current for the diagnostics, the current
// keyword cleared afterwards.
template <class F> void withComponent(ParsekContext& ctx, std::int32_t kind, std::int32_t component, F f)
{
    if (kind <= 0 || kind > ctx.commandCount() || ctx.command(kind).keywordsPerSet() <= 0)
        return;
    if (ctx.command(kind).kindCode() != 0 && component <= 0)
        return;
    if (componentBlock(ctx, component, kind) <= 0)
        return;
    const CurrentCommand saved = ctx.reader.current;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    ctx.reader.current.typeCode = KEYVIEW(ctx, component, kind);
    f();
    ctx.reader.current = saved;
    ctx.reader.current.keyword = 0;
}

void checkValue(ParsekContext& ctx, Word v, std::int32_t type, float lo, float hi)
{
    if (!VALSET(v))
        return;
    const float x = REALVIEW(v);
    const Word loW[1] = {realWord(lo)}, hiW[1] = {realWord(hi)};
    if (x < lo)
        DIAGMSG2(ctx, Msg2::ValueNotBetween, loW, hiW);
    else if (x > hi && (type == 1 || type == 11))
        DIAGMSG2(ctx, Msg2::ValueAboveMaximum, hiW);
    else if (x > hi)
        DIAGMSG2(ctx, Msg2::ValueNotBetween, loW, hiW);
}

} // namespace

void VALLIST(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    withComponent(ctx, kind, component, [&] { Lister(ctx, kind, component).run(); });
}

void RANGECHK(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    withComponent(ctx, kind, component, [&] {
        const KeywordSet keys = keysOf(ctx, component, kind);
        const ValueArrays a = arraysOf(ctx, component, kind);
        std::int32_t highest = 0;
        const KeywordPlan& plan = keywordPlan(ctx, keys);
        for (std::int32_t k = 1; k <= keys.count; ++k) {
            const PlannedKeyword& planned = plan.keywords[static_cast<std::size_t>(k - 1)];
            const std::int32_t type = planned.type;
            const std::int32_t index = planned.index;
            if (!(isNumberType(type) && type != 7) && !isNumberListType(type))
                continue;
            if (index <= highest || index < 1 || index > a.length)
                continue;
            highest = index;
            const KeywordRec kw = keywordAt(ctx, planned.row);
            const float lo = REALVIEW(kw.minimum()), hi = REALVIEW(kw.maximum());
            if (lo == 0.0f && hi == 0.0f)
                continue;
            ctx.reader.current.keyword = k;
            const std::int32_t count = isNumberListType(type) ? 1 : planned.count;
            for (std::int32_t i = 0; i < count && index + i <= a.length; ++i) {
                const std::int32_t at = index + i;
                if (BITSGET(1, 5, ctx.ia[a.statusPos(at)]) == 0)
                    continue;
                const Word v = ctx.ia[a.valuePos(at) + a.length];
                if (!isNumberListType(type)) {
                    checkValue(ctx, v, type, lo, hi);
                    continue;
                }
                for (const Word item : listBlockIn(ctx, v).elements())
                    checkValue(ctx, item, type, lo, hi);
            }
        }
    });
}

} // namespace parsek
