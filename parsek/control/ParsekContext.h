// All state of one BDL processor: the work array and the side tables, the
// pointer block, the open streams, the diagnostics state and the run flags.
// The exports use one context per process; tests make fresh ones.
#pragma once

#include "Parsek32.h"
#include "ParsekProtocol.h"
#include "control/CardBuffer.h"
#include "control/DefaultsState.h"
#include "control/HostInterface.h"
#include "control/KeywordPlans.h"
#include "control/LikeChains.h"
#include "control/Macros.h"
#include "control/OneBased.h"
#include "control/Streams.h"
#include "control/SymbolIndex.h"
#include "control/WorkArray.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace parsek {

struct ExprEngineState; // the expression engine's own state (expr/Engine.h)
struct SystemsState; // the systems, plant and economics builders' state (data/SystemsData.h)

// Each state is deleted by the module that defines it, so the context owns it
// without seeing its type.
struct ExprEngineStateDelete
{
    void operator()(ExprEngineState* state) const; // expr/Engine.cpp
};
struct SystemsStateDelete
{
    void operator()(SystemsState* state) const; // data/SystemsData.cpp
};
} // namespace parsek
namespace bdlkey {
struct KeyTableImage;
} // namespace bdlkey
namespace parsek {

// The keyword table file's image as last read, kept while the file keeps its
// size and time of change.
struct KeyImageCache
{
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    std::shared_ptr<const bdlkey::KeyTableImage> image;
};

// Fixed capacities of the side tables.
inline constexpr int kMaxCommands = 512; // rows of the command table
using CommandRec = bdlkey::CommandRow<const Word>;
inline constexpr int kCommandRowWords = CommandRec::kWords;
inline constexpr int kSymbolRowWords = bdlkey::SymbolRow<const Word>::kWords;
inline constexpr int kUnitClasses = 300;
inline constexpr int kParamCapacity = 500;
// A row of the parameter table: 1-8 the name, 9 1 for a numeric parameter
// (0 for a symbolic one), 10 its REAL value, or 10-17 the name it stands for.
template <class W> struct ParamRow : bdlkey::RowView<W>
{
    static constexpr int kWords = 17;
    using bdlkey::RowView<W>::RowView;

    std::span<W> name() const { return this->run(1, 8); } // 1-8
    W& numeric() const { return this->word(9); } // 9
    W& number() const { return this->word(10); } // 10
    std::span<W> symbolName() const { return this->run(10, 8); } // 10-17
};
inline constexpr int kParamRowWords = ParamRow<Word>::kWords;
inline constexpr int kLibraryIndexWords = 15001;
inline constexpr int kLibLinkCapacity = 3000;
inline constexpr int kExprWorkStoreWords = 1000000;
inline constexpr int kReportRequestWords = 36;
inline constexpr int kReportLimitPairs = 100;

// The irrecoverable stop: thrown after the stop's messages, caught by the export.
class FatalStop : public std::exception
{
public:
    const char* what() const noexcept override { return "BDL processor fatal stop"; }
};

enum class RunState : std::int32_t { NotInitialised = 0, Idle = 1, Reading = 2 };

struct DiagState
{
    std::array<std::int32_t, 11> classCount{}; // 1..10 used
    std::int32_t abortCount = 0;
    std::int32_t printLevel = 3;
    std::int32_t abortLevel = 1;
    bool echoOff = false;
    bool narrow = false;
    bool doubleSpaced = false;
    bool noLimits = false;
    bool defaultNames = true;
    bool boxesOff = false;
    bool stopRequest = false;
    std::array<char, 100> markerSave{}; // the last marker line, for the host
    // The lowest class of the value listing's lines, without and with the
    // limits noted (0 until worked out; the message table never changes).
    std::array<std::int32_t, 2> listingLowestClass{};
};

// One level of the include stack: what was current when the level was entered.
struct IncludeLevel
{
    std::int32_t stream = 0;
    std::int32_t lineNo = 0;
    bool silent = false;
    std::string name;
};

// Line numbers from here up name no card of the input: the checks at the
// end of an input report 1,000,000, diagnostics of the data build 2,000,000
// and up (the component server's, 3,000,000).
inline constexpr std::int32_t kLineNumberEndOfInput = 1000000;
inline constexpr std::int32_t kLineNumberDataBuild = 2000000;

inline constexpr int kMaxIncludeDepth = 9;
inline constexpr int kFirstIncludeStream = 30;
inline constexpr int kTokenWords = 20;
inline constexpr int kTokuWords = 8;

// The card buffer with the include stack and the token state shared by the
// reader, the tokenizer and the diagnostics.
struct CardState : CardBuffer
{
    std::int32_t inUnit = kStreamInput;

