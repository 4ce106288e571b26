#include "control/Tokenizer.h"

#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Storage.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

const Word kTerminatorWord = packWord("..");
constexpr std::int32_t kWordMax = 32;
constexpr std::int32_t kLiteralMax = 80;

} // namespace

// Number syntax of one run of characters; the run ends at its end (the blank at LAST).
bool parseBdlNumber(std::string_view s, float& value)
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

std::string tokenString(const ParsekContext& ctx) { return unpackTrimmed(ctx.reader.card.tokenWords); }

std::string tokuString(const ParsekContext& ctx) { return unpackTrimmed(ctx.reader.card.toku); }

bool tokuIs(const ParsekContext& ctx, std::string_view word)
{
    // The word's first 16 characters, blank-filled, packed as the token is.
    word = word.substr(0, std::min<std::size_t>(word.size(), 16));
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 4 * i;
        if (ctx.reader.card.toku[i] != (at < word.size() ? packWord(word.substr(at, 4)) : kBlankWord))
            return false;
    }
    return true;
}

void GETTOKEN(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    if (c.pushBack != 0) {
        c.pushBack = 0;
        c.endCmd = c.tokenWords[0] == kTerminatorWord;
        return;
    }
    ctx.macros.nextToken();
    const std::string& text = ctx.macros.tokenText();
    c.token.resize(text.size());
    std::transform(text.begin(), text.end(), c.token.begin(), charWord);
    c.tokenWords.fill(kBlankWord);
    const std::int32_t maximum = c.literal ? kLiteralMax : kWordMax;
    if (c.tokLen <= maximum && c.tokLen == static_cast<std::int32_t>(text.size()))
        packText(text, std::span(c.tokenWords).first((text.size() + 3) / 4)); // as NAMEPACK packs it
    else
        NAMEPACK(ctx, c.tokenWords, c.tokLen, maximum); // cuts the token and says so
    c.endCmd = c.tokenWords[0] == kTerminatorWord;
    if (ctx.macros.wordToken())
        UPCASE(WordsIn(c.tokenWords.data(), kTokuWords), c.toku, kTokuWords);
    else
        std::copy_n(c.tokenWords.begin(), kTokuWords, c.toku.begin());
}

void TOKBACK(ParsekContext& ctx) { ctx.reader.card.pushBack += 1; }

bool TOKNUM(ParsekContext& ctx, WordsIn characters, std::int32_t length, int report, float& value)
{
    auto& c = ctx.reader.card;
    std::string run;
    if (length >= 0) {
        if (c.last + 3 + length > kCardColumns)
            KARDFULL(ctx);
        run = unpackText(characters, static_cast<std::size_t>(length));
        run.resize(static_cast<std::size_t>(length), ' ');
    } else {
        for (std::int32_t k = c.tokenStart; k < c.pos; ++k)
            run.push_back(c.at(k));
    }
    if (parseBdlNumber(run, value))
        return true;
    if (report != 0) {
        const std::int32_t savedPos = c.pos;
        c.pos = c.tokenEnd > c.tokenStart ? c.tokenEnd : c.pos;
        MACERR(ctx, Msg1::BadNumberCharacter);
        c.pos = savedPos;
    }
    return false;
}

bool GETNUMBER(ParsekContext& ctx, float& value)
{
    value = 0.0f;
    GETTOKEN(ctx);
    if (ctx.reader.card.endCmd)
        return false;
    return TOKNUM(ctx, ctx.reader.card.tokenWords, ctx.reader.card.tokLen, 0, value);
}

void SKIPCMD(ParsekContext& ctx)
{
    if (ctx.reader.card.endCmd)
        return;
    DIAGMSG1(ctx, Msg1::SkipToTerminator);
    do
        GETTOKEN(ctx);
    while (!ctx.reader.card.endCmd);
}

} // namespace parsek
