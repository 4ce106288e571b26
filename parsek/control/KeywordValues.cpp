/*
 * Reads the values that follow a keyword in the input and stores them in a component's value
 * arrays. CMDKEYS loops over a command's tokens and calls KEYVALUE, which finds the keyword in its
 * set and picks the reader by type; numbers, symbols and texts all go through ListReader. Values
 * of side types go to the side table, and the arrays then hold a locator. Three arrays of equal
 * length lie in a row: status words, values given, values in force. The token state in
 * ctx.reader.card is shared, so a token read too far must be pushed back.
 */
#include "control/KeywordValues.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Units.h"
#include "common/Calendar.h"
#include "control/CardReader.h"
#include "control/ComponentReaders.h"
#include "control/DefaultFunctions.h"
#include "control/Diagnostics.h"
#include "control/ExprHooks.h"
#include "control/KeywordTables.h"
#include "control/OneBased.h"
#include "control/Pending.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace parsek {

namespace {

// Fields of the request block (0-based words).
constexpr std::size_t requestWord(std::size_t byteOffset) { return byteOffset / sizeof(Word); }
constexpr std::size_t kReqCode = requestWord(offsetof(BDLRequestBlock, requestCode)),
                      kReqKind = requestWord(offsetof(BDLRequestBlock, arg1)),
                      kReqKeyword = requestWord(offsetof(BDLRequestBlock, arg2)),
                      kReqItem = requestWord(offsetof(BDLRequestBlock, arg3)),
                      kReqComponent = requestWord(offsetof(BDLRequestBlock, arg4)),
                      kReqLength = requestWord(offsetof(BDLRequestBlock, arg5)),
                      kReqContext = requestWord(offsetof(BDLRequestBlock, arg6)),
                      kReqText = requestWord(offsetof(BDLRequestBlock, exprText)),
                      kReqErrorCount = requestWord(offsetof(BDLRequestBlock, errorCount));
// Two offsets pin the layout: the text starts at word 10 and the error count is word 1038. If the
// block's fields move, the build stops here.
static_assert(kReqText == 10 && kReqErrorCount == 1038);
constexpr std::int32_t kExprMaxChars = kExprTextBytes;

// The keyword's 16-character name, blank-padded to the 32 characters that
// the long-catalog name fields print.
std::array<Word, kNameWords> keywordName(const ParsekContext& ctx, std::int32_t row)
{
    std::array<Word, kNameWords> name{};
    name.fill(kBlankWord);
    std::copy_n(ctx.ia.span(gridPosition(row), 4).begin(), 4, name.begin());
    return name;
}

bool isNumType(std::int32_t type)
{
    // Types 1, 5 and 6 keep their numbers in the arrays; 11, 15 and 16 are also side types, so
    // theirs go to the side table.
    return type == 1 || type == 5 || type == 6 || type == 11 || type == 15 || type == 16;
}
bool isSymType(std::int32_t type)
{
    // Of these, 12, 13, 18 and 20 are side types as well; 2, 3, 8 and 10 keep their values in the
    // arrays.
    return type == 2 || type == 3 || type == 10 || type == 8 || type == 12 || type == 13 || type == 18 || type == 20;
}

bool takesNoExpressions(std::int32_t kind)
{
    // The two ranges rest on the numeric order of the command codes, so a code moved or inserted
    // between their ends changes what is refused.
    return kind == bdl::Cmd::SPACE_CONDITIONS ||
        (kind >= bdl::Cmd::SYSTEM_CONTROL && kind <= bdl::Cmd::SYSTEM_EQUIPMENT) ||
        (kind >= bdl::Cmd::ZONE_CONTROL && kind <= bdl::Cmd::ZONE_TERMINAL);
}

// The parameter table entry named by the token as typed; 0 when none.
std::int32_t findParameter(const ParsekContext& ctx)
{
    const auto& t = ctx.tables.paramTable;
    // The clamp keeps a count outside the table's size from leading the search past its end.
    const std::int32_t count = std::clamp<std::int32_t>(t[0], 0, kParamCapacity);
    if (count == 0)
        return 0; // the usual case: no parameters
    // Entries start at word 2 of the table, whose first word is the count. The name is compared as
    // typed, which is how PARAMDEF stores it.
    return TABFIND(WordsIn(ctx.reader.card.tokenWords.data(), kNameWords), WordsIn(t.data() + 2, t.size() - 2),
        kParamRowWords, count, NameMatch::Name32);
}

ParamRow<const Word> parameterRow(const ParsekContext& ctx, std::int32_t entry) { return ctx.paramRow(entry); }

// The current token as a number or a numeric parameter; see NUMVALUE.
bool numberFromToken(ParsekContext& ctx, float& value)
{
    // True means the token has been dealt with, not that the value is good. After a wrong
    // parameter type or a bad factor the message is already out, and a false would make
    // storeNumber report it again.
    auto& c = ctx.reader.card;
    value = 0.0f;
    if (c.endCmd)
        return false;
    if (TOKNUM(ctx, c.tokenWords, c.tokLen, 0, value))
        return true;
    const std::int32_t entry = findParameter(ctx);
    if (entry == 0)
        return false;
    const ParamRow<const Word> row = parameterRow(ctx, entry);
    if (row.numeric() != 1) {
        DIAGMSG1(ctx, Msg1::WrongParameterType);
        return true;
    }
    const float parameter = REALVIEW(row.number());
    // The token behind the parameter has to be read to see whether it is TIMES. With a parameter
    // of 2.5, "TIMES 3" gives 7.5; any other token is pushed back and 2.5 stands.
    GETTOKEN(ctx);
    if (tokuIs(ctx, "TIMES")) {
        float factor = 0.0f;
        if (!GETNUMBER(ctx, factor)) {
            DIAGMSG1(ctx, Msg1::BadNumericValue);
            value = factor;
            return true;
        }
        value = parameter * factor;
        return true;
    }
    TOKBACK(ctx);
    value = parameter;
    return true;
}

bool isKeywordOf(const ParsekContext& ctx, const KeywordSet& keys)
{
    if (keys.count <= 0)
        return false;
    return TABFIND(ctx.reader.card.toku, ctx.ia.span(gridPosition(keys.firstRow), kGridRowWords * keys.count),
               kGridRowWords, keys.count, NameMatch::Name16OrAbbreviation) != 0;
}

// Recovery after a list error: skip to ")" or the terminator (left pushed back).
void skipList(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    // The terminator goes back so that the command's reader still finds its end.
    if (c.endCmd) {
        TOKBACK(ctx);
        return;
    }
    DIAGMSG1(ctx, Msg1::SkipToParenthesisOrTerminator);
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd) {
            TOKBACK(ctx);
            return;
        }
        if (c.delimTok && tokuIs(ctx, ")"))
            return;
    }
}

