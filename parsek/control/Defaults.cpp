#include "control/Defaults.h"

#include "control/KeywordValues.h"
#include "control/OneBased.h"
#include "control/Tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parsek {

namespace {

constexpr std::int32_t kKindNotCopied = 71;

// Bits 1-5 as BITSGET takes them (the remainder truncates toward zero).
int statusCode(Word w) { return w % 32; }
bool isOdd(int code) { return code % 2 == 1; }
bool keptAsGiven(int code) { return (code >= 3 && code <= 6) || (code >= 11 && code <= 15); }
bool isReferenceType(std::int32_t type) { return type == 2 || type == 3 || type == 8 || type == 10; }

bool expressionsEvaluated(const ParsekContext& ctx)
{
    return ctx.run.runState != RunState::Idle || ctx.reader.current.serviceMode != 0;
}

int filledCode(int mode, int sourceCode)
{
    const bool even = !isOdd(sourceCode);
    switch (mode) {
    case kFillDefault:
        return sourceCode;
    case kFillLike:
        return even ? 10 : 9;
    default:
        return even ? 6 : 5;
    }
}

// The source's words at one position: its status word, the value given in
// it and the value the fill takes.
struct SourceWords
{
    Word status = 0, given = 0, value = 0;
};

// What decides a fill beside the words themselves, fixed for a call.
struct FillRules
{
    int mode = kFillDefault;
    bool component = false; // the arrays have status codes (kind != 0)
    bool idle = false; // no run under way
    bool expressionsEvaluated = false;
};

// Fills one position of the target: its status word, value given and value
// in force, which the caller holds in locals. Returns true when the filled
// value names a symbol (a reference type), which the caller then marks.
// Inline: it is called for every position the input gave, most of them kept
// as given after a few compares.
inline bool fillWord(const FillRules& r, std::int32_t type, std::int32_t referenceKind, Word& status, Word& given,
    Word& effective, const SourceWords& source)
{
    const Word value = source.value;

    if (value == kMarkUnused) {
        // The keyword takes no value here, whatever the input gave.
        const bool likedExpression = r.mode == kFillLike && !isOdd(statusCode(source.status));
        if (r.component && !likedExpression) {
            if (r.idle) {
                given = kMarkRequired;
                status = BITSPUT(1, 5, 1, status);
            } else {
                given = kMarkUnused;
            }
        }
        effective = kMarkUnused;
        return false;
    }

    const int oldCode = statusCode(status);
    if (!r.component ? effective != kMarkRequired : keptAsGiven(oldCode)) {
        if (r.component && isOdd(oldCode))
            effective = given;
        return false;
    }
    const int sourceCode = statusCode(source.status);
    if (r.mode == kFillNamed && (sourceCode <= 2 || sourceCode == 7 || sourceCode == 8))
        return false;

    const int newCode = filledCode(r.mode, sourceCode);
    if ((isOdd(newCode) || newCode < 2) && !isOdd(oldCode) && oldCode != 0)
        given = kMarkRequired;
    if (r.component)
        status = BITSPUT(1, 5, newCode, status);

    if (sourceCode < 2 || isOdd(sourceCode)) {
        if (value == kMarkRequired) {
            if (r.mode != kFillNamed)
                effective = kMarkRequired;
            return false;
        }
        if (type == 3 && referenceKind == kKindNotCopied)
            return false;
        if (value == kMarkNoDefault || value == kMarkSimCalc) {
            effective = value;
            return false;
        }
        if (r.mode == kFillLike && type == 20) {
            effective = kMarkNoDefault;
            return false;
        }
    }

    if (!r.component) {
        effective = value;
        return false;
    }
    if (!isOdd(sourceCode)) {
        // An expression or function value: evaluated later for this component.
        if (r.expressionsEvaluated)
            effective = kMarkNoDefault;
        given = r.mode == kFillDefault ? value : source.given;
        return false;
    }
    effective = value;
    given = r.mode == kFillNamed ? value : kMarkRequired;
    return isReferenceType(type);
}

// A filled reference: a default's symbol is taken as referenced on the
// current line, and a library symbol is queued for its fetch.
void referenceFilled(ParsekContext& ctx, int mode, Word value)
{
    if (value < 1 || value > ctx.tables.symbolControl[0])
        return;
    // Most filled references name a symbol marked so already: its row is
    // read, not written.
    const SymbolRec seen = symbolAt(ctx, value);
    const bool firstReference = mode == kFillDefault && seen.referencedLine() == 0;
    if (!firstReference && seen.libraryLink() <= 0)
        return;
    const SymbolRow row = symbolRow(ctx, value);
    if (firstReference)
        row.referencedLine() = ctx.reader.card.lineNo;
    if (Word& link = row.libraryLink(); link > 0) {
        link = -link;
        auto& head = ctx.run.pendingFetchHead;
        if (head == 0 || value < head)
            head = value;
    }
}

} // namespace

