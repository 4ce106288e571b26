/*
 * Runs the BDL processor in two passes through BDLMAIN: a first call that puts the run's state in
 * order and loads the unit table, and a reading call that takes commands until STOP, the end of
 * the input or a stop request. The reading loop matches the first word of a command against a word
 * table, and INPUT-like commands lead into a section that sets units, start line and start record
 * per program before IMPORTLOOP reads the data. COMPUTE commands only queue steps that point at
 * those start records. The closing step writes the queue to the control stream, emptied when
 * abort-level diagnostics were counted. State passes between the steps in ctx.run.main, so the
 * first call has to come before the reading call.
 */
#include "control/MainRoutine.h"

#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/ExprHooks.h"
#include "control/ImportLoop.h"
#include "control/OneBased.h"
#include "control/Pending.h"
#include "control/RunSetup.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

namespace parsek {

namespace {

// The values are the 1-based positions of the same words in kControlWords, because the reading
// loop uses the result of lookup directly as a command: COMPUTE is the fourth word and kCompute is
// 4. A new command must be added at the same place in both. kFunctionBlock lies outside the table
// and is in force only while functions are compiled.
enum Control {
    kInput = 1,
    kParametricInput,
    kParInput,
    kCompute,
    kSaveFiles,
    kStop,
    kTitle,
    kAbort,
    kList,
    kZzz,
    kLibraryInput,
    kDiagnostic,
    kPostProcessor,
    kFunctionBlock = 140
};

constexpr std::array<std::string_view, 13> kControlWords = {"INPUT", "PARAMETRIC-INPUT", "PAR-INPUT", "COMPUTE",
    "SAVE-FILES", "STOP", "TITLE", "ABORT", "LIST", "*ZZZ", "LIBRARY-INPUT", "DIAGNOSTIC", "POST-PROCESSOR"};
// LOADS stands here twice so that the search range tells its meaning: positions 1 to 7 serve
// ordinary commands, 7 and 8 serve LIBRARY-INPUT, where LOADS therefore yields 8 instead of 1. FOR
// at 7 belongs to both ranges and is a filler word.
constexpr std::array<std::string_view, 8> kProgramWords = {
    "LOADS", "BDL", "PLANT", "ECONOMICS", "SOLAR", "DETAILED-LOADS", "FOR", "LOADS"};
constexpr std::array<std::string_view, 5> kSwitchWords = {"PARTIAL", "ALL-VERIFICATION", "ALL-SUMMARY", "ALL", "NONE"};
// Indexed by program slot; a section of slot 1 moves the standard-data record counter on by 41,
// one of slot 5 by 7. Higher slots use the last entry.
constexpr std::array<std::int32_t, 6> kRecordIncrement = {0, 41, 19, 13, 11, 7};
constexpr int kProgramFor = 7;
constexpr int kProgramSolar = 5;
constexpr const char* kProgramName = "BDL ";

// Asked about the previous command as well: only after one of these four is a separator record
// due, and only there may a FUNCTION block stand without a diagnostic.
bool isInputCommand(int command)
{
    return command == kInput || command == kParametricInput || command == kParInput || command == kLibraryInput;
}

// Both bounds are 1-based and inclusive, and so is the result; 0 means no match, which is why no
// table may use 0 as a valid choice.
int lookup(const ParsekContext& ctx, std::span<const std::string_view> words, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (tokuEquals(ctx, OneBased(words)[i]))
            return i;
    return 0;
}

// The pattern fills 22 characters (10 for the day, 4 blanks, 8 for the time) and is padded to 24,
// the six words of four characters that setHeaderDate packs.
std::string headerDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%2d/%02d/%04d    %2d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
        t.tm_hour, t.tm_min, t.tm_sec);
    std::string s = buf;
    s.resize(24, ' ');
    return s;
}

void setHeaderDate(ParsekContext& ctx) { packText(headerDate(), WordsOut(ctx.run.main.headerWords.data(), 6)); }

