/*
 * Reads FUNCTION blocks from the input and feeds them to the FunctionCompiler: the header and
 * ASSIGN bindings token by token, the statements of CALCULATE card by card, because their columns
 * matter. One BlockReader serves a series of blocks; block() reads the header, commands() the
 * commands up to END-FUNCTION. The finished pair of records goes into the expression state, which
 * outlives the reader, and onto the open data file. Errors gather in the compiler's list and are
 * printed from there in step with the input.
 */
#include "expr/function/FunctionBlock.h"

#include "expr/Engine.h"
#include "expr/TableView.h"
#include "expr/function/FunctionCompiler.h"

#include "bdlfile/KeyTableFile.h"
#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Streams.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace parsek {

namespace {

// Limit on the names registered in the expression state; with 100 held, the next new name is
// answered with error 40.
constexpr std::int32_t kMaxFunctions = 100;
// Names are cut to this length before they are compared, so two function names that agree in their
// first 16 characters count as the same.
constexpr std::size_t kNameChars = 16;

// One row of the level table: two spellings that mean the same level number.
struct Level
{
    const char* name;
    const char* shortName;
    std::int32_t number;
};
constexpr std::array<Level, 7> kLevels = {{{"BUILDING", "BLDG", 1}, {"SPACE", "SPACE", 2}, {"EXTERIOR-WALL", "E-W", 3},
    {"INTERIOR-WALL", "I-W", 4}, {"UNDERGROUND-WALL", "UG-W", 5}, {"WINDOW", "WI", 6}, {"DOOR", "DOOR", 7}}};

// Answers nothing when no parameter has the name. number is filled in either case and text only
// for a symbolic parameter, so a caller must test numeric before it uses either one.
std::optional<fn::ParameterValue> parameterValue(ParsekContext& ctx, std::string_view name)
{
    const std::int32_t p = expr::ParameterIndexByName(ctx, name);
    if (p == 0)
        return std::nullopt;
    const ParamRow<Word> row = expr::parameterRow(ctx, p);
    fn::ParameterValue v;
    v.numeric = row.numeric() != 0;
    v.number = REALVIEW(row.number());
    if (!v.numeric)
        v.text = unpackTrimmed(row.symbolName());
    return v;
}

// One block series: the reader's tokens and cards, the compiler and the
// listing.
class BlockReader
{
public:
    // Without a key image an empty list is passed, and functionTableOf then answers its default
    // table. The lookup handed to the compiler holds ctx by reference, so the context must outlive
    // this reader.
    explicit BlockReader(ParsekContext& ctx)
        : ctx_(ctx), compiler_(fn::functionTableOf(ctx.caches.keyImage ? ctx.caches.keyImage->trailing
                                                                       : std::vector<std::vector<std::int32_t>>{}),
                         [&ctx](std::string_view name) { return parameterValue(ctx, name); })
    {
    }

    void run()
    {
        // The word FUNCTION of the first block has already been read by the caller, so each turn
        // starts directly with a header.
        for (;;) {
            block();
            if (ctx_.reader.card.eofSeen)
                break;
            GETTOKEN(ctx_);
            if (ctx_.reader.card.eofSeen)
                break;
            if (!tokuIs(ctx_, "FUNCTION")) {
                TOKBACK(ctx_);
                break;
            }
        }
        // The compiler's errors are errors of the input like any other: they
        // count towards the run's total, so that an input with one never
        // reads as clean and asks for no simulation.
        ctx_.reader.diag.classCount[1] += errorCount_;
        // With an abort level of 1 or more the same errors also count towards the abort total.
        if (ctx_.reader.diag.abortLevel >= 1)
            ctx_.reader.diag.abortCount += errorCount_;
    }

private:
    std::string word() { return tokuString(ctx_); }
    // False means that the token just read ended the command or the input; a caller must then not
    // ask for a value.
    bool next()
    {
        GETTOKEN(ctx_);
        return !ctx_.reader.card.endCmd && !ctx_.reader.card.eofSeen;
    }
    // The next token after an optional "=".
    bool value()
    {
        if (!next())
            return false;
        // The sign is optional: NAME = X and NAME X give the same value token.
        if (word() == "=")
            return next();
        return true;
    }
    // Reads nothing when the terminator was the last token read, so it can follow code that may
    // already have met it.
    void toTerminator()
    {
        while (!ctx_.reader.card.endCmd && !ctx_.reader.card.eofSeen)
            GETTOKEN(ctx_);
    }
    // Prints the errors from printed_ onwards, so repeated calls list an error once. printed_ is
    // an index into the compiler's list and must stay in step with it when begin() clears that
    // list.
    void report()
    {
        for (; printed_ < compiler_.errors.size(); ++printed_) {
            const auto& e = compiler_.errors[printed_];
            listingRecord(ctx_, " --ERROR--  " + fn::functionErrorText(e.code) + e.detail);
            ++errorCount_;
        }
    }
    // For errors found while reading tokens: they join the compiler's list and are printed at
    // once, which keeps the listing in input order.
    void headerError(std::int32_t code, const std::string& detail)
    {
        compiler_.error(code, detail);
        report();
    }