namespace {

constexpr std::size_t kImagesPerSet = 8;

// Where the source's arrays lie: status codes, values given and values in
// force (a named or LIKEd component), or status codes and values (defaults),
// each sourceLength words, the last ending at args.source + sourceLength.
struct SourceLayout
{
    std::int32_t length = 0;
    std::int64_t statusFirst = 0, givenFirst = 0, valueFirst = 0;
    bool inArray = false; // every source word lies in the work array
};

SourceLayout sourceLayout(const ParsekContext& ctx, const FillArgs& args)
{
    SourceLayout s;
    s.length = args.sourceLength > 0 ? args.sourceLength : args.length;
    const bool pairedStatus = args.mode == kFillLike || args.mode == kFillNamed;
    s.statusFirst = static_cast<std::int64_t>(args.source) - (pairedStatus ? 2 : 1) * s.length + 1;
    s.givenFirst = static_cast<std::int64_t>(args.source) + 1 - (pairedStatus ? s.length : 0);
    s.valueFirst = static_cast<std::int64_t>(args.source) + 1;
    s.inArray = s.length > 0 && ctx.ia.contains(s.statusFirst, s.valueFirst + s.length - s.statusFirst);
    return s;
}

// Calls f(kw, ti, si, n) for each keyword of the plan whose values lie in
// both sides' arrays (ti, si: 1-based indexes of its first value there).
template <class F> void forEachFilled(const KeywordPlan& plan, const FillArgs& args, std::int32_t sourceLength, F f)
{
    const std::int32_t lowest = std::max(args.targetBase, args.sourceBase);
    const std::int32_t L = args.length;
    for (const PlannedFill& kw : plan.fills) {
        if (kw.position < lowest)
            continue;
        const std::int32_t ti = kw.position - args.targetBase + 1, si = kw.position - args.sourceBase + 1;
        const std::int32_t n = std::min({kw.count, L - ti + 1, sourceLength - si + 1});
        if (n > 0)
            f(kw, ti, si, n);
    }
}

bool sameImageKey(const DefaultImage& image, const FillArgs& args, std::int32_t sourceLength, const FillRules& r)
{
    return image.source == args.source && image.sourceLength == sourceLength && image.length == args.length &&
        image.targetBase == args.targetBase && image.sourceBase == args.sourceBase && image.mode == r.mode &&
        image.component == r.component && image.idle == r.idle && image.expressionsEvaluated == r.expressionsEvaluated;
}

// Lays an image's words out by position, in runs of nearby positions (see
// DefaultImage).
void layOutImage(DefaultImage& image)
{
    // A gap of fewer than this many positions is laid out inside a run:
    // comparing its positions costs less than starting another run.
    constexpr std::int32_t kGapInRun = 16;
    image.dense = false;
    image.runs.clear();
    image.references.clear();
    std::vector<std::int32_t> order(image.words.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<std::int32_t>(k);
    const auto offsetOf = [&](std::int32_t k) { return image.words[static_cast<std::size_t>(k)].offset; };
    std::ranges::sort(order, {}, offsetOf);
    std::vector<std::size_t> runOf(order.size()); // each word's run
    for (const std::int32_t k : order) {
        const std::int32_t offset = offsetOf(k);
        if (!image.runs.empty()) {
            DefaultImage::Run& run = image.runs.back();
            if (offset < run.offset + run.count)
                return; // visited twice: the second visit expects what the first left
            if (offset - (run.offset + run.count) < kGapInRun && offset - run.offset < DefaultImage::kLongestRun - 3) {
                run.count = offset - run.offset + 1;
                runOf[static_cast<std::size_t>(k)] = image.runs.size() - 1;
                continue;
            }
        }
        image.runs.push_back({offset, 0, 1});
        runOf[static_cast<std::size_t>(k)] = image.runs.size() - 1;
    }
    // A run takes whole fours of positions where the target has them. A
    // position added so is one this run does not visit: it expects and
    // leaves the same words, so taking it changes nothing.
    std::int32_t start = 0;
    for (DefaultImage::Run& run : image.runs) {
        const std::int32_t whole = (run.count + 3) / 4 * 4;
        if (run.offset + whole <= image.length)
            run.count = whole;
        run.start = start;
        start += run.count;
    }
    std::vector<std::int32_t> at(order.size()); // each word's index in the laid-out words
    for (std::size_t k = 0; k < at.size(); ++k) {
        const DefaultImage::Run& run = image.runs[runOf[k]];
        at[k] = run.start + image.words[k].offset - run.offset;
    }
    const std::int32_t n = image.runs.empty() ? 0 : image.runs.back().start + image.runs.back().count;
    const auto size = static_cast<std::size_t>(n);
    image.laidOut = n;
    image.slot.assign(size, -1);
    // Positions the fill does not visit keep the words VALINIT leaves.
    image.filled.assign(3 * size, 0);
    std::fill_n(image.filled.begin() + n, n, kMarkRequired);
    std::fill_n(image.filled.begin() + 2 * n, n, kMarkNoDefault);
    for (std::size_t k = 0; k < image.words.size(); ++k) {
        const FilledWord& w = image.words[k];
        // Each position is visited once, so the fill expects the words
        // VALINIT leaves at every one (applyLaidOut compares with those).
        if (w.status != 0 || w.given != kMarkRequired || w.effective != kMarkNoDefault)
            return;
        const auto i = static_cast<std::size_t>(at[k]);
        image.slot[i] = static_cast<std::int32_t>(k);
        image.filled[i] = w.filledStatus;
        image.filled[size + i] = w.filledGiven;
        image.filled[2 * size + i] = w.filledEffective;
    }
    for (DefaultImage::Run& run : image.runs) {
        run.firstReference = static_cast<std::int32_t>(image.references.size());
        for (std::int32_t i = 0; i < run.count; ++i)
            if (const std::int32_t k = image.slot[static_cast<std::size_t>(run.start + i)];
                k >= 0 && image.words[static_cast<std::size_t>(k)].reference)
                image.references.push_back(i);
        run.referenceCount = static_cast<std::int32_t>(image.references.size()) - run.firstReference;
    }
    image.dense = true;
}

// The image of a fill from a source block: the fill run over target arrays
// as VALINIT leaves them.
void buildImage(DefaultImage& image, const KeywordPlan& plan, const FillArgs& args, const SourceLayout& src,
    const FillRules& r, WordsIn sourceWords)
{
    image = DefaultImage{};
    image.source = args.source;
    image.sourceLength = src.length;
    image.length = args.length;
    image.targetBase = args.targetBase;
    image.sourceBase = args.sourceBase;
    image.mode = r.mode;
    image.component = r.component;
    image.idle = r.idle;
    image.expressionsEvaluated = r.expressionsEvaluated;
    image.sourceWords.assign(sourceWords.begin(), sourceWords.end());
    const std::int32_t L = args.length;
    std::vector<Word> scratch(3 * static_cast<std::size_t>(L));
    std::fill_n(scratch.begin() + L, L, kMarkRequired);
    std::fill_n(scratch.begin() + 2 * L, L, kMarkNoDefault);
    const std::int64_t givenAt = src.givenFirst - src.statusFirst, valueAt = src.valueFirst - src.statusFirst;
    forEachFilled(plan, args, src.length, [&](const PlannedFill& kw, std::int32_t ti, std::int32_t si, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(si + i - 1);
            SourceWords source;
            source.status = sourceWords[at];
            source.given = sourceWords[static_cast<std::size_t>(givenAt) + at];
            source.value = r.mode == kFillNamed ? source.given : sourceWords[static_cast<std::size_t>(valueAt) + at];
            FilledWord w;
            w.row = kw.row;
            w.offset = ti + i - 1;
            w.type = kw.type;
            w.referenceKind = kw.referenceKind;
            w.sourceStatus = source.status;
            w.sourceGiven = source.given;
            w.sourceValue = source.value;
            Word& s = scratch[static_cast<std::size_t>(w.offset)];
            Word& g = scratch[static_cast<std::size_t>(w.offset + L)];
            Word& e = scratch[static_cast<std::size_t>(w.offset + 2 * L)];
            w.status = s;
            w.given = g;
            w.effective = e;
            w.reference = fillWord(r, kw.type, kw.referenceKind, s, g, e, source);
            w.filledStatus = s;
            w.filledGiven = g;
            w.filledEffective = e;
            image.words.push_back(w);
        }
    });
    layOutImage(image);
}

// The kept image of this fill, worked out anew when the source block's words
// changed since; null when the fill does not take one. A fill from a LIKEd or
// named component takes one as a default fill does: its source is the
// scratch copy of that component, and a run of components LIKE one another
// copies the same words each time.
const DefaultImage* defaultImage(
    ParsekContext& ctx, const KeywordPlan& plan, const FillArgs& args, const SourceLayout& src, const FillRules& r)
{
    if (!src.inArray || args.length <= 0)
        return nullptr;
    // The source block and the target's arrays must not share words: the fill
    // would read what it wrote.
    const std::int64_t sourceEnd = src.valueFirst + src.length - 1;
    const std::int64_t targetFirst = static_cast<std::int64_t>(args.target) + 1;
    const std::int64_t targetEnd = targetFirst + 3 * static_cast<std::int64_t>(args.length) - 1;
    if (targetFirst <= sourceEnd && src.statusFirst <= targetEnd)
        return nullptr;
    const WordsIn sourceWords(
        ctx.ia.data() + (src.statusFirst - 1), static_cast<std::size_t>(sourceEnd - src.statusFirst + 1));
    for (DefaultImage& image : plan.defaultImages) {
        if (!sameImageKey(image, args, src.length, r))
            continue;
        if (image.sourceWords.size() != sourceWords.size() ||
            std::memcmp(image.sourceWords.data(), sourceWords.data(), sourceWords.size_bytes()) != 0)
            buildImage(image, plan, args, src, r, sourceWords);
        return &image;
    }
    if (plan.defaultImages.size() < kImagesPerSet) {
        plan.defaultImages.emplace_back();
        buildImage(plan.defaultImages.back(), plan, args, src, r, sourceWords);
        return &plan.defaultImages.back();
    }
    DefaultImage& image = plan.defaultImages[plan.nextImageSlot];
    plan.nextImageSlot = (plan.nextImageSlot + 1) % kImagesPerSet;
    buildImage(image, plan, args, src, r, sourceWords);
    return &image;
}

// One position of a kept image whose target words are not the ones the
// image expects: the fill from the kept source words.
void refillWord(ParsekContext& ctx, const FilledWord& w, const FillRules& r, Word& status, Word& given, Word& effective)
{
    const SourceWords source{w.sourceStatus, w.sourceGiven, w.sourceValue};
    if (fillWord(r, w.type, w.referenceKind, status, given, effective, source))
        referenceFilled(ctx, r.mode, w.sourceValue);
}

// One position of a kept image: the image's words if the target's are the
// ones it expects, else the fill from the kept source words.
void applyWord(ParsekContext& ctx, const FilledWord& w, const FillRules& r, Word& status, Word& given, Word& effective)
{
    if (status != w.status || given != w.given || effective != w.effective) {
        refillWord(ctx, w, r, status, given, effective);
        return;
    }
    status = w.filledStatus;
    given = w.filledGiven;
    effective = w.filledEffective;
    if (w.reference)
        referenceFilled(ctx, r.mode, w.sourceValue);
}

// Applies an image laid out by position to the target's arrays (status,
// given and effective, each at the target's word 1). Four positions of a run
// at a time take the image's words where the target's are still the words
// VALINIT leaves; then each other visited position is filled on its own and
// the references taken are marked. Positions are filled independently of one
// another, and marking a filled reference does not depend on the order.
void applyLaidOut(
    ParsekContext& ctx, const DefaultImage& image, Word* status, Word* given, Word* effective, const FillRules& r)
{
    constexpr std::int32_t kBits = 64;
    const FilledWord* const words = image.words.data();
#if defined(__SSE2__)
    static_assert(sizeof(Word) == 4);
    const std::int32_t n = image.laidOut;
    const auto load = [](const Word* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto store = [](Word* at, __m128i w) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), w); };
    // Four words of one array: the image's where every array matched.
    const auto take = [&](Word* at, const Word* from, __m128i matched) {
        store(at, _mm_or_si128(_mm_andnot_si128(matched, load(at)), _mm_and_si128(matched, load(from))));
    };
    const __m128i unsetStatus = _mm_setzero_si128();
    const __m128i unsetGiven = _mm_set1_epi32(kMarkRequired);
    const __m128i unsetEffective = _mm_set1_epi32(kMarkNoDefault);
