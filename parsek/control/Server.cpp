/*
 * Serves requests that the host, or the engine itself, places in the words of the pointer block
 * against the model already held in memory. One entry opens the run's files first and counts
 * aborts from zero; the other runs inside a call already under way and reports only what its own
 * request added. Both pass the request to one dispatcher, which picks a handler by the mode word,
 * and both then show a problem box if aborts were raised. Handlers share the reader's current
 * kind, component and service mode, so these are set before any check or fetch that reports
 * through them. Find-or-create requests answer by writing back into the same request words.
 */
#include "control/Server.h"

#include "bdl/BDLKeys.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/DataBuild.h"
#include "control/Diagnostics.h"
#include "control/ExprHooks.h"
#include "control/LibraryFetch.h"
#include "control/RunSetup.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <cstdio>

namespace parsek {

namespace {

constexpr unsigned kBoxOkInformation = 0x2040; // OK, information icon, task-modal
constexpr std::size_t kProblemChars = 70;
// A parent requirement that any component meets.
constexpr std::int32_t kParentOptional = 50;

// Carries the problem text from the handler to the box. Only the library fill writes it; for the
// other modes it stays empty and the box shows a blank line in its place.
struct ServerState
{
    std::string problem; // 70 characters
};

// Points the reader at one component and clears what an earlier card or request left there:
// keyword, type code and reading mode go back to fixed values. The settings outlast the request,
// so a handler that needs the service mode ended must reset it itself.
void setContext(ParsekContext& ctx, std::int32_t kind, std::int32_t component, std::int32_t serviceMode)
{
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    ctx.reader.current.keyword = 0;
    ctx.reader.current.typeCode = 1;
    ctx.reader.current.readingMode = 0;
    ctx.reader.current.serviceMode = serviceMode;
}

// A kind of the command table, and 0 or a component of that kind: what the
// host may name in a request. Anything else is passed over.
bool requestNamesComponent(const ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    // Taking the smaller limit keeps the lookups below inside the command table even if the count
    // is larger than the table.
    if (kind < 1 || kind > std::min(ctx.commandCount(), kMaxCommands))
        return false;
    if (component == 0)
        return true;
    // With a first component of 40 and a count of 3, components 40 to 42 pass. A kind of code 0
    // passes only with component 0, accepted above.
    const auto cmd = ctx.command(kind);
    return cmd.kindCode() != 0 && component >= cmd.firstComponent() &&
        component < cmd.firstComponent() + cmd.componentCount();
}

void clearBadMark(ParsekContext& ctx, std::int32_t component)
{
    // Component 0 passes the request check but stands for no single component, so there is no
    // record to change.
    if (component == 0)
        return;
    ComponentRec r = componentRec(ctx, component);
    if (r.valid())
        r.flags() = BITSPUT(1, 2, 0, r.flags());
}

// The whole model in tree order, or the one component of the kind (with its
// children); a kind without geometry does nothing.
void geometryUpdate(ParsekContext& ctx)
{
    const auto& w = ctx.block.words;
    componentReaders().geometry(
        ctx, w[kServerSelectorWord] == kSelectorWholeModel ? 0 : 1, w[kServerKindWord], w[kServerComponentWord]);
}

void listedComponents(ParsekContext& ctx)
{
    // The host's own list wins over the built-in area. Word 0 is the count and each entry is a
    // triple of kind, component and type: entry 2 sits in words 7, 8 and 9. A count of 0 or less
    // serves nothing.
    const std::int32_t* list = ctx.block.serverList != nullptr ? ctx.block.serverList : ctx.tables.serverList.data();
    const std::int32_t count = list[0];
    if (count > kServerListEntries) {
        // Entries beyond the list area are not the host's: nothing is served.
        const Word maximum[1] = {kServerListEntries};
        DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, maximum);
        return;
    }
    for (std::int32_t e = 0; e < count; ++e) {
        const std::int32_t kind = list[1 + 3 * e], component = list[2 + 3 * e], type = list[3 + 3 * e];
        // A bad entry is skipped on its own; the entries after it are still served.
        if (!requestNamesComponent(ctx, kind, component))
            continue;
        setContext(ctx, kind, component, 0);
        switch (static_cast<ListEntry>(type)) {
        case ListEntry::CheckAsRead:
        case ListEntry::Check1:
        case ListEntry::Check2: {
            // Type 0 checks as when input is read, then the model is idle again.
            const bool asRead = type == static_cast<std::int32_t>(ListEntry::CheckAsRead);
            if (asRead)
                ctx.run.runState = RunState::Reading;
            clearBadMark(ctx, component);
            // The entry types 0-2 are the type modes.
            componentReaders().typeModule(
                ctx, component, kind, ctx.command(kind).processingClass(), static_cast<TypeMode>(type));
            if (asRead)
                ctx.run.runState = RunState::Idle;
            break;
        }
        case ListEntry::DefaultPending:
            if (ctx.run.pendingFetchHead > 0)
                DFTPEND(ctx);
            break;
        case ListEntry::RangeCheck:
            componentReaders().rangeCheck(ctx, kind, component);
            break;
        default:
            break;
        }
    }
}

// Fills a component from one entry of the standard library, then checks the model. An entry number
// outside the index fetches nothing, but the pending fetches and the checks still run.
void libraryFill(ParsekContext& ctx, ServerState& s)
{
    const auto& w = ctx.block.words;
    const std::int32_t kind = w[kServerKindWord], component = w[kServerComponentWord], entry = w[kServerSelectorWord];
    if (!requestNamesComponent(ctx, kind, component))
        return;
    setContext(ctx, kind, component, 2);
    clearBadMark(ctx, component);
    std::string name(32, ' ');
    const LibraryIndex& index = ctx.run.libraries.standard;
    if (entry >= 1 && entry <= index.count)
        name = unpackText(index.row(entry).name(), 32);
    // Set before the fetch, so the box can name the entry whatever goes wrong later. The name
    // stays blank for an entry outside the index.
    s.problem = serverProblemText(name, entry);
    if (ctx.run.pendingFetchHead > 0)
        DFTPEND(ctx);
    if (entry >= 1 && entry <= index.count)
        DFTCOMP(ctx, component, kind, kLibraryDefault, entry, 1, 1);
    // The head is read again because the fetch just made may itself have left further fetches
    // pending, and the checks below should see the model with those done.
    if (ctx.run.pendingFetchHead > 0)
        DFTPEND(ctx);
    PARENTCHK(ctx);
    if (!UNDEFCHK(ctx))
        componentReaders().checkScheduleTypes(ctx);
    ctx.reader.current.serviceMode = 0;
}

// Counts the refusal as an undone step, not as an abort, and tells it in both the listing and the
// host's log.
void refuseDataBuilding(ParsekContext& ctx)
{
    // A run with work left undone asks for no simulation.
    ctx.run.main.undoneSteps += 1;
    const std::string text = "The simulation data cannot be built while an input is being read; the request was "
                             "passed over.";
    listingRecord(ctx, " *** " + text);
    ctx.host().log(text);
}

void findOrCreate(ParsekContext& ctx)
{
    auto& w = ctx.block.words;
    ctx.reader.current.kind = w[kServerKindWord];
    std::int32_t kind = w[kServerKindWord], component = w[kServerComponentWord];
    // The component word goes in as the parent and comes back as the component found or made. The
    // kind can change too, which is why both are written back below; component 0 tells the host
    // that none was made.
    SRVCOMP(
        ctx, kind, component, WordsIn(w + kServerNameWord, kNameWords), w[kServerSelectorWord] == kSelectorResetValues);
    w[kServerKindWord] = kind;
    w[kServerComponentWord] = component;
}

// Serves the request of the area; the problem text is filled for mode 4.
void serve(ParsekContext& ctx, ServerState& s)
{
    switch (static_cast<ServerMode>(ctx.block.words[kServerModeWord])) {
    case ServerMode::Geometry:
        geometryUpdate(ctx);
        break;
    case ServerMode::ListedComponents:
        listedComponents(ctx);
        break;
    case ServerMode::DataBuilding:
        if (ctx.run.importActive) {
            // Asked from inside the command loop (by the host's progress
            // callback or an expression): the builders would work on a model
            // half read and close the input the loop is reading.
            refuseDataBuilding(ctx);
            break;
        }
        setContext(ctx, 0, 0, 0);
        DATABUILD(ctx);
        break;
    case ServerMode::LibraryFill:
        libraryFill(ctx, s);
        break;
    case ServerMode::FindOrCreate:
        findOrCreate(ctx);
        break;
    default:
        break;
    }
}

void problemBox(ParsekContext& ctx, const ServerState& s)
{
    // The quiet word is read afresh because only serveExport copies it into boxesOff; a request
    // from inside still follows the word's present value.
    if (ctx.reader.diag.boxesOff || ctx.block.words[kQuietBoxesWord] != 0)
        return;
    std::string text = s.problem;
    text.resize(kProblemChars, ' ');
    if (text.find_first_not_of(' ') != std::string::npos)
        text = tightenProblemText(text);
    MSGBOX(ctx,
        "Problems were encountered by BDL: \n\r" + text +
            "\n\r(Parsek.out in project directory may contain more detail)",
        "ZEF-2.2 BDL Server", kBoxOkInformation);
}

// List requests never show the box. Their abort count still goes back to the caller.
bool quietMode(const ParsekContext& ctx)
{
    return ctx.block.words[kServerModeWord] == static_cast<std::int32_t>(ServerMode::ListedComponents);
}

} // namespace