char cardAt(const CardState& c, std::int32_t p)
{
    // Columns count from 1; a position off the card reads as a blank.
    return p >= 1 && p <= kCardColumns ? c.kard[static_cast<std::size_t>(p)] : ' ';
}

enum class ItemForm { Number, Symbol, Text };

// What reading a keyword's values takes of its row, read once a keyword.
struct KeywordFacts
{
    // textWords is used for texts and the bounds for numbers; the other forms ignore them.
    std::int32_t row = 0, type = 0, valueCount = 0, textWords = 0;
    Word minimum = 0, maximum = 0; // a number's bounds
};

KeywordFacts keywordFacts(const ParsekContext& ctx, std::int32_t row)
{
    const KeywordRec kw = keywordAt(ctx, row);
    return {row, kw.valueType(), kw.valueCount(), kw.textWords(), kw.minimum(), kw.maximum()};
}

// The keyword set of the command being read; none outside a command.
KeywordSet currentKeywords(const ParsekContext& ctx)
{
    // Outside a command the empty set makes isKeywordOf answer false.
    if (ctx.reader.current.kind <= 0)
        return {};
    const CommandRec cmd = ctx.command(ctx.reader.current.kind);
    return {cmd.firstKeywordRow(), cmd.keywordsPerSet()};
}

// Reads the items of one keyword. index is the keyword's first position in the arrays. With side
// set, the items go to the free end of the side table and the one status word at index serves for
// all of them; readList adds the list's header afterwards.
struct ListReader
{
    ParsekContext& ctx;
    const KeywordFacts& kw;
    const ValueArrays& arrays;
    std::int32_t index;
    bool demandParens;
    bool side;
    ItemForm form;
    // A number's bounds (both 0: none).
    float lo = 0.0f, hi = 0.0f;

    std::int32_t type() const { return kw.type; }
    std::array<Word, kNameWords> name() const { return keywordName(ctx, kw.row); }

    // Where item n (1-based) goes.
    Word& valueWord(std::int32_t n)
    {
        if (side) {
            // Item n lands n words past next. The side table is told of the word before it is
            // handed out for storing.
            ctx.reader.sideTable.written(static_cast<std::int64_t>(ctx.reader.sideTable.next) + n);
            return OneBased(ctx.reader.sideTable.words)[ctx.reader.sideTable.next + n];
        }
        return ctx.ia[arrays.valuePos(index + n - 1)];
    }
    Word& statusWord(std::int32_t n) { return ctx.ia[arrays.statusPos(side ? index : index + n - 1)]; }

    void setStatus(std::int32_t n, std::int32_t code)
    {
        Word& s = statusWord(n);
        // The code takes up a bit field of the status word; the other bits are kept.
        s = BITSPUT(1, 5, code, s);
    }

    void overLimit(std::int32_t limit)
    {
        const Word l[1] = {limit};
        DIAGMSG2(ctx, side ? Msg2::ListItemsExceedMaximum : Msg2::ListTooLong, l);
        skipList(ctx);
    }

    void checkRange(float v)
    {
        // Bounds of 0 and 0 mean none, while 0 and 10 are real bounds. A value outside them is
        // reported but still stored.
        if (lo == 0.0f && hi == 0.0f)
            return;
        const Word loW[1] = {realWord(lo)}, hiW[1] = {realWord(hi)};
        if (v > hi) {
            if (type() == 1 || type() == 11)
                DIAGMSG2(ctx, Msg2::ValueAboveMaximum, hiW);
            else
                DIAGMSG2(ctx, Msg2::ValueNotBetween, loW, hiW);
        } else if (v < lo) {
            DIAGMSG2(ctx, Msg2::ValueNotBetween, loW, hiW);
        }
    }

    void storeNumber(std::int32_t n)
    {
        float v = 0.0f;
        if (!numberFromToken(ctx, v)) {
            DIAGMSG1(ctx, Msg1::BadNumericValue);
            // The digits before the first bad character, as the number scan left them.
            TOKNUM(ctx, ctx.reader.card.tokenWords, ctx.reader.card.tokLen, 0, v);
            v = std::fabs(v);
        } else {
            // Whole-number types round halves away from zero, 2.5 to 3 and -2.5 to -3. This comes
            // before the range check, so 10.4 against a maximum of 10 passes.
            if (type() == 6 || type() == 16)
                v = v >= 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
            checkRange(v);
        }
        valueWord(n) = realWord(v);
        setStatus(n, kStatusInput);
    }

    void storeSymbol(std::int32_t n)
    {
        const Word v = SYMVALUE(ctx, kw.row);
        valueWord(n) = v;
        setStatus(n, v == kMarkRequired ? kStatusUnresolved : kStatusInput);
    }

