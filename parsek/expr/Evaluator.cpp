/*
 * Runs compiled expressions on a value stack and writes the results back into the values they
 * belong to. EvaluateValue takes the stored record of one value, decodes it into nodes, has
 * EvaluateNodeList run them and stores the result or an error marker. A function handler that
 * reads another expression value of the same component can call EvaluateValue again, so
 * evaluations nest. They share the state bits of the status words, the current dependency list and
 * the request block's error count. The state turns to being evaluated before the nodes run, which
 * is how circular reads are noticed.
 */
#include "expr/Evaluator.h"

#include "expr/DependencyLists.h"

#include "expr/ChangeLog.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/ExprFunctions.h"
#include "expr/ExprLanguage.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueStore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace parsek::expr {

namespace {

// Characters of a stored text result; with the NUL that follows it makes 144 bytes, or 36 words.
constexpr std::int32_t kTextResultChars = 143;
// The state is kept multiplied by 128 in the status word. State 0 means not evaluated yet, and
// ReadForExpression evaluates a value it finds in that state.
constexpr std::int32_t kStateBeingEvaluated = 1;
constexpr std::int32_t kStateEvaluated = 2;

// A null text equals any other text, so a null text label or selector matches in a switch.
bool textsEqualNoCase(const ExprValue& a, const ExprValue& b)
{
    if (a.nullText || b.nullText)
        return true;
    if (a.text.size() != b.text.size())
        return false;
    for (std::size_t i = 0; i < a.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a.text[i])) != std::tolower(static_cast<unsigned char>(b.text[i])))
            return false;
    return true;
}

// Kinds must agree, so the number 1 does not match a text holding the digit 1. Numbers are
// compared without tolerance: a computed selector of 0.99999 misses the label 1.
bool labelMatches(const ExprValue& label, const ExprValue& selector)
{
    if (label.kind != selector.kind)
        return false;
    if (label.isNumber())
        return label.number == selector.number;
    return label.isText() && textsEqualNoCase(label, selector);
}

// A text is false only when it is null; an empty text that is not null counts as true.
bool isFalse(const ExprValue& v)
{
    if (v.isText())
        return v.nullText;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v.number, 4);
    // Masking the sign bit makes -0.0 false like 0.0, while a NaN has other bits set and is true.
    return (bits & 0x7fffffffU) == 0;
}

// Only the BDL dispatcher needs the argument count, because the other groups pop a fixed number of
// values.
void runOperation(Evaluation& ev, const ExprValue& node)
{
    switch (node.handler) {
    case kOneArgument:
        return OneArgumentHandler(ev, node.function);
    case kTwoArguments:
        return TwoArgumentHandler(ev, node.function);
    case kErrorFunction:
        return ErrorFunctionHandler(ev);
    case kBdlFunction:
        return BdlFunctionDispatcher(ev, node.function, node.arguments);
    default:
        ev.error(ExprError::EvalBadFunctionName);
    }
}

// Evaluation state: bits 8-9 of the status word.
void setEvaluationState(ParsekContext& ctx, std::int32_t pos, std::int32_t state)
{
    if (pos == 0)
        return;
    // Replaces the state and keeps the 7 bits below it and the bits above it. For w = 773 (512 + 2
    // * 128 + 5) and state 1, low is 5, high is 512 and the word becomes 645.
    const Word w = iaWord(ctx, pos);
    const Word low = w % 128;
    const Word high = w / 512 * 512;
    iaSet(ctx, pos, high + state * 128 + low);
}

// Reference word 5 of a component: bits 1-2 the error mark, bits 8-9 the
// processing state.
void markComponent(ParsekContext& ctx, std::int32_t r, std::int32_t errorMark, std::int32_t state)
{
    if (r < 1 || !isComponentOf(ctx, CommandOfReference(ctx, r), r))
        return;
    ComponentRec rec = componentRec(ctx, r);
    if (!rec.valid())
        return;
    Word flags = rec.flags();
    // A negative errorMark leaves the mark as it is. Mark 1 with state 2 turns flags 131 into 129
    // here and into 257 below: 0 + 256 + 129 % 128.
    if (errorMark >= 0)
        flags = flags / 4 * 4 + errorMark;
    flags = flags / 512 * 512 + state * 128 + flags % 128;
    rec.flags() = flags;
}