std::string serverProblemText(std::string_view entryName, std::int32_t entry)
{
    // The fixed widths make the text exactly 70 characters: 15 for the opening words, 32 for the
    // name, 18 up to the number, 4 for the number and 1 for the bracket. A wider name or number is
    // cut to keep this.
    std::string name(entryName.substr(0, 32));
    name.resize(32, ' ');
    char number[16];
    std::snprintf(number, sizeof number, "%4d", static_cast<int>(entry));
    std::string text = "While fetching " + name + " (Library Entry # " + std::string(number).substr(0, 4) + ")";
    text.resize(kProblemChars, ' ');
    return text;
}

// Drops each blank that stands before another blank, a comma or a full stop, keeping the length at
// 70 by adding a blank at the end. An entry number padded as "#    7)" becomes "# 7)".
std::string tightenProblemText(std::string text)
{
    text.resize(kProblemChars, ' ');
    std::size_t m = kProblemChars - 1;
    for (std::size_t i = 0; i + 1 < m;) {
        const char a = text[i], b = text[i + 1];
        if (a == ' ' && (b == ' ' || b == ',' || b == '.')) {
            // The index stays put after a removal, so a run of blanks shrinks to one. The limit
            // must drop with each removal: otherwise the blanks added at the end would be examined
            // in turn and the loop would never finish.
            text.erase(i, 1);
            text.push_back(' ');
            --m;
            continue;
        }
        ++i;
    }
    return text;
}