    std::int32_t incDepth = 0;
    std::string incName;
    bool silent = false;
    std::array<IncludeLevel, kMaxIncludeDepth + 1> levels{}; // 1..9
    std::string prefix;
    bool noSilent = false;
    bool includeHadDiagnostic = false;

    // Re-read stream switch.
    bool onReread = false;
    std::array<std::int32_t, 3> rereadSaved{}; // CFIRST, LAST, POS

    // Token state.
    std::vector<Word> token; // the scanned characters, one per word
    std::array<Word, kTokenWords> tokenWords{}; // TOKEN
    std::array<Word, kTokuWords> toku{}; // TOKU
    bool endCmd = false;
    std::int32_t pushBack = 0;
};

// What is being worked on, read by the readers and the diagnostics.
struct CurrentCommand
{
    std::int32_t kind = 0;
    std::int32_t component = 0;
    std::int32_t keyword = 0;
    std::int32_t typeCode = 1;
    std::int32_t readingMode = 0; // 0 input, 1 import loop, 2 user defaults file
    std::int32_t serviceMode = 0; // 0 ordinary, 1 defaulting, 2 component server
};

// The side table of variable-length values: lists of the current command
// wait here until the command's variable-length data are placed.
inline constexpr int kSideTableWords = 2000;
struct SideTable
{
    std::array<Word, kSideTableWords> words{}; // 1-based positions map to words[pos - 1]
    std::int32_t next = 0; // last position used
    std::int32_t free = kSideTableWords;
    // The highest position written since the table was last emptied: the
    // readers that write it raise it (see written()).
    std::int32_t touched = 0;

    void written(std::int64_t position)
    {
        touched = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, touched, kSideTableWords));
    }
    // As a new table, writing only the words written since the last time
    // (emptied after every command, the table is mostly untouched).
    void empty()
    {
        std::fill_n(words.begin(), touched, 0);
#ifdef TALVANE_CHECK_CACHES
        if (std::any_of(words.begin(), words.end(), [](Word w) { return w != 0; }))
            throw std::logic_error("a side-table word was written past the mark of the words written");
#endif
        next = 0;
        free = kSideTableWords;
        touched = 0;
    }
};

inline constexpr int kMaxComputeSteps = 100;
inline constexpr int kProgramSlots = 9; // program indices 0..8