    void block()
    {
        auto& state = exprState(ctx_);
        const std::int32_t line = ctx_.reader.card.lineNo;
        // Line numbers start again with each run: an earlier line is a new
        // run, whose functions replace the last run's.
        if (line < state.lastFunctionLine) {
            state.compiledFunctions.clear();
            state.functionNames.clear();
        }
        state.lastFunctionLine = line;
        std::string name;
        // A header without LEVEL takes the level last set by an earlier function.
        std::int32_t level = state.lastFunctionLevel;
        bool sawName = false, sawLevel = false;
        // This first begin() only gives the header's errors an empty list to go into; the name and
        // level are not known yet.
        compiler_.begin({}, level, line);
        printed_ = 0;
        while (next()) {
            const std::string w = word();
            if (w == "FUNCTION" || w == "=")
                continue;
            if (w == "NAME" || w == "LEVEL") {
                // A repeated keyword is reported, but its value is still read and replaces the
                // earlier one.
                if ((w == "NAME" && sawName) || (w == "LEVEL" && sawLevel))
                    headerError(66, w);
                if (!value()) {
                    if (w == "NAME")
                        headerError(38, {});
                    break;
                }
                if (w == "NAME") {
                    sawName = true;
                    name = tokenString(ctx_).substr(0, kNameChars);
                } else {
                    sawLevel = true;
                    // An unknown level leaves the previous one in force; a known one is also
                    // remembered for later headers.
                    const std::int32_t n = functionLevel(word());
                    if (n == 0)
                        headerError(42, word());
                    else
                        level = state.lastFunctionLevel = n;
                }
                continue;
            }
            headerError(65, w);
        }
        if (name.empty()) {
            headerError(38, {});
        } else if (const auto it = std::find_if(state.functionNames.begin(), state.functionNames.end(),
                       [&](const auto& f) { return f.first == name; });
                   it != state.functionNames.end()) {
            // The detail is the line at which the function of that name was first read.
            headerError(39, " " + std::to_string(it->second));
        } else if (static_cast<std::int32_t>(state.functionNames.size()) >= kMaxFunctions) {
            headerError(40, {});
        } else {
            state.functionNames.emplace_back(name, line);
        }
        // begin() clears the error list, but printed_ still counts the header's errors. Putting
        // them back keeps the two in step: after two header errors printed_ is 2, and the first
        // statement error, at index 2, is printed. With an empty list it would be passed over. The
        // body is read even after a bad header, so that its own errors are listed and its tokens
        // consumed.
        const auto errorsBefore = compiler_.errors;
        compiler_.begin(name, level, line);
        compiler_.errors = errorsBefore;
        commands();
    }

