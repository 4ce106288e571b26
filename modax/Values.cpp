// Keyword values by database ID, their data status and display texts.
#include "bdl/BDLKeys.h"
#include "modax/BdlText.h"
#include "modax/KeywordTypes.h"
#include "modax/Library.h"
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using modax::tables;
using modax::Word;

// Turns a database ID and a component reference into a keyword's value, data status or display
// text. targetOf splits the ID into command, keyword and element and resolves the reference;
// readWord then fetches one value word, with status 0 meaning nothing was read. The retrieval
// functions interpret that word by the group of its keyword type and report marker words as
// reserved. Results come from the tables as they stand at the call, apart from the component name
// kept in the shared context.
struct UnitsLabel
{
    const char* english;
    const char* metric;
};
// The order of the entries matters: a units index is a one-based position in this table, so an
// entry inserted in the middle would shift the labels after it.
constexpr UnitsLabel kUnitsLabels[] = {
#include "modax/UnitsLabels.inc"
};
constexpr int kUnitsCount = static_cast<int>(sizeof kUnitsLabels / sizeof kUnitsLabels[0]);

enum class Group { Numeric, Symbolic, Literal, Option, Other };

// The numeric and symbolic tests run first, so the switch sees just the types that both reject.
// The retrieval functions give Option and Other no value of their own; both end in their default
// branches.
Group groupOf(int type)
{
    if (modax::isNumericType(type))
        return Group::Numeric;
    if (modax::isSymbolicType(type))
        return Group::Symbolic;
    switch (type) {
    case 4:
        return Group::Literal;
    case 20:
        return Group::Option;
    default:
        return Group::Other;
    }
}

// A resolved database ID. ref is the component index the tables use, not the reference the caller
// passed.
struct Target
{
    int command = 0;
    int keyword = 0;
    int element = 0;
    int ref = 0;
};

Target targetOf(long id, int reference)
{
    Target t;
    t.command = Modax_DBIDToCommand(id);
    t.keyword = Modax_DBIDToKeyword(id);
    t.element = Modax_DBIDToArray(id, 0);
    t.ref = tables().reference(t.command, reference);
    return t;
}

// Reads a value word; the status, 0 when it was not read.
int readWord(const Target& t, Word& value) { return tables().read(t.command, t.keyword, t.ref, t.element, value); }

// A space sized by its WIDTH and DEPTH has an AREA and a VOLUME that follow
// from them (and its HEIGHT) without being given: shown as computed values.
// False when the keyword is no such value or what it follows from is not a
// number.
bool derivedSpaceValue(const Target& t, float& value)
{
    const auto& tab = tables();
    // The storage command is compared, so a command stored as SPACE qualifies too.
    if (tab.storageCommand(t.command) != bdl::Cmd::SPACE || t.element != 0)
        return false;
    const int position = tab.keyword(t.keyword).position();
    if (position != bdl::Pos::SPACE::AREA && position != bdl::Pos::SPACE::VOLUME)
        return false;
    // Looks through the component's own keyword set for the wanted position and reads its first
    // element. An unset value, a marker or a number that is not finite counts as no number.
    const auto number = [&](int wanted, float& out) {
        for (const int k : modax::keywordSetOf(t.command, t.ref)) {
            if (tab.keyword(k).position() != wanted)
                continue;
            Word w = 0;
            if (tab.read(t.command, k, t.ref, 0, w) == 0 || tab.isMarker(w))
                return false;
            out = modax::asFloat(w);
            return std::isfinite(out);
        }
        return false;
    };
    float area = 0, width = 0, depth = 0, height = 0;
    // An AREA that was given wins over WIDTH times DEPTH. With WIDTH 20, DEPTH 10 and HEIGHT 9 and
    // no AREA, the area is 200 and the volume 1800; with an AREA of 150 the volume is 1350.
    if (!number(bdl::Pos::SPACE::AREA, area)) {
        if (!number(bdl::Pos::SPACE::WIDTH, width) || !number(bdl::Pos::SPACE::DEPTH, depth))
            return false;
        area = width * depth;
    }
    if (position == bdl::Pos::SPACE::AREA) {
        value = area;
        return true;
    }
    if (!number(bdl::Pos::SPACE::HEIGHT, height))
        return false;
    value = area * height;
    return true;
}

