// The macro preprocessor of BDL input: ##DEF/##DEF1 definitions, calls
// NAME[a, b] and their expansion, ##RESERVE and ##CLEAR, the conditional
// blocks, ##SET1 value macros, #eval, the macro listing, the usage line and
// the traceback after a diagnostic raised inside macro text.
//
// The layer works on the card buffer it shares with the card reader: the
// expansion of a call is put into KARD behind the calling card, so the token
// scanner, the echo and the diagnostics see every level as an ordinary card.
// Everything else (physical cards, echo, diagnostics, the listing, the work
// array) is reached through MacroHost.
#pragma once

#include "control/CardBuffer.h"
#include "control/DiagCodes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parsek {

// What the macro layer needs of the rest of the processor.
class MacroHost
{
public:
    virtual ~MacroHost() = default;
    // One physical record into KARD at cfirst (the card reader's READCARD);
    // at the end of the input the closing card, with eofSeen set.
    virtual void readCard(int echo) = 0;
    // Echoes the current card when echo is on and it was not yet echoed.
    virtual void echoCard() = 0;
    // Issues a macro-layer message marked on the current card; the
    // diagnostics call MacroLayer::MACTRACE after it.
    virtual void message(Msg1 msg) = 0;
    // Long-catalogue message 179: a word of the given kind cut to limit characters.
    virtual void wordCut(std::string_view kind, int limit) = 0;
    // One record of the BDL listing (carriage-control character first).
    virtual void listing(std::string_view record) = 0;
    // One traceback entry, marked as a note on the current card.
    virtual void traceNote(std::string_view entry) = 0;
    // A traceback had no room left in TEXT: a caution instead of it.
    virtual void traceSkipped(std::int32_t freeWords) = 0;
    // One record of stream 22 (WRITE) or of the usage stream.
    virtual void streamRecord(int stream, std::string_view record) = 0;
    // The card reader's own commands (LIST, NOLIST, INCLUDES, INCLUDE,
    // NOSILENT, FILEPREF); POS is after the command word.
    virtual void readerCommand(std::string_view word) = 0;
    // Takes words from the top of the work array; returns the capacity in
    // force before (the top of the macro area), or -1 when they do not fit.
    virtual std::int32_t carve(std::int32_t words) = 0;
    // Gives the work array its remembered capacity back.
    virtual void uncarve() = 0;
    // The reader's part of the reset: the include stack at the start of a
    // run; SILENT and FORCEECHO always.
    virtual void resetReader(bool startOfRun) = 0;
    // The run ends (the fatal stop); does not return.
    [[noreturn]] virtual void fatal() = 0;
};

// Pool sizes in words, set by ##RESERVE.
inline constexpr std::int32_t kDefaultTextWords = 90000;
inline constexpr std::int32_t kDefaultStackWords = 10000;
inline constexpr std::int32_t kDefaultNamesWords = 1000;
inline constexpr int kMaxMacroLevels = 32;
inline constexpr int kMaxMacroArgs = 32;
inline constexpr int kMaxIfLevels = 32;
inline constexpr int kMacroNameChars = 16;
inline constexpr int kValueChars = 63; // a value macro's longest value
inline constexpr int kOperandChars = 64; // an #eval operand or ##SET1 token
inline constexpr std::int32_t kTraceWords = 116; // free TEXT words a traceback needs
inline constexpr int kUsageStream = 80;
inline constexpr int kWriteStream = 22; // kStreamOther22
inline constexpr std::size_t kRecordChars = 256; // longest expanded-input line

// One item of a stored macro body.
struct BodyItem
{
    enum class Kind : std::uint8_t { Run, Arg, EndLine, EndBody };
    Kind kind = Kind::Run;
    std::int32_t arg = 0; // 1-based argument number of an Arg item
    std::string text; // the characters of a Run
};