// The string gets exactly total bytes, so callers check total against the possible record sizes
// first.
std::string recordBytes(ParsekContext& ctx, std::int32_t position, std::int32_t total)
{
    std::string bytes(static_cast<std::size_t>(total), '\0');
    const std::int32_t words = (total + 3) / 4;
    for (std::int32_t i = 0; i < words; ++i) {
        const Word w = iaWord(ctx, static_cast<std::int64_t>(position) + i);
        const std::size_t at = static_cast<std::size_t>(i) * 4;
        // The length need not be a multiple of 4: for 22 bytes six words are read and the last
        // copy takes only 2 bytes, or it would run past the string.
        std::memcpy(bytes.data() + at, &w, std::min<std::size_t>(4, bytes.size() - at));
    }
    return bytes;
}

std::int32_t byteWord(const std::string& bytes, std::size_t at)
{
    std::int32_t w = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

// The value as the trace file names it: the command, the component's name,
// the keyword and, for an array, the 1-based element, padded to 20.
} // namespace

std::string DescribeValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx))
        return {};
    std::string out = unpackTrimmed(ctx.command(a).name());
    // A reference that is no component of command a adds no name, which leaves just the command
    // and the keyword.
    if (ctx.command(a).kindCode() != 0 && isComponentOf(ctx, a, r) && componentOf(ctx, r).nameSymbol() > 0)
        out += " '" + symbolName(ctx, componentOf(ctx, r).nameSymbol()) + "'";
    if (k > 0) {
        std::string key = keywordName(ctx, k);
        if (keywordOf(ctx, k).valueCount() >= 2)
            key += "[" + std::to_string(e + 1) + "]";
        // Padding only lengthens: a keyword that has 20 characters or more with its index is kept
        // whole.
        if (key.size() < 20)
            key.resize(20, ' ');
        out += "  " + key;
    }
    return out;
}

