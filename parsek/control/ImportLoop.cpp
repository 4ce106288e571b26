#include "control/ImportLoop.h"

#include "components/CommandReaders.h"
#include "components/ComponentData.h"
#include "components/LibraryFetch.h"
#include "components/SymbolTable.h"
#include "components/TypeDispatch.h"
#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/KeywordTables.h"
#include "control/KeywordValues.h"
#include "control/Pending.h"
#include "control/RunSetup.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <array>
#include <string>

namespace parsek {

namespace {

constexpr std::int32_t kFloorKind = 41, kSpaceKind = 8, kWallKind = 10, kSpaceConditionsKind = 9;

bool in(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

struct LoopState
{
    int processingClass = 0;
    std::int32_t kind = 0;
    std::int32_t component = 0;
    bool checked = false; // the reader checked the component itself
    std::int32_t parentKind = kWallKind; // the kind that openings attach to
};

// The end of the input section: every further word is an unknown option.
void endCommand(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.card.endCmd || ctx.card.eofSeen)
            return;
        DIAGMSG1(ctx, Msg1::UnknownOption);
    }
}

// Returns false when the input section ends.
bool dispatch(ParsekContext& ctx, LoopState& s)
{
    const int cls = s.processingClass;
    const std::int32_t comp = s.component, kind = s.kind;
    s.checked = false;
    if (cls == 20) {
        endCommand(ctx);
        return SWITCHINPUT(ctx, ctx.main.rereadMode) == 1;
    }
    if (in(cls, {1, 27, 2, 3})) {
        notBuilt(ctx, "the positional schedule readers");
        SKIPCMD(ctx);
        s.checked = true;
    } else if (cls == 5) {
        RDPERIOD(ctx, comp, kind);
        s.checked = true;
    } else if (in(cls, {4, 6, 7, 19, 22, 38, 41, 42, 46, 47, 48, 49, 58, 53, 60})) {
        CMDREAD(ctx, comp, kind, 0);
    } else if (in(cls, {8, 9, 11, 23, 24, 25, 26, 34, 39, 40, 43, 44, 45, 51, 55, 59, 57})) {
        CMDREAD(ctx, comp, kind, 1);
    } else if (cls == 50) {
        CMDREAD(ctx, comp, kind, 1);
        refFillsOf(ctx, comp, kind);
    } else if (cls == 10) {
        SETPARENT(ctx, comp, kFloorKind, 0);
        CMDREAD(ctx, comp, kind, 1);
        refFillsOf(ctx, comp, kind);
    } else if (in(cls, {12, 13, 15, 16, 17, 35, 36})) {
        SETPARENT(ctx, comp, kSpaceKind, 0);
        CMDREAD(ctx, comp, kind, 0);
        if (kind != kSpaceConditionsKind)
            s.parentKind = kind;
    } else if (cls == 14) {
        SETPARENT(ctx, comp, s.parentKind, 0);
        CMDREAD(ctx, comp, kind, 0);
    } else if (cls == 33) {
        SETPARENT(ctx, comp, kWallKind, 0);
        CMDREAD(ctx, comp, kind, 0);
    } else if (cls == 52) {
        SETPARENT(ctx, comp, 48, 0);
        CMDREAD(ctx, comp, kind, 1);
        refFillsOf(ctx, comp, kind);
    } else if (cls == 21) {
        PARAMDEF(ctx);
        s.processingClass = 0;
    } else if (cls == 28) {
        DIAGOPTS(ctx);
        s.processingClass = 0;
    } else if (cls == 29) {
        ABORTCMD(ctx);
        s.processingClass = 0;
    } else if (cls == 30) {
        NOTIMPL(ctx);
        s.processingClass = 0;
    } else if (cls == 37) {
        FORCMD(ctx, comp, kind);
    } else {
        notBuilt(ctx, "the reader of processing class " + std::to_string(cls));
        SKIPCMD(ctx);
        s.processingClass = 0;
    }
    return true;
}

} // namespace

void IMPORTRUN(ParsekContext& ctx, int buildFlag) { IMPORTLOOP(ctx, buildFlag); }

void IMPORTLOOP(ParsekContext& ctx, int)
{
    KEYLOAD(ctx);
    LoopState s;
    ctx.current = CurrentCommand{};
    for (;;) {
        if (s.processingClass > 0 && s.kind > 0) {
            if (!s.checked)
                TYPEPROC(ctx, s.component, s.kind, ctx.command(s.kind).processingClass(), 0);
            VARDATA(ctx, s.kind, s.component, 1);
            ctx.current.readingMode = 0;
        }
        ctx.current.kind = 0;
        ctx.current.component = 0;
        ctx.current.typeCode = 1;
        ctx.current.keyword = 0;
        if (ctx.diag.stopRequest || ctx.card.eofSeen)
            break;
        const CommandHead head = CMDHEAD(ctx);
        s.processingClass = head.processingClass;
        s.kind = head.kind;
        s.component = head.component;
        ctx.current.kind = head.kind;
        ctx.current.component = head.component;
        ctx.current.readingMode = head.kind == 16 ? 1 : 0;
        if (s.processingClass == 0)
            continue;
        if (!dispatch(ctx, s))
            break;
    }
    UNDEFCHK(ctx);
}

} // namespace parsek
