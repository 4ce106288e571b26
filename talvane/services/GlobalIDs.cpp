// The program's global ID tables and what start-up resolves into them.
#include "talvane/services/GlobalIDs.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/QVTextFile.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/pravik32/Pravik32.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

namespace talvane::shell {

// The include list that declares the members of CorvaneIDs also builds these rows, so the two
// cannot drift apart. LoadCorvaneIDs walks the rows once, from first to last, so a component's own
// row must stand before its property rows: they read the ID that it stored.
const std::vector<CorvaneIDRow> kCorvaneIDRows = {
#define TLV_CORVANE_COMPONENT(component) {#component, nullptr, &CorvaneIDs::component, nullptr},
#define TLV_CORVANE_PROPERTY(component, property)                                                                      \
    {#component, #property, &CorvaneIDs::component, &CorvaneIDs::component##_##property},
#include "talvane/services/CorvaneIDList.inc"
#undef TLV_CORVANE_COMPONENT
#undef TLV_CORVANE_PROPERTY
};

// Each row sets just one of its two member pointers, and the kind tells which: only a KeywordIndex
// row has the keywordIndex pointer. LoadBDLKeywordDBIDs must therefore switch on the kind before
// it writes through a pointer.
const std::vector<BDLKeywordIDRow> kBDLKeywordIDRows = {
#define TLV_BDL_DBID(member, command, keyword, element)                                                                \
    {BDLIDKind::DatabaseID, command, keyword, element, &BDLKeywordIDs::member, nullptr},
#define TLV_BDL_EXTENDED_DBID(member, command, keyword, element)                                                       \
    {BDLIDKind::ExtendedDatabaseID, command, keyword, element, &BDLKeywordIDs::member, nullptr},
#define TLV_BDL_NAME_DBID(member, command)                                                                             \
    {BDLIDKind::NameDatabaseID, command, nullptr, -1, &BDLKeywordIDs::member, nullptr},
#define TLV_BDL_KEYWORD_INDEX(member, command, keyword)                                                                \
    {BDLIDKind::KeywordIndex, command, keyword, 0, nullptr, &BDLKeywordIDs::member},
#include "talvane/services/BDLKeywordIDList.inc"
#undef TLV_BDL_DBID
#undef TLV_BDL_EXTENDED_DBID
#undef TLV_BDL_NAME_DBID
#undef TLV_BDL_KEYWORD_INDEX
};

GlobalIDTables& GlobalIDs()
{
    static GlobalIDTables tables;
    return tables;
}

void ResetGlobalIDs() { GlobalIDs() = GlobalIDTables{}; }

long BDLDatabaseID(int command, int keyword, int element)
{
    // The same layout as Modax_ComKeyArrToDBID: keyword offsets 1-9987, the
    // pseudo-keywords above them and 0 kept, element 999 the whole keyword.
    constexpr int kLastKeywordOffset = 9987;
    constexpr int kWholeKeyword = 999;
    // The index counts over the whole keyword table, while the ID needs the place within the
    // command. If a command's first keyword had index 501, keyword 503 would become 3.
    // RDKEYGetFirstKeywordIdx takes the command counted from 0, hence command - 1.
    if (keyword >= 1 && keyword <= kLastKeywordOffset)
        keyword = keyword + 1 - RDKEYGetFirstKeywordIdx(command - 1, 1);
    if (element < 0)
        element = kWholeKeyword;
    // Command 40 with offset 3 and element 0 gives 400003000; command 40 with keyword 0 and
    // element -1 gives 400000999. The three parts stay apart only while the keyword is below 10000
    // and the element below 1000. For such values the sum fits a 32-bit long up to command 213.
    return long{command} * 10000000L + long{keyword} * 1000L + element;
}

namespace {

void appendMiss(std::string& misses, const std::string& entry, const char* separator)
{
    // The separator goes in front of later entries only, so the text never starts or ends with
    // one, and an empty text still means that nothing was missed, which LoadCorvaneIDs relies on.
    if (!misses.empty())
        misses += separator;
    misses += entry;
}

// The shared buffer of the keyword-table names GetComponentTypeName and
// GetParentTypeName hand out.
char* nameBuffer()
{
    static char buffer[kRDKEYNameBufferSize + 16];
    return buffer;
}

// Prerequisite lists, indexed by command - 1, each ending with 0.
constexpr int kPrerequisiteCommandCount = 94;
// One more than the longest list, which has five entries. The unused places are zero-filled, and
// that supplies the closing 0; a list of six entries would compile but leave readers of the
// pointer without an end.
constexpr int kMaxPrerequisites = 6;
using PrerequisiteList = std::array<int, kMaxPrerequisites>;
// The position of a row is its command number, so a row can't be dropped or inserted without
// shifting all those after it. Row 10 reads as 41, 8, 6, 10, 0. An empty row reads as 0 at once,
// which means no prerequisites and differs from the null given for an unknown command.
constexpr std::array<PrerequisiteList, kPrerequisiteCommandCount> kPrerequisites = {{
    {3, 2, 1}, // 1 SCHEDULE
    {3, 2}, // 2
    {3}, // 3
    {-4}, // 4
    {5}, // 5
    {6}, // 6
    {47, 7}, // 7
    {41, 8}, // 8
    {9}, // 9
    {41, 8, 6, 10}, // 10
    {41, 8, 6, 10}, // 11
    {47, 7, 12}, // 12
    {41, 8, 6, 13}, // 13
    {41, 8, 6, 14}, // 14
    {41, 8, 6, 14}, // 15
    {}, // 16
    {17}, // 17
    {-18}, // 18
    {19}, // 19
    {20}, // 20
    {21}, // 21
    {22}, // 22
    {-23}, // 23
    {24}, // 24
    {}, // 25
    {}, // 26
    {}, // 27
    {28}, // 28
    {}, // 29
    {}, // 30
    {}, // 31
    {}, // 32
    {6, 41, 8, 10, 33}, // 33
    {34}, // 34
    {41, 8, 6, 10}, // 35
    {41, 8, 6, 10}, // 36
    {37}, // 37
    {38}, // 38
    {39}, // 39
    {40}, // 40
    {41}, // 41
    {-42}, // 42
    {3, 2, 1}, // 43
    {3, 2}, // 44
    {3}, // 45
    {24}, // 46
    {47}, // 47
    {-79, 48}, // 48
    {49}, // 49
    {50}, // 50
    {51}, // 51
    {52}, // 52
    {53}, // 53
    {54}, // 54
    {-79, 48, 55}, // 55
    {56}, // 56
    {57}, // 57
    {58}, // 58
    {-59}, // 59
    {60}, // 60
    {61}, // 61
    {}, // 62
    {-79, 63}, // 63
    {-79, 64}, // 64
    {-79, 65}, // 65
    {-79, 66}, // 66
    {-79, 67}, // 67
    {-79, 68}, // 68
    {69}, // 69
    {-79, 70}, // 70
    {-79, 71}, // 71
    {-79, 72}, // 72
    {73}, // 73
    {74}, // 74
    {75}, // 75
    {76}, // 76
    {-79, 77}, // 77
    {-79, 78}, // 78
    {-79}, // 79
    {80}, // 80
    {-81}, // 81
    {-79, 82}, // 82
    {83}, // 83
    {84}, // 84
    {85}, // 85
    {86}, // 86
    {-87}, // 87
    {-88}, // 88
    {89}, // 89
    {90}, // 90
    {91}, // 91
    {92}, // 92
    {93}, // 93
    {94}, // 94
}};

} // namespace

} // namespace talvane::shell

using talvane::shell::GlobalIDs;

// ---- Building-database IDs ----

short GetCorvaneComponentID(std::string& misses, const char* name)
{
    const short id = BDX_GetDBComponentID(name);
    if (id <= 0)
        talvane::shell::appendMiss(misses, name, ", ");
    // A failed look-up is returned as it came, 0 or negative, so callers must test for > 0 and not
    // for nonzero.
    return id;
}

long GetCorvanePropertyID(std::string& misses, const char* name, int componentID)
{
    const long id = BDX_GetDatabaseID(name, componentID, 0, 0);
    if (id <= 0) {
        // Holds the longest int with its sign, the colon and the closing null. The name is joined
        // on as a string afterwards, so its length doesn't matter here. Component 12 with the name
        // Area is listed as "12:Area".
        char entry[16];
        std::snprintf(entry, sizeof entry, "%d:", componentID);
        talvane::shell::appendMiss(misses, entry + std::string(name), ", ");
    }
    return id;
}

bool LoadCorvaneIDs(std::string& message)
{
    auto& ids = GlobalIDs().corvane;
    std::string components;
    std::string properties;
    for (const auto& row : talvane::shell::kCorvaneIDRows) {
        if (!row.property)
            ids.*row.componentID = GetCorvaneComponentID(components, row.component);
        else if (const short component = ids.*row.componentID; component > 0)
            ids.*row.propertyID = GetCorvanePropertyID(properties, row.property, component);
        else
            ids.*row.propertyID = 0;
    }
    if (components.empty() && properties.empty())
        return true;
    message = "Error loading the following Corvane IDs:\n";
    if (!components.empty())
        message += "   Component: " + components + "\n";
    if (!properties.empty())
        message += "   Property: " + properties + "\n";
    return false;
}

// ---- BDL keyword IDs ----

int GetBDLKeywordIndexChecked(
    int command, const std::string& keyword, int* missCount, std::string& misses, int keywordType)
{
    BDLInfoQuery query;
    query.commandIndex = command;
    query.keywordName = keyword.c_str();
    int index = 0;
    // Three things must hold for a hit: a nonzero result, an index above 0 and one below the
    // kRDKEYNotFound marker. Anything else leaves the index at 0 and is handled as a miss.
    if (GetBDLInfo(&query, keywordType) != 0 && query.keywordIndex > 0 && query.keywordIndex < kRDKEYNotFound)
        index = query.keywordIndex;
    if (index > 0)
        return index;
    // The counter is optional; the text in misses is extended even when the pointer is null.
    if (missCount)
        ++*missCount;
    char entry[64];
    if (keywordType == 1)
        std::snprintf(entry, sizeof entry, "Com=%d Key='", command);
    else
        std::snprintf(entry, sizeof entry, "Com=%d Type=%d Key='", command, keywordType);
    talvane::shell::appendMiss(misses, entry + keyword + "'", ",  ");
    return 0;
}

int LoadBDLKeywordDBIDs(std::string& misses)
{
    using talvane::shell::BDLIDKind;
    auto& ids = GlobalIDs().bdl;
    // Depends on the keyword tables being loaded already: the command count decides whether the
    // extended rows are looked up at all.
    const bool extended = RDKEYGetNumCommands() > talvane::shell::kClassicBDLCommandCount;
    int missCount = 0;
    for (const auto& row : talvane::shell::kBDLKeywordIDRows) {
        switch (row.kind) {
        case BDLIDKind::NameDatabaseID:
            // Needs no look-up and so can't miss. The row's element -1 becomes 999, so command 5
            // gives 50000999.
            ids.*row.databaseID = talvane::shell::BDLDatabaseID(row.command, 0, row.element);
            break;
        case BDLIDKind::ExtendedDatabaseID:
            // Leaves the switch without touching the member or counting a miss: with the smaller
            // keyword tables these keywords are not expected. The member keeps what it held, which
            // is 0 after start-up or a reset.
            if (!extended)
                break;
            [[fallthrough]];
        case BDLIDKind::DatabaseID: {
            const int keyword = GetBDLKeywordIndexChecked(row.command, row.keyword, &missCount, misses);
            // Runs after a miss too, with keyword 0: command 40 and element 0 then give 400000000.
            // A nonzero database ID is thus no proof that the keyword was found; only the miss
            // count and the text tell.
            ids.*row.databaseID = talvane::shell::BDLDatabaseID(row.command, keyword, row.element);
            break;
        }
        case BDLIDKind::KeywordIndex:
            ids.*row.keywordIndex = GetBDLKeywordIndexChecked(row.command, row.keyword, &missCount, misses);
            break;
        }
    }
    // The names count from V1 and the array from 0, so V1 lands in slot 0 and V120 in slot 119.
    // Misses here add to the same count and text as the rows.
    for (int n = 1; n <= talvane::shell::kPolygonVertexKeywords; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "V%d", n);
        ids.kiPolygonV[n - 1] = GetBDLKeywordIndexChecked(talvane::shell::kPolygonCommand, name, &missCount, misses);
    }
    return missCount;
}