// PARAMETER rows follow the command's components in order.
std::optional<bdlkey::RowView<const Word>> parameterRow(const Target& t)
{
    const auto& tab = tables();
    const auto* block = tab.block();
    const auto cmd = tab.command(t.command);
    if (!block || !block->paramTable || !cmd.valid() || t.ref < cmd.firstComponent())
        return std::nullopt;
    // Rows count from 1. If the first component is 40, ref 42 is row 3, and its 17 words start at
    // offset 2 + 2 * 17 = 36, past the two words ahead of the rows. The first word of the table
    // bounds the row number.
    const int row = t.ref - cmd.firstComponent() + 1;
    if (row > block->paramTable[0])
        return std::nullopt;
    return bdlkey::RowView<const Word>(std::span<const Word>(block->paramTable + 2 + std::size_t(row - 1) * 17, 17));
}

} // namespace

// Declared here because readTyped needs it before its definition below.
extern "C" int BDLExpGetKeywordType(int keyword);

namespace {

// Reads the value word of an ID; resolves a keyword type below 0 and sets the
// reserved flag when the value was read. The data status, 0 when not read.
int readTyped(long id, int reference, int& keywordType, Word& w, int& reserved)
{
    const Target t = targetOf(id, reference);
    if (keywordType < 0)
        keywordType = BDLExpGetKeywordType(t.keyword);
    const int status = readWord(t, w);
    if (status != 0)
        reserved = tables().isMarker(w) ? 1 : 0;
    return status;
}

} // namespace

extern "C" {

// An unknown keyword gives type 0.
int BDLExpGetKeywordType(int keyword)
{
    const auto key = tables().keyword(keyword);
    return key.valid() ? key.valueType() : 0;
}

int Modax_GetReferenceIndex(int command, int reference) { return tables().reference(command, reference); }

// The pointer refers to a string in the shared context that the next successful call overwrites,
// so copy the name before asking for another. Null when the reference resolves to no component.
const char* Modax_GetComponentName(int command, int reference)
{
    std::string& name = modax::context().componentName;
    const int ref = tables().reference(command, reference);
    if (ref <= 0)
        return nullptr;
    name = tables().componentName(command, ref);
    return name.c_str();
}

// A value that could not be read gives 0 here, while Modax_DataUndefinedOrReserved gives 1 for it.
int Modax_IsBDLReservedValue(long id, int reference)
{
    Word value = 0;
    return readWord(targetOf(id, reference), value) != 0 && tables().isMarker(value) ? 1 : 0;
}

int Modax_RetrieveDerivedFloat(long id, float& value, int reference)
{
    const Target t = targetOf(id, reference);
    Word w = 0;
    const int status = readWord(t, w);
    // A real value that was given is never replaced by a computed one; an unset value or a marker
    // lets the computation go ahead.
    if (status != 0 && !tables().isMarker(w))
        return 0;
    // The status reported for a computed value, which callers can tell from a status read from the
    // tables.
    constexpr int kComputed = 11;
    return derivedSpaceValue(t, value) ? kComputed : 0;
}

// When the status is 0, value is left as it was. A nonzero status does not promise a number: a
// literal or option keyword returns its status with value 0.
int Modax_RetrieveFloat(long id, float& value, int& reserved, int reference, int keywordType)
{
    Word w = 0;
    const int status = readTyped(id, reference, keywordType, w, reserved);
    if (status == 0)
        return 0;
    switch (groupOf(keywordType)) {
    case Group::Numeric:
        // A marker word is converted like any other, so check reserved before using the number.
        value = modax::asFloat(w);
        break;
    case Group::Symbolic: {
        const auto sym = tables().symbol(w);
        // A symbol is given as its ordinal, and as 0 when it is reserved or not a valid symbol.
        value = !reserved && sym.valid() ? static_cast<float>(sym.ordinal()) : 0.0f;
        break;
    }
    default:
        value = 0.0f;
        break;
    }
    return status;
}

int Modax_RetrieveLong(long id, long& value, int& reserved, int reference, int keywordType, int rawIndex)
{
    Word w = 0;
    const int status = readTyped(id, reference, keywordType, w, reserved);
    if (status == 0)
        return 0;
    switch (groupOf(keywordType)) {
    case Group::Numeric:
        // Cuts toward zero: 3.9 becomes 3 and -3.9 becomes -3.
        value = static_cast<long>(std::trunc(modax::asFloat(w)));
        break;
    case Group::Symbolic: {
        const auto sym = tables().symbol(w);
        // rawIndex asks for the symbol index itself in place of the ordinal. The reserved test
        // comes first, so a marker is never handed out as an index.
        value = reserved ? 0 : rawIndex ? w : sym.valid() ? sym.ordinal() : 0;
        break;
    }
    default:
        value = 0;
        break;
    }
    return status;
}

int Modax_RetrieveLiteral(long id, char* text, int& reserved, int reference, int keywordType)
{
    const Target t = targetOf(id, reference);
    text[0] = '\0';
    // A name is not read through readWord. The last three digits of the ID choose the component's
    // name or, for 8, the command's; a name found reports status 5, an empty one 0. This branch
    // does not touch reserved.
    if (t.keyword == kModaxNameKeyword) {
        const int part = static_cast<int>(id % 1000L);
        std::string s;
        if (part == 0 || part == 2 || part == kModaxWholeKeyword)
            s = t.ref > 0 ? tables().componentName(t.command, t.ref) : std::string();
        else if (part == 8 && tables().command(t.command).valid())
            s = modax::unpackName(tables().command(t.command).name());
        std::strcpy(text, s.c_str());
        return s.empty() ? 0 : 5;
    }
    if (keywordType < 0)
        keywordType = BDLExpGetKeywordType(t.keyword);
    if (groupOf(keywordType) != Group::Literal)
        return 0;
    const auto key = tables().keyword(t.keyword);
    Word w = 0;
    const int status = readWord(t, w);
    if (status == 0)
        return 0;
    reserved = tables().isMarker(w) ? 1 : 0;
    // The status is still returned for a marker, with text left empty.
    if (reserved)
        return status;
    // The value words lie a fixed distance after the status words, a distance that depends on the
    // command. Adding it to the status position gives the first text word. A keyword with 8 text
    // words yields up to 32 characters; one with 0 still reads one word.
    const int pos = static_cast<int>(tables().statusPosition(t.command, t.keyword, t.ref, t.element));
    const int length = tables().valueDistance(t.command);
    // The text fills its words four characters each, blank-filled.
    std::vector<Word> words;
    for (int i = 0; i < std::max(1, key.textWords()); ++i)
        if (const auto word = tables().word(pos + length + i))
            words.push_back(*word);
    std::string s = modax::unpackName(words);
    std::strcpy(text, s.c_str());
    return status;
}

int Modax_GetDataStatus(long id, int reference)
{
    Word w = 0;
    return readWord(targetOf(id, reference), w);
}

// An unset value and a marker both give 1, so 0 means a real value is present.
int Modax_DataUndefinedOrReserved(long id, int reference)
{
    Word w = 0;
    if (readWord(targetOf(id, reference), w) == 0)
        return 1;
    return tables().isMarker(w) ? 1 : 0;
}

} // extern "C"

