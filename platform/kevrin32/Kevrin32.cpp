/*
 * Plain functions over one keyword dictionary shared by the whole process. RDKEY_LoadKeywordFile
 * has to succeed first; until then queries answer 0 or kRDKEYNotFound. A query fetches the current
 * dictionary, resolves names or numbers in it and writes the answer to the caller's struct, buffer
 * or list. Command and keyword positions passed in count from 0, while the indexes handed out
 * count from 1, so the position functions add 1 before looking up.
 */
#include "platform/kevrin32/Kevrin32.h"

#include "platform/kevrin32/Dictionary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace kevrin {
namespace {

// The one context of this library: the tables loaded for the process.
struct Context
{
    // Null until a load succeeds and again after an unload; the query functions test for this.
    std::unique_ptr<Dictionary> dictionary;
    std::string lastError = "no keyword table file is loaded";
};

Context& context()
{
    static Context ctx;
    return ctx;
}

// The pointer is good only until the next successful load or unload, so it is fetched anew in each
// call and not kept.
const Dictionary* tables() { return context().dictionary.get(); }

// The buffer should hold kRDKEYNameBufferSize characters. Longer names are cut to leave room for
// the closing NUL, and a null buffer gives 0.
int writeName(const std::string& name, char* text)
{
    if (!text)
        return 0;
    const std::size_t n = std::min<std::size_t>(name.size(), kRDKEYNameBufferSize - 1);
    std::memcpy(text, name.data(), n);
    text[n] = '\0';
    return 1;
}

bool isParameterCommand(const CommandInfo& c) { return sameName(c.name, "PARAMETER"); }

// Pseudo-keywords that have no keyword record but resolve by name.
int pseudoKeyword(const Dictionary& d, const CommandInfo& c, std::string_view name, BDLInfoQuery* q)
{
    // The query may be null when a caller wants only the index.
    auto fill = [&](int index, int type, int symbolType) {
        if (q) {
            q->keywordIndex = index;
            q->keywordType = type;
            q->unitsIndex = 0;
            q->arraySize = 1;
            q->symbolType = symbolType;
        }
        return index;
    };
    if (sameName(name, "PARENT")) {
        const auto parents = d.parents(c.number);
        // The symbol type of PARENT is the kind code of the first possible parent, or 0 when the
        // command has none.
        return fill(kRDKEYParentKeyword, 2, parents.empty() ? 0 : d.command(parents.front())->row().kindCode());
    }
    if (isParameterCommand(c) && sameName(name, "VALUE"))
        return fill(kRDKEYParameterValue, 1, 0);
    if (isParameterCommand(c) && sameName(name, "TYPE"))
        return fill(kRDKEYParameterType, 6, 0);
    // Callers take 0 as no match, so the pseudo-keyword constants must not be 0.
    return 0;
}

// Also overwrites commandIndex with the keyword's owner. The query must not be null.
void describe(const KeywordInfo& k, BDLInfoQuery* q)
{
    q->commandIndex = k.command;
    q->keywordIndex = k.index;
    q->keywordType = k.type();
    q->unitsIndex = k.units();
    q->arraySize = k.len();
    q->symbolType = k.symbolType();
}

} // namespace
} // namespace kevrin

using kevrin::tables;

int RDKEY_LoadKeywordFile(const char* path)
{
    auto& ctx = kevrin::context();
    if (!path || !*path) {
        ctx.lastError = "no keyword table file name given";
        return 0;
    }
    try {
        // The new dictionary is complete before it replaces the old one, so a load that throws
        // leaves the earlier tables in use. Success destroys the old ones, and with them the names
        // handed out by GetBDLInfoFromKeyIdx.
        ctx.dictionary = std::make_unique<kevrin::Dictionary>(kevrin::Dictionary::load(path));
        ctx.lastError.clear();
        return 1;
    } catch (const std::exception& e) {
        ctx.lastError = e.what();
        return 0;
    }
}

// The text belongs to the library and may change with the next load or unload, so copy it to keep
// it.
const char* RDKEY_GetLastError() { return kevrin::context().lastError.c_str(); }

void RDKEY_Unload()
{
    kevrin::context().dictionary.reset();
    kevrin::context().lastError = "no keyword table file is loaded";
}

int GetBDLInfo(BDLInfoQuery* q, int keywordSet)
{
    const kevrin::Dictionary* d = tables();
    if (!d || !q)
        return 0;
    int cmd = 0;
    // A command name, when given, takes precedence over commandIndex, even if the name turns out
    // to be unknown.
    if (q->commandName && *q->commandName)
        cmd = d->commandIndex(q->commandName);
    else
        cmd = d->command(q->commandIndex) ? q->commandIndex : 0;
    if (cmd == 0) {
        q->commandIndex = kRDKEYBindsNothing;
        q->keywordIndex = kRDKEYBindsNothing;
        return 0;
    }
    // An alias is replaced by its target, and the caller sees the target's number in commandIndex.
    const kevrin::CommandInfo& c = *d->command(d->command(cmd)->target);
    q->commandIndex = c.number;
    // Without a keyword name the query is about the command itself: symbolType carries its kind
    // code and the keyword fields are reset.
    if (!q->keywordName || !*q->keywordName) {
        q->keywordIndex = kRDKEYBindsNothing;
        q->keywordType = 0;
        q->unitsIndex = 0;
        q->arraySize = 0;
        q->symbolType = c.row().kindCode();
        return 1;
    }
    // A set below 1 means the first set here, whereas RDKEYGetBDLKeywordIndex passes it on and so
    // searches all sets.
    const int kw = d->keywordIndex(c.number, q->keywordName, keywordSet < 1 ? 1 : keywordSet);
    if (kw == 0) {
        // Pseudo-keywords come second, so a real keyword record of the same name wins.
        if (kevrin::pseudoKeyword(*d, c, q->keywordName, q))
            return 1;
        // The command was found, so commandIndex keeps its resolved number although the result is
        // 0.
        q->keywordIndex = kRDKEYBindsNothing;
        return 0;
    }
    // The lookup cannot give null: keywordIndex returns only rows inside a command's sets, and
    // those have an owner.
    kevrin::describe(*d->keyword(kw), q);
    return 1;
}

