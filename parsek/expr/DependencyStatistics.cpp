/*
 * Builds a text dump of the engine's dependency lists and writes it to disk. One pass over the
 * allocated slots gathers the totals and the number of lists per command, and a second pass prints
 * the lists with what they read. An empty text means there is no list area, and the writer then
 * touches no file. The path is settled separately: one chosen in the engine state wins, else the
 * file goes to the project's folder.
 */
#include "expr/DependencyStatistics.h"

#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/Evaluator.h"
#include "expr/TableView.h"

#include "common/AtomicFile.h"
#include "common/IOException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace parsek::expr {

namespace {

// The result is cut at 511 characters, so names of unknown length are appended to a line with +=
// rather than passed through here.
template <class... Args> std::string format(const char* pattern, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

std::string rememberedText(const Dependency& d)
{
    // Kind 5 is 4 + 1, a value shown as a float; kind 10 is 8 + 2, a status shown as a whole
    // number. Kinds below 4 remember nothing and add no text.
    const std::int32_t what = d.kind / 4;
    if (what == 0)
        return {};
    std::string out = what == 2 ? "  -  Status = " : "  -  Value = ";
    if ((d.kind & 3) == 1) {
        float f = 0;
        // The word holds the float's bit pattern, so it is copied bit for bit; a cast would
        // convert the integer instead.
        std::memcpy(&f, &d.value, 4);
        out += format("%g", static_cast<double>(f));
    } else {
        out += format("%ld", static_cast<long>(d.value));
    }
    return out;
}

std::string dependencyLine(ParsekContext& ctx, const Dependency& d)
{
    std::string line = format("                    lSym=%5ld, lKey=%5ld, iArr=%4d    ", static_cast<long>(d.symbol),
        static_cast<long>(d.keyword), static_cast<int>(d.element));
    // The order of the tests matters: a count dependency (symbol 0, its command in element) goes
    // first, then a parameter, and whatever is still at or below 0 fits neither form. Past these
    // tests the symbol is positive and names a component.
    if (d.symbol == 0 && d.element >= 1) {
        line += unpackTrimmed(ctx.command(d.element).name());
        line +=
            d.keyword == -1 ? "  (NumComponents() dependency)" : "  (NumComponents() of particular TYPE dependency)";
    } else if (d.symbol < 0 && d.keyword == kParameterKeyword) {
        const ParamRow<Word> row = parameterRow(ctx, -d.symbol);
        line += "PARAMETER '" + (row.valid() ? unpackTrimmed(row.name()) : std::string()) + "'";
    } else if (d.symbol <= 0) {
        line += "(invalid dependency properties)";
        ctx.host().log("Exp Dep Issue: Invalid dependency properties encountered.");
    } else {
        const std::int32_t a = CommandOfSymbol(ctx, d.symbol);
        // When no command is found for the symbol, the component lookup is skipped and 0 goes on
        // as the reference.
        const std::int32_t r = a != 0 ? ComponentOfSymbol(ctx, a, d.symbol) : 0;
        line += DescribeValue(ctx, a, d.keyword, d.element, r);
        if (d.anyChange())
            line += "   (all keywords - any change)";
    }
    return line + rememberedText(d) + "\n";
}

} // namespace

std::string DependencyStatisticsText(ParsekContext& ctx)
{
    const ListHeader h = listHeader(ctx);
    if (exprState(ctx).block == nullptr || exprState(ctx).block->exprWorkStore == nullptr)
        return {};
    long inUse = 0, total = 0, most = 0;
    std::map<std::int32_t, long> perCommand;
    for (std::int32_t slot = 0; slot < h.allocated; ++slot) {
        const DependencyList* list = listAt(ctx, slot);
        if (list == nullptr || list->owner == 0)
            continue;
        ++inUse;
        total += list->count;
        most = std::max<long>(most, list->count);
        ++perCommand[list->command];
    }
    std::string out;
    out += format("Number of expression dependency lists in use    : %ld\n", inUse);
    out += format("Number of expression dependency lists allocated : %ld\n", static_cast<long>(h.allocated));
    out += format("Total number of expression dependencies         : %ld\n", total);
    out += format("Maximum number of dependencies per expression   : %ld\n", most);
    out += format("Total expression dependency list memory usage   : %ld bytes\n\n",
        static_cast<long>(h.allocated) * h.listWords * 4);
    out += "   Command          # Comps   # Expressions\n";
    out += "   ----------------------------------------\n";
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a) {
        std::int32_t first = 0, count = 0;
        componentRange(ctx, a, first, count);
        if (count < 1)
            continue;
        const std::string name = unpackText(ctx.command(a).name(), 16);
        // A command with components but no lists gets 0 here, because the map creates the missing
        // entry as zero.
        out += format("   %.16s  %5ld     %5ld\n", name.c_str(), static_cast<long>(count), perCommand[a]);
    }
    out += "\n\n";
    for (std::int32_t slot = 0; slot < h.allocated; ++slot) {
        const DependencyList* list = listAt(ctx, slot);
        // The printed number is slot + 1, the same number a value's status word carries, so the
        // two can be matched.
        out += format("%6ld) ", static_cast<long>(slot + 1));
        if (list != nullptr && list->owner != 0)
            out += DescribeValue(
                ctx, list->command, list->keyword, list->element, ownerComponent(ctx, list->command, list->owner));
        out += "\n";
        for (std::int32_t i = 0; list != nullptr && list->owner != 0 && i < list->count; ++i)
            out += dependencyLine(ctx, list->dependencies[static_cast<std::size_t>(i)]);
        out += "\n";
    }
    return out;
}

std::filesystem::path projectFolder(ParsekContext& ctx)
{
    if (!ctx.reader.names.projectDir.empty())
        return ctx.reader.names.projectDir;
    // Before the set-up has run, the folder the host named in the block.
    constexpr int kCountWord = 2, kFirstWord = 68, kMaxWords = 64;
    const BDLPointerBlock* block = exprState(ctx).block;
    if (block == nullptr)
        return {};
    // A count outside 0 to 64 is pulled into that range, so at most 256 bytes of the block are
    // taken.
    const int words = std::clamp(block->words[kCountWord], 0, kMaxWords);
    std::string folder = unpackText(
        WordsIn(block->words + kFirstWord, static_cast<std::size_t>(words)), static_cast<std::size_t>(words) * 4);
    // The cut at the NUL comes first, since blanks ahead of it are trailing only afterwards. For
    // an all-blank text the search gives npos, npos + 1 wraps to 0, and the erase leaves an empty
    // string.
    folder = folder.substr(0, folder.find('\0'));
    folder.erase(folder.find_last_not_of(' ') + 1);
    return folder;
}

std::filesystem::path statisticsPath(ParsekContext& ctx)
{
    const std::string& chosen = exprState(ctx).statisticsPath;
    if (!chosen.empty())
        return chosen;
    return (projectFolder(ctx) / kStatisticsFileName).lexically_normal();
}

std::int32_t WriteDependencyStatistics(ParsekContext& ctx)
{
    const std::string text = DependencyStatisticsText(ctx);
    if (text.empty())
        return 0;
    const std::filesystem::path path = statisticsPath(ctx);
    try {
        talvane::common::AtomicFile file(path);
        file.Write(text);
        file.Commit();
        ctx.host().log("Expression dependency statistics written to " + path.string());
    } catch (const CQVIOException& e) {
        // A failed write shows in the host's log alone; the answer is 0 either way.
        ctx.host().log("Expression dependency statistics not written: " + std::string(e.what()));
    }
    return 0;
}

} // namespace parsek::expr