// Bookkeeping of the main routine: programs read, COMPUTE steps, titles.
struct MainState
{
    std::int32_t controlCommand = 0;
    std::int32_t programIndex = 0;
    std::int32_t currentProgram = 0;
    std::int32_t functionProgram = 0;
    bool libraryInput = false;
    bool saveFiles = false; // kept between runs
    std::int32_t firstProgram = 1; // kept between runs
    std::int32_t reportSwitch = 0; // kept between runs
    std::int32_t runTotal = 0;
    double startTime = 0.0;
    std::array<std::string, 5> titleLines;
    std::array<Word, 7> headerWords{};
    std::int32_t stepCount = 0;
    std::array<std::int32_t, kMaxComputeSteps> stepProgram{};
    std::array<std::int32_t, kMaxComputeSteps> stepStartRecord{};
    std::array<std::int32_t, kMaxComputeSteps> stepOutputUnits{};
    std::array<std::int32_t, kProgramSlots> startLine{}; // kept between runs
    std::array<std::int32_t, kProgramSlots> startRecord{}; // kept between runs
    std::array<std::int32_t, kProgramSlots> runNumber{}; // kept between runs
    std::array<std::string, kProgramSlots> fileName;
    std::int32_t stdRecordCounter = 1;
    std::string rereadName;
    std::int32_t rereadMode = 1;
    std::int32_t sectionsRead = 0; // input sections read in this run
    std::int32_t undoneSteps = 0; // steps of the reading road passed over because they are not built
    std::int32_t libraryStream = 10;
    std::int32_t stepNumber = 0;
    double stepStart = 0.0;
    Word releaseTag = kBlankWord;
};

// File-name work strings built from the pointer block at each set-up.
struct FileNames
{
    std::string keywordDir; // A
    std::string projectDir; // B
    std::string inputName; // C
    std::string userLibrary; // D
    std::string prefix; // P: C up to and including its first "."
    std::string opening; // the file being opened, for the failure messages
    int openingError = 0; // why its open failed: an errno value, or a negative code of the set-up
};

class ParsekContext;

// The macro layer's way into the card reader, the diagnostics, the listing
// and the work array of one context.
class ReaderMacroHost : public MacroHost
{
public:
    explicit ReaderMacroHost(ParsekContext& ctx) : ctx_(ctx) { }
    void readCard(int echo) override;
    void echoCard() override;
    void message(Msg1 msg) override;
    void wordCut(std::string_view kind, int limit) override;
    void listing(std::string_view record) override;
    void traceNote(std::string_view entry) override;
    void traceSkipped(std::int32_t freeWords) override;
    void streamRecord(int stream, std::string_view record) override;
    void readerCommand(std::string_view word) override;
    std::int32_t carve(std::int32_t words) override;
    void uncarve() override;
    void resetReader(bool startOfRun) override;
    [[noreturn]] void fatal() override;

private:
    ParsekContext& ctx_;
    std::int32_t rememberedInForce_ = -1; // capacities before the macro area was carved
    std::int32_t rememberedNominal_ = -1;
};

// The side tables the pointer block names, each sized once by the context.
struct ContextTables
{
    std::vector<Word> commandTable;
    std::array<std::int32_t, 3> symbolControl{};
    std::array<float, kUnitClasses> unitFactors{};
    std::vector<Word> unitNames; // 2 x 300 x 4 words
    std::array<std::int32_t, 2> unitSystem{};
    std::array<Word, 4> markers{kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc};
    std::vector<Word> libraryIndex;
    std::vector<Word> paramTable;
    std::array<std::int32_t, 1 + 2 * kReportLimitPairs> reportLimits{};
    std::vector<Word> libLink; // count, maximum, 10-word rows
    std::vector<Word> exprWorkStore;
    std::vector<Word> requestBlock;
    std::vector<Word> exprTable;
    std::vector<Word> serverList;
    std::array<std::int32_t, kReportRequestWords> reportRequest{};
    std::array<std::int32_t, 256> exportWork{};
};

// What the reader works with: the streams and file names, the diagnostics,
// the card buffer, the command being read and its side table.
struct ReaderState
{
    StreamTable streams;
    FileNames names;
    DiagState diag;
    CardState card;
    CurrentCommand current;
    SideTable sideTable;
};

