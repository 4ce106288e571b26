// The BDL text of one component and of its keyword values.
#include "modax/BdlText.h"

#include "bdl/BDLKeys.h"
#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "kitbin/Kitbin32.h"
#include "modax/BdlWriter.h"
#include "modax/ModaxContext.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>

namespace modax {
namespace {

constexpr std::size_t kBreakColumn = 77;
constexpr std::size_t kIndent = 9;
constexpr std::size_t kLongestPiece = 78;

ModaxExpressionSource& expressionSource() { return context().expressionSource; }

// The whole expression text of a value, carriage returns removed; empty when
// there is none.
std::string expressionOf(int command, int keyword, int ref, int element)
{
    const ModaxExpressionSource source = expressionSource();
    std::string text;
    if (!source) {
        text = tables().expressionText(command, keyword, ref, element);
    } else {
        std::vector<char> buffer(16384, '\0');
        if (source(command, keyword, ref, element, buffer.data(), static_cast<int>(buffer.size())) <= 0)
            return {};
        text = buffer.data();
    }
    std::erase(text, '\r');
    return text;
}

bool isList(int type) { return type > 10; }

// The characters of a packed name (low byte first), trailing blanks and
// nulls dropped, as unpackName gives them.
void appendUnpacked(std::string& to, std::span<const Word> words)
{
    char buffer[256];
    const std::size_t size = words.size() * 4;
    if constexpr (std::endian::native == std::endian::little) {
        if (size <= sizeof buffer) {
            // The words' own bytes; whole blank words at the end are passed
            // over before the bytes are looked at.
            std::size_t n = words.size();
            while (n > 0 && (words[n - 1] == 0x20202020 || words[n - 1] == 0))
                --n;
            std::size_t end = n * 4;
            if (end > 0)
                std::memcpy(buffer, words.data(), end);
            while (end > 0 && (buffer[end - 1] == ' ' || buffer[end - 1] == '\0'))
                --end;
            to.append(buffer, end);
            return;
        }
    }
    const std::size_t start = to.size();
    to.resize(start + size);
    char* p = to.data() + start;
    for (const Word w : words)
        for (int b = 0; b < 4; ++b)
            *p++ = static_cast<char>((static_cast<std::uint32_t>(w) >> (8 * b)) & 0xFF);
    std::size_t end = to.size();
    while (end > start && (to[end - 1] == ' ' || to[end - 1] == '\0'))
        --end;
    to.resize(end);
}

// The values of keyword k of a component: per element its status and word.
struct Element
{
    int status = 0;
    Word value = 0;
};

// The status words of the work array, read without the checks of a full
// value read: what a keyword's statuses say before its values are read.
class StatusView
{
public:
    explicit StatusView(const Tables& t) : words_(t.block()->workArray), count_(t.workWords()) { }
    // The status at pos whose value lies `distance` words on (0 when either
    // lies outside the work array, as a read gives).
    int statusAt(std::int64_t pos, int distance) const { return inside(pos, pos, distance) ? words_[pos - 1] % 32 : 0; }
    // Whether the statuses from..to and their values lie in the work array.
    bool inside(std::int64_t from, std::int64_t to, int distance) const
    {
        return from >= 1 && to <= count_ && from + distance >= 1 && to + distance <= count_;
    }
    // The status at pos, known to lie inside.
    int statusInside(std::int64_t pos) const { return words_[pos - 1] % 32; }
    // The word at pos, known to lie inside.
    Word wordInside(std::int64_t pos) const { return words_[pos - 1]; }
    // The words from pos on, pos known to lie inside.
    const Word* wordsFrom(std::int64_t pos) const { return words_ + (pos - 1); }

private:
    const Word* words_;
    std::int64_t count_;
};

// The values of a keyword of a component whose block of values starts at
// `block` (0: none), read into `out`.
void readElements(const Tables& t, const StatusView& statuses, const KeywordPlan& plan, const KeywordPlan::Entry& entry,
    int ref, std::int32_t block, std::vector<Element>& out)
{
    out.clear();
    if (entry.elements == 0)
        return;
    if (isList(entry.type)) {
        Word place = 0;
        const int status = t.read(plan.command, entry.keyword, ref, 0, place);
        if (status == 0)
            return;
        for (const Word w : t.listBlock(plan.command, entry.keyword, ref).view.elements())
            out.push_back({status, w});
        return;
    }
    const std::int64_t first = block + entry.offset;
    if (entry.fillsFromReference) {
        for (int e = 0; e < entry.elements; ++e) {
            Element el;
            el.status = t.read(plan.command, entry.keyword, ref, e, el.value);
            out.push_back(el);
        }
        return;
    }
    if (entry.readable && block > 0 && plan.plainValues &&
        statuses.inside(first, first + entry.elements - 1, plan.valueDistance)) {
        // What a read gives, without its checks: the words lie inside.
        for (int e = 0; e < entry.elements; ++e)
            out.push_back({statuses.statusInside(first + e), statuses.wordInside(first + e + plan.valueDistance)});
    } else {
        for (int e = 0; e < entry.elements; ++e) {
            Element el;
            if (entry.readable && block > 0)
                el.status = t.readAt(plan.command, block + entry.offset + e, plan.valueDistance, el.value);
            out.push_back(el);
        }
    }
    // The values copied from a referenced component are that component's:
    // the reference is written instead.
    if (plan.suppliedValues && entry.readable && block > 0)
        for (int e = 0; e < entry.elements; ++e)
            if (const auto status = t.word(first + e); status && (*status & tamsel::kSuppliedByReference) != 0)
                out[static_cast<std::size_t>(e)].status = 0;
}

int symbolKind(int s)
{
    const auto sym = tables().symbol(s);
    return sym.valid() ? sym.kindCode() : 0;
}

// The symbol of kind `kind` with the same value (ordinal) as s; 0 none.
int sameValueOfKind(int s, int kind)
{
    const auto& t = tables();
    const int ordinal = t.symbol(s).ordinal();
    for (int i = 1; i <= t.symbolCount(); ++i) {
        const auto sym = t.symbol(i);
        if (sym.kindCode() == kind && sym.ordinal() == ordinal)
            return i;
    }
    return 0;
}

bool isUserSymbol(int s) { return s > 0 && s <= tables().symbolCount() && s > tables().block()->symbolControl[2]; }

} // namespace

std::string padded(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.resize(width, ' ');
    return s;
}

std::string literalText(int sc, int k, int ref)
{
    const auto& t = tables();
    const auto key = t.keyword(k);
    const std::int64_t pos = t.statusPosition(sc, k, ref, 0);
    if (pos <= 0)
        return {};
    std::string s;
    for (int i = 0; i < std::max(1, static_cast<int>(key.textWords())); ++i)
        if (const auto w = t.word(pos + t.valueDistance(sc) + i))
            s += unpackName(std::span<const Word>(&*w, 1)).append(4, ' ').substr(0, 4);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

bool holdsLiteralList(const KeywordRec& key)
{
    const int width = std::max(1, static_cast<int>(key.textWords()));
    return isList(key.valueType()) || key.valueCount() / width > 1;
}

// ---------------------------------------------------------------- filters

void TextProblems::add(const std::string& message)
{
    if (std::find(messages.begin(), messages.end(), message) != messages.end())
        return;
    messages.push_back(message);
}

void TextProblems::show(const std::string& heading) const
{
    if (messages.empty())
        return;
    constexpr std::size_t kListed = 20;
    std::string text = heading;
    for (std::size_t i = 0; i < std::min(messages.size(), kListed); ++i)
        text += "\n" + messages[i];
    if (messages.size() > kListed)
        text += "\n... and " + std::to_string(messages.size() - kListed) + " more.";
    ShowMessageBox(text, "Modax32", mbox::kOk | mbox::kIconError);
}

// ---------------------------------------------------------------- lines

LineBuilder::LineBuilder(std::string& out, TextProblems& problems) : out_(out), problems_(problems)
{
    const auto lf = out_.rfind('\n');
    lineStart_ = lf == std::string::npos ? 0 : lf + 1;
}

void LineBuilder::append(std::string_view text)
{
    out_ += text;
    if (const auto lf = text.rfind('\n'); lf != std::string::npos)
        lineStart_ = out_.size() - text.size() + lf + 1;
}

void LineBuilder::start(const std::string& keywordName)
{
    out_.append("   ").append(keywordName);
    if (keywordName.size() < 16)
        out_.append(16 - keywordName.size(), ' ');
    out_.append(" = ");
}

void LineBuilder::add(const std::string& piece) { add(piece, {}, {}); }

void LineBuilder::add(std::string_view before, std::string_view text, std::string_view after)
{
    const std::size_t size = before.size() + text.size() + after.size();
    if (size > kLongestPiece) {
        problems_.add("Tamsel AddToOutString() Error:  Keyword Value Too Long.");
        return;
    }
    if (lineLength() + size > kBreakColumn) {
        newLine();
        if (kIndent + size <= kBreakColumn)
            out_.append(kIndent, ' ');
    }
    // The piece put together first and appended whole.
    char piece[kLongestPiece];
    char* end = std::copy(before.begin(), before.end(), piece);
    end = std::copy(text.begin(), text.end(), end);
    std::copy(after.begin(), after.end(), end);
    out_.append(piece, size);
    // A piece rarely holds a line feed: looked for once over the whole piece.
    if (std::memchr(piece, '\n', size) != nullptr)
        lineStart_ = out_.rfind('\n') + 1;
}

void LineBuilder::addExpression(const std::string& piece, bool inParens, bool firstElement)
{
    const std::size_t limit = inParens && piece.find('\n') == std::string::npos ? 78 : 80;
    std::size_t firstLine = piece.find('\n');
    if (firstLine == std::string::npos)
        firstLine = piece.size();
    std::size_t longest = 0;
    for (std::size_t from = 0; from <= piece.size();) {
        std::size_t lf = piece.find('\n', from);
        if (lf == std::string::npos)
            lf = piece.size();
        longest = std::max(longest, lf - from);
        from = lf + 1;
    }
    if (longest > limit)
        problems_.add("Expression too long.  Modify BDL input file before retrieving this file again");
    if (lineLength() + firstLine >= limit) {
        newLine();
        if (!firstElement && kIndent + firstLine <= limit)
            out_.append(kIndent, ' ');
    }
    append(piece);
}

// ---------------------------------------------------------------- lookups

std::string commandName(int command)
{
    const auto rec = tables().command(command);
    return rec.valid() ? unpackName(rec.name()) : std::string();
}

int commandNamed(const std::string& name)
{
    const auto& t = tables();
    std::string unpacked; // one buffer for every name looked at
    for (int c = 1; c <= t.commandCount() && !name.empty(); ++c) {
        const auto rec = t.command(c);
        unpacked.clear();
        if (rec.valid())
            appendUnpacked(unpacked, rec.name());
        if (talvane::common::EqualsNoCase(unpacked, name))
            return c;
    }
    return 0;
}

int keywordNamed(int command, const std::string& name)
{
    const auto& t = tables();
    const int first = t.firstKeywordIndex(command);
    const int count = t.command(command).keywordsPerSet();
    for (int k = first; first > 0 && k < first + count; ++k)
        if (unpackName(t.keyword(k).name()) == name)
            return k;
    return 0;
}

std::vector<int> componentsOf(int command)
{
    std::vector<int> refs;
    const auto& t = tables();
    const auto rec = t.command(t.storageCommand(command));
    if (!rec.valid())
        return refs;
    for (int i = 0; i < rec.componentCount(); ++i)
        refs.push_back(rec.firstComponent() + i);
    return refs;
}

int referenceOfSymbol(int command, int symbol)
{
    if (symbol <= 0)
        return 0;
    for (const int ref : componentsOf(command))
        if (tables().component(ref).nameSymbol() == symbol)
            return ref;
    return 0;
}

std::string commandField(int command, bool forNameLine)
{
    const auto& t = tables();
    const auto rec = t.command(command);
    const std::string name = commandName(command);
    const int alias = rec.valid() ? rec.aliasOf() : 0;
    // An alias row already named with the suffix keeps its name.
    const bool qv = !name.ends_with("-QV") &&
        (command <= bdl::Cmd::DAY_SCHEDULE || (alias >= bdl::Cmd::SCHEDULE && alias <= bdl::Cmd::SITE_PARAMETERS) ||
            (forNameLine && padded(name, 16).starts_with("RUN-PERIOD ")));
    if (qv)
        return forNameLine ? name + "-QV" : padded(name + "-QV", 16);
    return padded(name, 16);
}

namespace {

// Which of the command's keyword sets a component uses: where the rows repeat
// per type, the one of its TYPE.
int keywordSetIndex(int sc, int ref)
{
    const auto& t = tables();
    const auto rec = t.command(sc);
    return rec.valid() && rec.rowsRepeatPerType() ? std::min(t.typeOrdinal(sc, ref), rec.keywordSets() - 1) : 0;
}

std::vector<int> keywordsOfSet(int sc, int set)
{
    const auto& t = tables();
    const auto rec = t.command(sc);
    std::vector<int> keys;
    const int first = t.firstKeywordIndex(sc);
    if (!rec.valid() || first <= 0)
        return keys;
    const int perSet = rec.keywordsPerSet();
    for (int i = 0; i < perSet; ++i)
        keys.push_back(first + set * perSet + i);
    return keys;
}

KeywordPlan planOfSet(int sc, int set)
{
    const auto& t = tables();
    KeywordPlan plan;
    plan.command = sc;
    plan.valueDistance = t.valueDistance(sc);
    plan.plainValues = t.storageCommand(sc) != bdl::Cmd::SPACE_CONDITIONS;
    plan.suppliedValues = t.storageCommand(sc) == bdl::Cmd::SPACE || t.storageCommand(sc) == bdl::Cmd::SYSTEM ||
        t.storageCommand(sc) == bdl::Cmd::ZONE;
    const auto cmd = t.command(sc);
    const int first = t.firstKeywordIndex(sc);
    std::set<int> covered; // value positions of the keywords already taken
    for (const int k : keywordsOfSet(sc, set)) {
        KeywordPlan::Entry entry;
        entry.keyword = k;
        const auto key = t.keyword(k);
        // Its first character is the low byte of the name's first word.
        const bool starred = !key.name().empty() && (static_cast<std::uint32_t>(key.name()[0]) & 0xFF) == '*';
        entry.written = !starred && !covered.contains(key.position());
        entry.type = key.valueType();
        entry.referenceKind = key.referenceKind();
        entry.literalList = holdsLiteralList(key);
        entry.fillsFromReference = t.fillsFromReference(sc, k);
        if (entry.written) {
            entry.name = unpackName(key.name());
            entry.lead = "   " + padded(entry.name, 16) + " = ";
        }
        const int width = isList(entry.type) ? 1 : std::max(1, static_cast<int>(key.valueCount()));
        if (entry.written)
            for (int p = 0; p < width; ++p)
                covered.insert(key.position() + p);
        if (key.valid()) {
            entry.elements = width;
            // Value positions count from 1 at the first keyword of the set.
            if (cmd.valid() && t.commandOfKeyword(k) == sc) {
                const int perSet = cmd.keywordsPerSet();
                const auto firstKey = t.keyword(first + (k - first) / perSet * perSet);
                entry.readable = true;
                entry.offset = cmd.headerWords() + (key.position() - firstKey.position() + 1);
            }
        }
        if (entry.written && !isList(entry.type) && entry.elements > 0 && entry.readable) {
            const std::int64_t last = entry.offset + entry.elements - 1;
            plan.scanFrom = plan.scans.empty() ? entry.offset : std::min(plan.scanFrom, entry.offset);
            plan.scanTo = plan.scans.empty() ? last : std::max(plan.scanTo, last);
            plan.scans.push_back({plan.entries.size(), entry.offset, entry.elements});
        }
        if (entry.written && (isList(entry.type) || (entry.elements > 0 && entry.readable)))
            plan.candidates.push_back(plan.entries.size());
        if (isSymbolicType(entry.type))
            plan.symbolic.push_back(plan.entries.size());
        plan.entries.push_back(entry);
    }
    if (!plan.scans.empty()) {
        plan.scanAt.assign(static_cast<std::size_t>(plan.scanTo - plan.scanFrom + 1), -1);
        for (std::size_t i = 0; i < plan.scans.size() && !plan.scanAt.empty(); ++i)
            for (int e = 0; e < plan.scans[i].elements; ++e) {
                int& at = plan.scanAt[static_cast<std::size_t>(plan.scans[i].offset + e - plan.scanFrom)];
                if (at >= 0) {
                    plan.scanAt.clear();
                    break;
                }
                at = static_cast<int>(i);
            }
    }
    return plan;
}

} // namespace

std::vector<int> keywordSetOf(int command, int ref)
{
    const int sc = tables().storageCommand(command);
    return keywordsOfSet(sc, keywordSetIndex(sc, ref));
}

KeywordPlan keywordPlanOf(int command, int ref)
{
    const int sc = tables().storageCommand(command);
    return planOfSet(sc, keywordSetIndex(sc, ref));
}

// ---------------------------------------------------------------- keyword text

void appendKeywordText(std::string& out, int command, int ref, const ValueFilter& filter, TextProblems& problems)
{
    appendKeywordText(out, keywordPlanOf(command, ref), ref, filter, problems);
}

namespace {

// A value's text among the texts of one keyword line.
struct Item
{
    std::size_t from = 0, to = 0; // in KeywordScratch::texts
    bool expression = false;
};

// What appendKeywordText works in, kept from one component to the next so
// that a write does not allocate it afresh for each.
struct KeywordScratch
{
    std::vector<char> holds;
    std::vector<Element> elements;
    std::vector<Item> items;
    std::string texts;
    bool busy = false;
};

// The name of a symbol as BDL text, appended: quoted for component names.
void appendSymbolText(std::string& to, int s)
{
    const auto sym = tables().symbol(s);
    const bool quoted = (sym.valid() ? sym.kindCode() : 0) < 100;
    if (quoted)
        to += '"';
    if (sym.valid())
        appendUnpacked(to, sym.name());
    if (quoted)
        to += '"';
}

} // namespace

void appendKeywordText(
    std::string& out, const KeywordPlan& plan, int ref, const ValueFilter& filter, TextProblems& problems)
{
    const auto& t = tables();
    const int sc = plan.command;
    const std::int32_t block = t.blockOf(sc, ref);
    thread_local KeywordScratch kept;
    KeywordScratch own; // only when a value's source writes a component meanwhile
    KeywordScratch& scratch = kept.busy ? own : kept;
    scratch.busy = true;
    struct Release
    {
        KeywordScratch& s;
        ~Release() { s.busy = false; }
    } release{scratch};
    // Most keywords of a component hold nothing to write: their statuses
    // say so before any value is read. Those of single values that hold
    // something are marked; lists are looked at whole.
    const StatusView statuses(t);
    const std::uint32_t passing = filter.mask();
    const auto passes = [passing](int status) { return status > 0 && ((passing >> status) & 1) != 0; };
    std::vector<char>& holds = scratch.holds;
    holds.assign(plan.entries.size(), 0);
    if (block > 0 && !plan.scans.empty()) {
        const bool inside = statuses.inside(block + plan.scanFrom, block + plan.scanTo, plan.valueDistance);
        if (inside && !plan.scanAt.empty()) {
            // Most statuses do not pass: eight at a time are tested without
            // branches (a negative word's status is never above 0), and
            // only a group with one that passes is looked at word by word.
            const std::uint32_t above0 = passing & ~1u;
            const auto hit = [above0](Word w) {
                return (above0 >> (static_cast<std::uint32_t>(w) & 31u)) & static_cast<std::uint32_t>(w >= 0);
            };
            const Word* words = statuses.wordsFrom(block + plan.scanFrom);
            const std::size_t count = plan.scanAt.size();
            for (std::size_t group = 0; group < count; group += 8) {
                const std::size_t end = std::min(count, group + 8);
                std::uint32_t any = 0;
                for (std::size_t p = group; p < end; ++p)
                    any |= hit(words[p]);
                if (any == 0)
                    continue;
                for (std::size_t p = group; p < end; ++p)
                    if (const int scan = plan.scanAt[p]; scan >= 0 && hit(words[p]) != 0)
                        holds[plan.scans[static_cast<std::size_t>(scan)].entry] = 1;
            }
        } else if (inside) {
            for (const KeywordPlan::Scan& scan : plan.scans) {
                const std::int64_t first = block + scan.offset;
                for (int e = 0; e < scan.elements; ++e)
                    if (passes(statuses.statusInside(first + e))) {
                        holds[scan.entry] = 1;
                        break;
                    }
            }
        } else {
            for (const KeywordPlan::Scan& scan : plan.scans)
                for (int e = 0; e < scan.elements; ++e)
                    if (passes(statuses.statusAt(block + scan.offset + e, plan.valueDistance))) {
                        holds[scan.entry] = 1;
                        break;
                    }
        }
    }
    std::vector<Element>& elements = scratch.elements;
    std::vector<Item>& items = scratch.items;
    std::string& texts = scratch.texts;
    const auto addItem = [&](std::string_view text, bool expression) {
        const std::size_t from = texts.size();
        texts += text;
        items.push_back({from, texts.size(), expression});
    };
    const auto itemText = [&](const Item& item) {
        return std::string_view(texts).substr(item.from, item.to - item.from);
    };
    for (const std::size_t i : plan.candidates) {
        const KeywordPlan::Entry& entry = plan.entries[i];
        const int type = entry.type;
        if (type == 20 && !filter.optionLists)
            continue;
        if (!isList(type) && !holds[i] && !entry.fillsFromReference)
            continue;
        readElements(t, statuses, plan, entry, ref, block, elements);
        int last = -1;
        for (int e = 0; e < static_cast<int>(elements.size()); ++e)
            if (filter.passes(elements[e].status))
                last = e;
        if (last < 0)
            continue;

        const int k = entry.keyword;
        const std::string& name = entry.name;
        LineBuilder line(out, problems);
        line.startWith(entry.lead);
        if (type == 4) {
            // A line only when there is a text to put on it.
            const int status = elements[0].status;
            if (entry.literalList) {
                problems.add("Tamsel: WriteKeywordData() Error:  Cannot write list of literal values.");
                out.resize(out.rfind('\n') + 1);
                continue;
            }
            if (status == 4 || status == 6 || ((status == 12 || status == 14) && filter.computed)) {
                const std::string expr = expressionOf(sc, k, ref, 0);
                if (expr.empty()) {
                    problems.add("The expression of " + name + " of \"" + t.componentName(sc, ref) +
                        "\" is not available and was not written.");
                    out.resize(out.rfind('\n') + 1);
                    continue;
                }
                line.addExpression("{" + expr + "}", false, true);
            } else {
                line.add("*" + literalText(sc, k, ref) + "*");
            }
            line.endLine();
            continue;
        }

        const bool symbolic = isSymbolicType(type);
        const bool parens = elements.size() > 1 || isList(type);
        items.clear();
        texts.clear();
        char number[64];
        for (int e = 0; e <= last; ++e) {
            const Element& el = elements[e];
            const bool passes = filter.passes(el.status);
            if (passes && el.status % 2 == 0 && (symbolic || el.status == 4 || el.status == 6 || el.status >= 12)) {
                const std::string expr = expressionOf(sc, k, ref, e);
                if (expr.empty()) {
                    problems.add("The expression of " + name + " of \"" + t.componentName(sc, ref) +
                        "\" is not available and was not written.");
                    addItem("&D", false);
                } else {
                    const std::size_t from = texts.size();
                    texts.append("{").append(expr).append("}");
                    items.push_back({from, texts.size(), true});
                }
                continue;
            }
            if (!passes) {
                addItem("&D", false);
                continue;
            }
            if (!symbolic) {
                if (t.isMarker(el.value))
                    break;
                addItem(std::string_view(number, numberChars(asFloat(el.value), number)), false);
                continue;
            }
            if (t.isMarker(el.value)) {
                addItem("&D", false);
                continue;
            }
            int s = el.value;
            if (s < 1 || s > t.symbolCount()) {
                // Left to its default, so that the elements after it keep their places.
                problems.add("The value of " + name + " of \"" + t.componentName(sc, ref) +
                    "\" names no symbol and was not written.");
                addItem("&D", false);
                continue;
            }
            const int kind = entry.referenceKind;
            if (kind > 0 && symbolKind(s) != kind) {
                if (const int same = sameValueOfKind(s, kind); same > 0)
                    s = same;
                else
                    problems.add("Writing errant symbol value: '" + out.substr(out.rfind('\n') + 1) + "'");
            }
            const std::size_t from = texts.size();
            appendSymbolText(texts, s);
            items.push_back({from, texts.size(), false});
        }
        if (items.empty() || (items.size() == 1 && itemText(items[0]) == "&D" && !parens)) {
            // Nothing to write: no line at all (a lone "&D" stood for a value
            // already reported).
            out.resize(out.rfind('\n') + 1);
            if (items.empty())
                problems.add("The value of " + name + " of \"" + t.componentName(sc, ref) +
                    "\" is not held by the model and was not written.");
            continue;
        }
        for (std::size_t n = 0; n < items.size(); ++n) {
            const std::string_view before = n == 0 && parens ? "( " : "";
            const std::string_view after = n + 1 < items.size() ? ", " : (parens ? " )" : "");
            if (items[n].expression)
                line.addExpression(std::string(before).append(itemText(items[n])).append(after), parens, n == 0);
            else
                line.add(before, itemText(items[n]), after);
        }
        line.endLine();
    }
    out += "   ..\n";
}

bool anyValuePasses(int command, int ref, const ValueFilter& filter)
{
    const auto& t = tables();
    const KeywordPlan plan = keywordPlanOf(command, ref);
    const std::int32_t block = t.blockOf(plan.command, ref);
    const StatusView statuses(t);
    std::vector<Element> elements;
    for (const KeywordPlan::Entry& entry : plan.entries) {
        if (entry.type == 20 && !filter.optionLists)
            continue;
        readElements(t, statuses, plan, entry, ref, block, elements);
        for (const Element& el : elements)
            if (filter.passes(el.status))
                return true;
    }
    return false;
}

// ---------------------------------------------------------------- component text

namespace {

constexpr int kAlwaysWritten[] = {4, 5, 17, 18, 22, 24, 30, 38, 39, 41, 42, 46, 48, 59, 65, 66, 67, 68, 69, 70, 71, 73,
    74, 79, 81, 82, 86, 87, 88, 89, 93};

bool inLibrary(const std::string& name, int command, int library)
{
    return !name.empty() && Kitbin_UNameInLibrary(name.c_str(), command, library) != 0;
}

// The entry name of a component's library link; empty when not linked.
std::string linkEntryName(int symbol)
{
    const auto& t = tables();
    const auto* block = t.block();
    const auto sym = t.symbol(symbol);
    if (!isUserSymbol(symbol) || !sym.valid() || !block->libLinkCount)
        return {};
    const int slot = sym.librarySlot();
    if (slot < 1 || slot > block->libLinkCount[0])
        return {};
    const Word* row = block->libLinkCount + 2 + std::size_t(slot - 1) * 10;
    return unpackName(std::span<const Word>(row, 8));
}

} // namespace

void appendComponentText(std::string& out, int command, int ref, TextContext& ctx)
{
    const auto& t = tables();
    const int sc = t.storageCommand(command);
    const auto comp = t.component(ref);
    if (!comp.valid() || comp.block() <= 0)
        return;
    // The component's name (as Tables::componentName gives it) in a buffer
    // kept from one component to the next; not used once the values are
    // being written.
    thread_local std::string nameKept;
    nameKept.clear();
    if (comp.nameSymbol() > 0)
        if (const auto sym = t.symbol(comp.nameSymbol()); sym.valid())
            appendUnpacked(nameKept, sym.name());
    const std::string& name = nameKept;

    bool user = false, library = false, unlisted = false, computed = false, computedOther = false;
    const KeywordPlan& plan = ctx.planOf(sc, ref);
    const std::int32_t block = t.blockOf(sc, ref);
    const StatusView statuses(t);
    for (const KeywordPlan::Entry& key : plan.entries) {
        const int s = key.elements > 0 && key.readable && block > 0
            ? statuses.statusAt(block + key.offset, plan.valueDistance)
            : 0;
        if (s == 5 || s == 6) {
            user = true;
            break;
        }
        if (s == 3 || s == 4) {
            library = true;
            if (!inLibrary(name, sc, 0) && !(ctx.userLibrary > 0 && inLibrary(name, sc, ctx.userLibrary))) {
                unlisted = true;
                break;
            }
        }
        if (s >= 11 && s <= 15) {
            computed = true;
            if (s != 13 && s != 14)
                computedOther = true;
        }
    }
    const std::string entry = linkEntryName(comp.nameSymbol());
    const bool linked = !entry.empty();
    if (linked && !user && entry != name)
        unlisted = true;

    const bool only1314 = computed && !computedOther && !user && !library && !ctx.writeComputed;
    const bool namedInLibrary =
        inLibrary(linked ? entry : name, sc, 0) || (ctx.userLibrary > 0 && inLibrary(name, sc, ctx.userLibrary));
    const bool always =
        std::find(std::begin(kAlwaysWritten), std::end(kAlwaysWritten), sc) != std::end(kAlwaysWritten) ||
        std::find(std::begin(kAlwaysWritten), std::end(kAlwaysWritten), command) != std::end(kAlwaysWritten);
    const bool full = user || unlisted || (!library && !namedInLibrary && !only1314) ||
        (always && !ctx.isReferenced(comp.nameSymbol())) || ctx.hasChildren(ref) || (ctx.writeComputed && computed);

    // A component without a name (a command of one component) is written
    // with the command name alone.
    const auto appendNameLine = [&] {
        if (!name.empty())
            out.append(1, '"').append(name).append("\" = ");
        out.append(ctx.nameLineField(command)).append(1, '\n');
    };
    if (!full) {
        if (!library && !name.empty() && !inLibrary(name, sc, 0) && !only1314) {
            appendNameLine();
            out += "   ..\n";
        }
        return;
    }
    appendNameLine();
    if (linked)
        out += "   LIBRARY-ENTRY \"" + entry + "\"\n";
    const int like = comp.liked();
    if (like > 0 && ctx.referenceOfSymbol(sc, t.component(like).nameSymbol()) == like)
        out += "   LIKE = \"" + t.componentName(sc, like) + "\"\n";
    ValueFilter filter;
    filter.library = !linked;
    filter.user = true;
    filter.computed = ctx.writeComputed;
    appendKeywordText(out, plan, ref, filter, ctx.problems);
}

// ---------------------------------------------------------------- context

bool TextContext::isReferenced(int symbol)
{
    if (!referencesFound) {
        referencesFound = true;
        const auto& t = tables();
        referencedSymbols.assign(static_cast<std::size_t>(std::max(0, t.symbolCount())) + 1, 0);
        const auto found = [&](Word value) {
            if (value <= 0 || t.isMarker(value))
                return;
            if (value < static_cast<Word>(referencedSymbols.size()))
                referencedSymbols[static_cast<std::size_t>(value)] = 1;
            else
                referencedOther.insert(value);
        };
        for (int c = 1; c <= t.commandCount(); ++c) {
            if (t.storageCommand(c) != c)
                continue;
            std::vector<Element> elements;
            const StatusView statuses(t);
            for (const int ref : componentsOf(c)) {
                const KeywordPlan& plan = planOf(c, ref);
                const std::int32_t block = t.blockOf(c, ref);
                for (const std::size_t i : plan.symbolic) {
                    const KeywordPlan::Entry& entry = plan.entries[i];
                    if (!isList(entry.type) && !entry.fillsFromReference) {
                        // Single values: only those whose status holds something are read.
                        if (!entry.readable || block <= 0)
                            continue;
                        for (int e = 0; e < entry.elements; ++e) {
                            const std::int64_t pos = block + entry.offset + e;
                            if (statuses.statusAt(pos, plan.valueDistance) == 0)
                                continue;
                            // The status lies inside with its value: the
                            // value as a read gives it.
                            Word value = 0;
                            if (plan.plainValues)
                                value = statuses.wordInside(pos + plan.valueDistance);
                            else if (t.readAt(plan.command, pos, plan.valueDistance, value) == 0)
                                continue;
                            found(value);
                        }
                        continue;
                    }
                    readElements(t, statuses, plan, entry, ref, block, elements);
                    for (const Element& el : elements)
                        if (el.status != 0)
                            found(el.value);
                }
            }
        }
    }
    if (symbol > 0 && symbol < static_cast<int>(referencedSymbols.size()))
        return referencedSymbols[static_cast<std::size_t>(symbol)] != 0;
    return referencedOther.contains(symbol);
}

const KeywordPlan& TextContext::planOf(int command, int ref)
{
    // A command whose keyword rows do not repeat per type has one plan for
    // all its components.
    if (const auto one = planOfCommand.find(command); one != planOfCommand.end())
        return *one->second;
    const auto& t = tables();
    const int sc = t.storageCommand(command);
    const int set = keywordSetIndex(sc, ref);
    auto [it, added] = plans.try_emplace(std::int64_t{sc} << 32 | static_cast<std::uint32_t>(set));
    if (added)
        it->second = planOfSet(sc, set);
    if (const auto rec = t.command(sc); !rec.valid() || !rec.rowsRepeatPerType())
        planOfCommand.emplace(command, &it->second);
    return it->second;
}

const std::string& TextContext::nameLineField(int command)
{
    auto [it, added] = nameLineFields.try_emplace(command);
    if (added)
        it->second = commandField(command, true);
    return it->second;
}

int TextContext::referenceOfSymbol(int command, int symbol)
{
    if (symbol <= 0)
        return 0;
    auto [it, added] = symbolRefs.try_emplace(command);
    if (added) {
        const auto& t = tables();
        // The first component of a name, as the scan of modax::referenceOfSymbol finds it.
        for (const int ref : componentsOf(command))
            it->second.try_emplace(static_cast<int>(t.component(ref).nameSymbol()), ref);
    }
    const auto found = it->second.find(symbol);
    return found == it->second.end() ? 0 : found->second;
}

bool TextContext::hasChildren(int ref)
{
    if (!parents) {
        parents.emplace();
        const auto& t = tables();
        // A command without named components has no rows: its one
        // reference is the position of its values, and it has no parent.
        for (int c = 1; c <= t.commandCount(); ++c)
            if (t.storageCommand(c) == c && t.command(c).kindCode() != 0)
                for (const int r : componentsOf(c))
                    if (const auto row = t.component(r); row.valid() && row.parent() != 0)
                        parents->insert(std::abs(static_cast<int>(row.parent())));
    }
    return parents->contains(ref);
}

} // namespace modax

void Modax_SetExpressionTextSource(ModaxExpressionSource source) { modax::expressionSource() = source; }