// ---- Component-type names ----

bool LoadComponentTypeNames(const char* fileName, bool componentTypes)
{
    std::error_code ec;
    // Tested before the lists are resized, so a missing file leaves names from an earlier load in
    // place. The error-code form of exists reports failures through ec instead of throwing.
    if (!fileName || !std::filesystem::exists(fileName, ec))
        return false;
    auto& names = GlobalIDs().typeNames;
    // A negative count would turn into a huge size when converted, so it is raised to 0 first.
    const auto commandCount = static_cast<std::size_t>(std::max(RDKEYGetNumCommands(), 0));
    auto& list = componentTypes ? names.componentTypes : names.parentTypes;
    // Drops all earlier names of this list and gives every command an empty one, which the getters
    // take as "not loaded" and replace with a name from the keyword tables.
    list.assign(commandCount, std::string());
    if (componentTypes)
        names.helpIDs.assign(commandCount, 0);

    CQVTextFile file;
    // Declared outside the try block because the return value is judged by it after the handlers
    // have run.
    std::string token;
    try {
        if (!file.OpenFile(fileName, CQVTextFile::modeRead, nullptr, ';'))
            return false;
        token = file.ReadToken(false, false);
        while (token != "END-OF-FILE") {
            // The rest of the record is read before the command is checked, so that a skipped
            // record is still consumed and the next token is again a command name. Only
            // component-type records have a number after the name; reading one from a parent-types
            // file would upset the order.
            const std::string name = file.ReadQuotedString(true);
            const long helpID = componentTypes ? file.ReadLong() : 0;
            const int command = RDKEYGetBDLCommandIndex(token.c_str(), 1);
            // Both marker values are ruled out by name, and the upper bound keeps command - 1
            // inside the lists, which were sized by the command count.
            const bool known = command > 0 && command != kRDKEYNotFound && command != kRDKEYBindsNothing &&
                static_cast<std::size_t>(command) <= commandCount;
            if (known && !name.empty()) {
                list[command - 1] = name;
                if (componentTypes)
                    names.helpIDs[command - 1] = static_cast<unsigned>(helpID);
            }
            token = file.ReadToken(false, false);
        }
        file.CloseFile();
    } catch (const CQVFileException& e) {
        file.AbandonFile();
        ReportTextFileError(e,
            componentTypes ? "BDL Component Type strings text file Error" : "BDL Parent Type strings text file Error");
    } catch (const CQVIOException&) {
        file.AbandonFile();
    } catch (...) {
        file.AbandonFile();
        ShowMessageBox(componentTypes ? "Unknown error reading BDL Component Type strings"
                                      : "Unknown error reading BDL Parent Type strings",
            {}, mbox::kOk | mbox::kIconError);
    }
    // A read that throws assigns nothing, so after an error in the loop the token is still that of
    // an earlier record, or empty, and the result is false.
    return token == "END-OF-FILE";
}