#endif
    for (const DefaultImage::Run run : image.runs) {
        Word* const s = status + run.offset;
        Word* const g = given + run.offset;
        Word* const e = effective + run.offset;
        const std::int32_t* const slot = image.slot.data() + run.start;
        const auto one = [&](std::int32_t i) {
            if (slot[i] >= 0)
                applyWord(ctx, words[slot[i]], r, s[i], g[i], e[i]);
        };
        // The positions of the vectored part not taken whole, a bit each.
        std::array<std::uint64_t, DefaultImage::kLongestRun / kBits> missed{};
        std::int32_t i = 0;
#if defined(__SSE2__)
        const Word* const fs = image.filled.data() + run.start;
        for (; i + 4 <= run.count; i += 4) {
            const __m128i matched = _mm_and_si128(_mm_cmpeq_epi32(load(s + i), unsetStatus),
                _mm_and_si128(_mm_cmpeq_epi32(load(g + i), unsetGiven), _mm_cmpeq_epi32(load(e + i), unsetEffective)));
            const int bits = _mm_movemask_ps(_mm_castsi128_ps(matched));
            if (bits == 0xF) [[likely]] {
                // Most positions were not given: the image's words as they stand.
                store(s + i, load(fs + i));
                store(g + i, load(fs + n + i));
                store(e + i, load(fs + 2 * n + i));
                continue;
            }
            take(s + i, fs + i, matched);
            take(g + i, fs + n + i, matched);
            take(e + i, fs + 2 * n + i, matched);
            missed[static_cast<std::size_t>(i / kBits)] |= static_cast<std::uint64_t>(~bits & 0xF) << (i % kBits);
        }
#endif
        const std::int32_t vectored = i;
        for (; i < run.count; ++i)
            one(i);
        for (std::int32_t b = 0; b * kBits < vectored; ++b)
            for (std::uint64_t m = missed[static_cast<std::size_t>(b)]; m != 0; m &= m - 1)
                if (const std::int32_t at = b * kBits + std::countr_zero(m); slot[at] >= 0)
                    refillWord(ctx, words[slot[at]], r, s[at], g[at], e[at]);
        for (std::int32_t k = run.firstReference; k < run.firstReference + run.referenceCount; ++k) {
            const std::int32_t at = image.references[static_cast<std::size_t>(k)];
            if (at < vectored && (missed[static_cast<std::size_t>(at / kBits)] >> (at % kBits) & 1U) == 0)
                referenceFilled(ctx, r.mode, words[slot[at]].sourceValue);
        }
    }
}