    void commands()
    {
        bool calculated = false, finished = false;
        // Runs once for a block. The END statement of CALCULATE normally triggers it; END-FUNCTION
        // or the end of the input does so when no END came, and otherwise finds finished set.
        const auto finish = [&] {
            if (finished)
                return;
            finished = true;
            // The last statement is still pending in the compiler. Flushing and reporting here
            // lists its errors before those that finish() itself adds, such as missing labels.
            compiler_.flush();
            report();
            fn::CompiledFunction f = compiler_.finish(std::max(1, ctx_.run.main.programIndex - 1));
            report();
            for (const std::string& l : f.listing)
                listingRecord(ctx_, l);
            // The count record must come directly before its body: both the state and the file
            // hold the functions as such pairs.
            auto& stored = exprState(ctx_).compiledFunctions;
            stored.push_back(f.countRecord);
            stored.push_back(f.body);
            // The data file built so far ends with the functions before this
            // one: this one follows them (a later build writes them all again).
            if (StreamFile* file = ctx_.reader.streams.get(kStreamStandardData)) {
                if (!file->writeRecord(f.countRecord) || !file->writeRecord(f.body))
                    ctx_.run.stdWriteFailed = true;
                ctx_.run.main.stdRecordCounter += 2;
            }
        };
        for (;;) {
            GETTOKEN(ctx_);
            if (ctx_.reader.card.eofSeen) {
                finish();
                return;
            }
            if (ctx_.reader.card.endCmd)
                continue;
            const std::string w = word();
            if (w == "ASSIGN") {
                assignments();
            } else if (w == "CALCULATE") {
                // The rest of the CALCULATE command goes first. calculate() then adds the built-in
                // functions, which must follow the ASSIGN bindings, and statements() takes over
                // the reader card by card.
                toTerminator();
                calculated = true;
                compiler_.calculate();
                if (statements())
                    finish();
            } else if (w == "END-FUNCTION") {
                if (!calculated)
                    headerError(44, {});
                toTerminator();
                finish();
                return;
            } else {
                headerError(45, w);
                toTerminator();
            }
        }
    }