namespace {

std::string formatReal(double v)
{
    char text[64];
    // %g uses the decimal separator of the C locale in force, so a comma is turned back into a
    // point.
    std::snprintf(text, sizeof text, "%g", v);
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

} // namespace

// The error count is taken at construction, so errors filed earlier in the same request do not
// fail this evaluation.
Evaluation::Evaluation(ParsekContext& c, const EvalContext& evalContext)
    : ctx(c), context(evalContext), block_(requestBlock(c)),
      errorsAtStart_(block_ != nullptr ? countErrors(*block_) : 0)
{
}

// Errors count whether filed through error() or by anything else that raised the block's count
// since construction. The second way is how the failure of a nested evaluation, which has its own
// Evaluation object, also stops the outer one.
bool Evaluation::failed() const { return failed_ || (block_ != nullptr && countErrors(*block_) > errorsAtStart_); }

void Evaluation::error(ExprError code, std::string_view detail)
{
    failed_ = true;
    const ErrorContext where{context.keyword, context.element, context.reference};
    // Copied because a C string is passed on, and a string_view need not end in NUL.
    const std::string d(detail);
    ReportExpressionError(block_, code, d.empty() ? nullptr : d.c_str(), -1, -1, &where, exprState(ctx).lastParsedText,
        &exprState(ctx).trace);
}

bool Evaluation::pop(ExprValue& value)
{
    if (stack.empty()) {
        // A false answer means that the error is filed already, so callers just return.
        error(ExprError::StackUnderflow);
        return false;
    }
    value = std::move(stack.back());
    stack.pop_back();
    return true;
}

// Walks forward counting the constructs that open and close on the way. For If, number, If,
// number, Else, number, EndIf, Else as nodes 0 to 7, a search from 0 for Else passes node 4 at
// depth 1, is back at depth 0 after node 6 and answers 7.
std::size_t SkipToMarker(const NodeList& nodes, std::size_t from, NodeKind marker)
{
    int depth = 0;
    for (std::size_t j = from + 1; j < nodes.size(); ++j) {
        const NodeKind kind = nodes[j].kind;
        // Tested before the depth changes, so that an EndIf or EndSwitch that is itself the marker
        // is found at depth 0.
        if (depth == 0 && kind == marker)
            return j;
        if (kind == NodeKind::If || kind == NodeKind::Switch)
            ++depth;
        else if ((kind == NodeKind::EndIf || kind == NodeKind::EndSwitch) && depth > 0)
            --depth;
    }
    return nodes.size();
}

ExprValue ReservedWordValue(const ParsekContext& ctx, const ExprValue& node)
{
    // Only a damaged compiled form holds a position outside 0-9.
    const std::int32_t position = wholePart(node.number).value_or(0);
    // Two positions share one marker: 2 and 3 give markers[0], 4 and 5 markers[1], 6 and 7
    // markers[2], 8 and 9 markers[3]. Positions 0 and 1 fall through to 0.
    if (position >= 2 && position <= 9)
        return ExprValue::ofNumber(REALVIEW(ctx.tables.markers[static_cast<std::size_t>(position / 2 - 1)]));
    return ExprValue::ofNumber(0.0f);
}

// Operations take their operands from the stack and leave their result there. Jump nodes move the
// index to a marker, and the loop's own increment then steps past it. At the end exactly one value
// must be left.
void EvaluateNodeList(Evaluation& ev, const NodeList& nodes, ExprValue& result)
{
    if (nodes.empty()) {
        ev.error(ExprError::EvalNoExpression);
        return;
    }
    // A lone constant or reserved word needs no stack. A lone operation does go through the loop,
    // since a function such as kFnRefIndex pushes a value without taking any.
    if (nodes.size() == 1 && nodes.front().kind != NodeKind::Operation) {
        const ExprValue& only = nodes.front();
        result = only.isNumber() || only.isText() ? only : ReservedWordValue(ev.ctx, only);
        return;
    }
    ev.stack.clear();
    // A list that ends before its marker (only a damaged compiled form can)
    // ends the evaluation with an error instead of running past the end.
    const auto jump = [&](std::size_t& i, NodeKind marker) {
        // The index moves only when the marker was found. Otherwise the filed error makes the
        // loop's test of failed() end the run.
        const std::size_t j = SkipToMarker(nodes, i, marker);
        if (j >= nodes.size()) {
            ev.error(ExprError::StackUnderflow);
            return false;
        }
        i = j;
        return true;
    };
    for (std::size_t i = 0; i < nodes.size() && !ev.failed(); ++i) {
        const ExprValue& node = nodes[i];
        switch (node.kind) {
        case NodeKind::Number:
        case NodeKind::Text:
            ev.push(node);
            break;
        case NodeKind::Operation:
            runOperation(ev, node);
            break;
        case NodeKind::If: {
            ExprValue condition;
            if (!ev.pop(condition))
                break;
            // A true condition simply runs on into the next node. A false one lands on the Else of
            // the same level, so execution goes on with the node after it.
            if (isFalse(condition))
                jump(i, NodeKind::Else);
            break;
        }
        case NodeKind::Else:
            // Met by running off the end of the true part, so the else part is skipped.
            jump(i, NodeKind::EndIf);
            break;
        case NodeKind::EndIf:
        case NodeKind::EndSwitch:
            break;
        // The node after Switch is the first label, and the node after a Case is the next one.
        // With Switch, 1, A, Case, 2, B, Case, Default, C, EndSwitch as nodes 0 to 9 and selector
        // 2, label 1 fails, the Case at 3 leads to the label at 4, node 5 runs and the Case at 6
        // jumps to 9.
        case NodeKind::Switch: {
            ExprValue selector;
            if (!ev.pop(selector))
                break;
            std::size_t label = i + 1;
            for (;;) {
                if (label >= nodes.size()) {
                    ev.error(ExprError::StackUnderflow);
                    break;
                }
                // Labels are tried in order and Default matches at once, so labels behind it are
                // not tried.
                if (nodes[label].kind == NodeKind::Default || labelMatches(nodes[label], selector)) {
                    i = label;
                    break;
                }
                if (!jump(label, NodeKind::Case))
                    break;
                ++label;
            }
            break;
        }
        case NodeKind::Case:
        case NodeKind::Default:
            // Met while running, these nodes end the part before them: there is no fall-through
            // into the next part.
            jump(i, NodeKind::EndSwitch);
            break;
        default:
            ev.push(ReservedWordValue(ev.ctx, node));
            break;
        }
    }
    if (!ev.failed()) {
        if (ev.stack.empty()) {
            ev.error(ExprError::StackUnderflow);
        } else {
            result = std::move(ev.stack.back());
            ev.stack.pop_back();
            // A value left over means that operands and operations did not balance. By then result
            // is already filled, so a caller has to test failed() before using it.
            if (!ev.stack.empty())
                ev.error(ExprError::StackOverflow);
        }
    }
    ev.stack.clear();
}

ExprLevels levelsOf(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    ExprLevels levels;
    const std::int32_t firstRef = ctx.command(1).firstComponent();
    // With reference 0 the parent references become 0 too, but the parent commands are still
    // derived from a.
    if (a < 1 || a > commandCount(ctx) || r < firstRef || !isComponentOf(ctx, a, r))
        r = 0;
    levels.localCommand = a;
    levels.localReference = r;
    const auto parentOf = [&](std::int32_t ref) {
        if (ref < firstRef || ref < 1 || !isComponentOf(ctx, CommandOfReference(ctx, ref), ref))
            return 0;
        const Word p = componentOf(ctx, ref).parent();
        // The sign of the parent word is dropped. INT32_MIN has no positive counterpart in 32
        // bits, so it is taken as no parent before abs could overflow.
        return p == INT32_MIN ? 0 : std::abs(p);
    };
    const auto commandOf = [&](std::int32_t ref, std::int32_t below) {
        return ref < firstRef ? ParentCommand(ctx, below) : CommandOfReference(ctx, ref);
    };
    // The order matters: each level is derived from the one below it, and once a parent is missing
    // the references above it are 0 as well.
    levels.parentReference = parentOf(r);
    levels.parentCommand = commandOf(levels.parentReference, a);
    levels.parent2Reference = parentOf(levels.parentReference);
    levels.parent2Command = commandOf(levels.parent2Reference, levels.parentCommand);
    levels.parent3Reference = parentOf(levels.parent2Reference);
    levels.parent3Command = commandOf(levels.parent3Reference, levels.parent2Command);
    return levels;
}

std::int32_t AppendExpressionRecord(ParsekContext& ctx, std::int32_t position)
{
    std::string bytes;
    if (position <= 0) {
        const auto& state = exprState(ctx);
        const auto textBytes = static_cast<std::int32_t>(state.compileText.size());
        const auto compiledBytes = static_cast<std::int32_t>(state.compiled.size());
        bytes.assign(static_cast<std::size_t>(kRecordHeaderBytes), '\0');
        // Total bytes, offset of the compiled form, 0, text bytes and compiled bytes. A text of 10
        // bytes with 24 compiled bytes gives 54, 30, 0, 10, 24: the text starts at byte 20 and the
        // compiled form at byte 30.
        const std::int32_t header[5] = {kRecordHeaderBytes + textBytes + compiledBytes, kRecordHeaderBytes + textBytes,
            0, textBytes, compiledBytes};
        std::memcpy(bytes.data(), header, sizeof header);
        bytes += state.compileText;
        bytes.append(state.compiled.begin(), state.compiled.end());
    } else {
        const std::int32_t total = iaWord(ctx, position);
        // The length comes from the work array itself, so it must fit the smallest and largest
        // possible record before that many bytes are copied.
        if (total < kRecordHeaderBytes || total > kRecordHeaderBytes + kExprTextBytes + kMaxCompiledBytes)
            return -1;
        bytes = recordBytes(ctx, position, total);
    }
    const auto words = static_cast<std::int64_t>((bytes.size() + 3) / 4);
    const std::int64_t last = ctx.ia.nextFree();
    const std::int64_t limit =
        std::min<std::int64_t>(ctx.ia.capacityInForce() > 0 ? ctx.ia.capacityInForce() : ctx.ia.size(), ctx.ia.size());
    // nextFree() is the last position in use, so the record takes last + 1 to last + words. For 54
    // bytes and last = 1000 that is 14 words, 1001 to 1014, and 1014 must lie below the limit.
    if (last < 0 || last + words >= limit)
        return -1;
    bytes.resize(static_cast<std::size_t>(words) * 4, '\0');
    for (std::int64_t i = 0; i < words; ++i) {
        Word w = 0;
        std::memcpy(&w, bytes.data() + i * 4, 4);
        iaSet(ctx, last + 1 + i, w);
    }
    ctx.ia.setNextFree(static_cast<std::int32_t>(last + words));
    ctx.ia.raiseHighWater(last + words);
    return static_cast<std::int32_t>(last + 1);
}

std::string CopyExpressionPart(ParsekContext& ctx, std::int32_t which, std::int32_t position)
{
    // A record has at least five words, so its first word lies below nextFree().
    if (position <= 0 || position >= ctx.ia.nextFree())
        return {};
    const std::int32_t total = iaWord(ctx, position);
    if (total < kRecordHeaderBytes || total > kRecordHeaderBytes + kExprTextBytes + kMaxCompiledBytes)
        return {};
    const std::string bytes = recordBytes(ctx, position, total);
    const std::int32_t textBytes = byteWord(bytes, 12);
    const std::int32_t compiledBytes = byteWord(bytes, 16);
    // Both parts must lie inside the record, or the substrings below would start or end beyond it.
    if (textBytes < 0 || compiledBytes < 0 || kRecordHeaderBytes + textBytes + compiledBytes > total)
        return {};
    if (which == 1)
        return bytes.substr(kRecordHeaderBytes, static_cast<std::size_t>(textBytes));
    return bytes.substr(
        static_cast<std::size_t>(kRecordHeaderBytes + textBytes), static_cast<std::size_t>(compiledBytes));
}

std::int32_t EvaluateValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    ValueBuffer held;
    // The status is taken before anything changes; it is kept for the stored result and answered
    // at the end. Word 0 of the held value is the position of the expression record.
    const std::int32_t status = RetrieveValue(ctx, a, k, held, r, e, 1);
    const std::int32_t record = held.word(0);
    const std::int32_t pos = StatusWordPosition(ctx, a, k, std::max(e, 0), r);
    if (pos == 0 || a == kParameterCommand)
        return status; // no value to compute

