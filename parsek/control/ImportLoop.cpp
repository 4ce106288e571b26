#include "control/ImportLoop.h"

#include "bdl/BDLKeys.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/ExprHooks.h"
#include "control/HeaderWords.h"
#include "control/KeywordTables.h"
#include "control/KeywordValues.h"
#include "control/LibraryFetch.h"
#include "control/Listings.h"
#include "control/RunSetup.h"
#include "control/Server.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"
#include "control/UserDefaults.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace parsek {

namespace {

// How the command loop reads a command of one processing class.
enum class Read {
    EndSection, // END: the input section ends
    Schedules, // the positional schedule readers
    Periods, // RDPERIOD
    Values, // CMDREAD
    Parameters, // PARAMDEF
    DiagnosticOptions, // DIAGOPTS
    AbortOptions, // ABORTCMD
    NotImplemented, // NOTIMPL
    ForValues, // FORCMD
    UserDefaults, // SETDFT
    KeywordList, // KEYLIST
    TableDump, // TABDUMP
    ResetSchedule, // CMD74RD
    SystemsParameters, // into the command's one value block, defaulted at once
};

// Whether the default MASTER-METERS comes in before a command is read: the
// systems and the plant equipment need master meters, the meters themselves
// do not.
enum class Meters { None, Before, BeforeEquipment };

// The parent a component is attached to before its values are read.
inline constexpr std::int32_t kLastWall = -1; // the wall kind last read (openings)

struct ClassRoute
{
    int processingClass;
    Read read;
    int valueMode = 0; // CMDREAD's mode
    std::int32_t parentKind = 0; // 0: none; kLastWall
    bool fillReferences = false; // REFFILL from the referenced components
    bool isWall = false; // openings that follow attach to this kind
    Meters meters = Meters::None;
};

// Classes named by a command of that class; the other numbers are classes
// of commands the language definition does not hold yet.
constexpr ClassRoute kRoutes[] = {
    {bdl::Class::END, Read::EndSection},
    {bdl::Class::SCHEDULE, Read::Schedules},
    {bdl::Class::WEEK_SCHEDULE, Read::Schedules},
    {bdl::Class::DAY_SCHEDULE, Read::Schedules},
    {27, Read::Schedules},
    {bdl::Class::RUN_PERIOD, Read::Periods},
    {bdl::Class::TITLE, Read::Values, 0},
    {bdl::Class::SITE_PARAMETERS, Read::Values, 0},
    {7, Read::Values, 0},
    {19, Read::Values, 0},
    {22, Read::Values, 0},
    {38, Read::Values, 0},
    {41, Read::Values, 0},
    {42, Read::Values, 0},
    {46, Read::Values, 0},
    {47, Read::Values, 0},
    {48, Read::Values, 0},
    {49, Read::Values, 0},
    {53, Read::Values, 0},
    {58, Read::Values, 0},
    {60, Read::Values, 0},
    {bdl::Class::SYSTEMS_PARAMS, Read::SystemsParameters},
    {bdl::Class::FLOOR, Read::Values, 1},
    {9, Read::Values, 1},
    {11, Read::Values, 1},
    {23, Read::Values, 1},
    {24, Read::Values, 1},
    {25, Read::Values, 1},
    {26, Read::Values, 1},
    {34, Read::Values, 1},
    {39, Read::Values, 1},
    {40, Read::Values, 1},
    {43, Read::Values, 1},
    {44, Read::Values, 1},
    {45, Read::Values, 1},
    {51, Read::Values, 1},
    {55, Read::Values, 1},
    {bdl::Class::PUMP, Read::Values, 1, 0, false, false, Meters::BeforeEquipment},
    {59, Read::Values, 1},
    {bdl::Class::SYSTEM, Read::Values, 1, 0, true, false, Meters::Before},
    {bdl::Class::SPACE, Read::Values, 1, bdl::Cmd::FLOOR, true},
    {bdl::Class::ROOF, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::SPACE_CONDITIONS, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::EXTERIOR_WALL, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::UNDERGROUND_WALL, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::UNDERGROUND_FLR, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::TROMBE_WALL_NV, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::TROMBE_WALL_V, Read::Values, 0, bdl::Cmd::SPACE, false, true},
    {bdl::Class::WINDOW, Read::Values, 0, kLastWall},
    {bdl::Class::DOOR, Read::Values, 0, bdl::Cmd::EXTERIOR_WALL},
    {bdl::Class::ZONE, Read::Values, 1, bdl::Cmd::SYSTEM, true, false, Meters::Before},
    {bdl::Class::PARAMETER, Read::Parameters},
    {bdl::Class::DIAGNOSTIC, Read::DiagnosticOptions},
    {bdl::Class::ABORT, Read::AbortOptions},
    {bdl::Class::HIDDEN_RESERVED_30, Read::NotImplemented},
    {bdl::Class::WALL_PARAMETERS, Read::ForValues},
    {bdl::Class::SET_DEFAULT, Read::UserDefaults},
    {bdl::Class::KEYWORD_LIST, Read::KeywordList},
    {bdl::Class::TABLE_DUMP, Read::TableDump},
    {54, Read::ResetSchedule},
};

// A class no row names is read as a SCHEDULE is, by the positional reader.
constexpr ClassRoute kOtherClass{0, Read::Schedules};

// The first row of each class, by class: asked once a command.
constexpr int kRouteClasses = 128;
constexpr auto kRouteIndex = [] {
    std::array<std::uint8_t, kRouteClasses> index{};
    index.fill(0xFF);
    for (std::size_t i = std::size(kRoutes); i-- > 0;)
        index[static_cast<std::size_t>(kRoutes[i].processingClass)] = static_cast<std::uint8_t>(i);
    return index;
}();
static_assert(std::size(kRoutes) < 0xFF);
static_assert(std::ranges::all_of(
    kRoutes, [](const ClassRoute& r) { return r.processingClass >= 0 && r.processingClass < kRouteClasses; }));

const ClassRoute& routeOf(int processingClass)
{
    if (processingClass < 0 || processingClass >= kRouteClasses)
        return kOtherClass;
    const std::uint8_t i = kRouteIndex[static_cast<std::size_t>(processingClass)];
    return i == 0xFF ? kOtherClass : kRoutes[i];
}

struct LoopState
{
    int processingClass = 0;
    std::int32_t kind = 0;
    std::int32_t component = 0;
    bool checked = false; // the reader checked the component itself
    std::int32_t wallKind = bdl::Cmd::EXTERIOR_WALL; // the kind that openings attach to
    bool metersAsked = false; // the default MASTER-METERS was asked for
};

bool needsMeters(const ClassRoute& route, std::int32_t kind)
{
    using namespace bdl::Cmd;
    return route.meters == Meters::Before ||
        (route.meters == Meters::BeforeEquipment && (kind < ELEC_METER || kind == GROUND_LOOP_HX));
}

// The systems parameters: one value block of the command, its values read and
// the command's defaults put in force at once (nothing checks them later).
// The data build lays them out four words a keyword. The class belongs to
// that command alone: a keyword table that gives it to another stops the run.
void systemsParameters(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    if (kind != bdl::Cmd::SYSTEMS_PARAMS) {
        listingRecord(ctx,
            " SDL --- JOPSFN =" + formatI(bdl::Cmd::SYSTEMS_PARAMS, 5) + " bad value," +
                "  should be=" + formatI(kind, 5));
        FATALSTOP(ctx);
    }
    componentReaders().read(ctx, component, kind, 0);
    componentReaders().defaultModule(ctx, component, kind, ctx.command(kind).processingClass(), TypeMode::DefaultOnly);
}

// While an earlier input is re-read, the main input may hold only the
// commands that set up the run.
bool refusedInParametricRun(const ParsekContext& ctx, int processingClass)
{
    if (ctx.run.main.rereadMode == 1 || ctx.reader.card.onReread)
        return false;
    namespace C = bdl::Class;
    for (const int allowed : {C::TITLE, C::END, C::PARAMETER, C::DIAGNOSTIC, C::KEYWORD_LIST, C::TABLE_DUMP})
        if (processingClass == allowed)
            return false;
    return true;
}

// Returns false when the input section ends.
bool dispatch(ParsekContext& ctx, LoopState& s)
{
    const std::int32_t comp = s.component, kind = s.kind;
    s.checked = false;
    const ClassRoute& route = routeOf(s.processingClass);
    switch (route.read) {
    case Read::EndSection:
        unknownOptions(ctx);
        return SWITCHINPUT(ctx, ctx.run.main.rereadMode) == 1;
    case Read::Schedules:
        if (s.processingClass == bdl::Class::WEEK_SCHEDULE)
            componentReaders().readWeekSchedule(ctx, comp, kind);
        else if (s.processingClass == bdl::Class::DAY_SCHEDULE)
            componentReaders().readDaySchedule(ctx, comp, kind);
        else
            componentReaders().readSchedule(ctx, comp, kind);
        s.checked = true;
        break;
    case Read::Periods:
        RDPERIOD(ctx, comp, kind);
        s.checked = true;
        break;
    case Read::Values:
        if (!s.metersAsked && needsMeters(route, kind)) {
            s.metersAsked = true;
            componentReaders().defaultMeters(ctx);
        }
        if (route.parentKind != 0)
            SETPARENT(ctx, comp, route.parentKind == kLastWall ? s.wallKind : route.parentKind, ParentClaim::Propose);
        componentReaders().read(ctx, comp, kind, route.valueMode);
        if (route.fillReferences)
            refFillsOf(ctx, comp, kind);
        if (route.isWall && kind != bdl::Cmd::SPACE_CONDITIONS)
            s.wallKind = kind;
        break;
    case Read::Parameters:
        PARAMDEF(ctx);
        s.processingClass = 0;
        break;
    case Read::DiagnosticOptions:
        DIAGOPTS(ctx);
        s.processingClass = 0;
        break;
    case Read::AbortOptions:
        ABORTCMD(ctx);
        s.processingClass = 0;
        break;
    case Read::NotImplemented:
        NOTIMPL(ctx);
        s.processingClass = 0;
        break;
    case Read::ForValues:
        componentReaders().readFor(ctx, comp, kind);
        break;
    case Read::UserDefaults:
        SETDFT(ctx);
        s.processingClass = 0;
        break;
    case Read::KeywordList:
        KEYLIST(ctx);
        s.processingClass = 0;
        break;
    case Read::TableDump:
        TABDUMP(ctx);
        s.processingClass = 0;
        break;
    case Read::ResetSchedule:
        componentReaders().readResetSchedule(ctx, comp, kind);
        s.checked = true;
        break;
    case Read::SystemsParameters:
        systemsParameters(ctx, comp, kind);
        break;
    }
    return true;
}

} // namespace