// Returns -1 when the set-up fails, otherwise the number of aborts this request raised. The Serve
// set-up opens the run's files but does not read the keyword tables.
std::int32_t serveExport(ParsekContext& ctx)
{
    ctx.reader.diag.boxesOff = ctx.block.words[kQuietBoxesWord] != 0;
    ctx.reader.diag.abortCount = 0;
    ServerState s;
    ctx.reader.card.lineNo = kLineNumberServer;
    if (RUNSETUP(ctx, SetupMode::Serve) != 0)
        return -1;
    serve(ctx, s);
    if (ctx.reader.diag.abortCount > 0 && !quietMode(ctx))
        problemBox(ctx, s);
    return ctx.reader.diag.abortCount;
}

std::int32_t serveInside(ParsekContext& ctx)
{
    // The count is not reset here, because it belongs to the run around this request. If it stands
    // at 2 before and 5 after, this call returns 3 and the run keeps its 5.
    const std::int32_t before = ctx.reader.diag.abortCount;
    ServerState s;
    // Outside a request of the engine the diagnostics of the request carry
    // the server's line number. The request can come while an input is being
    // read (an expression that names a library entry has it fetched): the
    // reader's line is given back however the request ends, or every later
    // card and diagnostic would carry the server's number.
    const KeptLineNumber kept(ctx);
    if (exprHooks().callDepth(ctx) == 0)
        ctx.reader.card.lineNo = kLineNumberServer;
    serve(ctx, s);
    const std::int32_t raised = ctx.reader.diag.abortCount - before;
    if (raised > 0 && !quietMode(ctx))
        problemBox(ctx, s);
    return raised;
}