int Modax_SetUnitsString(int unitsIndex, std::string& text, int unitsType)
{
    text.clear();
    if (unitsIndex < 1 || unitsIndex > kUnitsCount)
        return 0;
    // A negative unitsType takes the unit system from the loaded block, or 0 without one. Just 1
    // selects the metric label; any other number gives the English one.
    if (unitsType < 0) {
        const auto* block = tables().block();
        unitsType = block && block->unitSystem ? block->unitSystem[0] : 0;
    }
    const UnitsLabel& l = kUnitsLabels[unitsIndex - 1];
    text = unitsType == 1 ? l.metric : l.english;
    return 1;
}

// Returns 1 when text holds something to show and 0 when it holds the default text. Units labels
// and PARAMETER values are handled first, since neither is read by keyword type; the rest goes by
// group.
int Modax_RetrieveStringAndStatus(long id, std::string& text, int& status, int& reserved, int keywordType, bool group,
    int decimals, int ignored, int reference, bool bySymbolName, const char* defaultText)
{
    text.clear();
    status = 0;
    reserved = 0;
    const Target t = targetOf(id, reference);
    // Leaves status and reserved as they are, so after a 0 the caller can still tell a reserved
    // value from an unset one.
    const auto fallback = [&] {
        text = defaultText ? defaultText : "";
        return 0;
    };
    if (t.keyword == kModaxUnitsKeyword)
        return Modax_SetUnitsString(static_cast<int>(id % 1000L), text, -1) ? 1 : fallback();
    if (t.command == kModaxParameterCommand && t.keyword == kModaxParamValueKeyword) {
        const auto row = parameterRow(t);
        if (!row)
            return fallback();
        const Word kind = row->word(9);
        const Word number = row->word(10);
        reserved = tables().isMarker(number) ? 1 : 0;
        // The kind word decides how the row is read: 0 is text packed in seven words, 1 is a
        // number. Any other kind shows as "unknown", yet still returns 1 with status 5.
        if (kind == 0)
            text = modax::unpackName(row->words().subspan(9, 7));
        else if (kind == 1)
            Modax_FloatToString(text, modax::asFloat(number), decimals < 1 ? 0 : decimals, group);
        else
            text = "unknown";
        status = 5;
        return 1;
    }
    if (keywordType < 0)
        keywordType = BDLExpGetKeywordType(t.keyword);
    Word w = 0;
    switch (groupOf(keywordType)) {
    case Group::Numeric: {
        status = readWord(t, w);
        reserved = status != 0 && tables().isMarker(w) ? 1 : 0;
        // Must come before the fallback below, or a SPACE without a given AREA would show the
        // default text. The second call fetches the computed status, 11, and reserved is cleared
        // because the text now shows a real number.
        if (float derived = 0; (status == 0 || reserved) && Modax_RetrieveDerivedFloat(id, derived, reference) != 0) {
            status = Modax_RetrieveDerivedFloat(id, derived, reference);
            reserved = 0;
            Modax_FloatToString(text, derived, decimals < 1 ? 0 : decimals, group);
            return 1;
        }
        if (status == 0 || reserved)
            return fallback();
        const float value = modax::asFloat(w);
        // Decimals of -1 and -2 are not precisions: they show the value as seconds since the epoch
        // in local time, -1 as time and date, -2 as a short date. Zero or less shows "undefined"
        // and still counts as a text, so the default is not used.
        if (decimals == -1 || decimals == -2) {
            if (value <= 0) {
                text = "undefined";
                return 1;
            }
            const std::time_t seconds = static_cast<std::time_t>(value);
            std::tm local{};
            localtime_r(&seconds, &local);
            char buf[31];
            std::strftime(buf, sizeof buf, decimals == -1 ? "%H:%M, %a, %b %d, %Y" : "%m/%d/%y", &local);
            text = buf;
            return 1;
        }
        // Other negative decimals, such as -3, are treated as 0.
        Modax_FloatToString(text, value, decimals < 1 ? 0 : decimals, group);
        return 1;
    }
    case Group::Symbolic: {
        status = readWord(t, w);
        if (status == 0)
            return fallback();
        reserved = tables().isMarker(w) ? 1 : 0;
        // Symbol indexes start at 1, so a word of 0 or less names nothing.
        if (reserved || w <= 0)
            return fallback();
        // Without the symbol tables of each symbol type, the name of the symbol.
        text = tables().symbolName(w);
        return text.empty() ? fallback() : 1;
    }
    case Group::Literal: {
        char buf[512];
        status = Modax_RetrieveLiteral(id, buf, reserved, reference, keywordType);
        // A name keyword with an empty name also ends here, since Modax_RetrieveLiteral reports
        // status 0 for it.
        if (status == 0 || reserved)
            return fallback();
        text = buf;
        return 1;
    }
    default:
        return fallback();
    }
}