// Exchanges the two halves of the name table, four words per unit class each, so that the input's
// units come first. A second call with the same units would undo the first, so callers compare
// unitSystem[0] with heldUnitSystem beforehand.
void swapUnitNameHalves(ParsekContext& ctx)
{
    auto half = ctx.tables.unitNames.begin() + kUnitClasses * 4;
    std::swap_ranges(ctx.tables.unitNames.begin(), half, half);
    ctx.run.heldUnitSystem = ctx.tables.unitSystem[0];
}

// Puts the factors, then both halves of the names, at the start of the control stream, in the
// order the names have at that moment. Does nothing when the stream is not open.
void writeControlRecord1(ParsekContext& ctx)
{
    StreamFile* control = ctx.reader.streams.get(kStreamControl);
    if (!control)
        return;
    std::vector<Word> record;
    record.reserve(kUnitClasses + ctx.tables.unitNames.size());
    for (const float f : ctx.tables.unitFactors)
        record.push_back(realWord(f));
    record.insert(record.end(), ctx.tables.unitNames.begin(), ctx.tables.unitNames.end());
    control->rewind();
    // A failed write stays on the stream, and closing it names the file.
    static_cast<void>(control->writeRecord(record));
}

// The record has the same length for any number of steps: three leading words, a program and start
// record pair per possible step, then the output units per possible step. Unused places are zero,
// so stepCount decides how many entries count. There is no rewind here, so the unit table written
// earlier stays in front.
void writeRunControlRecord(ParsekContext& ctx)
{
    StreamFile* control = ctx.reader.streams.get(kStreamControl);
    if (!control)
        return;
    const auto& m = ctx.run.main;
    std::vector<Word> record = {m.firstProgram, m.saveFiles ? 1 : 0, m.stepCount};
    for (int i = 0; i < kMaxComputeSteps; ++i) {
        const bool used = i < m.stepCount;
        record.push_back(used ? m.stepProgram[static_cast<std::size_t>(i)] : 0);
        record.push_back(used ? m.stepStartRecord[static_cast<std::size_t>(i)] : 0);
    }
    for (int i = 0; i < kMaxComputeSteps; ++i)
        record.push_back(i < m.stepCount ? m.stepOutputUnits[static_cast<std::size_t>(i)] : 0);
    // A failed write stays on the stream, and closing it names the file.
    static_cast<void>(control->writeRecord(record));
}

// The separator after the records of an input section, through the data
// file's checked writer: a separator the file refuses leaves the run's data
// incomplete, named as any other record the file refuses.
void separatorRecord(ParsekContext& ctx)
{
    if (ctx.reader.streams.get(kStreamStandardData) != nullptr &&
        !WRTVALUES(ctx, kStreamStandardData, std::vector<Word>{0, 0})) {
        ctx.run.stdWriteFailed = true;
        RECORDNOTWRITTEN(ctx);
    }
    // The counter moves on even when the file is not open or refuses the record, so the start
    // records of later sections do not depend on the outcome of the write.
    ctx.run.main.stdRecordCounter += 1;
}

void banner(ParsekContext& ctx)
{
    static constexpr std::array<std::array<std::string_view, 3>, 5> kLetters = {
        {{"#### ", "#### ", "#    "}, {"#   #", "#   #", "#    "}, {"#### ", "#   #", "#    "},
            {"#   #", "#   #", "#    "}, {"#### ", "#### ", "#####"}}};
    for (std::size_t row = 0; row < kLetters.size(); ++row) {
        const std::string line = std::string(row == 0 ? "1" : " ") + std::string(20, ' ') +
            std::string(kLetters[row][0]) + "   " + std::string(kLetters[row][1]) + "   " +
            std::string(kLetters[row][2]);
        listingRecord(ctx, line);
    }
    const std::string tag = unpackText(WordsIn(&ctx.run.main.releaseTag, 1), 4);
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    listingRecord(ctx, " Parsek32, the BDL processor of Talvane");
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    listingRecord(ctx, " Release " + tag + ". Reads, checks and defaults building descriptions for the simulation.");
}