    void storeText(std::int32_t n)
    {
        // A text item takes a fixed run of words: with four words an item, item 2 of a keyword at
        // index 7 starts at 11. Words beyond the token's own are filled with blanks.
        const std::int32_t words = std::max(1, kw.textWords);
        for (std::int32_t w = 0; w < words; ++w) {
            ctx.ia[arrays.valuePos(index + (n - 1) * words + w)] =
                static_cast<std::size_t>(w) < ctx.reader.card.tokenWords.size()
                ? ctx.reader.card.tokenWords[static_cast<std::size_t>(w)]
                : kBlankWord;
            ctx.ia[arrays.statusPos(index + (n - 1) * words + w)] =
                BITSPUT(1, 5, kStatusInput, ctx.ia[arrays.statusPos(index + (n - 1) * words + w)]);
        }
    }

    void expression(std::int32_t n)
    {
        const std::int32_t kind = ctx.reader.current.kind;
        // Even a refused expression is read through EXPRTEXT, so that its text is not taken for
        // further items of the list.
        if (takesNoExpressions(kind) || side) {
            DIAGMSG1(ctx, side ? Msg1::ExpressionNotAllowed : Msg1::ExpressionInSubCommand);
            EXPRTEXT(ctx);
            return;
        }
        auto& rb = ctx.tables.requestBlock;
        // EXPRTEXT puts the text itself into this same request block; the words set below tell
        // which keyword, item and component it belongs to.
        const std::int32_t chars = EXPRTEXT(ctx);
        rb[kReqCode] = static_cast<Word>(Request::CompileExpression);
        rb[kReqKind] = kind;
        rb[kReqKeyword] = keywordNumber(ctx, kw.row);
        rb[kReqItem] = n;
        rb[kReqComponent] = ctx.reader.current.component;
        rb[kReqLength] = chars;
        // The reading mode is tested first, so the service mode decides between 4 and 6 when the
        // reading mode is neither 1 nor 2.
        rb[kReqContext] = ctx.reader.current.readingMode == 1 ? 8
            : ctx.reader.current.readingMode == 2             ? 2
            : ctx.reader.current.serviceMode != 0             ? 4
                                                              : 6;
        exprHooks().globalRequest(ctx);
        if (rb[kReqErrorCount] != 0)
            DIAGREPORT(ctx, EngineErrorForm::TextOnly);
    }

    void item(std::int32_t n)
    {
        switch (form) {
        case ItemForm::Number:
            storeNumber(n);
            break;
        case ItemForm::Symbol:
            storeSymbol(n);
            break;
        case ItemForm::Text:
            storeText(n);
            break;
        }
    }

    std::int32_t read()
    {
        auto& c = ctx.reader.card;
        const std::int32_t values = std::max(1, kw.valueCount);
        const std::int32_t textWords = std::max(1, kw.textWords);
        // A side list keeps two words of the free space for its header. A text keyword of 12 words
        // with 4 to an item takes 3 items; the other keywords take as many as their row gives.
        std::int32_t limit =
            side ? ctx.reader.sideTable.free - 2 : (form == ItemForm::Text ? values / textWords : values);
        // With fewer than two free words the difference is negative; a limit of 0 refuses the
        // first item.
        limit = std::max(limit, 0);
        // Texts need a test of their own: 6 words at 4 an item give a limit of 1, yet the keyword
        // still counts as a list.
        const bool listKeyword = side || limit > 1 || (form == ItemForm::Text && values > textWords);
        if (form == ItemForm::Number) {
            lo = REALVIEW(kw.minimum);
            hi = REALVIEW(kw.maximum);
        }

        GETTOKEN(ctx);
        bool listForm = false;
        if (listKeyword && c.delimTok && tokuIs(ctx, "(")) {
            listForm = true;
            GETTOKEN(ctx);
        } else if (listKeyword && demandParens) {
            DIAGMSG1(ctx, Msg1::ListNeedsParentheses);
            skipList(ctx);
            return 0;
        }
        std::int32_t count = 0;
        for (;;) {
            if (c.endCmd) {
                if (listForm)
                    DIAGMSG1(ctx, Msg1::ListNotClosed);
                else
                    DIAGMSG2(ctx, Msg2::InsufficientDataFor, name());
                // The terminator is left for the caller, and the items read so far still count.
                TOKBACK(ctx);
                return count;
            }
            if (listForm && c.delimTok && tokuIs(ctx, ")")) {
                if (count == 0)
                    DIAGMSG1(ctx, Msg1::EmptyList);
                return count;
            }
            if (!listForm && form == ItemForm::Text && c.delimTok && tokuIs(ctx, ")")) {
                DIAGMSG1(ctx, Msg1::InsufficientData);
                return count;
            }
            // Tested before the item is stored, so an item too many does not reach the words
            // behind the keyword's own.
            if (count >= limit) {
                overLimit(limit);
                return count;
            }
            ++count;
            if (tokuIs(ctx, "&D")) {
                if (!listForm) {
                    GETTOKEN(ctx);
                    if (c.endCmd) {
                        DIAGMSG2(ctx, Msg2::InsufficientDataFor, name());
                        TOKBACK(ctx);
                        return count;
                    }
                    float v = 0.0f;
                    if (form == ItemForm::Number && !numberFromToken(ctx, v))
                        DIAGMSG1(ctx, Msg1::BadNumericValue);
                    overLimit(count);
                    return count;
                }
                // In a list "&D" holds a place: it is counted but writes neither value nor status,
                // so in (1, &D, 3) the last number goes to the third word.
                GETTOKEN(ctx);
                continue;
            }
            // An opening brace starts an expression for numbers and symbols; in a text it is an
            // ordinary item.
            if (c.delimTok && tokuIs(ctx, "{") && form != ItemForm::Text)
                expression(count);
            else
                item(count);
            if (!listForm) {
                // A keyword of one value stops here without reading a further token.
                if (!listKeyword)
                    return count;
                GETTOKEN(ctx);
                // After a bare value of a list keyword the next token must end the command or be a
                // keyword of the set. Anything else is taken as a further value given without
                // parentheses.
                if (c.endCmd || isKeywordOf(ctx, currentKeywords(ctx))) {
                    TOKBACK(ctx);
                    return count;
                }
                TOKBACK(ctx);
                GETTOKEN(ctx);
                DIAGMSG1(ctx, Msg1::ListNeedsParentheses);
                skipList(ctx);
                return count;
            }
            GETTOKEN(ctx);
        }
    }
};