struct MacroDefinition
{
    std::string name; // 16 characters, blank-padded
    std::int32_t line = 0; // line of the ##DEF, ##DEF1 or ##SET1 line; -1 for #eval
    std::vector<std::string> argNames; // 16 characters each
    std::vector<BodyItem> body;
    bool valueMacro = false;
};

// The #eval result text of a number: whole numbers without decimals, small
// and large values in exponent form, others with 9 or 5 decimals.
std::string evalNumberText(float r);

class MacroLayer
{
public:
    MacroLayer(CardBuffer& card, MacroHost& host);

    // Reset: at the start of a run (defaults and switches too) or by ##CLEAR.
    void MACRESET(bool startOfRun);
    // The next card for the tokenizer, with the preprocessor's work done.
    void NEXTCARD();
    // Scans the next token (the tokenizer's work up to packing): calls are
    // expanded, ##IF conditions, ##SET1 values and #eval operands consumed.
    // The token is left at tokenStart/tokLen with the delimiter and literal flags.
    void nextToken();
    // Preprocessor command line at POS.
    void MACCMD();
    // The traceback after a diagnostic.
    void MACTRACE();
    // The usage line on a stream (nothing before the area is carved).
    void MACUSAGE(int stream);
    // True while SWITCHINPUT must refuse (a macro text is being read).
    bool insideMacro() const { return card_.macroLevel > 0; }

    // The last token's characters (a literal without its quotes), valid until
    // the next token is read.
    std::string_view tokenText() const { return token_; }
    std::int32_t tokenLength() const { return tokLen_; }
    // True for a word (or a double-quote literal), false for a delimiter, the
    // terminator or an asterisk literal.
    bool wordToken() const { return word_; }

    // Inspection for the listing and the tests.
    std::int32_t nameCount() const { return static_cast<std::int32_t>(names_.size()); }
    std::int32_t textWordsUsed() const { return setup_ ? textTop_ : 0; }
    std::int32_t stackHigh() const { return frameHigh_; }
    bool traceback() const { return traceback_; }

private:
    struct EvalRef
    {
        int frame = -1; // frame whose slots are filled; -1 when no #eval is pending
        int next = 0; // next slot, 0..3
        bool pending() const { return frame >= 0; }
    };
    // The state of the level that made a call, and the called level's text.
    struct Frame
    {
        std::int32_t level = 0, callStart = 0, resumePos = 0, cfirst = 0, last = 0, lineNo = 0;
        std::int32_t textIdx = -1, macro = 0, stackBase = 0;
        EvalRef evalPend;
        bool echoed = false;
        // the called level
        std::vector<std::string> args;
        std::vector<BodyItem> body;
        bool isEval = false;
        std::array<std::string, 3> slots;
        std::string callText; // the call as written, for the detail lines
    };
    // A reader state shown by the traceback.
    struct LevelState
    {
        std::int32_t pos = 0, tokenStart = 0, cfirst = 0, last = 0, lineNo = 0, macro = 0, level = 0;
        bool echoed = false;
    };

    // Storage.
    void MACINIT();
    void TEXTCHK(std::int32_t n);
    void stackNeed(std::int32_t n, bool advice);
    [[noreturn]] void poolFull(Msg1 msg, std::string_view pool);
    [[noreturn]] void KARDFULL();
    [[noreturn]] void stop();
    int MACFIND(const std::string& name) const;
    int MACADD(const std::string& name, MacroDefinition def);

    // Commands.
    std::string MACWORD(int mode, bool* delimiter = nullptr);
    void MACSKIP(int mode);
    void DEFSTART(int oneline);
    void STORELINE();
    void RESERVE();
    void MACLIST();
    void ifCommand(const std::string& word);
    void IFPUSH(int condition);
    void DEFSET(const std::string& name, const std::string& value);