// Sets the state that the reading call relies on, then reads the unit table and writes it to the
// control stream. A keyword file that is not open or is damaged ends in the fatal stop.
void initialCall(ParsekContext& ctx)
{
    auto& m = ctx.run.main;
    auto& c = ctx.reader.card;
    m.controlCommand = 0;
    m.programIndex = 0;
    c.eofSeen = false;
    ctx.reader.diag.abortCount = 0;
    m.runTotal = 0;
    c.lineNo = 0;
    c.pushBack = 0;
    c.endCmd = false;
    m.titleLines.fill(std::string(40, ' '));
    // Leaves the card looking used up, with the position already at its end and blanks behind it,
    // so no stale text is scanned before the first card is read.
    c.cfirst = 1;
    c.pos = c.last = 81;
    c.kard[81] = c.kard[82] = ' ';
    m.stepCount = 0;
    m.sectionsRead = 0;
    m.undoneSteps = 0;
    m.stepProgram.fill(0);
    m.stepStartRecord.fill(0);
    m.stepOutputUnits.fill(0);
    // 1 stands for metric, which matches the way the names are loaded below: metric labels in the
    // first half, English in the second.
    ctx.run.heldUnitSystem = 1;
    ctx.ia.setNominalCapacity(kWorkArrayWords);
    exprHooks().releaseTag(m.releaseTag);
    m.rereadName.clear();
    for (auto& name : m.fileName)
        name = "????";

    RUNRESET(ctx, 4096);
    MACRESET(ctx);
    m.stdRecordCounter = 1;
    ctx.tables.symbolControl[0] = 2;
    ctx.tables.symbolControl[1] = 2;

    const std::string tag = unpackText(WordsIn(&m.releaseTag, 1), 4);
    logLine(ctx, "Parsek32 BDL processor, release " + tag);
    logLine(ctx, "Start Parsek : Storage capacity = " + formatI(ctx.ia.nominalCapacity(), 8));

    StreamFile* key = ctx.reader.streams.get(kStreamKeyword);
    if (!key) {
        listingRecord(ctx, " ERROR: Cannot open a required file: ");
        FATALSTOP(ctx);
    }
    key->rewind();
    m.startTime = CLOCK();
    std::vector<Word> units;
    std::string problem;
    const RecordResult r = key->readRecord(units, problem);
    // One row per unit class is nine words: the factor, four words of metric label and four of
    // English label. The length is checked before any row is taken, since the subspans below rely
    // on it.
    if (r != RecordResult::Ok || units.size() != static_cast<std::size_t>(9 * kUnitClasses)) {
        listingRecord(ctx, " ERROR: The keyword table file is damaged: ");
        listingRecord(ctx,
            " Record 1: " +
                (r == RecordResult::Ok    ? "it holds " + std::to_string(units.size()) + " words, not 2700"
                        : problem.empty() ? "the file is empty"
                                          : problem));
        FATALSTOP(ctx);
    }
    using UnitRec = bdlkey::UnitRow<const Word>;
    for (int k = 0; k < kUnitClasses; ++k) {
        const UnitRec row(WordsIn(units).subspan(static_cast<std::size_t>(UnitRec::kWords * k), UnitRec::kWords));
        ctx.tables.unitFactors[static_cast<std::size_t>(k)] = REALVIEW(row.factor());
        std::ranges::copy(row.metricLabel(), ctx.tables.unitNames.begin() + 4 * k);
        std::ranges::copy(row.englishLabel(), ctx.tables.unitNames.begin() + 4 * (kUnitClasses + k));
    }
    writeControlRecord1(ctx);
    if (StreamFile* std = ctx.reader.streams.get(kStreamStandardData))
        std->rewind();
    // The work array is not cleared: every word a read reads it has written
    // first (each table row and block it places is written whole, or zeroed
    // where it is placed), so the words an earlier read left are never seen.
    setHeaderDate(ctx);
    c.inUnit = kStreamInput;
    banner(ctx);
    m.rereadMode = 1;
}

