/*
 * Compiles a formula such as OUT-3 [ IN-1 + IN-2 * 2 ] into postfix (kind, value) pairs by
 * operator precedence. run checks each token against the kind of the one before it; operands are
 * emitted at once, while operators, functions and parentheses wait on a stack until opstack
 * releases them. The example yields IN-1, IN-2, the constant, times, plus, and an end pair with
 * output 3. The formula count, the highest input and the constants live in ctx.run.dftFunctions
 * and carry over from formula to formula until reset; the stack belongs to one compilation.
 */
#include "control/DefaultFunctions.h"

#include "control/Diagnostics.h"
#include "control/OneBased.h"
#include "control/Storage.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace parsek {

namespace {

// What the previous token was: the order of tokens is checked against it.
enum Item { kStart = 1, kIn = 2, kOp = 3, kOut = 7, kComma = 8, kOpen = 9, kClose = 10, kNumber = 12, kFun = 13 };

// These numbers leave out 2 to 7, which are the DftOperator codes, so that one number serves as
// stack entry, index into kPrecedence and, for operators, compiled value.
enum Entry { kMarker = 1, kComma8 = 8, kOpenEntry = 9, kCloseEntry = 10, kBracket = 11, kFunEntry = 13 };

// Indexed by entry number; a higher figure binds tighter. Power (7) stands above the sign (6), so
// -IN-1 ** 2 negates the square; times and divide are 5, plus and minus 4, the comma 3.
constexpr std::array<int, 14> kPrecedence = {0, 0, 4, 4, 6, 5, 5, 7, 3, 9, 2, 1, 0, 8};

struct Function
{
    std::string_view name;
    int args;
};
// The place in this table, counted from 1, is the function number written into the compiled code,
// so the order must match the numbers listed at kDftFunction.
constexpr std::array<Function, 7> kFunctions = {
    {{"MAX", 2}, {"MIN", 2}, {"ABS", 1}, {"CSUM", 1}, {"CMAX", 1}, {"CMIN", 1}, {"CMEAN", 1}}};

struct StackEntry
{
    int entry = kMarker; // operator table entry, or kFunEntry
    int precedence = 0;
    int function = 0; // function number for kFunEntry
    int commas = 0; // commas counted inside a "(" entry
};

class Compiler
{
public:
    // Element 0 holds the marker of precedence 0. It is never popped: top_ = 0 means an empty
    // stack, and an operator that meets it is simply pushed.
    explicit Compiler(ParsekContext& ctx) : ctx_(ctx) { stack_[0] = StackEntry{}; }

    void run();

private:
    bool operand() const { return prev_ == kIn || prev_ == kOut || prev_ == kNumber; }
    bool operandOrClose() const { return operand() || prev_ == kClose; }
    // kFun is in none of these three tests, so after a function name only an opening parenthesis
    // is accepted.
    bool opensOperand() const { return prev_ == kStart || prev_ == kOpen || prev_ == kComma || prev_ == kOp; }

    void emit(std::int32_t kind, std::int32_t value)
    {
        const Word pair[2] = {kind, value};
        STOREPUT(ctx_, pair, 2);
    }
    // Commas, parentheses and the marker have no code of their own, so releasing them emits
    // nothing.
    void emitEntry(const StackEntry& e)
    {
        if (e.entry == kFunEntry)
            emit(kDftFunction, e.function);
        else if (e.entry >= kOpPlus && e.entry <= kOpPower)
            emit(kDftOperator, e.entry);
    }

    // The reader drops commas like blanks, so an operand that follows a
    // complete argument inside a function's parentheses starts the next
    // argument: the comma is compiled as if written. False when there is no
    // open argument list (or compiling must end).
    bool impliedComma();

    // Pushes or pops by precedence; false when compiling must end.
    bool opstack(int entry, int function = 0);
    bool push(const StackEntry& e);

    // The number n of a word "IN-n" or "OUT-n"; 0 when the token is not one.
    int numbered(std::string_view prefix) const;