std::int32_t SRVREQ(ParsekContext& ctx) { return serveInside(ctx); }

// Finds the named component or makes it, giving it storage and a parent. Both kind and component
// are changed for the caller: component comes in as the parent and leaves as the result, or 0 for
// a kind outside the table, a kind of code 0, or when no component could be made.
void SRVCOMP(ParsekContext& ctx, std::int32_t& kind, std::int32_t& component, WordsIn name, bool reset)
{
    setContext(ctx, kind, 0, ctx.reader.current.serviceMode);
    ctx.reader.current.readingMode = 0;
    const std::int32_t parent = component;
    if (kind < 1 || kind > std::min(ctx.commandCount(), kMaxCommands)) {
        component = 0;
        return;
    }
    const std::int32_t kindCode = ctx.command(kind).kindCode();
    // A negative capacity redirects to another kind: -12 means kind 12. The block sizes and the
    // component then come from that kind, while the name is still looked up under the code read
    // above from the kind asked for.
    if (ctx.command(kind).capacity() < 0)
        kind = -ctx.command(kind).capacity();
    const auto cmd = ctx.command(kind);
    const std::int32_t L = std::max(0, cmd.valueLength()), H = std::max(0, cmd.headerWords()),
                       X = std::max(0, cmd.extraWords());
    // A block is H header words, three areas of L values and X extra words; H=4, L=10 and X=2 give
    // 36.
    const std::int32_t S = H + 3 * L + X;
    STORECHK(ctx, S);
    auto& ia = ctx.ia;
    // The block's values back to the marker words: given values not given,
    // effective values without a default.
    const auto presetBlock = [&](std::int32_t block, bool effective) {
        for (std::int32_t i = 1; i <= S; ++i)
            ia[block + i] = 0;
        // With H=4 and L=10, words 15 to 24 get the required mark and words 25 to 34 the
        // no-default mark; the first value area, words 5 to 14, stays zero.
        for (std::int32_t i = 1; i <= L; ++i) {
            ia[block + H + L + i] = kMarkRequired;
            if (effective)
                ia[block + H + 2 * L + i] = kMarkNoDefault;
        }
    };

    if (kindCode == 0) {
        auto row = ctx.commandRow(kind);
        // A kind of code 0 has no components. Its row's first-component field holds the position
        // of its single block instead, and 0 there means no block exists yet.
        if (row.firstComponent() == 0) {
            if (row.capacity() != 0)
                CNTBUMP(ctx, row.componentCount(), row.capacity());
            // The block begins one word after the position stored, so the free mark names the last
            // word in use and moves on by S.
            row.firstComponent() = ia.nextFree();
            ia.setNextFree(ia.nextFree() + S);
            presetBlock(row.firstComponent(), false);
        } else if (reset) {
            presetBlock(row.firstComponent(), false);
        }
        component = 0;
        return;
    }

    const std::int32_t savedLine = ctx.reader.card.lineNo;
    // With no card being read the line can be 0, and the test below takes a defined line of 0 as a
    // name not yet defined. The former line is put back on both returns that follow.
    if (ctx.run.runState == RunState::Idle && ctx.reader.card.lineNo <= 0)
        ctx.reader.card.lineNo = kLineNumberServer;
    std::array<Word, kNameWords> words{};
    words.fill(kBlankWord);
    // A longer name is cut to the words a name has; a shorter one keeps its trailing blanks.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kNameWords), words.begin());
    // A name defined before is found; a new name, or one only referenced so
    // far, is defined.
    std::int32_t symbol = SYMFINDK(ctx, words, kindCode);
    if (symbol == 0 || symbolRec(ctx, symbol).definedLine() == 0)
        symbol = SYMDEF(ctx, words, kindCode);
    // Ordinals count from 1 within the kind, with 0 for a symbol that has no component yet. A
    // first component of 40 and ordinal 3 give component 42.
    const std::int32_t ordinal = symbolRec(ctx, symbol).ordinal();
    bool fresh = false;
    if (ordinal == 0) {
        component = NEWCOMP(ctx, kind, symbol);
        if (component == 0) {
            ctx.reader.card.lineNo = savedLine;
            return;
        }
        componentRow(ctx, component).block() = ia.nextFree();
        ia.setNextFree(ia.nextFree() + S);
        fresh = true;
    } else {
        component = cmd.firstComponent() + ordinal - 1;
    }
    ComponentRec rec = componentRow(ctx, component);
    // A component that already existed keeps its values unless a reset was asked for. Its parent
    // is replaced in either case.
    if (fresh || reset)
        presetBlock(rec.block(), true);
    rec.parent() = parent;
    ctx.commandRow(kind).currentComponent() = component;
    ctx.reader.current.component = component;
    ctx.reader.card.lineNo = savedLine;
}