    // Calls.
    void callWord(const std::string& word);
    void EXPAND(int mode, int def);
    std::string GETARG();
    void TEXTLINE();
    bool textAtEnd() const;
    void popFrame();
    void holdTrace();
    void MACEVAL();
    float evalNumber(const std::string& text);
    void valueLine(float v);
    void putResult(const std::string& text);
    void detailLine(const std::string& text);
    // The blanks before a detail line of a call starting at callStart on a
    // card read at the given macro level.
    std::int32_t detailIndent(std::int32_t callStart, std::int32_t cfirst, std::int32_t level) const;

    // The expanded-input recorder. Its steps: Append the text from the
    // recorder's start column up to the column; CardDone appends and then
    // flushes (before each card); Flush writes the line held (before a
    // continuation card); LineStart starts a new line with its line number
    // (after each card).
    enum class RecorderStep { Append = 0, CardDone = 1, Flush = 2, LineStart = 3 };
    // Called for every token: the test whether the recorder is on is made
    // where it is called.
    void EXPOUT(RecorderStep step, std::int32_t column)
    {
        if (showWrite_ != 0 && !inCommand_)
            recordStep(step, column);
    }
    void recordStep(RecorderStep step, std::int32_t column);
    void suppressLine();
    void flushRecord();

    // The scanned token's characters (a literal without its quotes) into
    // token_: a view of the card for a token within its columns, a copy
    // otherwise (takeTextOutsideCard).
    void takeScannedText()
    {
        const std::int32_t from = card_.tokenStart + (card_.literal ? 1 : 0);
        if (from >= 1 && tokLen_ >= 0 && from + tokLen_ - 1 <= kCardColumns) [[likely]]
            token_ = std::string_view(card_.kard.data() + from, static_cast<std::size_t>(tokLen_));
        else
            takeTextOutsideCard(from);
    }
    void takeTextOutsideCard(std::int32_t from);
    bool beforeMarker(std::int32_t p) const;
    std::string cardText(std::int32_t from, std::int32_t to) const;
    LevelState currentState() const;
    void setState(const LevelState& s);

    CardBuffer& card_;
    MacroHost& host_;

    // Sizes and switches.
    std::int32_t textSize_ = kDefaultTextWords, stackSize_ = kDefaultStackWords, namesSize_ = kDefaultNamesWords;
    bool traceback_ = true, showDetail_ = false;
    int showWrite_ = 0;

    // Pools: positions are counted in words from the bottom of each pool.
    bool setup_ = false;
    std::int32_t macTop_ = 0, textTop_ = 0, textHigh_ = 0, stackTop_ = 0, frameHigh_ = 0;
    std::vector<MacroDefinition> defs_; // definition number n is defs_[n - 1]; 1 is #eval
    std::vector<int> names_; // definition numbers, sorted by name
    unsigned generation_ = 0; // bumped by every reset

    // Expansion state.
    std::vector<Frame> frames_;
    std::int32_t textIdx_ = -1; // next body item of the level being read; -1 for a file
    EvalRef evalPend_;
    // Where the call whose arguments are being read begins on the current
    // card: its name's column, or the first column of a card it goes on to.
    std::int32_t callStart_ = 0;
    bool expanded_ = false;
    std::optional<LevelState> trace_;
    bool inTrace_ = false;
    bool inCommand_ = false;
    std::string record_; // the expanded-input line, its 8-character prefix first
    std::int32_t recordFrom_ = 0; // KARD position the next recorded text starts at
    std::int32_t tokLen_ = 0;
    // The token's characters where they lie on the card, or in tokenStore_
    // for a token that runs past the card's end.
    std::string_view token_;
    std::string tokenStore_;
    bool word_ = false;

    // Conditional state.
    bool done_ = false;
    int elseCount_ = 0;
    std::array<int, kMaxIfLevels + 1> ifStack_{};
    int skipDepth_ = 0;
    int ifSense_ = 0;
    bool ifTaken_ = false;
    std::string setName_;
};

} // namespace parsek