// Takes pairs of LINE-n and a text, n from 1 to 5, until the terminator. The text is cut or padded
// to 40 characters, and a repeated line number replaces the earlier text.
void titleCommand(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd)
            return;
        // Eight characters are compared, hence the two blanks after the six of LINE-1 in the test
        // below.
        const std::string word = unpackText(ctx.reader.card.toku, 8);
        int line = 0;
        for (int n = 1; n <= 5; ++n)
            if (word == "LINE-" + std::to_string(n) + "  ")
                line = n;
        if (line == 0) {
            DIAGMSG1(ctx, Msg1::UnknownKeyword);
            continue;
        }
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd) {
            // A line keyword without a text: the terminator is put back so that the top of the
            // loop sees it and ends the command.
            TOKBACK(ctx);
            continue;
        }
        std::string text = unpackText(ctx.reader.card.tokenWords, 40);
        OneBased(ctx.run.main.titleLines)[line] = text;
    }
}

// Reads the INPUT-UNITS and OUTPUT-UNITS keywords up to the terminator.
void unitsKeywords(ParsekContext& ctx)
{
    // Both systems go back to English for each section, so units named in an earlier section do
    // not carry over.
    ctx.tables.unitSystem = {0, 0};
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd)
            return;
        const int which = tokuIs(ctx, "INPUT-UNITS") ? 0 : tokuIs(ctx, "OUTPUT-UNITS") ? 1 : -1;
        if (which < 0) {
            DIAGMSG1(ctx, Msg1::UnknownKeyword);
            SKIPCMD(ctx);
            return;
        }
        // A terminator in place of the value ends the command and leaves English in force. Any
        // other unknown word is reported and the loop goes on with the next keyword.
        GETTOKEN(ctx);
        if (tokuIs(ctx, "ENGLISH"))
            ctx.tables.unitSystem[static_cast<std::size_t>(which)] = 0;
        else if (tokuIs(ctx, "METRIC"))
            ctx.tables.unitSystem[static_cast<std::size_t>(which)] = 1;
        else if (ctx.reader.card.endCmd)
            return;
        else
            DIAGMSG1(ctx, Msg1::IllegalCodeword);
    }
}

// Returns the program number for INPUT-like commands and COMPUTE, and sets libraryInput on the
// way. LOADS, BDL, PLANT and ECONOMICS all give 1; SOLAR gives 5, DETAILED-LOADS 6 and the
// library's LOADS 8. Unknown words are reported and passed over, and so is FOR without a report.
int programWord(ParsekContext& ctx, int command)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd) {
            // With no program named, 1 is taken and the terminator is put back, because the code
            // that follows reads on to the end of the command itself.
            TOKBACK(ctx);
            return 1;
        }
        int program;
        if (command == kLibraryInput) {
            ctx.run.main.libraryInput = true;
            program = lookup(ctx, kProgramWords, 7, 8);
        } else {
            ctx.run.main.libraryInput = false;
            program = lookup(ctx, kProgramWords, 1, 7);
        }
        if (program == 0) {
            DIAGMSG1(ctx, Msg1::UnknownOption);
            continue;
        }
        if (program == kProgramFor)
            continue;
        return program <= 4 ? 1 : program;
    }
}