// The run's bookkeeping and switches: the main routine's state, the run
// state, the library fetches and the defaults.
struct RunData
{
    MainState main;
    std::int32_t pendingFetchHead = 0; // lowest symbol with a queued library fetch
    std::int32_t wallParamsLength = 0; // WALL-PARAMETERS section length of the run
    bool stdWriteFailed = false; // a record of the simulation data file could not be written
    RunState runState = RunState::NotInitialised;
    // The import-active word: set by the command loop from its start to the
    // end of its end-of-input work (IMPORT_BDL's and READ_BDL's alike); the
    // component server refuses to build the simulation data meanwhile.
    bool importActive = false;
    bool tablesLoaded = false;
    bool keyImageLoaded = false;
    std::int32_t programVariant = 1;
    std::int32_t heldUnitSystem = 1; // unit system the unit-name table is held in
    std::array<std::int32_t, 2> defaultsState{}; // copied to block words 263-264
    std::int32_t createdComponents = 0;
    std::int32_t libraryFetchCount = 0;
    std::array<std::int32_t, 2> libraryFetchCounters{};
    DefaultFunctionState dftFunctions;
    LibraryState libraries;
    bool tableDumpRequested = false; // the table dump's BDLKEY option
};

// Indexes and images kept between calls, rebuilt when what they stand for
// changes.
struct ContextCaches
{
    mutable SymbolIndex symbolIndex; // the name index beside the symbol rows
    LikeChainCache likeChains; // VALSTAT's walks while the input is read
    mutable KeywordPlans keywordPlans; // the keyword sets' rows, read once
    KeyImageCache keyImageCache;
    std::shared_ptr<const bdlkey::KeyTableImage> keyImage; // the image the tables were loaded from
    // The largest data file sections' words of the last read, kept (emptied)
    // for the next read's large sections: a section of megabytes in fresh
    // memory costs a page fault every few kilobytes, read after read.
    std::vector<std::vector<Word>> sectionSpares;
};

class ParsekContext
{
public:
    explicit ParsekContext(std::int32_t workArrayWords = kWorkArrayWords);
    ParsekContext(const ParsekContext&) = delete;
    ParsekContext& operator=(const ParsekContext&) = delete;

    HostInterface& host() { return host_ ? *host_ : headless_; }
    void setHost(HostInterface* host) { host_ = host; }

    // The command table row of a kind: a row of zeros for a kind outside
    // the table; the writable row throws std::out_of_range for one.
    // Inline: every reader and check asks for command rows all the time.
    bdlkey::CommandRow<const Word> command(int kind) const
    {
        static constexpr std::array<Word, kCommandRowWords> kNoCommand{};
        if (kind < 1 || kind > kMaxCommands)
            return bdlkey::CommandRow<const Word>(WordsIn(kNoCommand));
        return bdlkey::CommandRow<const Word>(OneBased<const Word>(tables.commandTable).record(kind, kCommandRowWords));
    }
    bdlkey::CommandRow<Word> commandRow(int kind);
    WordsIn commandName(int kind) const { return command(kind).name(); }
    // Entry e (1-based) of the parameter table, after its two count words.
    ParamRow<Word> paramRow(std::int32_t e)
    {
        return ParamRow<Word>(OneBased<Word>(tables.paramTable).record(e, kParamRowWords, 2));
    }
    ParamRow<const Word> paramRow(std::int32_t e) const
    {
        return ParamRow<const Word>(OneBased<const Word>(tables.paramTable).record(e, kParamRowWords, 2));
    }
    int commandCount() const { return block.words[kBlockCommandCountWord]; }

    WorkArray ia;
    BDLPointerBlock block{};
    ContextTables tables;

    ReaderState reader;
    ReaderMacroHost macroHost{*this};
    MacroLayer macros{reader.card, macroHost};
    RunData run;

    std::unique_ptr<ExprEngineState, ExprEngineStateDelete> exprEngine; // made on first use
    std::unique_ptr<SystemsState, SystemsStateDelete> systems; // made on first use
    ContextCaches caches;

private:
    HeadlessHost headless_;
    HostInterface* host_ = nullptr;
};

// The context behind the exports, one per process.
ParsekContext& processContext();

} // namespace parsek