    // The cards of CALCULATE up to the END statement (true) or a card that
    // begins with END-FUNCTION (false: left for the reader).
    bool statements()
    {
        auto& c = ctx_.reader.card;
        // Gives up what is left of the current card, so that the statements begin on a fresh one
        // with their columns intact.
        c.pos = c.last;
        for (;;) {
            NEXTCARD(ctx_);
            if (c.eofSeen)
                return false;
            std::string text;
            for (std::int32_t k = c.cfirst; k < c.last; ++k)
                text.push_back(c.at(k));
            // Takes the leading blanks plus 12 characters, the length of END-FUNCTION, and then
            // drops the blanks. With three blanks in front, 15 characters are cut out and 12
            // remain to compare, in capitals.
            std::string head = text.substr(0, std::min(text.find_first_not_of(' '), text.size()) + 12);
            head.erase(0, std::min(head.find_first_not_of(' '), head.size()));
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::toupper(ch); });
            if (head.rfind("END-FUNCTION", 0) == 0) {
                // Puts the reader back at the start of the card, so that commands() reads
                // END-FUNCTION again as an ordinary token.
                c.pos = c.cfirst;
                return false;
            }
            // The compiler translates a statement only when a later card shows that it is
            // complete, so the errors reported here can belong to the statement before this card.
            const bool ended = compiler_.card(text, c.lineNo);
            report();
            if (ended) {
                // Marks the END card as used up; token reading goes on with the card after it.
                c.pos = c.last;
                return true;
            }
        }
    }

    // Bindings up to the command's terminator, which is left read: a
    // binding that meets the terminator (a TABLE's last pair, a source left
    // out) ends the command, never reads past it.
    void assignments()
    {
        while (!ctx_.reader.card.endCmd && next()) {
            const std::string local = tokenString(ctx_).substr(0, kNameChars);
            if (!value()) {
                headerError(34, local);
                return;
            }
            const std::string source = word();
            // The order of the tests decides what a word means: a number, then TABLE and the
            // schedule forms, then a numeric parameter, and last a global variable. A numeric
            // parameter therefore hides a global variable of the same name.
            float number = 0.0f;
            if (parseBdlNumber(source, number)) {
                compiler_.assignNumber(local, number);
            } else if (source == "TABLE") {
                table(local);
            } else if (source == "SCHEDULE-NAME" || source == "SCHEDULE") {
                const bool pointer = source == "SCHEDULE";
                if (!next() || word() != "(") {
                    headerError(pointer ? 63 : 47, {});
                    continue;
                }
                if (!next() || word() == ")") {
                    headerError(pointer ? 63 : 48, {});
                    continue;
                }
                const std::string schedule = tokenString(ctx_);
                // SCHEDULE-NAME takes the name as it stands, so a word that is also a parameter is
                // refused instead of being replaced by its value.
                if (!pointer && parameterValue(ctx_, schedule)) {
                    headerError(51, schedule);
                    continue;
                }
                if (!next() || word() != ")") {
                    headerError(pointer ? 63 : 49, {});
                    continue;
                }
                // The pointer form is looked up among the global variables now; the name form just
                // stores its text among the literals.
                if (pointer)
                    compiler_.assignSchedule(local, schedule);
                else
                    compiler_.assignScheduleName(local, schedule);
            } else if (const auto p = parameterValue(ctx_, source); p && p->numeric) {
                compiler_.assignNumber(local, p->number);
            } else if (!source.empty() && std::isalpha(static_cast<unsigned char>(source[0]))) {
                compiler_.assignGlobal(local, source);
            } else {
                // A word made up of digits, signs, points and E is reported as a bad number (60),
                // anything else as a bad or missing global name (34).
                headerError(source.find_first_not_of("0123456789.-+E") == std::string::npos ? 60 : 34, source);
            }
            report();
        }
    }

    // TABLE (x, y) (x, y) ...
    void table(const std::string& local)
    {
        std::vector<std::pair<float, float>> pairs;
        // Reads one coordinate, skipping commas before it. A numeric parameter may stand for the
        // number; false means that the error has been reported and the table is given up.
        const auto number = [&](float& v) -> bool {
            bool more = next();
            while (more && word() == ",")
                more = next();
            if (!more) {
                headerError(54, {});
                return false;
            }
            if (parseBdlNumber(word(), v))
                return true;
            const auto p = parameterValue(ctx_, word());
            if (p && p->numeric) {
                v = p->number;
                return true;
            }
            headerError(std::isalpha(static_cast<unsigned char>(word()[0])) ? 55 : 60, word());
            return false;
        };
        for (;;) {
            // The command's terminator also ends the list; the pairs read so far still make the
            // table.
            if (!next())
                break;
            if (word() != "(") {
                // The word belongs to the next binding, so it goes back for assignments() to read.
                TOKBACK(ctx_);
                break;
            }
            float x = 0, y = 0;
            if (!number(x) || !number(y))
                return;
            if (!next() || word() != ")") {
                headerError(57, {});
                return;
            }
            pairs.emplace_back(x, y);
        }
        compiler_.assignTable(local, pairs);
    }

    ParsekContext& ctx_;
    fn::FunctionCompiler compiler_;
    std::size_t printed_ = 0;
    std::int32_t errorCount_ = 0;
};

} // namespace

// The comparison is exact, capitals included, so the caller must pass the word in capitals.
std::int32_t functionLevel(std::string_view name)
{
    for (const Level& l : kLevels)
        if (name == l.name || name == l.shortName)
            return l.number;
    return 0;
}

// A new reader starts with an error count of 0; what must last between calls, such as names,
// records and the last level, is in the expression state.
void FUNCTIONBLOCK(ParsekContext& ctx) { BlockReader(ctx).run(); }

bool writeCompiledFunctions(ParsekContext& ctx)
{
    StreamFile* file = ctx.reader.streams.get(kStreamStandardData);
    bool written = true;
    for (const std::vector<Word>& record : exprState(ctx).compiledFunctions) {
        // writeRecord comes before written in the condition, so a failed record does not keep the
        // later ones from being tried. The record counter moves on for a failed record too.
        written = file != nullptr && file->writeRecord(record) && written;
        ctx.run.main.stdRecordCounter += 1;
    }
    return written;
}

} // namespace parsek