    ParsekContext& ctx_;
    std::array<StackEntry, kDftStackDepth + 1> stack_{};
    int top_ = 0;
    int prev_ = kStart;
    // Counts the open parentheses of functions and of plain groups alike.
    int depth_ = 0;
    int output_ = 0;
};

int Compiler::numbered(std::string_view prefix) const
{
    const std::string word = tokuString(ctx_);
    if (word.size() <= prefix.size() || word.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < word.size(); ++i) {
        // The bound on n is tested before the next digit is added, so a long run of digits cannot
        // overflow.
        if (word[i] < '0' || word[i] > '9' || n > 1000)
            return 0;
        n = n * 10 + (word[i] - '0');
    }
    return n;
}

bool Compiler::impliedComma()
{
    // Outside parentheses two operands in a row stay an error.
    if (!operandOrClose() || depth_ == 0)
        return false;
    for (int i = top_; i > 0; --i) {
        if (stack_[static_cast<std::size_t>(i)].entry != kOpenEntry)
            continue;
        // Only the innermost parenthesis counts, and the entry just below it must be a function.
        // MAX(IN-1 IN-2) passes; (IN-1 IN-2) does not.
        if (i < 2 || OneBased(stack_)[i].entry != kFunEntry)
            return false;
        if (!opstack(kComma8))
            return false;
        prev_ = kComma;
        return true;
    }
    return false;
}

bool Compiler::push(const StackEntry& e)
{
    // The limit counts entries above the marker. When it is reached the rest of the command is
    // skipped too.
    if (top_ >= kDftStackDepth) {
        DFTFERR(ctx_, Msg1::ExpressionStackFull);
        SKIPCMD(ctx_);
        return false;
    }
    stack_[static_cast<std::size_t>(++top_)] = e;
    return true;
}

bool Compiler::opstack(int entry, int function)
{
    const int precedence = kPrecedence[static_cast<std::size_t>(entry)];
    if (entry == kCloseEntry) {
        int commas = 0;
        // Releases everything back to the matching parenthesis: operators are emitted, commas are
        // counted.
        while (top_ > 0 && stack_[static_cast<std::size_t>(top_)].entry != kOpenEntry) {
            const StackEntry& e = stack_[static_cast<std::size_t>(top_--)];
            if (e.entry == kComma8)
                ++commas;
            else
                emitEntry(e);
        }
        if (top_ == 0)
            return true;
        --top_; // the "("
        const StackEntry& below = stack_[static_cast<std::size_t>(top_)];
        // A function name directly below the parenthesis makes this a call, and the function is
        // emitted after its arguments. For MAX(IN-1, IN-2) one comma was popped, and 1 + 1 equals
        // the two arguments in the table.
        if (top_ > 0 && below.entry == kFunEntry) {
            const StackEntry fun = below;
            --top_;
            emitEntry(fun);
            if (commas + 1 != OneBased(kFunctions)[fun.function].args) {
                DFTFERR(ctx_, Msg1::WrongNumberOfParameters);
                return false;
            }
        }
        return true;
    }
    // An opening parenthesis releases nothing; any other entry is pushed straight away only if it
    // binds tighter than the top one.
    if (entry == kOpenEntry || precedence > stack_[static_cast<std::size_t>(top_)].precedence)
        return push({entry, precedence, function, 0});
    // Equal precedence releases the older operator first, so IN-1 - IN-2 - IN-3 groups from the
    // left. The walk stops at an open parenthesis, which shields the operators outside it.
    while (top_ > 0 && stack_[static_cast<std::size_t>(top_)].entry != kOpenEntry &&
        stack_[static_cast<std::size_t>(top_)].precedence >= precedence)
        emitEntry(stack_[static_cast<std::size_t>(top_--)]);
    if (entry == kBracket)
        return true;
    return push({entry, precedence, function, 0});
}

void Compiler::run()
{
    auto& c = ctx_.reader.card;
    auto& state = ctx_.run.dftFunctions;
    output_ = numbered("OUT-");
    if (output_ < 1 || output_ > kDftOutputs) {
        DFTFERR(ctx_, Msg1::UnrecognizableData);
        return;
    }
    // Counted as soon as the output number is accepted, before the formula itself is checked.
    state.functionCount += 1;
    GETTOKEN(ctx_);
    if (c.endCmd || tokenString(ctx_) != "[") {
        DIAGMSG1(ctx_, Msg1::SyntaxError);
        if (c.endCmd)
            TOKBACK(ctx_);
        return;
    }
    for (;;) {
        GETTOKEN(ctx_);
        if (c.endCmd) {
            // The formula is closed as at "]"; the terminator stays for the caller.
            DIAGMSG1(ctx_, Msg1::InsufficientData);
            TOKBACK(ctx_);
            opstack(kBracket);
            emit(kDftEnd, output_);
            return;
        }
        const std::string word = tokuString(ctx_);
        if (word == "]") {
            // These two errors do not stop the compiling: the stack is still released and the end
            // pair written, and the token after the bracket is read for the caller.
            if (!operandOrClose())
                DFTFERR(ctx_, Msg1::SyntaxError);
            if (depth_ != 0)
                DFTFERR(ctx_, Msg1::UnbalancedParenthesis);
            opstack(kBracket);
            emit(kDftEnd, output_);
            GETTOKEN(ctx_);
            return;
        }
        // A number out of range, such as IN-21, is not taken as an input and falls through to the
        // later tests.
        if (const int n = numbered("IN-"); n >= 1 && n <= kDftInputs) {
            if (!opensOperand() && !impliedComma()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            emit(kDftInput, n);
            state.highestInput = std::max(state.highestInput, n);
            prev_ = kIn;
            continue;
        }
        if (const int m = numbered("OUT-"); m >= 1 && m <= kDftOutputs) {
            if (!opensOperand() && !impliedComma()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            // Reported only; the item is compiled all the same.
            if (m >= output_)
                DIAGMSG1(ctx_, Msg1::IllegalSymbol); // an output not computed before this one
            emit(kDftOutput, m);
            prev_ = kOut;
            continue;
        }
        int op = 0;
        if (word == "+")
            op = kOpPlus;
        else if (word == "-")
            op = (prev_ == kStart || prev_ == kOpen || prev_ == kComma) ? kOpSign : kOpMinus;
        else if (word == "*")
            op = kOpTimes;
        else if (word == "/")
            op = kOpDivide;
        else if (word == "**")
            op = kOpPower;
        if (op != 0) {
            if (op != kOpSign && !operandOrClose()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            if (!opstack(op))
                return;
            prev_ = kOp;
            continue;
        }
        if (word == ",") {
            if (!operandOrClose()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            if (!opstack(kComma8))
                return;
            prev_ = kComma;
            continue;
        }
        if (word == "(") {
            if (operandOrClose() && !impliedComma()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            ++depth_;
            if (!opstack(kOpenEntry))
                return;
            prev_ = kOpen;
            continue;
        }
        if (word == ")") {
            // The depth is lowered before the test, so a closing parenthesis without a partner is
            // caught before opstack looks for one.
            if (--depth_ < 0) {
                DFTFERR(ctx_, Msg1::MissingLeftParenthesis);
                return;
            }
            // This also refuses an empty argument list, since the previous token is then the
            // opening parenthesis.
            if (!operandOrClose()) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            if (!opstack(kCloseEntry))
                return;
            prev_ = kClose;
            continue;
        }
        int function = 0;
        for (std::size_t f = 0; f < kFunctions.size(); ++f)
            if (word == kFunctions[f].name)
                function = static_cast<int>(f) + 1;
        if (function != 0) {
            if (prev_ == kFun || (operandOrClose() && !impliedComma())) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            if (!opstack(kFunEntry, function))
                return;
            prev_ = kFun;
            continue;
        }
        float value = 0.0f;
        if (!c.literal && TOKNUM(ctx_, c.tokenWords, c.tokLen, 0, value)) {
            if (prev_ == kFun || (operandOrClose() && !impliedComma())) {
                DFTFERR(ctx_, Msg1::SyntaxError);
                return;
            }
            // The table is shared by all formulas since the last reset, so the limit applies to
            // their constants together.
            if (state.constantCount >= kDftConstants) {
                DFTFERR(ctx_, Msg1::TooManyConstants);
                return;
            }
            state.constants[static_cast<std::size_t>(state.constantCount++)] = value;
            // The count has already been raised, so the emitted place counts from 1: the first
            // constant lies in constants[0] and is emitted as 1.
            emit(kDftConstant, state.constantCount);
            prev_ = kNumber;
            continue;
        }
        DFTFERR(ctx_, Msg1::UnrecognizableData);
        return;
    }
}

} // namespace

// Only the counters and constants are cleared; code already in the work array is not touched.
void resetDefaultFunctions(ParsekContext& ctx) { ctx.run.dftFunctions = DefaultFunctionState{}; }

void DFTFUNC(ParsekContext& ctx)
{
    // A new compiler for each formula starts with an empty stack and depth 0, whatever the last
    // one left behind.
    Compiler compiler(ctx);
    compiler.run();
}

// The card shown is the one in the buffer at the time of the error.
void DFTFERR(ParsekContext& ctx, Msg1 message)
{
    listingRecord(ctx, " " + std::string(11, '*') + "ERROR DETECTED IN THE FOLLOWING DEFAULT FUNCTION");
    // Columns 1-80 of the card buffer (which counts its columns from 1).
    const std::string card(ctx.reader.card.kard.begin() + 1, ctx.reader.card.kard.begin() + 81);
    listingRecord(ctx, std::string(12, ' ') + card);
    DIAGMSG1(ctx, message);
}

} // namespace parsek