std::int32_t readList(ParsekContext& ctx, const KeywordFacts& kw, const ValueArrays& arrays, std::int32_t index,
    bool demandParens, bool side, ItemForm form)
{
    ListReader reader{ctx, kw, arrays, index, demandParens, side, form};
    const std::int32_t count = reader.read();
    if (side && count > 0) {
        auto& st = ctx.reader.sideTable;
        std::int32_t locator = 0;
        st.written(static_cast<std::int64_t>(st.next) + count + 2); // the header and the moved items
        if (LISTHEAD(WordsOut(st.words), st.next, count, count, locator, 1)) {
            ctx.ia[arrays.valuePos(index)] = locator;
            // Three items use five words, two of them for the header. When LISTHEAD returns false
            // nothing moves on, so the next list reuses the same words and the arrays get no
            // locator.
            st.next += count + 2;
            st.free -= count + 2;
        }
    }
    return count;
}

} // namespace

std::int32_t TABFIND(WordsIn name, WordsIn table, int stride, int count, NameMatch match)
{
    if (count <= 0 || stride <= 0 || name.size() < 4)
        return 0;
    // Name32 compares eight words, the other modes four.
    const int more = match == NameMatch::Name32 ? 7 : 3;
    if (name.size() < static_cast<std::size_t>(more + 1))
        return 0;
    const auto rec = [&](int r) -> WordsIn {
        // The product is taken in size_t, so it does not overflow an int. A row that would pass
        // the table's end comes back empty and stops the search.
        if (static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) > table.size())
            return {};
        return OneBased(table).record(r, static_cast<std::size_t>(stride));
    };
    for (int r = 1; r <= count; ++r) {
        const WordsIn w = rec(r);
        if (w.size() < static_cast<std::size_t>(more + 1))
            break;
        if (w[0] == name[0] && WORDSEQ(w, name, more + 1))
            return r;
    }
    // Abbreviations are tried after all the full names have failed, so a name wins over an equal
    // abbreviation in an earlier row. A token of more than eight characters cannot be one.
    // KeywordPlan::keywordNamed has to follow the same order, because KEYVALUE uses either search.
    if (match == NameMatch::Name16OrAbbreviation && name[2] == kBlankWord && stride >= 6) {
        for (int r = 1; r <= count; ++r) {
            const WordsIn w = rec(r);
            if (w.empty())
                break;
            const WordsIn abbreviation = KeywordRec(w).abbreviation();
            if (abbreviation[0] == name[0] && abbreviation[1] == name[1])
                return r;
        }
    }
    return 0;
}

std::int32_t keywordIndex(const ParsekContext& ctx, const KeywordSet& keys, std::int32_t keyword)
{
    // Positions count through the default arrays, the index within the set: with the first keyword
    // at 101, one at 105 has index 5.
    return keywordAt(ctx, keys.firstRow + keyword - 1).position() - keywordAt(ctx, keys.firstRow).position() + 1;
}

const KeywordPlan& keywordPlan(const ParsekContext& ctx, const KeywordSet& keys)
{
    // The reference points into the cache and ends when the plans are invalidated, so it must not
    // be held across a change to the keyword rows.
    const KeywordPlan& plan = ctx.caches.keywordPlans.of(ctx, keys.firstRow, keys.count);
    if (plan.firstInvalidRow != 0)
        keywordAt(ctx, plan.firstInvalidRow); // throws
    return plan;
}

std::int32_t valueLength(const ParsekContext& ctx, const KeywordSet& keys)
{
    return keywordPlan(ctx, keys).valueLength;
}

bool NUMVALUE(ParsekContext& ctx, float& value)
{
    // On false the token stays current, so the caller can still look at it.
    GETTOKEN(ctx);
    return numberFromToken(ctx, value);
}