void computeCommand(ParsekContext& ctx, int program)
{
    auto& m = ctx.run.main;
    GETTOKEN(ctx);
    SKIPCMD(ctx);
    if (m.stepCount == 0) {
        // The first step normally starts from 1 or SOLAR; another program as first step is
        // recorded in firstProgram together with a diagnostic that saved files are assumed.
        if (program != 1 && program != kProgramSolar) {
            DIAGMSG1(ctx, Msg1::SavedFilesAssumed);
            m.firstProgram = program;
        }
    } else if (OneBased(m.stepProgram)[m.stepCount] + 1 < program) {
        // Programs may repeat, go back or rise by one without this message; a larger jump gets it,
        // for example 5 after 1, since 1 + 1 is less than 5.
        DIAGMSG1(ctx, Msg1::ComputeOutOfOrder);
    }
    if (m.stepCount >= kMaxComputeSteps) {
        const Word maximum[1] = {kMaxComputeSteps};
        DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, maximum);
    } else {
        m.stepCount += 1;
    }
    OneBased(m.stepProgram)[m.stepCount] = program;
    // The output units are those of the latest section read, as COMPUTE has no units of its own.
    OneBased(m.stepOutputUnits)[m.stepCount] = ctx.tables.unitSystem[1];
    OneBased(m.stepStartRecord)[m.stepCount] = 0;
    const auto slot = static_cast<std::size_t>(program);
    // A start line of 0 means that no section was read for this program. The size test comes first
    // to keep the index within the array.
    if (slot >= m.startLine.size() || m.startLine[slot] == 0) {
        DIAGMSG1(ctx, Msg1::ComputeBeforeInput);
        return;
    }
    OneBased(m.stepStartRecord)[m.stepCount] = m.startRecord[slot];
    // Moves the diagnostics counted so far into the run total and starts a new count, so that none
    // is added twice when finish adds up.
    m.runTotal += ctx.reader.diag.abortCount;
    ctx.reader.diag.abortCount = 0;
}

// Starts a new page when the echo is on, and otherwise leaves three blank lines. The 28 characters
// taken from the header are the six date words and the program name in the seventh, so the name
// must be packed before this is called.
void pageHeader(ParsekContext& ctx, int program)
{
    auto& m = ctx.run.main;
    if (!ctx.reader.diag.echoOff) {
        listingRecord(ctx, "1");
    } else {
        for (int i = 0; i < 3; ++i)
            listingRecord(ctx, " ");
    }
    listingRecord(ctx, std::string(22, ' ') + kProgramName[0] + " D L   P R O C E S S O R   I N P U T   D A T A");
    listingRecord(ctx, " ");
    listingRecord(ctx,
        std::string(28, ' ') + unpackText(m.headerWords, 28) + "RUN " +
            formatI(m.runNumber[static_cast<std::size_t>(program)], 3));
    for (int i = 0; i < 4; ++i)
        listingRecord(ctx, " ");
}