bool LoadComponentTypeNameFiles()
{
    const std::string components = GetINIString("files", "BDLCompTypesFile", DefaultNames::kBDLCompTypesFile, true);
    const std::string parents = GetINIString("files", "BDLParentTypesFile", DefaultNames::kBDLParentTypesFile, true);
    // Both loads run before the results are combined; calling them inside the && would skip the
    // parent types whenever the component types failed.
    const bool a = LoadComponentTypeNames(components.c_str(), true);
    const bool b = LoadComponentTypeNames(parents.c_str(), false);
    return a && b;
}

const char* GetComponentTypeName(int command)
{
    if (command <= 0)
        return nullptr;
    const auto& names = GlobalIDs().typeNames.componentTypes;
    // This pointer leads into the table itself and not the shared buffer, so it holds until the
    // names are loaded again or the tables are reset.
    if (static_cast<std::size_t>(command) <= names.size() && !names[command - 1].empty())
        return names[command - 1].c_str();
    if (command > RDKEYGetNumCommands())
        return nullptr;
    char* buffer = talvane::shell::nameBuffer();
    // Emptied first, so that no name from an earlier call can show through if the look-up writes
    // nothing.
    buffer[0] = '\0';
    RDKEYGetCommandName(command - 1, buffer, 1);
    return buffer;
}