// Looks the name up in a fixed order: parameter, symbol table, built-in list, forward reference. A
// failure reported here returns kMarkRequired, which storeSymbol turns into an unresolved status;
// otherwise the result is a symbol's index or a day's place.
Word SYMVALUE(ParsekContext& ctx, std::int32_t row)
{
    auto& c = ctx.reader.card;
    const KeywordRec kw = keywordAt(ctx, row);
    const std::int32_t type = kw.valueType();
    const std::int32_t refKind = kw.referenceKind();
    const std::int32_t list = kw.builtinList();
    // Code-words compare upper-cased; component names as they were defined,
    // which is as they were written (the command head keeps their case).
    std::array<Word, kNameWords> name{};
    std::copy_n(refKind >= 100 ? c.toku.begin() : c.tokenWords.begin(), kNameWords, name.begin());

    const std::int32_t entry = findParameter(ctx);
    if (entry != 0) {
        const ParamRow<const Word> prow = parameterRow(ctx, entry);
        if (prow.numeric() == 1) {
            DIAGMSG1(ctx, Msg1::NumberInsteadOfSymbol);
            return kMarkRequired;
        }
        // A symbol parameter stands for another name, which replaces the typed one in the symbol
        // lookups below.
        std::copy_n(prow.symbolName().begin(), kNameWords, name.begin());
    }
    const auto undefined = [&] {
        DIAGMSG1(ctx, refKind >= 100 ? Msg1::IllegalCodeword : Msg1::UndefinedSymbol);
        return kMarkRequired;
    };

    std::int32_t symbol = 0;
    if (type != 8) {
        if (type == 2 || type == 12) {
            // Kinds from 100 up are searched within their kind. Below 100 the search is by name
            // alone, and the kind is compared further down so that the message can tell which kind
            // the name has.
            symbol = refKind >= 100 ? SYMFINDK(ctx, name, refKind) : SYMFIND(ctx, name);
        } else {
            float v = 0.0f;
            // A quoted name made of digits ("1000") is a name, not a number.
            if (entry == 0 && !c.literal && TOKNUM(ctx, c.tokenWords, c.tokLen, 0, v)) {
                DIAGMSG1(ctx, Msg1::NumberInsteadOfSymbol);
                return kMarkRequired;
            }
            symbol = SYMFIND(ctx, name);
        }
    }
    if (symbol != 0) {
        const SymbolRow srow = symbolRow(ctx, symbol);
        // Without a defining line the name has been entered but not defined, which types 2 and 12
        // do not accept for kinds below 100.
        if ((type == 2 || type == 12) && srow.kindCode() < 100 && srow.definedLine() == 0)
            return undefined();
        // A positive link is a library entry not yet asked for. Turning it negative queues it
        // once: a later reference sees the negative link and leaves it alone.
        if (srow.libraryLink() > 0) {
            srow.libraryLink() = -srow.libraryLink();
            if (ctx.run.pendingFetchHead == 0 || symbol < ctx.run.pendingFetchHead)
                ctx.run.pendingFetchHead = symbol;
        }
        if ((type == 2 || type == 12) && srow.ordinal() == -888) {
            DIAGMSG2(ctx, Msg2::NotFoundDefaultUsed, srow.name());
            return kMarkRequired;
        }
        if (refKind != 0 && srow.kindCode() != refKind) {
            const Word line[1] = {srow.referencedLine()};
            const auto kindName = KINDNAME(ctx, srow.kindCode());
            DIAGMSG2(ctx, Msg2::ReferencedAsOtherKind, line, kindName);
            return kMarkRequired;
        }
        // The category test applies when both sides name categories. When they share none,
        // codeOrder is called, but the symbol is returned all the same.
        const std::int32_t accepted = kw.acceptedCategories();
        if (accepted != 0 && srow.categories() != 0 && SHARECODE(accepted, srow.categories(), 1024) == 0)
            componentReaders().codeOrder(ctx, srow.name(), accepted);
        return symbol;
    }
    if (list != 0) {
        Word result = kMarkRequired;
        BUILTINCODE(ctx, list, refKind, result);
        if (result != kMarkRequired)
            return result;
    }
    // Types 2 and 8 end here as undefined; for the others the name is handed to SYMFWD as a
    // forward reference.
    if (type == 2 || type == 8)
        return undefined();
    return SYMFWD(ctx, name, refKind, kw.acceptedCategories());
}

std::int32_t EXPRTEXT(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    std::string text;
    bool overflow = false;
    for (;;) {
        // At the card's end a line break goes into the text and the next card is read, so a
        // formula may span cards. The end of the input closes a formula that has no brace.
        if (c.pos >= c.last) {
            if (c.eofSeen)
                break;
            text += "\r\n";
            NEXTCARD(ctx);
            if (c.eofSeen)
                break;
            continue;
        }
        const char ch = cardAt(c, c.pos);
        if (ch == '}') {
            // Steps past the brace so that the next token starts behind it.
            ++c.pos;
            break;
        }
        if (text.size() >= static_cast<std::size_t>(kExprMaxChars)) {
            overflow = true;
            break;
        }
        text.push_back(ch);
        ++c.pos;
    }
    // The line breaks are added without a limit test, so the text can be over the limit here and
    // must be cut to fit the request block.
    if (text.size() > static_cast<std::size_t>(kExprMaxChars))
        text.resize(static_cast<std::size_t>(kExprMaxChars));
    if (overflow) {
        const Word max[1] = {kExprMaxChars};
        DIAGMSG2(ctx, Msg2::ExpressionTooLong, max);
    }
    auto& rb = ctx.tables.requestBlock;
    packText(text, WordsOut(rb.data() + kReqText, kExprMaxChars / 4));
    const auto chars = static_cast<std::int32_t>(text.size());
    rb[kReqLength] = chars;
    return chars;
}

std::int32_t NUMLIST(ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index,
    bool demandParens, bool sideTable)
{
    return readList(ctx, keywordFacts(ctx, keywordRow), arrays, index, demandParens, sideTable, ItemForm::Number);
}

std::int32_t SYMLIST(ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index,
    bool demandParens, bool sideTable)
{
    return readList(ctx, keywordFacts(ctx, keywordRow), arrays, index, demandParens, sideTable, ItemForm::Symbol);
}

namespace {

std::int32_t readText(
    ParsekContext& ctx, const KeywordFacts& kw, const ValueArrays& arrays, std::int32_t index, bool demandParens)
{
    const std::int32_t words = std::max(1, kw.valueCount);
    // All words of the keyword are blanked first, so a short text leaves nothing of an earlier one
    // behind it.
    for (std::int32_t w = 0; w < words; ++w)
        ctx.ia[arrays.valuePos(index + w)] = kBlankWord;
    return readList(ctx, kw, arrays, index, demandParens, false, ItemForm::Text);
}

} // namespace

std::int32_t TEXTLIST(
    ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index, bool demandParens)
{
    return readText(ctx, keywordFacts(ctx, keywordRow), arrays, index, demandParens);
}

