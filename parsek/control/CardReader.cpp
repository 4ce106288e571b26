#include "control/CardReader.h"

#include "control/Diagnostics.h"
#include "control/Pending.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace parsek {

namespace {

constexpr int kCardWidth = 80;
constexpr int kIncludeNameMax = 64;

bool separator(char c) { return c == ' ' || c == kTab; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string trimmedName(const std::string& name)
{
    std::string s = name;
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The run of characters after POS up to a blank or tab, at most 64.
std::string wordAfter(ParsekContext& ctx)
{
    auto& c = ctx.card;
    while (c.pos < c.last && separator(c.kard[static_cast<std::size_t>(c.pos)]))
        ++c.pos;
    std::string w;
    while (c.pos < c.last && !separator(c.kard[static_cast<std::size_t>(c.pos)])) {
        if (w.size() < kIncludeNameMax)
            w.push_back(c.kard[static_cast<std::size_t>(c.pos)]);
        ++c.pos;
    }
    return w;
}

void includeCommand(ParsekContext& ctx, bool silently)
{
    auto& c = ctx.card;
    if (!ctx.diag.echoOff)
        ECHOCARD(ctx);
    std::string name = wordAfter(ctx);
    if (name.empty()) {
        MACERR(ctx, Msg1::IncludeNameMissing);
        return;
    }
    if (!c.prefix.empty())
        name = c.prefix + name.substr(0, kIncludeNameMax - c.prefix.size());
    if (!ctx.diag.echoOff)
        ECHOCARD(ctx);
    if (!ctx.diag.echoOff && !c.prefix.empty() && !(c.incDepth > 0 && c.silent))
        listingRecord(ctx, " file : " + name);
    // The chain holds the names recorded at each level and the file being
    // read now, so a file that includes itself is caught at once.
    bool recursive = c.incDepth > 0 && trimmedName(c.incName) == name;
    for (int level = 1; level <= c.incDepth && !recursive; ++level)
        recursive = trimmedName(c.levels[static_cast<std::size_t>(level)].name) == name;
    if (recursive) {
        MACERR(ctx, Msg1::IncludeRecursive);
        return;
    }
    if (c.incDepth >= kMaxIncludeDepth) {
        MACERR(ctx, Msg1::IncludesTooDeep);
        return;
    }
    const int stream = kFirstIncludeStream + c.incDepth;
    // Only a plain file has an end: a device or pipe could feed cards forever.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec) || !ctx.streams.open(stream, name, OpenMode::ReadExisting)) {
        MACERR(ctx, Msg1::IncludeUnreadable);
        return;
    }
    c.incDepth += 1;
    c.levels[static_cast<std::size_t>(c.incDepth)] = {c.inUnit, c.lineNo, c.silent, c.incName};
    c.incName = name;
    c.inUnit = stream;
    c.lineNo = 0;
    c.silent = silently && !c.noSilent;
    c.pos = c.last; // the rest of the command line is ignored
}

} // namespace

std::string levelTag(int level)
{
    if (level <= 0)
        return "  ";
    if (level <= 9)
        return std::string(".") + static_cast<char>('0' + level);
    if (level <= 32)
        return std::string(".") + static_cast<char>('a' + level - 10);
    return ".?";
}

void READCARD(ParsekContext& ctx, int echo)
{
    auto& c = ctx.card;
    for (;;) {
        if (c.cfirst < 1 || c.cfirst + kCardWidth + 1 > kCardColumns)
            KARDFULL(ctx);
        StreamFile* in = ctx.streams.get(c.inUnit);
        std::string line;
        if (in && in->readLine(line)) {
            // A card holds 80 columns; anything past them is not read.
            line.resize(kCardWidth, ' ');
            for (int k = 0; k < kCardWidth; ++k) {
                const char ch = line[static_cast<std::size_t>(k)];
                c.kard[static_cast<std::size_t>(c.cfirst + k)] = ch == '\0' ? ' ' : ch;
            }
            c.lineNo += 1;
            std::int32_t at = c.cfirst + kCardWidth - 1;
            while (at >= c.cfirst && separator(c.kard[static_cast<std::size_t>(at)]))
                --at;
            c.last = at >= c.cfirst ? at + 1 : c.cfirst + 1;
            c.kard[static_cast<std::size_t>(c.last)] = ' ';
            c.kard[static_cast<std::size_t>(c.last + 1)] = ' ';
            if (echo == 1) {
                c.echoed = false;
                if (!ctx.diag.echoOff)
                    ECHOCARD(ctx);
            }
            return;
        }
        if (c.incDepth > 0) {
            ctx.streams.close(c.inUnit);
            const IncludeLevel& level = c.levels[static_cast<std::size_t>(c.incDepth)];
            c.inUnit = level.stream;
            c.lineNo = level.lineNo;
            c.silent = level.silent;
            c.incName = level.name;
            c.incDepth -= 1;
            if (!ctx.diag.echoOff)
                listingRecord(ctx, " file : " + trimmedName(c.incName));
            continue;
        }
        listingRecord(ctx, " ");
        listingRecord(ctx, " ");
        listingRecord(ctx, " " + std::string(30, '*') + " END-OF-FILE READ ON INPUT FILE.");
        c.eofSeen = true;
        const std::string closing = "..  END ..  ";
        std::copy(closing.begin(), closing.end(), c.kard.begin() + c.cfirst);
        c.last = c.cfirst + 11;
        c.kard[static_cast<std::size_t>(c.last + 1)] = ' ';
        c.echoed = true;
        return;
    }
}

void ECHOCARD(ParsekContext& ctx)
{
    auto& c = ctx.card;
    if (c.echoed || (ctx.diag.echoOff && !c.forceEcho))
        return;
    if (c.incDepth > 0 && c.silent) {
        // Not marked as echoed: a diagnostic on this card must still be able
        // to list it.
        if (!c.forceEcho)
            return;
        listingRecord(ctx, " ********** include file : " + trimmedName(c.incName));
    }
    if (ctx.diag.doubleSpaced)
        listingRecord(ctx, " ");
    const char mark = (c.macLine || c.inDef) ? '#' : (c.skipping ? '-' : '*');
    const std::string depth(1, c.incDepth > 0 ? static_cast<char>('0' + c.incDepth) : ' ');
    const std::string number = c.lineNo < 10000 ? formatI(c.lineNo, 4) + " " : formatI(c.lineNo, 5);
    const std::string head = " " + depth + levelTag(c.ifLevel) + levelTag(c.macroLevel) + mark + number + mark + " ";
    for (std::int32_t from = c.cfirst; from <= c.last - 1; from += kCardWidth) {
        const std::int32_t to = std::min(from + kCardWidth - 1, c.last - 1);
        const std::string piece(c.kard.begin() + from, c.kard.begin() + to + 1);
        listingRecord(ctx, head + piece);
        c.lastLine.fill(' ');
        std::copy(piece.begin(), piece.end(), c.lastLine.begin());
    }
    c.echoed = true;
}

void NEXTCARD(ParsekContext& ctx)
{
    auto& c = ctx.card;
    for (;;) {
        READCARD(ctx, 0);
        c.pos = c.cfirst;
        c.macLine = false;
        if (c.eofSeen)
            return; // the closing card
        c.echoed = false;
        std::int32_t first = c.cfirst;
        while (first < c.last - 1 && separator(c.kard[static_cast<std::size_t>(first)]))
            ++first;
        if (c.kard[static_cast<std::size_t>(first)] == '#' && c.kard[static_cast<std::size_t>(first + 1)] == '#') {
            c.pos = first;
            c.macLine = true;
            MACCMD(ctx);
            if (!ctx.diag.echoOff)
                ECHOCARD(ctx);
            if (c.setRet != 0)
                return;
            continue;
        }
        if (!ctx.diag.echoOff)
            ECHOCARD(ctx);
        return;
    }
}

int SWITCHINPUT(ParsekContext& ctx, int state)
{
    auto& c = ctx.card;
    if (state == 1)
        return 0;
    if (c.onReread) {
        c.cfirst = c.rereadSaved[0];
        c.last = c.rereadSaved[1];
        c.pos = c.rereadSaved[2];
        c.onReread = false;
        return 0;
    }
    if (c.macroLevel > 0) {
        MACERR(ctx, Msg1::MacroParametricRun);
        FATALSTOP(ctx);
    }
    c.rereadSaved = {c.cfirst, c.last, c.pos};
    c.cfirst = c.last + 1;
    c.inUnit = kStreamReread;
    c.onReread = true;
    NEXTCARD(ctx);
    return 1;
}

void MACCMD(ParsekContext& ctx)
{
    auto& c = ctx.card;
    c.pos += 2; // past "##"
    std::string word;
    while (c.pos < c.last && !separator(c.kard[static_cast<std::size_t>(c.pos)])) {
        word.push_back(upper(c.kard[static_cast<std::size_t>(c.pos)]));
        ++c.pos;
    }
    if (!word.empty() && word[0] == '$')
        return; // a comment line
    const std::string key = word.substr(0, std::min<std::size_t>(word.size(), 8));
    if (key == "LIST") {
        ctx.diag.echoOff = false;
    } else if (key == "NOLIST") {
        ctx.diag.echoOff = true;
    } else if (key == "INCLUDE") {
        includeCommand(ctx, false);
    } else if (key == "INCLUDES") {
        includeCommand(ctx, true);
    } else if (key == "NOSILENT") {
        c.noSilent = true;
    } else if (key == "FILEPREF") {
        c.prefix = wordAfter(ctx);
    } else {
        notBuilt(ctx, "MACCMD (##" + word + ")");
    }
}

void MACERR(ParsekContext& ctx, Msg1 code) { DIAGMSG1(ctx, code); }

void KARDFULL(ParsekContext& ctx)
{
    MACERR(ctx, Msg1::FatalError);
    listingRecord(ctx, " macro recursion or exceeded KARD() stack");
    FATALSTOP(ctx);
}

void MACRESET(ParsekContext& ctx)
{
    auto& c = ctx.card;
    for (int level = c.incDepth; level >= 1; --level)
        ctx.streams.close(kFirstIncludeStream + level - 1);
    c.incDepth = 0;
    c.prefix.clear();
    c.noSilent = false;
    c.silent = false;
    c.incName.clear();
    c.macroLevel = 0;
    c.ifLevel = 0;
    c.inMacro = false;
    c.inDef = false;
    c.skipping = false;
    c.setRet = 0;
}

} // namespace parsek
