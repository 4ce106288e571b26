#include "control/Tokenizer.h"

#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Pending.h"
#include "control/Storage.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

const Word kTerminatorWord = packWord("..");
constexpr std::int32_t kWordMax = 32;
constexpr std::int32_t kLiteralMax = 80;

char at(const CardState& c, std::int32_t p)
{
    return p >= 1 && p <= kCardColumns ? c.kard[static_cast<std::size_t>(p)] : ' ';
}

bool endsWord(char ch)
{
    return ch == ',' || ch == '=' || ch == ' ' || ch == '(' || ch == ')' || ch == '[' || ch == ']' || ch == kTab;
}

// Number syntax of one run of characters; the run ends at its end (the blank at LAST).
bool parseNumber(std::string_view s, float& value)
{
    value = 0.0f;
    float sign = 1.0f, scale = 1.0f;
    bool point = false, exponent = false;
    int expValue = 0, expSign = 1;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        sign = -1.0f;
        ++i;
    }
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            const int d = ch - '0';
            if (exponent)
                expValue = expValue < 100000 ? expValue * 10 + d : expValue;
            else if (!point)
                value = value * 10.0f + static_cast<float>(d);
            else {
                scale = scale * 0.1f;
                value = value + static_cast<float>(d) * scale;
            }
        } else if (ch == '.' && !point && !exponent) {
            point = true;
        } else if ((ch == 'E' || ch == 'e') && !exponent && value != 0.0f) {
            exponent = true;
            if (i + 1 < s.size() && s[i + 1] == '-') {
                expSign = -1;
                ++i;
            } else if (i + 1 < s.size() && s[i + 1] == '+') {
                ++i;
            }
        } else {
            return false; // a blank or tab before the end fails too
        }
    }
    if (expValue != 0)
        value = sign * value * std::pow(10.0f, static_cast<float>(expSign * expValue));
    else
        value = sign * value;
    return true;
}

} // namespace

std::string tokenString(const ParsekContext& ctx) { return unpackTrimmed(ctx.card.tokenWords); }

std::string tokuString(const ParsekContext& ctx) { return unpackTrimmed(ctx.card.toku); }

bool tokuIs(const ParsekContext& ctx, std::string_view word)
{
    std::string w(word.substr(0, std::min<std::size_t>(word.size(), 16)));
    w.resize(16, ' ');
    return unpackText(ctx.card.toku, 16) == w;
}

void GETTOKEN(ParsekContext& ctx)
{
    auto& c = ctx.card;
    if (c.pushBack != 0) {
        c.pushBack = 0;
        c.endCmd = c.tokenWords[0] == kTerminatorWord;
        return;
    }
    for (;;) {
        // Separators, comments and card ends before the token.
        for (;;) {
            while (c.pos <= c.last && (at(c, c.pos) == ' ' || at(c, c.pos) == kTab || at(c, c.pos) == '='))
                ++c.pos;
            if (c.pos > c.last) {
                NEXTCARD(ctx);
                continue;
            }
            c.tokenStart = c.pos;
            if (at(c, c.pos) == ',') {
                ++c.pos;
                continue;
            }
            if (at(c, c.pos) == '$') {
                std::int32_t close = c.pos + 1;
                while (close < c.last && at(c, close) != '$')
                    ++close;
                c.pos = close < c.last ? close + 1 : c.last;
                continue;
            }
            break;
        }
        c.delimTok = false;
        c.literal = false;
        const char first = at(c, c.pos);
        bool doubleQuote = false;
        if (first == '(' || first == ')' || first == '[' || first == ']' || first == '{') {
            c.delimTok = true;
            ++c.pos;
        } else if ((first == '*' && at(c, c.pos + 2) != kArgMarker) || first == '"') {
            c.literal = true;
            doubleQuote = first == '"';
            std::int32_t close = c.pos + 1;
            while (close < c.last && at(c, close) != first)
                ++close;
            if (close < c.last) {
                c.pos = close;
            } else {
                c.pos = c.last + 1;
                MACERR(ctx, Msg1::LiteralNotClosed);
            }
        } else {
            ++c.pos;
            while (c.pos <= c.last && !endsWord(at(c, c.pos)))
                ++c.pos;
        }
        c.tokLen = c.pos - c.tokenStart - (c.literal ? 1 : 0);
        const std::int32_t from = c.tokenStart + (c.literal ? 1 : 0);
        c.token.clear();
        for (std::int32_t k = 0; k < c.tokLen; ++k)
            c.token.push_back(charWord(at(c, from + k)));
        if (c.literal)
            ++c.pos;
        c.tokenWords.fill(kBlankWord);
        NAMEPACK(ctx, c.tokenWords, c.tokLen, c.literal ? kLiteralMax : kWordMax);
        c.endCmd = c.tokenWords[0] == kTerminatorWord;
        c.tokenEnd = c.pos;
        const bool plainCopy = c.delimTok || c.endCmd || (c.literal && !doubleQuote);
        if (plainCopy) {
            std::copy_n(c.tokenWords.begin(), kTokuWords, c.toku.begin());
            return;
        }
        std::int32_t next = c.pos;
        while (next < c.last && (at(c, next) == ' ' || at(c, next) == kTab))
            ++next;
        if (at(c, next) == '[' && next < c.last) {
            // No macro is defined while the macro layer is not built: the
            // call names an undefined macro.
            MACERR(ctx, Msg1::UndefinedMacro);
            notBuilt(ctx, "UNDEFMAC/EXPAND (macro call)");
        }
        UPCASE(WordsIn(c.tokenWords.data(), kTokuWords), c.toku, kTokuWords);
        return;
    }
}

void TOKBACK(ParsekContext& ctx) { ctx.card.pushBack += 1; }

float TOKNUM(ParsekContext& ctx, WordsIn characters, std::int32_t length, int report, float& value)
{
    auto& c = ctx.card;
    std::string run;
    if (length >= 0) {
        if (c.last + 3 + length > kCardColumns)
            KARDFULL(ctx);
        run = unpackText(characters, static_cast<std::size_t>(length));
        run.resize(static_cast<std::size_t>(length), ' ');
    } else {
        for (std::int32_t k = c.tokenStart; k < c.pos; ++k)
            run.push_back(at(c, k));
    }
    if (parseNumber(run, value))
        return 1.0f;
    if (report != 0) {
        const std::int32_t savedPos = c.pos;
        c.pos = c.tokenEnd > c.tokenStart ? c.tokenEnd : c.pos;
        MACERR(ctx, Msg1::BadNumberCharacter);
        c.pos = savedPos;
    }
    return 0.0f;
}

float GETNUMBER(ParsekContext& ctx, float& value)
{
    value = 0.0f;
    GETTOKEN(ctx);
    if (ctx.card.endCmd)
        return 0.0f;
    return TOKNUM(ctx, ctx.card.tokenWords, ctx.card.tokLen, 0, value);
}

void SKIPCMD(ParsekContext& ctx)
{
    if (ctx.card.endCmd)
        return;
    DIAGMSG1(ctx, Msg1::SkipToTerminator);
    do
        GETTOKEN(ctx);
    while (!ctx.card.endCmd);
}

} // namespace parsek