// Applies a kept image: a position whose words are the ones the image
// expects takes the image's words, any other is filled from the kept source
// words.
void applyImage(ParsekContext& ctx, const DefaultImage& image, const FillArgs& args, const FillRules& r)
{
    if (image.words.empty())
        return;
    const std::int32_t L = args.length;
    ctx.reader.current.keyword = image.words.front().row;
    const WordsOut target = ctx.ia.span(args.target + 1, 3 * L);
    Word* const status = target.data();
    Word* const given = status + L;
    Word* const effective = given + L;
    if (image.dense) {
        applyLaidOut(ctx, image, status, given, effective, r);
        return;
    }
    for (const FilledWord& w : image.words)
        applyWord(ctx, w, r, status[w.offset], given[w.offset], effective[w.offset]);
}

} // namespace

void DFTFILL(ParsekContext& ctx, const FillArgs& args)
{
    // A keyword position is filled once, by the first keyword of the set that
    // has it.
    const KeywordPlan& plan = ctx.caches.keywordPlans.of(ctx, args.firstKeyword, args.keywordCount);
    const SourceLayout src = sourceLayout(ctx, args);
    const FillRules rules{args.mode, args.kind != 0, ctx.run.runState == RunState::Idle, expressionsEvaluated(ctx)};
    if (const DefaultImage* image = defaultImage(ctx, plan, args, src, rules)) {
        applyImage(ctx, *image, args, rules);
        if (!plan.fills.empty())
            ctx.reader.current.keyword = plan.fills.back().row;
        return;
    }
    // Source index si (1..sourceLength) is read through the work array's
    // checked view unless every source word lies in the array. A named
    // component gives the values given in it: its values in force are not
    // worked out until it is checked.
    const Word* words = ctx.ia.data();
    const auto sourceAt = [&](std::int32_t si) {
        SourceWords w;
        if (src.inArray) {
            w.status = words[src.statusFirst + si - 2];
            w.given = words[src.givenFirst + si - 2];
            w.value = args.mode == kFillNamed ? w.given : words[src.valueFirst + si - 2];
        } else {
            const WorkArray& ia = ctx.ia;
            w.status = ia[static_cast<std::int32_t>(src.statusFirst + si - 1)];
            w.given = ia[static_cast<std::int32_t>(src.givenFirst + si - 1)];
            w.value = args.mode == kFillNamed ? w.given : ia[static_cast<std::int32_t>(src.valueFirst + si - 1)];
        }
        return w;
    };
    const std::int32_t L = args.length;
    WordsOut target;
    forEachFilled(plan, args, src.length, [&](const PlannedFill& kw, std::int32_t ti, std::int32_t si, std::int32_t n) {
        ctx.reader.current.keyword = kw.row;
        if (target.empty())
            target = ctx.ia.span(args.target + 1, 3 * L);
        // The target's three arrays, L words each, at the keyword's index.
        Word* const status = target.data() + (ti - 1);
        Word* const given = status + L;
        Word* const effective = given + L;
        const std::int32_t type = kw.type, referenceKind = kw.referenceKind;
        for (std::int32_t i = 0; i < n; ++i) {
            const SourceWords source = sourceAt(si + i);
            Word s = status[i], g = given[i], e = effective[i];
            const bool reference = fillWord(rules, type, referenceKind, s, g, e, source);
            status[i] = s;
            given[i] = g;
            effective[i] = e;
            if (reference)
                referenceFilled(ctx, rules.mode, source.value);
        }
    });
    if (!plan.fills.empty())
        ctx.reader.current.keyword = plan.fills.back().row;
    // The expression engine evaluates the component's expressions (request 3)
    // once it is built; until then the values of expressions stay -77777.
}