// Goes through every kind that has components and a parent requirement, not just the component
// last served, and reports each one left unattached.
void PARENTCHK(ParsekContext& ctx)
{
    const int kinds = std::min(ctx.commandCount(), kMaxCommands);
    for (int k = 1; k <= kinds; ++k) {
        const std::int32_t n = ctx.command(k).componentCount(), need = ctx.command(k).parentLink();
        if (n <= 0 || need == 0 || ctx.command(k).kindCode() == 0)
            continue;
        ctx.reader.current.kind = k;
        const std::int32_t first = ctx.command(k).firstComponent();
        for (std::int32_t c = first; c < first + n; ++c) {
            ComponentRec rec = componentRec(ctx, c);
            if (!rec.valid())
                break;
            ctx.reader.current.component = c;
            // A negative parent is turned positive, so -12 becomes 12 and counts as attached from
            // here on.
            if (rec.parent() < 0)
                rec.parent() = -rec.parent();
            if (rec.parent() > 0 || need == kParentOptional)
                continue;
            // A negative requirement is also met by a first given value that
            // names a code-word of code 1 or 4.
            if (need < 0) {
                const std::int32_t block = rec.block();
                // The third value area holds the effective values, so this is the first of them:
                // with H=4 and L=10 it is word 25 of the block.
                const std::int32_t at = block + ctx.command(k).headerWords() + 2 * ctx.command(k).valueLength() + 1;
                if (block > 0 && ctx.ia.contains(at) && VALSET(ctx.ia[at])) {
                    const std::int32_t s = ctx.ia[at];
                    // The value can be any word, so it is tried as a symbol number only inside the
                    // table; an empty record fails the test below and the component is reported.
                    const SymbolRec sym = s >= 1 && s <= ctx.tables.symbolControl[0] ? symbolRec(ctx, s) : SymbolRec{};
                    if (sym.valid() && (sym.ordinal() == 1 || sym.ordinal() == 4))
                        continue;
                }
            }
            std::array<Word, 4> self{}, parentName{};
            std::copy_n(ctx.commandName(k).begin(), 4, self.begin());
            const std::int32_t parentKind = CMDFIND(ctx, &CommandRec::ownLink, need);
            if (parentKind > 0)
                std::copy_n(ctx.commandName(parentKind).begin(), 4, parentName.begin());
            else
                packText("Defined Object", parentName);
            std::array<Word, kNameWords> compName{};
            compName.fill(kBlankWord);
            const SymbolRec sym = symbolRec(ctx, rec.nameSymbol());
            if (rec.nameSymbol() > 0 && sym.valid())
                std::copy_n(sym.name().begin(), kNameWords, compName.begin());
            DIAGMSG2(ctx, Msg2::NotAttached, self, compName, parentName);
        }
    }
    // No component is current afterwards, so a caller that still needs one must set it again.
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
}

} // namespace parsek