unsigned GetComponentTypeHelpID(int command)
{
    const auto& help = GlobalIDs().typeNames.helpIDs;
    // The size test also covers the time before any load, when the list is empty and every command
    // gives 0.
    return command >= 1 && static_cast<std::size_t>(command) <= help.size() ? help[command - 1] : 0;
}

const char* GetParentTypeName(int command)
{
    if (command <= 0)
        return nullptr;
    const auto& names = GlobalIDs().typeNames.parentTypes;
    if (static_cast<std::size_t>(command) <= names.size() && !names[command - 1].empty())
        return names[command - 1].c_str();
    int parents[5] = {};
    // The range test comes first, so the parent look-up is never asked about a command beyond the
    // tables. Up to five parents are fetched, but just the first one names the type.
    if (command > RDKEYGetNumCommands() || RDKEY_LoadParentComponentTypes(command, parents, 5) <= 0 || parents[0] <= 0)
        return nullptr;
    char* buffer = talvane::shell::nameBuffer();
    buffer[0] = '\0';
    RDKEYGetCommandName(parents[0] - 1, buffer, 1);
    return buffer;
}

// ---- Prerequisite commands ----

const int* GetPrerequisiteCommands(int command)
{
    // Both upper limits count: with 92 commands loaded, command 93 gives null although the table
    // has a row for it.
    if (command < 1 || command > talvane::shell::kPrerequisiteCommandCount || command > RDKEYGetNumCommands())
        return nullptr;
    return talvane::shell::kPrerequisites[command - 1].data();
}

// ---- Rule set ----

bool LoadRulesetFile(const char* iniKey, const char* defaultFile)
{
    const char* key = iniKey ? iniKey : "RulesetFile";
    const std::string path = GetINIString("files", key, defaultFile ? defaultFile : DefaultNames::kRulesetFile, true);
    std::error_code ec;
    // A folder of that name, or a path that can't be examined, counts as missing too, so
    // RuleProcRead is called only for an existing regular file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        ShowMessageBox("Required file not found: [files] " + std::string(key) + ".", {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    if (RuleProcRead(path.c_str(), 1) == 0) {
        ShowMessageBox("Error loading ruleset file '" + path + "'.", {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}