// Returns the keyword's number in its set, 0 when the token names none. items stays 0 for formulas
// (type 7) and for types without a reader, so CMDKEYS copies nothing for them.
std::int32_t KEYVALUE(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& arrays, std::int32_t& items)
{
    items = 0;
    auto& c = ctx.reader.card;
    std::int32_t k = 0;
    // The plan of the set when all its rows lie in the work array.
    const KeywordPlan* plan = nullptr;
    if (keys.count > 0) {
        // The plan's index of the rows' names finds what the search of the
        // rows finds; rows outside the work array are left to the search,
        // which reports them.
        const KeywordPlan& kept = ctx.caches.keywordPlans.of(ctx, keys.firstRow, keys.count);
        if (kept.firstInvalidRow == 0) {
            plan = &kept;
            k = kept.keywordNamed(std::span<const Word, 4>(c.toku.data(), 4));
        } else {
            k = TABFIND(c.toku, ctx.ia.span(gridPosition(keys.firstRow), kGridRowWords * keys.count), kGridRowWords,
                keys.count, NameMatch::Name16OrAbbreviation);
        }
    }
    if (k == 0) {
        if (c.tokLen <= 16) {
            // A command word where a keyword should stand means the terminator before it is
            // missing. The word is pushed back to be read as the next command, and endCmd is set
            // by hand so that CMDKEYS ends without an unknown-keyword message.
            for (int cmd = 1; cmd <= std::min(ctx.commandCount(), kMaxCommands); ++cmd) {
                if (WORDSEQ(ctx.commandName(cmd), WordsIn(c.toku.data(), 4), 4)) {
                    DIAGMSG1(ctx, Msg1::MissingTerminator);
                    TOKBACK(ctx);
                    c.endCmd = true;
                    return 0;
                }
            }
        }
        return 0;
    }
    ctx.reader.current.keyword = k;
    const std::int32_t row = keys.firstRow + k - 1;
    // What the plan read of the row; without a plan, the row is read here.
    const PlannedKeyword* planned = plan != nullptr ? &plan->keywords[static_cast<std::size_t>(k - 1)] : nullptr;
    const std::int32_t index = planned != nullptr ? planned->index : keywordIndex(ctx, keys, k);
    if (index < 1 || index > arrays.length)
        return k; // a keyword record that points outside the arrays reads nothing
    const WorkArray& words = ctx.ia; // read only
    // The old word and its status are looked at before the reader writes over them. The messages
    // do not stop the reading.
    const Word before = words[arrays.valuePos(index)];
    if (before != kMarkRequired) {
        const std::int32_t code = BITSGET(1, 5, words[arrays.statusPos(index)]);
        if (code == 5 || code == 6)
            DIAGMSG1(ctx, Msg1::KeywordGivenTwice);
        else if (code == 3 || code == 4)
            DIAGMSG1(ctx, Msg1::LibraryValueReplaced);
    }
    const KeywordFacts kw = planned != nullptr
        ? KeywordFacts{row, planned->type, planned->valueCount, planned->textWords, planned->minimum, planned->maximum}
        : keywordFacts(ctx, row);
    const std::int32_t type = kw.type;
    const bool side = isSideType(type);
    if (side && ctx.reader.current.readingMode != 0)
        DIAGMSG2(ctx, Msg2::NoUserDefault, keywordName(ctx, row));
    if (isNumType(type)) {
        items = readList(ctx, kw, arrays, index, false, side, ItemForm::Number);
    } else if (isSymType(type)) {
        items = readList(ctx, kw, arrays, index, false, side, ItemForm::Symbol);
    } else if (type == 4) {
        items = readText(ctx, kw, arrays, index, false);
    } else if (type == 7) {
        // The value is the work-array position of the compiled formulas.
        ctx.ia[arrays.valuePos(index)] = ctx.ia.nextFree() + 1;
        ctx.ia[arrays.statusPos(index)] = BITSPUT(1, 5, kStatusInput, ctx.ia[arrays.statusPos(index)]);
        GETTOKEN(ctx);
        // The loop tests the current token again after DFTFUNC, so that call must leave the token
        // behind its formula current. The first one that does not begin with OUT- goes back.
        while (!c.endCmd && tokuString(ctx).starts_with("OUT-"))
            DFTFUNC(ctx);
        TOKBACK(ctx);
    } else {
        // A type without a reader stores 0 with status none, and the tokens after the keyword are
        // left unread.
        ctx.ia[arrays.valuePos(index)] = 0;
        ctx.ia[arrays.statusPos(index)] = BITSPUT(1, 5, kStatusNone, ctx.ia[arrays.statusPos(index)]);
    }
    return k;
}

void CMDKEYS(ParsekContext& ctx, int copyFlag, const KeywordSet& keys, const ValueArrays& arrays)
{
    auto& c = ctx.reader.card;
    const KeywordPlan& plan = keywordPlan(ctx, keys);
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd)
            return;
        std::int32_t items = 0;
        const std::int32_t k = KEYVALUE(ctx, keys, arrays, items);
        // With copyFlag set, the values given also go into the third array, arrays.length words
        // further on: with a length of 20, the value at position 305 is copied to 325.
        if (k > 0 && copyFlag > 0 && items > 0) {
            const PlannedKeyword& kw = plan.keywords[static_cast<std::size_t>(k - 1)];
            const std::int32_t index = kw.index;
            // A side type has a single locator to copy, however many items were read.
            const std::int32_t n = isSideType(kw.type) ? 1 : kw.count;
            for (std::int32_t w = 0; w < n && index + w <= plan.valueLength; ++w)
                ctx.ia[arrays.valuePos(index + w) + arrays.length] = ctx.ia[arrays.valuePos(index + w)];
        }
        // This test has to come before the one for k == 0, because KEYVALUE returns 0 with endCmd
        // set when it meets a command word.
        if (c.endCmd)
            return;
        if (k == 0) {
            DIAGMSG1(ctx, Msg1::UnknownKeyword);
            SKIPCMD(ctx);
            return;
        }
    }
}