    EvalContext context;
    context.command = a;
    context.keyword = k;
    context.element = std::max(e, 0);
    context.reference = r;
    context.record = record;
    context.symbolType = KeywordSymbolType(ctx, k);
    context.levels = levelsOf(ctx, a, r);
    // Set before the nodes run: an input that needs this value in turn then finds state 1 and
    // files Circularity instead of recursing without end.
    setEvaluationState(ctx, pos, kStateBeingEvaluated);
    // With dependency tracking on, what this evaluation reads is recorded in
    // the value's own list; the list of an outer evaluation is current again
    // afterwards.
    const std::int32_t outerList = currentList(ctx);
    const std::int32_t ownList = trackingOn(ctx) ? EnsureList(ctx, a, k, e, r, kListBeingEvaluated, false) : -1;
    // No return lies between this call and the one at the end that puts outerList back. A new exit
    // would have to restore it too, or the outer evaluation would record its reads in this list.
    setCurrentList(ctx, ownList);

    // Made only while the change log has no entry for this value, and ahead of the store of the
    // new result; the call carries status -1 and no value.
    if (FindChange(ctx, a, k, e, r) == 0 && k != 0) {
        StoreArgs save;
        save.command = a;
        save.keyword = k;
        save.reference = r;
        save.element = e;
        save.status = -1;
        StoreValue(ctx, save);
    }