// Returns false when the section was not read (PARAMETRIC-INPUT without INPUT).
bool inputSection(ParsekContext& ctx, int command, int program)
{
    auto& m = ctx.run.main;
    unitsKeywords(ctx);
    ctx.run.programVariant = 1;
    if (command == kLibraryInput && ctx.tables.unitSystem[0] != ctx.tables.unitSystem[1])
        DIAGMSG1(ctx, Msg1::ForLibRunOutputUnitMeaningless);
    // Folds the variants onto program 1: DETAILED-LOADS becomes variant 2 and the library's LOADS
    // variant 3. This comes before the slot is taken, so they share run number, start line and
    // start record with ordinary LOADS.
    if (program == 6) {
        program = 1;
        ctx.run.programVariant = 2;
    } else if (program == 8 && command == kLibraryInput) {
        program = 1;
        ctx.run.programVariant = 3;
    }
    const auto slot = static_cast<std::size_t>(program);
    if (!m.libraryInput)
        m.runNumber[slot] += 1;
    packText(kProgramName, WordsOut(m.headerWords.data() + 6, 1));
    STEPTIME(ctx, StepMark::Start, kProgramName);
    // Has to follow unitsKeywords, which has just set the input system. With metric names held and
    // English input, the halves are exchanged; a following English section leaves them alone.
    if (ctx.tables.unitSystem[0] != ctx.run.heldUnitSystem)
        swapUnitNameHalves(ctx);

    if (command == kParametricInput || command == kParInput) {
        if (m.startLine[slot] == 0) {
            DIAGMSG1(ctx, Msg1::ParametricNeedsInput);
            STEPTIME(ctx, StepMark::End, kProgramName);
            return false;
        }
        // The earlier input is opened again only when its name differs from the file already held
        // or the stream is closed; otherwise a rewind is enough.
        if (m.fileName[slot] != m.rereadName || !ctx.reader.streams.get(kStreamReread)) {
            ctx.reader.streams.close(kStreamReread);
            m.rereadName = m.fileName[slot];
            ctx.reader.streams.open(kStreamReread, m.rereadName, OpenMode::ReadExisting);
        } else {
            ctx.reader.streams.get(kStreamReread)->rewind();
        }
        m.rereadMode = 2;
        if (StreamFile* reread = ctx.reader.streams.get(kStreamReread)) {
            std::string line;
            for (int i = 0; i < m.startLine[slot] && reread->readLine(line); ++i) { }
        }
    } else if (!m.libraryInput) {
        // Remembered for a later PARAMETRIC-INPUT, which finds the section again by this file name
        // and line. Trailing blanks are cut so that the name compares equal to rereadName. Library
        // input leaves no such mark.
        m.startLine[slot] = ctx.reader.card.lineNo;
        m.fileName[slot] = (ctx.reader.names.projectDir + ctx.reader.names.inputName);
        m.fileName[slot].erase(m.fileName[slot].find_last_not_of(' ') + 1);
    }
    if (!m.libraryInput) {
        // The section's start is noted before the counter moves on: with the counter at 1, slot 1
        // starts at record 1 and the counter becomes 42. A parametric section replaces the start
        // of the earlier one, so a COMPUTE refers to the latest.
        m.startRecord[slot] = m.stdRecordCounter;
        m.stdRecordCounter += kRecordIncrement[std::min<std::size_t>(slot, kRecordIncrement.size() - 1)];
    }
    const std::int32_t savedLibraryStream = m.libraryStream;
    if (program == kProgramSolar)
        m.libraryStream = 2;
    if (program != kProgramSolar)
        m.functionProgram = program;
    m.currentProgram = program;
    pageHeader(ctx, program);

    if (program == kProgramSolar) {
        DIAGMSG1(ctx, Msg1::BlankWarning);
        listingRecord(ctx, std::string(13, ' ') + "component-based simulator not available.");
        FATALSTOP(ctx);
    }
    // Each section after the first is a run of its own: the tables are
    // loaded afresh, so a PARAMETRIC-INPUT re-reads the earlier section's
    // components into empty tables (the parameters it sets itself first
    // stay in force over the earlier definitions).
    if (m.sectionsRead > 0) {
        // The class counts are kept over the reload of the tables, so the messages issued so far
        // still show in the totals.
        const auto counts = ctx.reader.diag.classCount;
        ctx.run.keyImageLoaded = false;
        KEYLOAD(ctx);
        ctx.reader.diag.classCount = counts;
    }
    m.sectionsRead += 1;
    IMPORTLOOP(ctx, DataBuild::Run);

    auto& d = ctx.reader.diag;
    if (d.abortCount != 0)
        logLine(ctx,
            "*** ISSUED " + formatI(d.classCount[1], 3) + " ERRORS, " + formatI(d.classCount[2], 3) + " warnings and " +
                formatI(d.classCount[3], 3) + " cautions");
    STEPTIME(ctx, StepMark::End, kProgramName);
    if (!m.libraryInput)
        m.libraryStream = savedLibraryStream;
    if (d.abortCount != 0) {
        listingRecord(ctx, " ");
        listingRecord(ctx, " ");
        const std::string stars = " " + std::string(40, '*');
        listingRecord(ctx, stars + formatI(d.classCount[1], 5) + " ERRORS");
        listingRecord(ctx, stars + formatI(d.classCount[2], 5) + " WARNINGS");
        listingRecord(ctx, stars + formatI(d.classCount[3], 5) + " CAUTIONS");
    }
    // Adds the section's count to the run total only after the summaries above have tested it,
    // then clears it for the next section.
    m.runTotal += d.abortCount;
    d.abortCount = 0;
    return true;
}