void RDDATE(ParsekContext& ctx, std::int32_t& month, std::int32_t& day, std::int32_t& error)
{
    static constexpr std::array<std::string_view, 12> kMonths = {
        "JAN ", "FEB ", "MAR ", "APR ", "MAY ", "JUN ", "JUL ", "AUG ", "SEP ", "OCT ", "NOV ", "DEC "};
    auto& c = ctx.reader.card;
    // The error is 3 for the month, 2 for a day that is no number and 1 for a day outside the
    // month. The month comes from the current token, the day from the next.
    error = 0;
    month = 0;
    const std::int32_t entry = findParameter(ctx);
    Word first = c.toku[0];
    if (entry != 0) {
        const ParamRow<const Word> prow = parameterRow(ctx, entry);
        // A numeric parameter gives the month by number, with its fraction cut off; a symbol
        // parameter gives the month's name.
        if (prow.numeric() == 1)
            month = static_cast<std::int32_t>(REALVIEW(prow.number()));
        else
            first = prow.symbolName()[0];
    }
    if (month == 0) {
        // One word of four characters is compared, so JUL matches but JULY does not.
        for (std::size_t m = 0; m < kMonths.size(); ++m)
            if (first == packWord(kMonths[m]))
                month = static_cast<std::int32_t>(m) + 1;
    }
    if (month < 1 || month > 12) {
        DIAGMSG1(ctx, Msg1::InvalidMonth);
        error = 3;
        return;
    }
    float value = 0.0f;
    if (!NUMVALUE(ctx, value)) {
        DIAGMSG1(ctx, Msg1::BadNumericValue);
        error = 2;
        return;
    }
    day = static_cast<std::int32_t>(value);
    // No year is passed, so the limit for February is the same whatever year follows.
    const int length = talvane::common::calendar::daysInMonth(month);
    if (day < 1 || day > length) {
        const Word lo[1] = {realWord(1.0f)}, hi[1] = {realWord(static_cast<float>(length))};
        DIAGMSG2(ctx, Msg2::ValueNotBetween, lo, hi);
        error = 1;
    }
}

DateEnd RDDATEY(
    ParsekContext& ctx, std::int32_t& month, std::int32_t& day, std::int32_t& year, std::int32_t& previousSerial)
{
    auto& c = ctx.reader.card;
    GETTOKEN(ctx);
    if (c.endCmd)
        return DateEnd::AtTerminator;
    std::int32_t error = 0;
    RDDATE(ctx, month, day, error);
    if (error != 0)
        return DateEnd::BadDate;
    float value = 0.0f;
    GETTOKEN(ctx);
    // The year is optional: a token that is no number goes back and year keeps its value from the
    // date before, so a year given once serves for the dates after it.
    if (!c.endCmd && TOKNUM(ctx, c.tokenWords, c.tokLen, 0, value)) {
        year = static_cast<std::int32_t>(value);
        // The years 1901 to 2099 pass; others are reported but still used.
        if (year <= 1900 || year >= 2100) {
            const Word lo[1] = {realWord(1900.0f)}, hi[1] = {realWord(2100.0f)};
            DIAGMSG2(ctx, Msg2::ValueNotBetween, lo, hi);
        }
    } else {
        TOKBACK(ctx);
        if (year == 0)
            DIAGMSG1(ctx, Msg1::YearNotSpecified);
    }
    // The serial orders dates and does not count days. 15 March 2001 gives (24012 + 3) * 32 + 15 =
    // 768495; a day stays below 32, so a later month gives a greater serial.
    const std::int32_t serial = ((year * 12) + month) * 32 + day;
    if (serial < previousSerial)
        DIAGMSG1(ctx, Msg1::DatesOutOfSequence);
    // Kept even when the date was out of sequence, so the next date is compared with this one.
    // Equal dates pass.
    previousSerial = serial;
    // THRU and the terminator are used up here and the result tells the caller so; any other token
    // goes back as the start of the next value.
    GETTOKEN(ctx);
    if (tokuIs(ctx, "THRU"))
        return DateEnd::ThruFollows;
    if (c.endCmd)
        return DateEnd::TerminatorFollows;
    TOKBACK(ctx);
    return DateEnd::ValueFollows;
}

void RDPERIOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    DateEnd result = DateEnd::ValueFollows;
    // Both live across the loop: a year holds for the periods after it, and the start of a period
    // is checked against the end of the one before.
    std::int32_t serial = 0, year = 0;
    bool first = true;
    while (result == DateEnd::ValueFollows || result == DateEnd::ThruFollows) {
        GETTOKEN(ctx);
        if (!tokuIs(ctx, "FROM"))
            TOKBACK(ctx);
        std::int32_t m1 = 0, d1 = 0, m2 = 0, d2 = 0;
        const DateEnd r1 = RDDATEY(ctx, m1, d1, year, serial);
        if (r1 == DateEnd::BadDate) {
            SKIPCMD(ctx);
            return;
        }
        if (r1 == DateEnd::AtTerminator)
            return;
        const std::int32_t y1 = year;
        if (r1 == DateEnd::TerminatorFollows) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            return;
        }
        const DateEnd r2 = RDDATEY(ctx, m2, d2, year, serial);
        if (r2 == DateEnd::BadDate) {
            SKIPCMD(ctx);
            return;
        }
        if (r2 == DateEnd::AtTerminator) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            return;
        }
        const std::int32_t y2 = year;
        std::int32_t comp = component;
        // The first period fills the component passed in; the later ones get a new component
        // without a name.
        if (!first)
            comp = NEWCOMP(ctx, kind, 0);
        first = false;
        // Set before the continue below, since the loop condition reads it.
        result = r2;
        if (y1 != y2)
            DIAGMSG1(ctx, Msg1::RunPeriodOverOneYear);
        ComponentRec rec = componentRec(ctx, comp);
        if (comp <= 0 || !rec.valid())
            continue; // a full kind keeps no further period
        const std::int32_t header = std::max(0, ctx.command(kind).headerWords());
        // Six date words are written below, so the arrays get at least six places even when the
        // table gives fewer.
        const std::int32_t length = std::max(6, ctx.command(kind).valueLength());
        // A header of 4, arrays of 6 and no extra words need 4 + 18 = 22 words.
        const std::int32_t total = header + 3 * length + std::max(0, ctx.command(kind).extraWords());
        // The room is asked for before the block's start is taken and its words are written.
        // nextFree moves on last, once the block is filled and linked to its component.
        STORECHK(ctx, total);
        const std::int32_t block = ctx.ia.nextFree();
        for (std::int32_t i = 1; i <= total; ++i)
            ctx.ia[block + i] = 0;
        const ValueArrays a{block + header, length};
        const std::int32_t dates[6] = {m1, d1, y1, m2, d2, y2};
        for (std::int32_t i = 1; i <= 6; ++i) {
            ctx.ia[a.statusPos(i)] = kStatusInput;
            ctx.ia.setF32(a.valuePos(i), static_cast<float>(dates[i - 1]));
            // The dates also go to the array of values in force, as CMDKEYS does with its copy
            // flag.
            ctx.ia.setF32(a.valuePos(i) + length, static_cast<float>(dates[i - 1]));
        }
        rec.block() = block;
        ctx.ia.setNextFree(block + total);
    }
}