// Appends COMMAND:KEYWORD to what text already holds, for example "WINDOW:WIDTH" for a plain
// single value. An unknown command appends nothing.
void Modax_AppendComKeyString(long id, std::string& text)
{
    const int command = Modax_DBIDToCommand(id);
    const auto cmd = tables().command(command);
    if (!cmd.valid())
        return;
    std::string name = modax::unpackName(cmd.name());
    // Names are cut at their first blank; without one, find returns npos and substr keeps the
    // whole name.
    text += name.substr(0, name.find(' ')) + ":";
    const int keyword = Modax_DBIDToKeyword(id);
    // The name, parent and parameter keywords are settled before the check below, which rejects
    // keywords beyond kModaxLastKeywordOffset.
    if (keyword == kModaxNameKeyword) {
        text += "NAME";
        return;
    }
    if (keyword == kModaxParentKeyword) {
        text += "PARENT";
        return;
    }
    if (command == kModaxParameterCommand &&
        (keyword == kModaxParamTypeKeyword || keyword == kModaxParamValueKeyword)) {
        text += keyword == kModaxParamTypeKeyword ? "TYPE" : "VALUE";
        return;
    }
    // A keyword of another command ends the text after the colon, as in "WINDOW:".
    if (keyword > kModaxLastKeywordOffset || tables().commandOfKeyword(keyword) != command)
        return;
    const auto key = tables().keyword(keyword);
    std::string kname = modax::unpackName(key.name()).substr(0, 16);
    text += kname.substr(0, kname.find(' '));
    const int element = Modax_DBIDToArray(id, 0);
    // Elements count from 0 in the ID but from 1 in the text, so element 2 reads "[3]". The first
    // element gets "[1]" too when the keyword holds several values or its type is above 10.
    if (element > 0 || key.valueCount() > 1 || key.valueType() > 10)
        text += "[" + std::to_string(element + 1) + "]";
}

