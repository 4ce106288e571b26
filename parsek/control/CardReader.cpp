#include "control/CardReader.h"

#include "control/Diagnostics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>

namespace parsek {

namespace {

constexpr int kCardWidth = 80;
constexpr int kIncludeNameMax = 64;

bool separator(char c) { return c == ' ' || c == kTab; }

std::string trimmedName(const std::string& name)
{
    std::string s = name;
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The run of characters after POS up to a blank or tab, at most 64.
std::string wordAfter(ReaderState& reader)
{
    auto& c = reader.card;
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
    auto& c = ctx.reader.card;
    if (!ctx.reader.diag.echoOff)
        ECHOCARD(ctx);
    std::string name = wordAfter(ctx.reader);
    if (name.empty()) {
        MACERR(ctx, Msg1::IncludeNameMissing);
        return;
    }
    if (!c.prefix.empty())
        name = c.prefix + name.substr(0, kIncludeNameMax - c.prefix.size());
    if (!ctx.reader.diag.echoOff)
        ECHOCARD(ctx);
    if (!ctx.reader.diag.echoOff && !c.prefix.empty() && !(c.incDepth > 0 && c.silent))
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
    if (!std::filesystem::is_regular_file(name, ec) || !ctx.reader.streams.open(stream, name, OpenMode::ReadExisting)) {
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True when the record has text past the card's last column.
bool textPastCard(std::string_view record)
{
    if (record.size() <= static_cast<std::size_t>(kCardWidth))
        return false;
    return record.substr(static_cast<std::size_t>(kCardWidth)).find_first_not_of(" \t\r") != std::string_view::npos;
}

} // namespace

namespace {

// The two characters of a level tag.
std::array<char, 2> levelTagChars(int level)
{
    if (level <= 0)
        return {' ', ' '};
    if (level <= 9)
        return {'.', static_cast<char>('0' + level)};
    if (level <= 32)
        return {'.', static_cast<char>('a' + level - 10)};
    return {'.', '?'};
}

// The decimal digits of 0 to 99, two characters each.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The line number of an echoed card in five columns: four, right-aligned,
// and a blank below 10,000. The usual number is written two digits at a time,
// not through the general integer format (a card at a time).
void echoLineNumber(std::int32_t lineNo, char* out)
{
    const int width = lineNo < 10000 ? 4 : 5;
    out[4] = ' ';
    if (lineNo < 0 || lineNo >= 100000) {
        formatI(lineNo, width, out);
        return;
    }
    std::fill_n(out, 4, ' ');
    auto n = static_cast<std::uint32_t>(lineNo);
    int k = width;
    const auto putPair = [&](std::uint32_t pair) {
        k -= 2;
        std::copy_n(kDigitPairs.begin() + 2 * pair, 2, out + k);
    };
    for (; n >= 100; n /= 100)
        putPair(n % 100);
    if (n >= 10)
        putPair(n);
    else
        out[--k] = static_cast<char>('0' + n);
}

} // namespace

std::string levelTag(int level)
{
    const std::array<char, 2> tag = levelTagChars(level);
    return std::string(tag.begin(), tag.end());
}

void READCARD(ParsekContext& ctx, int echo)
{
    auto& c = ctx.reader.card;
    for (;;) {
        if (c.cfirst < 1 || c.cfirst + kCardWidth + 1 > kCardColumns)
            KARDFULL(ctx);
        StreamFile* in = ctx.reader.streams.get(c.inUnit);
        std::string_view line;
        if (in && in->readLine(line, c.lineRead)) {
            // A byte-order mark at the start of a file is not part of the text.
            if (c.lineNo == 0 && line.starts_with(kByteOrderMark))
                line.remove_prefix(kByteOrderMark.size());
            // A card holds 80 columns; anything past them is not read. The
            // line is looked at before the echo: it may lie in the stream's
            // read-ahead block.
            c.placeCard<kCardWidth>(line);
            const bool pastCard = textPastCard(line);
            c.lineNo += 1;
            if (echo == 1) {
                c.echoed = false;
                if (!ctx.reader.diag.echoOff)
                    ECHOCARD(ctx);
            }
            if (pastCard) {
                const Word lineNo[1] = {c.lineNo};
                DIAGMSG2(ctx, Msg2::TextPastColumn80, lineNo);
            }
            return;
        }
        if (c.incDepth > 0) {
            ctx.reader.streams.close(c.inUnit);
            const IncludeLevel& level = c.levels[static_cast<std::size_t>(c.incDepth)];
            c.inUnit = level.stream;
            c.lineNo = level.lineNo;
            c.silent = level.silent;
            c.incName = level.name;
            c.incDepth -= 1;
            if (!ctx.reader.diag.echoOff)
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
    auto& c = ctx.reader.card;
    if (c.echoed || (ctx.reader.diag.echoOff && !c.forceEcho))
        return;
    if (c.incDepth > 0 && c.silent) {
        // Not marked as echoed: a diagnostic on this card must still be able
        // to list it.
        if (!c.forceEcho)
            return;
        listingRecord(ctx, " ********** include file : " + trimmedName(c.incName));
    }
    // A card of a library entry is echoed only for a diagnostic: the line
    // number is the library file's, and the file is named.
    if (c.inUnit == kStreamLibrary || c.inUnit == kStreamUserLibrary)
        if (const StreamFile* library = ctx.reader.streams.get(c.inUnit))
            listingRecord(
                ctx, " ********** library file : " + library->path().string() + " line " + std::to_string(c.lineNo));
    if (ctx.reader.diag.doubleSpaced)
        listingRecord(ctx, " ");
    const char mark = (c.macLine || c.inDef) ? '#' : (c.skipping ? '-' : '*');
    // The line (its carriage control blank): the include depth, the two level
    // tags, the mark, the line number in five columns, the mark, " ", up to
    // 80 columns of text. A card holds no line end of its own, so the line
    // goes to the listing as it stands, in one write.
    StreamFile* const listing = ctx.reader.streams.get(kStreamListing);
    std::array<char, 15 + kCardWidth> buffer; // written before it is read
    ListingLine line(buffer.data(), ' ');
    char* const text = line.text();
    const std::array<char, 2> ifTag = levelTagChars(c.ifLevel), macroTag = levelTagChars(c.macroLevel);
    text[0] = c.incDepth > 0 ? static_cast<char>('0' + c.incDepth) : ' ';
    text[1] = ifTag[0];
    text[2] = ifTag[1];
    text[3] = macroTag[0];
    text[4] = macroTag[1];
    text[5] = mark;
    echoLineNumber(c.lineNo, text + 6);
    text[11] = mark;
    text[12] = ' ';
    constexpr std::size_t head = 13;
    for (std::int32_t from = c.cfirst; from <= c.last - 1; from += kCardWidth) {
        const std::int32_t to = std::min(from + kCardWidth - 1, c.last - 1);
        const auto size = static_cast<std::size_t>(to - from + 1);
        std::memcpy(text + head, c.kard.data() + from, size);
        if (listing)
            listing->writeListingText(line.finish(head + size));
    }
    c.echoed = true;
}

void NEXTCARD(ParsekContext& ctx) { ctx.macros.NEXTCARD(); }

int SWITCHINPUT(ParsekContext& ctx, int state)
{
    auto& c = ctx.reader.card;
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

void MACCMD(ParsekContext& ctx) { ctx.macros.MACCMD(); }

void readerCommand(ParsekContext& ctx, std::string_view key)
{
    auto& c = ctx.reader.card;
    if (key == "LIST") {
        ctx.reader.diag.echoOff = false;
    } else if (key == "NOLIST") {
        ctx.reader.diag.echoOff = true;
    } else if (key == "INCLUDE") {
        includeCommand(ctx, false);
    } else if (key == "INCLUDES") {
        includeCommand(ctx, true);
    } else if (key == "NOSILENT") {
        c.noSilent = true;
    } else if (key == "FILEPREF") {
        c.prefix = wordAfter(ctx.reader);
    }
}

void MACERR(ParsekContext& ctx, Msg1 code) { DIAGMSG1(ctx, code); }

void KARDFULL(ParsekContext& ctx)
{
    MACERR(ctx, Msg1::FatalError);
    listingRecord(ctx, " macro recursion or exceeded KARD() stack");
    FATALSTOP(ctx);
}

void MACRESET(ParsekContext& ctx) { ctx.macros.MACRESET(true); }

void MACTRACE(ParsekContext& ctx) { ctx.macros.MACTRACE(); }

void MACUSAGE(ParsekContext& ctx, int stream)
{
    if (ctx.reader.streams.get(stream))
        ctx.macros.MACUSAGE(stream);
}

// ---------------------------------------------------------------- the macro layer's host

void ReaderMacroHost::readCard(int echo) { READCARD(ctx_, echo); }

void ReaderMacroHost::echoCard() { ECHOCARD(ctx_); }

void ReaderMacroHost::message(Msg1 msg) { MACERR(ctx_, msg); }

void ReaderMacroHost::wordCut(std::string_view kind, int limit)
{
    std::array<Word, 3> kindWords{};
    packText(kind, kindWords);
    const Word max[1] = {limit};
    DIAGMSG2(ctx_, Msg2::NameTruncated, kindWords, max);
}

void ReaderMacroHost::listing(std::string_view record) { listingRecord(ctx_, record); }

void ReaderMacroHost::traceNote(std::string_view entry)
{
    constexpr int kNoteClass = 8;
    std::array<Word, 20> text{};
    packText(entry.substr(0, text.size() * 4), text);
    DIAGLINE(ctx_, kNoteClass, 1, text);
}

void ReaderMacroHost::traceSkipped(std::int32_t freeWords)
{
    const Word words[1] = {freeWords};
    DIAGMSG2(ctx_, Msg2::MacroTracebackSkipped, words);
}

void ReaderMacroHost::streamRecord(int stream, std::string_view record)
{
    StreamFile* file = ctx_.reader.streams.get(stream);
    if (!file && stream == kStreamOther22 && !ctx_.reader.names.projectDir.empty()) {
        // The expanded input (##WRITE) goes beside the listing as <input>.EXP,
        // opened at its first line in each export.
        std::string prefix = ctx_.reader.names.prefix;
        prefix.erase(prefix.find_last_not_of(' ') + 1);
        if (prefix.empty() || prefix.back() != '.')
            prefix += '.';
        std::string dir = ctx_.reader.names.projectDir;
        dir.erase(dir.find_last_not_of(' ') + 1);
        if (ctx_.reader.streams.open(stream, dir + prefix + "EXP", OpenMode::Truncate))
            file = ctx_.reader.streams.get(stream);
    }
    if (file)
        file->writeLine(record);
}

void ReaderMacroHost::readerCommand(std::string_view word) { parsek::readerCommand(ctx_, word); }

std::int32_t ReaderMacroHost::carve(std::int32_t words)
{
    auto& ia = ctx_.ia;
    rememberedInForce_ = ia.capacityInForce();
    rememberedNominal_ = ia.nominalCapacity();
    // Capacity 0 means unchecked: the area then comes from the array's end.
    const std::int64_t top = rememberedInForce_ > 0 ? rememberedInForce_ : ia.size();
    const std::int64_t base = top - words;
    if (words < 0 || base < std::max<std::int64_t>(ia.nextFree(), 1))
        return -1;
    ia.setCapacityInForce(static_cast<std::int32_t>(base));
    ia.setNominalCapacity(static_cast<std::int32_t>(base));
    return static_cast<std::int32_t>(top);
}

void ReaderMacroHost::uncarve()
{
    if (rememberedInForce_ < 0)
        return;
    ctx_.ia.setCapacityInForce(rememberedInForce_);
    ctx_.ia.setNominalCapacity(rememberedNominal_);
    rememberedInForce_ = rememberedNominal_ = -1;
}

void ReaderMacroHost::resetReader(bool startOfRun)
{
    auto& c = ctx_.reader.card;
    if (startOfRun) {
        for (int level = c.incDepth; level >= 1; --level)
            ctx_.reader.streams.close(kFirstIncludeStream + level - 1);
        c.incDepth = 0;
        c.prefix.clear();
        c.noSilent = false;
        c.incName.clear();
    }
    c.silent = false;
    c.forceEcho = false;
}

void ReaderMacroHost::fatal() { FATALSTOP(ctx_); }

} // namespace parsek