// Closes the run. The step count is emptied before the control record is written, so a run with
// abort-level diagnostics, library input or undone steps asks for no simulation. At the end
// abortCount holds the total of the whole run, not just of the last section.
void finish(ParsekContext& ctx)
{
    auto& m = ctx.run.main;
    m.runTotal += ctx.reader.diag.abortCount;
    // A standard data file from a reading road with steps not built is no
    // ground for a simulation.
    const bool undone = m.undoneSteps > 0 && m.stepCount > 0;
    if (m.runTotal > 0 || m.libraryInput || undone)
        m.stepCount = 0;
    writeRunControlRecord(ctx);
    if (undone && m.runTotal == 0) {
        listingRecord(ctx,
            " *** " + std::to_string(m.undoneSteps) +
                " steps of the reading were passed over (not built yet): no simulation is asked for.");
        logLine(ctx, "*** STEPS OF THE READING ARE NOT BUILT YET: NO SIMULATION WILL BE PERFORMED");
    }
    if (m.runTotal > 0) {
        listingRecord(ctx, " " + std::string(40, '*') + formatI(m.runTotal, 5) + " ABORT-LEVEL DIAGNOSTICS ");
        logLine(ctx, "*** NUMBER OF ABORT LEVEL DIAGNOSTICS ISSUED:" + formatI(m.runTotal, 5));
        logLine(ctx, "*** DUE TO THESE ERRORS NO SIMULATION WILL BE PERFORMED");
        logLine(ctx, "*** EXAMINE THE OUTPUT FILE TO SEE DIAGNOSTICS");
    }
    const double elapsed = CLOCK() - m.startTime;
    logLine(ctx, "End   Parsek : Total elapsed time of " + formatF(elapsed, 8, 1) + " seconds");
    ctx.reader.diag.abortCount = m.runTotal;
}

// Dispatches commands until the input ends. controlCommand keeps the last accepted command, which
// the next one consults to decide on the separator record and the place of a FUNCTION block.
void readingCall(ParsekContext& ctx)
{
    auto& m = ctx.run.main;
    auto& c = ctx.reader.card;
    bool restart = true;
    for (;;) {
        if (restart) {
            c.inUnit = kStreamInput;
            // After a parametric section the card in the buffer still comes from the reread file,
            // so a fresh one is fetched once the unit is back on the run's input.
            if (m.rereadMode == 2)
                NEXTCARD(ctx);
            m.rereadMode = 1;
            restart = false;
        }
        if (c.eofSeen)
            break;
        const int previous = m.controlCommand;
        GETTOKEN(ctx);
        // The end may show up during the token read itself; the closing card's token is then not
        // taken as a command.
        if (c.eofSeen)
            break;
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            continue;
        }
        if (tokuIs(ctx, "FUNCTION")) {
            m.controlCommand = kFunctionBlock;
            if (!isInputCommand(previous))
                DIAGMSG2(ctx, Msg2::BadFunctionPosition);
            exprHooks().compileFunctions(ctx);
            // The previous command is restored, so an INPUT followed by a FUNCTION block still
            // gets its separator when the next real command arrives.
            m.controlCommand = previous;
            continue;
        }
        // The token came from the earlier section's file, which means the parametric section is
        // over. It is dropped, and the restart returns to the run's input.
        if (c.inUnit == kStreamReread) {
            restart = true;
            continue;
        }
        const int command = lookup(ctx, kControlWords, 1, static_cast<int>(kControlWords.size()));
        if (command == 0) {
            DIAGMSG1(ctx, Msg1::UnknownCommand);
            SKIPCMD(ctx);
            continue;
        }
        // The separator of a section is written only when the next known command arrives, and
        // before controlCommand is replaced. An unknown word does not trigger it.
        if (isInputCommand(previous))
            separatorRecord(ctx);
        m.controlCommand = command;
        switch (command) {
        case kSaveFiles:
            m.saveFiles = true;
            GETTOKEN(ctx);
            SKIPCMD(ctx);
            break;
        case kStop:
            finish(ctx);
            return;
        case kTitle:
            titleCommand(ctx);
            break;
        case kAbort:
            ABORTCMD(ctx);
            break;
        case kList:
        case kDiagnostic:
            DIAGOPTS(ctx);
            break;
        case kZzz:
            break;
        case kPostProcessor: {
            GETTOKEN(ctx);
            if (c.endCmd) {
                DIAGMSG1(ctx, Msg1::InsufficientData);
                break;
            }
            const int chosen = lookup(ctx, kSwitchWords, 1, static_cast<int>(kSwitchWords.size()));
            if (chosen == 0)
                DIAGMSG1(ctx, Msg1::UnknownOption);
            else
                m.reportSwitch = chosen == 5 ? 0 : chosen;
            GETTOKEN(ctx);
            SKIPCMD(ctx);
            break;
        }
        // COMPUTE and the four input commands arrive here, as they alone carry a program word.
        default: {
            const int program = programWord(ctx, command);
            m.programIndex = program;
            if (command == kCompute) {
                computeCommand(ctx, program);
                break;
            }
            inputSection(ctx, command, program);
            if (ctx.reader.diag.stopRequest) {
                finish(ctx);
                return;
            }
            break;
        }
        }
    }
    finish(ctx);
}

} // namespace