// Raw access, forwarded to the component model.
extern "C" {

int BDLRetrieveData(int command, int keyword, void* buffer, int reference, int element, int s1, int s2, int s3, int s4,
    int s5, int mode)
{
    return TamselRetrieveData(command, keyword, buffer, reference, element, s1, s2, s3, s4, s5, mode);
}

int BDLRetrieveDefault(int command, int keyword, void* buffer, int reference, int element, int s1, int s2)
{
    return TamselRetrieveDefault(command, keyword, buffer, reference, element, s1, s2);
}

// The element follows s1 and s2 here, while the two retrieve functions take it ahead of them; all
// are plain ints, so a swapped order would compile.
int BDLSetData(int command, int keyword, const void* value, int reference, int s1, int s2, int element, int status,
    int f1, int f2, int f3, int f4, int f5, int f6, int f7)
{
    return TamselSetData(command, keyword, value, reference, s1, s2, element, status, f1, f2, f3, f4, f5, f6, f7);
}

int Modax_RecalcGeometryObject(int type, int reference, int flag)
{
    return BDLRecalcGeometryObject(type, reference, flag);
}

int Modax_RestoreDefault(long id, int selector, int reference)
{
    const Target t = targetOf(id, reference);
    const float reservedValue = kModaxReservedValue;
    // An ID for the whole keyword passes element -1 in place of a single element.
    const int element = static_cast<int>(id % 1000L) == kModaxWholeKeyword ? -1 : t.element;
    // ref is tested first, so nothing is written when the reference resolves to no component. The
    // reserved value goes in with status 0.
    return t.ref > 0 &&
            BDLSetData(t.command, t.keyword, &reservedValue, t.ref, 0, selector, element, 0, 0, 0, 0, 0, 0, 0, 0) != 0
        ? 1
        : 0;
}

// command is the kind of component to search, not the command of the ID. The value word is the
// symbol index of a name, so the search compares it with each component's name symbol and returns
// the first match, or 0.
int Modax_RetrieveAssignedComponentRef(long id, int command, int reference, int keywordType)
{
    if (command <= 0)
        return 0;
    const Target t = targetOf(id, reference);
    if (keywordType < 0)
        keywordType = BDLExpGetKeywordType(t.keyword);
    Word w = 0;
    if (groupOf(keywordType) != Group::Symbolic || readWord(t, w) == 0 || w <= 0 || tables().isMarker(w))
        return 0;
    // The count comes from the storage command, while reference turns each position from 0 into a
    // component index.
    for (int i = 0; i < tables().command(tables().storageCommand(command)).componentCount(); ++i) {
        const int ref = tables().reference(command, i);
        if (tables().component(ref).nameSymbol() == w)
            return ref;
    }
    return 0;
}

// Gives 0 when the value is accepted or not checked, and writes limit just when a bound is broken.
// The bounds themselves are accepted.
int Modax_RangeCheck(int keyword, float value, float& limit)
{
    const auto key = tables().keyword(keyword);
    if (!key.valid() || groupOf(key.valueType()) != Group::Numeric)
        return 0;
    const float low = modax::asFloat(key.minimum());
    const float high = modax::asFloat(key.maximum());
    // Two limits that both round up to 0 mean no range, so 0 to 0 is not checked, nor is -0.5 to
    // 0. A range of 0 to 0.5 is, as 0.5 rounds up to 1.
    if (std::ceil(low) == 0 && std::ceil(high) == 0)
        return 0;
    // Type 1 keywords use codes 3 and 4 in place of 1 and 2. With limits 0 and 100, a value of 120
    // sets limit to 100 and returns 4 for type 1, otherwise 2.
    const bool plain = key.valueType() == 1;
    if (value < low) {
        limit = low;
        return plain ? 3 : 1;
    }
    if (value > high) {
        limit = high;
        return plain ? 4 : 2;
    }
    return 0;
}

} // extern "C"