void IMPORTRUN(ParsekContext& ctx, DataBuild build) { IMPORTLOOP(ctx, build); }

void IMPORTLOOP(ParsekContext& ctx, DataBuild build)
{
    // The import-active word, cleared however the loop ends (a fatal stop
    // too).
    struct ImportActive
    {
        explicit ImportActive(ParsekContext& c) : ctx(c) { ctx.run.importActive = true; }
        ~ImportActive() { ctx.run.importActive = false; }
        ImportActive(const ImportActive&) = delete;
        ImportActive& operator=(const ImportActive&) = delete;
        ParsekContext& ctx;
    } active(ctx);
    // VALSTAT keeps its LIKE-chain walks while the commands are read, and
    // drops them however the loop ends.
    struct KeptWalks
    {
        explicit KeptWalks(ParsekContext& c) : ctx(c) { ctx.caches.likeChains.activate(true); }
        ~KeptWalks() { ctx.caches.likeChains.activate(false); }
        KeptWalks(const KeptWalks&) = delete;
        KeptWalks& operator=(const KeptWalks&) = delete;
        ParsekContext& ctx;
    };
    std::optional<KeptWalks> keptWalks(std::in_place, ctx);
    KEYLOAD(ctx);
    LoopState s;
    ctx.reader.current = CurrentCommand{};
    // Set when the host's command callback asks the loop to stop.
    bool stopRequested = false;
    for (;;) {
        if (s.processingClass > 0 && s.kind > 0) {
            // A wall read as TROMBE-WALL-NV or TROMBE-WALL-V is an EXTERIOR-WALL
            // component that keeps its variant in its surface class (3, 4).
            if (s.processingClass == bdl::Class::TROMBE_WALL_NV || s.processingClass == bdl::Class::TROMBE_WALL_V)
                if (const std::int32_t block = componentBlock(ctx, s.component, s.kind); block > 0)
                    ctx.ia[block + wallheader::kSurfaceClass] = s.processingClass == bdl::Class::TROMBE_WALL_NV ? 3 : 4;
            if (!s.checked)
                componentReaders().typeModule(
                    ctx, s.component, s.kind, ctx.command(s.kind).processingClass(), TypeMode::DefaultAndCheck);
            exprHooks().evaluate(ctx, s.kind, s.component);
            VARDATA(ctx, s.kind, s.component, SideTableAfter::Empty);
            ctx.reader.current.readingMode = 0;
            componentReaders().listValues(ctx, s.kind, s.component);
        }
        ctx.reader.current.kind = 0;
        ctx.reader.current.component = 0;
        ctx.reader.current.typeCode = 1;
        ctx.reader.current.keyword = 0;
        if (ctx.reader.diag.stopRequest || stopRequested || ctx.reader.card.eofSeen)
            break;
        const CommandHead head = CMDHEAD(ctx);
        s.processingClass = head.processingClass;
        s.kind = head.kind;
        s.component = head.component;
        ctx.reader.current.kind = head.kind;
        ctx.reader.current.component = head.component;
        ctx.reader.current.readingMode = head.kind == bdl::Cmd::SET_DEFAULT ? 1 : 0;
        if (s.processingClass == 0)
            continue;
        if (head.kind > 0 && ctx.block.importProgress != nullptr) {
            const ComponentRec rec = componentRec(ctx, head.component);
            const std::int32_t symbol = head.component > 0 && rec.valid() ? rec.nameSymbol() : 0;
            // A progress report and a stop request, nothing more: the host
            // changes the tables through the exports (whose entry drops the
            // symbol index), never from inside this call, which comes in the
            // middle of a command. Dropping the index and the kept walks
            // after every call would make a followed import take time with
            // the square of the building.
            stopRequested =
                CALLHOST4(ctx.block.importProgress, 2, ctx.reader.card.lineNo, head.kind, symbol) != 0 || stopRequested;
        }
        if (refusedInParametricRun(ctx, s.processingClass)) {
            DIAGMSG1(ctx, Msg1::IllegalParametricCommand);
            SKIPCMD(ctx);
            s.processingClass = 0;
            continue;
        }
        if (!dispatch(ctx, s))
            break;
    }
    // The end of the input, also when the host stopped the loop: its checks
    // write the components they check. The host hears that they start (the
    // last line read with it); they run whatever it answers.
    keptWalks.reset();
    if (ctx.block.importProgress != nullptr)
        static_cast<void>(CALLHOST4(ctx.block.importProgress, 3, ctx.reader.card.lineNo, 0, 0));
    // What is reported from here on names no card: for the host, line
    // 1,000,000; the input's line number comes back afterwards.
    const KeptLineNumber kept(ctx);
    if (ctx.run.runState != RunState::NotInitialised)
        ctx.reader.card.lineNo = kLineNumberEndOfInput;
    endOfInputChecks(ctx);
    if (build == DataBuild::Run)
        componentReaders().buildData(ctx);
}

void endOfInputChecks(ParsekContext& ctx)
{
    PARENTCHK(ctx);
    if (!UNDEFCHK(ctx))
        componentReaders().checkScheduleTypes(ctx);
}

} // namespace parsek