void KEYUNITS(ParsekContext& ctx, std::int32_t storedUnits)
{
    // Metric input with the English file converts English to metric;
    // English input with the metric file the other way.
    const auto direction = storedUnits == 0 ? bdlkey::UnitDirection::ToMetric : bdlkey::UnitDirection::ToEnglish;
    ctx.caches.keywordPlans.invalidate(); // the limits of the rows change
    std::set<std::int32_t> rowsDone, blocksDone;
    for (int kind = 1; kind <= std::min(ctx.commandCount(), kMaxCommands); ++kind) {
        const std::int32_t first = ctx.command(kind).firstKeywordRow(), count = ctx.command(kind).keywordsPerSet();
        const std::int32_t defaults = ctx.command(kind).defaultArrays(), d = ctx.command(kind).defaultLength();
        if (first <= 0 || count <= 0 || !blocksDone.insert(defaults).second)
            continue;
        const std::int32_t typeFlag = ctx.command(kind).typeCount();
        const std::int32_t types = std::abs(typeFlag) >= 2 ? std::abs(typeFlag) : 1;
        const std::int32_t rowSets = typeFlag < -1 ? types : 1;
        for (std::int32_t t = 1; t <= types; ++t) {
            const std::int32_t firstRow = first + (t <= rowSets ? t - 1 : 0) * count;
            for (std::int32_t r = firstRow; r < firstRow + count; ++r) {
                if (!keywordRec(ctx, r).valid())
                    continue;
                const KeywordRow row = keywordRow(ctx, r);
                const std::int32_t type = row.valueType(), unitClass = row.unitClass();
                if (type != 1 && type != 5 && type != 6)
                    continue;
                if (rowsDone.insert(r).second) {
                    float low = REALVIEW(row.minimum()), high = REALVIEW(row.maximum());
                    ROUNDCONV(ctx, unitClass, low, high, direction);
                    row.minimum() = realWord(low);
                    row.maximum() = realWord(high);
                }
                const std::int32_t pos = row.position(), n = std::max<std::int32_t>(1, row.valueCount());
                if (defaults <= 0 || d <= 0 || pos < 1 || pos + n - 1 > d)
                    continue;
                for (const int array : {2, 4}) {
                    const std::int32_t at = defaults + 4 * d * (t - 1) + d * (array - 1) + pos - 1;
                    if (ctx.ia.contains(at, n))
                        UNITCONV(ctx, ctx.ia.span(at, n), direction, unitClass, n);
                }
            }
        }
    }
}

void ROUNDCONV(const ParsekContext& ctx, int unitClass, float& low, float& high, bdlkey::UnitDirection direction)
{
    if (unitClass < 1 || unitClass > kUnitClasses)
        return;
    const float factor = OneBased(ctx.tables.unitFactors)[unitClass];
    low = bdlkey::convertLimit(unitClass, factor, low, direction);
    high = bdlkey::convertLimit(unitClass, factor, high, direction);
}

} // namespace parsek