// Settles the TYPE, the first keyword of the set. Even on an error some type is left in the
// arrays, derived from the component's name or the code list, while the result tells what went
// wrong. A command without types returns Read with type 0 and touches nothing.
TypeRead CMDTYPE(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const KeywordSet& keys,
    const ValueArrays& arrays, std::int32_t& type)
{
    TypeRead error = TypeRead::Read;
    type = 0;
    if (ctx.command(kind).typeCount() == 0 || keys.count <= 0)
        return error;
    auto& ia = ctx.ia;
    const std::int32_t thirdPos = arrays.valuePos(1) + arrays.length;
    // The TYPE in force on the component this one was LIKEd from.
    std::int32_t likedType = 0;
    const ComponentRec rec = componentRec(ctx, component);
    const std::int32_t liked = rec.valid() && component > 0 ? rec.liked() : 0;
    if (liked > 0) {
        const ComponentRec lrec = componentRec(ctx, liked);
        if (lrec.valid() && lrec.block() > 0) {
            // The first word of the liked component's third array: a block at 100, a header of 4
            // and a length of 20 give 100 + 4 + 40 + 1 = 145.
            const std::int32_t pos =
                lrec.block() + ctx.command(kind).headerWords() + 2 * ctx.command(kind).valueLength() + 1;
            if (ia.contains(pos) && VALSET(ia[pos]))
                likedType = ia[pos];
        }
    }
    GETTOKEN(ctx);
    if (tokuIs(ctx, "TYPE")) {
        std::int32_t items = 0;
        KEYVALUE(ctx, keys, arrays, items);
        ia[thirdPos] = ia[arrays.valuePos(1)];
        if (items == 0 || !VALSET(ia[arrays.valuePos(1)]))
            error = TypeRead::Unusable;
        else if (liked > 0 && likedType != ia[arrays.valuePos(1)]) {
            DIAGMSG1(ctx, Msg1::TypeDiffersFromLiked);
            error = TypeRead::Unusable;
        }
    } else {
        TOKBACK(ctx);
        if (liked == 0) {
            // A type already standing in the arrays is accepted without a TYPE keyword.
            if (!VALSET(ia[arrays.valuePos(1)])) {
                DIAGMSG1(ctx, Msg1::TypeNotFirstKeyword);
                error = TypeRead::NotFirst;
            }
        } else if (likedType != 0) {
            // Without a TYPE keyword the liked component's type is taken over, as given and as in
            // force.
            ia[arrays.valuePos(1)] = likedType;
            ia[thirdPos] = likedType;
        } else {
            error = TypeRead::Unusable;
        }
    }
    const std::int32_t symbol = rec.valid() && component > 0 ? rec.nameSymbol() : 0;
    if (error != TypeRead::Read) {
        std::int32_t derived = 0, status = kStatusUnresolved;
        if (symbol > 0) {
            std::int32_t a = 0, b = 0, c3 = 0;
            // The name's categories pack up to three symbol codes in base 1024. A single one
            // settles the type; with more, the first is used and the status stays unresolved.
            UNPACK3(symbolAt(ctx, symbol).categories(), 1024, a, b, c3);
            if (a > 0) {
                derived = a;
                status = b == 0 && c3 == 0 ? kStatusInput : kStatusUnresolved;
            }
        }
        if (derived == 0) {
            // Falls back on the first symbol of the TYPE keyword's code list, or on symbol 1 when
            // the table has none of that kind.
            const std::int32_t list = keywordAt(ctx, keys.firstRow).referenceKind();
            derived = 1;
            for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s)
                if (symbolAt(ctx, s).kindCode() == list) {
                    derived = s;
                    break;
                }
        }
        ia[arrays.statusPos(1)] = BITSPUT(1, 5, status, ia[arrays.statusPos(1)]);
        ia[arrays.valuePos(1)] = derived;
        ia[thirdPos] = derived;
    }
    type = ia[arrays.valuePos(1)];
    // The range test guards the symbolAt call. Writing the type into the name's categories narrows
    // them to it, and SYMVALUE compares later references with them.
    if (type >= 1 && type <= ctx.tables.symbolControl[0]) {
        if (symbol > 0)
            symbolRow(ctx, symbol).categories() = type;
        ctx.reader.current.typeCode = symbolAt(ctx, type).ordinal();
    }
    return error;
}

void UNITCONV(
    const ParsekContext& ctx, WordsOut values, bdlkey::UnitDirection direction, std::int32_t unitClass, int count)
{
    // Classes up to 2 and those beyond the table leave the values unchanged; the test also keeps
    // the factor lookup inside the table.
    if (unitClass <= 2 || unitClass > kUnitClasses)
        return;
    const float factor = OneBased(ctx.tables.unitFactors)[unitClass];
    // The count is cut to the span, so a negative or too large one touches nothing outside it.
    const int n = std::clamp<int>(count, 0, static_cast<int>(values.size()));
    for (int i = 0; i < n; ++i) {
        Word& w = values[static_cast<std::size_t>(i)];
        // Words that hold no value are left alone; converting them would turn the marker into a
        // number.
        if (!VALSET(w))
            continue;
        const float v = bdlkey::convertValue(unitClass, factor, REALVIEW(w), direction);
        w = realWord(v);
    }
}

} // namespace parsek
