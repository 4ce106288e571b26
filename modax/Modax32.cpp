// Library state, the table views and the database IDs.
#include "modax/Modax32.h"

#include "common/IniFile.h"
#include "common/MessageBox.h"
#include "modax/BdlText.h"
#include "modax/Library.h"
#include "modax/ModaxContext.h"

#include <algorithm>

namespace modax {
namespace {

// Goes through context(), so the first use creates the state and a call from another thread aborts
// the program.
LibraryState& state() { return context().library; }

} // namespace

// Both functions hand out the same object, so a change made through the editor shows at once in
// the tables.
const Tables& tables() { return state().tables; }
const TablesEditor& editor() { return state().tables; }

} // namespace modax

std::string Modax_GetIniString(const char* section, const char* key, const char* defaultValue, bool complete)
{
    const auto& s = modax::state();
    talvane::common::IniFile ini;
    std::string value = defaultValue ? defaultValue : "";
    // The file is loaded on each call; a missing file, section or key leaves the default.
    if (ini.Load(s.iniFile))
        value = ini.GetValue(section ? section : "", key ? key : "").value_or(value);
    // The cut comes before the folder is added, so a completed path can be longer than 259
    // characters. The default is completed too: "a.dat" gets the folder in front, "/x/a.dat" stays
    // as it is.
    value = value.substr(0, 259);
    if (complete && value.find(':') == std::string::npos && !value.starts_with('/'))
        value = s.folder + value;
    return value;
}

using modax::state;
using modax::tables;

extern "C" {

// Only stores the function; Modax32_Init calls it, so it has to be set before that.
void Modax_SetBlockSource(ModaxBlockSource source) { state().source = source; }

const char* Modax_GetIniFileName() { return state().iniFile.c_str(); }

int Modax32_Init(const char* iniName)
{
    auto& s = state();
    if (iniName && *iniName)
        s.iniFile = s.folder + iniName;
    BDLPointerBlock* block = s.source ? s.source() : nullptr;
    s.tables = tamsel::TablesEditor(block);
    // On failure a default-constructed editor replaces the unusable one. The INI name set above
    // stays in force.
    if (!s.tables.valid()) {
        s.tables = tamsel::TablesEditor();
        ShowMessageBox(
            "Modax32_Init(): Error initializing BDLStruct pointers.", "Modax32 Error", mbox::kOk | mbox::kIconError);
        return 0;
    }
    return 1;
}

int Modax_GetIniInt(const char* section, const char* key, int defaultValue)
{
    const std::string text = Modax_GetIniString(section, key, "", false);
    char* end = nullptr;
    // Leading digits are enough: "12abc" gives 12, while "abc" or an empty text gives the default.
    const long v = std::strtol(text.c_str(), &end, 10);
    return text.empty() || end == text.c_str() ? defaultValue : static_cast<int>(v);
}

int Modax_IsValidBDLCommand(int command) { return tables().validCommand(command) ? 1 : 0; }

int Modax_GetFirstKeywordIndex(int command) { return tables().firstKeywordIndex(command); }
int Modax_GetTotalNumKeywords() { return tables().totalKeywords(); }

int Modax_GetKeywordIndexByName(int command, const char* name)
{
    return name && tables().validCommand(command) ? modax::keywordNamed(command, name) : 0;
}

long Modax_ComKeyArrToDBID(int command, int keyword, int element)
{
    // An ID holds the keyword's offset in the command's set, not its global index. With a first
    // index of 201, command 12, keyword 205 and element 2 become offset 5 and ID 120005002.
    // Pseudo-keywords lie outside this range and are stored unchanged.
    if (keyword >= 1 && keyword <= kModaxLastKeywordOffset)
        keyword = keyword + 1 - tables().firstKeywordIndex(command);
    // Elements have three digits and 999 stands for the whole keyword, so real elements must stay
    // below it.
    if (element < 0)
        element = kModaxWholeKeyword;
    return long{command} * 10000000L + long{keyword} * 1000L + element;
}

int Modax_DBIDToCommand(long id) { return static_cast<int>(id / 10000000L); }

int Modax_DBIDToKeyword(long id)
{
    const int part = static_cast<int>((id % 10000000L) / 1000L);
    if (part >= 1 && part <= kModaxLastKeywordOffset)
        return part + tables().firstKeywordIndex(Modax_DBIDToCommand(id)) - 1;
    return part;
}

int Modax_DBIDToArray(long id, int defaultElement)
{
    const int e = static_cast<int>(id % 1000L);
    return e == kModaxWholeKeyword ? defaultElement : e;
}

long Modax_UpdateDBIDWithKeyword(long id, int keyword)
{
    // The raw element digits are passed on, so an ID for the whole keyword remains one.
    return Modax_ComKeyArrToDBID(Modax_DBIDToCommand(id), keyword, static_cast<int>(id % 1000L));
}

int BDLExpGetTypeCommandKeywordIdx(int command) { return tables().typeKeyword(command); }

int Modax_DBIDIsTypeKeyword(long id)
{
    const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(Modax_DBIDToCommand(id));
    // Without the test for a positive index, a command with no TYPE keyword would match the name
    // keyword, which is 0 as well.
    return typeKeyword > 0 && typeKeyword == Modax_DBIDToKeyword(id) ? 1 : 0;
}

int GetBDLCommandFromSymbolIdx(int symbol)
{
    const auto& t = tables();
    const auto sym = t.symbol(symbol);
    if (!sym.valid() || sym.kindCode() <= 0)
        return 0;
    // The lowest command index wins when several share the kind code; commands with a negative
    // capacity are skipped.
    for (int c = 1; c <= t.commandCount(); ++c) {
        const auto rec = t.command(c);
        if (rec.capacity() >= 0 && rec.kindCode() == sym.kindCode())
            return c;
    }
    return 0;
}

} // extern "C"