// Gives local seconds since midnight, with hundredths cut, not rounded: 01:02:03.456 gives
// 3723.45. It is a time of day, useful only as a difference between two readings.
double CLOCK()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + static_cast<double>(hundredths) * 0.01;
}

// Start and End belong in pairs: Start takes the clock and raises the step number, End reuses both
// for its line and adds the macro usage. The name is cut or padded to four characters so the log
// columns line up.
void STEPTIME(ParsekContext& ctx, StepMark mark, std::string_view stepName)
{
    auto& m = ctx.run.main;
    std::string name(stepName.substr(0, std::min<std::size_t>(stepName.size(), 4)));
    name.resize(4, ' ');
    if (mark == StepMark::Start) {
        m.stepStart = CLOCK();
        m.stepNumber += 1;
        logLine(ctx, "Starting " + name + formatI(m.stepNumber, 3));
        return;
    }
    const double elapsed = CLOCK() - m.stepStart;
    logLine(ctx,
        "Finished " + name + formatI(m.stepNumber, 3) + " : Memory (wds) = " + formatI(ctx.ia.highWater(), 8) +
            ", clock time (secs) = " + formatF(elapsed, 7, 1));
    MACUSAGE(ctx, kStreamOther80);
}

// Turns report requests into final codes: a request of 1 becomes 3, and an entry still 0 becomes 2
// if the switch covers it. Switch 2 covers entries 1 to 14, 3 covers 16 to 30, 4 covers both and 1
// neither; entry 15 is left alone. Repeating the call with the same switch changes nothing, as
// codes 2 and 3 are not touched again.
void RPTLIST(ParsekContext& ctx)
{
    const int sw = ctx.run.main.reportSwitch;
    if (sw == 0)
        return;
    auto& r = ctx.tables.reportRequest;
    for (int i = 1; i <= 30; ++i) {
        if (i == 15)
            continue;
        auto& entry = OneBased(r)[i];
        const bool covered = i <= 14 ? (sw == 2 || sw == 4) : (sw == 3 || sw == 4);
        if (entry == 1)
            entry = 3;
        else if (entry == 0 && covered)
            entry = 2;
    }
}

// Argument 0 selects the preparation, and any other value the reading, which expects the
// preparation to have been done.
void BDLMAIN(ParsekContext& ctx, int argument)
{
    if (argument == 0)
        initialCall(ctx);
    else
        readingCall(ctx);
}

void stampHeaderDate(ParsekContext& ctx) { setHeaderDate(ctx); }

void writeUnitTableInFileOrder(ParsekContext& ctx)
{
    // The names are held with the input's units first; the file has the
    // metric set first.
    const auto half = ctx.tables.unitNames.begin() + kUnitClasses * 4;
    const bool exchanged = ctx.run.heldUnitSystem != 1;
    if (exchanged)
        std::swap_ranges(ctx.tables.unitNames.begin(), half, half);
    // The names are exchanged only for the time of the write and put back afterwards, so
    // heldUnitSystem stays true and need not be changed.
    writeControlRecord1(ctx);
    if (exchanged)
        std::swap_ranges(ctx.tables.unitNames.begin(), half, half);
}

} // namespace parsek