    const ExprTraceFile* trace = &exprState(ctx).trace;
    appendTrace(trace, "Evaluating " + DescribeValue(ctx, a, k, e, r) + "\n");

    Evaluation ev(ctx, context);
    ExprValue result;
    const std::string compiled = CopyExpressionPart(ctx, 0, record);
    if (!compiled.empty()) {
        NodeList nodes;
        ReadNodeList(
            nodes, reinterpret_cast<const unsigned char*>(compiled.data()), static_cast<std::int32_t>(compiled.size()));
        EvaluateNodeList(ev, nodes, result);
    } else {
        ev.error(ExprError::EvalNoExpression);
    }

    // k = 0 is handled as text (type 4) and the reserved keywords up to kKeyParent as type 0;
    // keywordType is asked only for the others.
    const std::int32_t type = k == 0 ? 4 : (k >= kKeyReservedFirst && k <= kKeyParent) ? 0 : keywordType(ctx, k);
    StoreArgs store;
    store.command = a;
    store.keyword = k;
    store.reference = r;
    store.element = e;
    store.status = status;
    store.check = true;
    ValueBuffer computed;
    Word marker = 0;
    if (!ev.failed()) {
        // Markers are recognised before the type is looked at, so a marker is accepted for a text,
        // where a number is otherwise refused, and is not truncated for a symbolic value.
        if (result.isNumber() && IsMarkerValue(ctx, realWord(result.number)) != 0) {
            marker = realWord(result.number);
        } else if (result.isText() && type == 4) {
            // The text abc becomes 3 characters and 140 blanks; a null text becomes 143 blanks.
            std::string field = result.nullText ? std::string() : result.text.substr(0, kTextResultChars);
            field.resize(kTextResultChars, ' ');
            computed.setKind(ValueKind::Bytes);
            computed.AppendBytes(field.data(), kTextResultChars);
            const char nul = '\0';
            computed.AppendBytes(&nul, 1);
            store.element = -1;
            store.count = kTextResultChars;
        } else if (result.isNumber() && isNumericType(type)) {
            const Word w = realWord(result.number);
            computed.setKind(ValueKind::Reals);
            computed.AppendBytes(&w, 4);
        } else if (result.isNumber() && isSymbolicType(type) && !std::isnan(result.number)) {
            // Symbolic values are whole numbers: 7.9 is stored as 7. The clamp keeps the cast
            // inside the 32-bit range, which ends at 2147483647, and the NaN test is needed
            // because casting a NaN is undefined.
            const auto w = static_cast<Word>(std::trunc(std::clamp(result.number, -2.0e9f, 2.0e9f)));
            computed.AppendBytes(&w, 4);
        } else {
            // A text for a number or a number for a text: nothing fits.
            ev.error(ExprError::UnknownDataType);
        }
    }
    const std::int32_t length = ctx.command(a).valueLength();
    if (!ev.failed()) {
        if (marker != 0) {
            computed.setKind(ValueKind::Reals);
            computed.AppendBytes(&marker, 4);
            store.exprValue = &computed;
            StoreValue(ctx, store);
            // Arrays of length words run parallel to the status array, so this is the same value's
            // word two arrays on: with pos 1200 and length 50 it is word 1300.
            if (pos != 0)
                iaSet(ctx, pos + 2LL * length, marker);
            if (marker == ctx.tables.markers[0] && r > 0)
                markComponent(ctx, r, -1, 1);
        } else {
            store.exprValue = &computed;
            StoreValue(ctx, store);
        }
    } else {
        const Word noDefault = ctx.tables.markers[2];
        // The marker is stored with the check turned off, so that later readers meet it instead of
        // an old result. For a failed text nothing is stored here.
        if (type != 4) {
            computed.release();
            computed.setKind(ValueKind::Reals);
            computed.AppendBytes(&noDefault, 4);
            store.exprValue = &computed;
            store.check = false;
            StoreValue(ctx, store);
            if (pos != 0)
                iaSet(ctx, pos + 2LL * length, noDefault);
        }
        if (r > 0)
            markComponent(ctx, r, 1, 2);
    }
    // Asked again after the store, because an error filed while storing would count as well.
    if (ev.failed()) {
        appendTrace(trace, "***** ERROR ***** evaluating " + DescribeValue(ctx, a, k, e, r) + "\n");
    } else {
        std::string stored = marker != 0          ? "float) " + formatReal(REALVIEW(marker))
            : computed.kind() == ValueKind::Bytes ? "string) " + bufferText(computed)
            : computed.kind() == ValueKind::Reals ? "float) " + formatReal(REALVIEW(computed.word(0)))
                                                  : "DWORD) " + std::to_string(computed.word(0));
        appendTrace(trace, "Setting -- " + DescribeValue(ctx, a, k, e, r) + "  => (" + stored + "\n");
    }
    LogChange(ctx, a, k, e, r, status, 0);
    // Set after a failure too, so another reader takes what is stored and does not run the failing
    // expression again.
    setEvaluationState(ctx, pos, kStateEvaluated);
    // Looked up again by its number, since evaluations started on the way may have added lists.
    if (DependencyList* list = listAt(ctx, ownList))
        list->state = kListEvaluated;
    setCurrentList(ctx, outerList);
    return status;
}