int GetBDLInfoFromKeyIdx(int keyword, BDLInfoQuery* info)
{
    const kevrin::Dictionary* d = tables();
    if (!d || !info)
        return 0;
    const kevrin::KeywordInfo* k = d->keyword(keyword);
    if (!k)
        return 0;
    kevrin::describe(*k, info);
    // Both names point into the dictionary and end with it, at an unload or the next successful
    // load.
    info->commandName = d->command(k->command)->name.c_str();
    info->keywordName = k->name.c_str();
    return 1;
}

int RDKEYGetNumCommands() { return tables() ? tables()->numCommands() : 0; }

int RDKEYGetCommandName(int commandPos, char* text, int longName)
{
    const kevrin::Dictionary* d = tables();
    const kevrin::CommandInfo* c = d ? d->command(commandPos + 1) : nullptr;
    if (!c)
        return 0;
    // A longName of 0 asks for the abbreviation.
    return kevrin::writeName(longName ? c->name : c->abbrev, text);
}

int RDKEYGetKeywordName(int keywordPos, char* text, int longName)
{
    const kevrin::Dictionary* d = tables();
    // Takes a position from 0, unlike RDKEYGetKeywordType and RDKEYGetKeywordUnits, which take the
    // index from 1.
    const kevrin::KeywordInfo* k = d ? d->keyword(keywordPos + 1) : nullptr;
    if (!k)
        return 0;
    return kevrin::writeName(longName ? k->name : k->abbrev, text);
}

int RDKEYGetFirstKeywordIdx(int commandPos, int keywordSet)
{
    // Position in, index out: commandPos 0 is command 1, and the result can go straight to
    // GetBDLInfoFromKeyIdx.
    return tables() ? tables()->firstKeyword(commandPos + 1, keywordSet) : 0;
}

int RDKEYGetNumKeywords(int commandPos, int)
{
    const kevrin::Dictionary* d = tables();
    const kevrin::CommandInfo* c = d ? d->command(commandPos + 1) : nullptr;
    // This is the size of one set and not the total: 3 sets of 4 keywords give 4. It is the same
    // for each set, so the set argument is not used.
    return c ? d->command(c->target)->row().keywordsPerSet() : 0;
}

int RDKEYGetKeywordType(int keyword)
{
    const kevrin::KeywordInfo* k = tables() ? tables()->keyword(keyword) : nullptr;
    return k ? k->type() : 0;
}

int RDKEYGetKeywordUnits(int keyword)
{
    const kevrin::KeywordInfo* k = tables() ? tables()->keyword(keyword) : nullptr;
    return k ? k->units() : 0;
}

int RDKEYGetBDLCommandIndex(const char* name, int)
{
    const kevrin::Dictionary* d = tables();
    if (!d || !name)
        return kRDKEYNotFound;
    const int c = d->commandIndex(name);
    // The dictionary's 0 for an unknown name becomes kRDKEYNotFound.
    return c ? c : kRDKEYNotFound;
}

int RDKEYGetBDLKeywordIndex(const char* name, int command, int keywordSet)
{
    const kevrin::Dictionary* d = tables();
    if (!d || !name || !d->command(command))
        return kRDKEYNotFound;
    const int kw = d->keywordIndex(command, name, keywordSet);
    if (kw)
        return kw;
    // The null query asks for the index alone. The alias is resolved first because the PARAMETER
    // test goes by the target's name.
    const int pseudo = kevrin::pseudoKeyword(*d, *d->command(d->command(command)->target), name, nullptr);
    return pseudo ? pseudo : kRDKEYNotFound;
}

namespace {
// Returns how many entries were copied, not how many exist: 5 entries with maxCount 3 give 3. A
// null list or a maxCount of 0 gives 0.
int copyList(const std::vector<int>& from, int* list, int maxCount)
{
    int n = 0;
    for (int c : from) {
        if (n >= maxCount || !list)
            break;
        list[n++] = c;
    }
    return n;
}
} // namespace

int RDKEY_LoadParentComponentTypes(int command, int* list, int maxCount)
{
    return tables() ? copyList(tables()->parents(command), list, maxCount) : 0;
}

int RDKEY_LoadChildComponentTypes(int command, int* list, int maxCount)
{
    return tables() ? copyList(tables()->children(command), list, maxCount) : 0;
}

int GetBDLSymbolIndex(int symbolType, const char* text)
{
    // The result is a symbol row counted from 1, or 0 when nothing matches.
    return tables() && text ? tables()->symbolIndex(symbolType, text) : 0;
}

// The command argument is not needed, since a keyword index is unique across all commands.
int GetBDLSymbolType(int, int keyword)
{
    const kevrin::KeywordInfo* k = tables() ? tables()->keyword(keyword) : nullptr;
    return k ? k->symbolType() : 0;
}

int GetBDLNumKeywordSets(int command)
{
    const kevrin::Dictionary* d = tables();
    const kevrin::CommandInfo* c = d ? d->command(command) : nullptr;
    // Counted on the target, so an alias reports the sets of the command it stands for.
    return c ? d->command(c->target)->keywordSets : 0;
}