std::int32_t EvaluateComponentExpressions(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx) || a == kParameterCommand || !isComponentOf(ctx, a, r))
        return 0;
    // Every status word a keyword of the component can have lies in the
    // block's status array: a component with no expression status there (most
    // of them) has nothing to evaluate, and its keywords are not walked.
    const std::int32_t base = ownBlockPosition(ctx, a, r);
    const std::int32_t length = ctx.command(a).valueLength();
    if (base <= 0 || length < 1)
        return 0;
    // The status words follow the header words: base 100 with 3 header words puts the first at
    // 104.
    const std::int64_t statusFirst = static_cast<std::int64_t>(base) + std::max(ctx.command(a).headerWords(), 0) + 1;
    // Words past the work array's end read as 0, which is no expression status.
    const std::int64_t statusEnd = std::min<std::int64_t>(statusFirst + length, std::int64_t{ctx.ia.size()} + 1);
    if (statusFirst >= statusEnd)
        return 0;
    const WordsIn statuses =
        ctx.ia.span(static_cast<std::int32_t>(statusFirst), static_cast<std::int32_t>(statusEnd - statusFirst));
    const std::uint32_t expressions = expressionStatusCount(statuses);
    if (expressions == 0)
        return 0;
    const std::int32_t first = FirstKeyword(ctx, a, r);
    const std::int32_t count = KeywordCount(ctx, a, false);
    std::int32_t failed = 0;
    // Values whose state is set are evaluated again.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 resets the whole component before pass 1 evaluates anything. If the first value
        // reads the second, the second is evaluated on the way, gets state 2 and is passed over
        // when its turn comes. Resetting and evaluating in one pass would compute it twice.
        std::int32_t previousOffset = 0;
        for (std::int32_t k = first; k < first + count; ++k) {
            const std::int32_t offset = keywordOf(ctx, k).position();
            // Keywords can share a position, and only the first of them is taken: with positions
            // 0, 1, 1, 4 the third keyword is skipped.
            const bool own = k == first || offset > previousOffset;
            previousOffset = offset;
            if (!own || keywordType(ctx, k) > 10)
                continue;
            const std::int32_t type = keywordType(ctx, k);
            // For texts the value count is in words: 16 words at 8 words a text make 2 elements.
            const std::int32_t perElement = std::max(keywordOf(ctx, k).textWords(), 1);
            const std::int32_t elements = type == 4 ? std::max(keywordOf(ctx, k).valueCount() / perElement, 1)
                                                    : std::max(keywordOf(ctx, k).valueCount(), 1);
            for (std::int32_t e = 0; e < elements; ++e) {
                const std::int32_t pos = StatusWordPosition(ctx, a, k, e, r);
                if (pos == 0 || !isExpressionStatus(dataStatus(iaWord(ctx, pos))))
                    continue;
                const std::int32_t state = iaWord(ctx, pos) / 128 % 4;
                if (pass == 0) {
                    if (state != 0)
                        setEvaluationState(ctx, pos, 0);
                    continue;
                }
                if (state != 0)
                    continue; // evaluated already, as another value read it
                BDLRequestBlock* block = requestBlock(ctx);
                // An evaluation counts as one failure however many errors it files, and an input
                // that failed within it is not counted again.
                const std::int32_t before = block != nullptr ? countErrors(*block) : 0;
                EvaluateValue(ctx, a, k, e, r);
                if (block != nullptr && countErrors(*block) > before)
                    ++failed;
            }
        }
    }
    return failed;
}

} // namespace parsek::expr
