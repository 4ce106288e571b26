// The air-system diagram records: their cache layout and their searches.
#include "formbook/AirSystemDiagrams.h"

#include "formbook/CacheIO.h"
#include "formbook/Definitions.h"
#include "formbook/DialogDefinitions.h"

using formbook::SerializeFloat;
using formbook::SerializeInt;
using formbook::SerializeString;

namespace {

// Takes pointers so that one list serves both loading and storing. The order of the list is the
// cache layout, so reordering a call makes existing caches unreadable.
void SerializeInts(CQVArchive& archive, std::initializer_list<int*> fields)
{
    for (int* field : fields)
        SerializeInt(archive, *field);
}

// The smallest cache sizes of the records, for the count checks: a string
// takes at least one byte.
constexpr std::size_t kIconCaseBytes = 4 + 4;
// Five numbers and the count of cases. These sizes must stay lower bounds: one larger than a real
// record could make the count check refuse an intact cache.
constexpr std::size_t kIconCaseListBytes = 6 * 4;
// The eight numbers outside the conditions, as for a count of 0; each stored condition adds seven
// ints and a float.
constexpr std::size_t kInstallInfoBytes = 8 * 4;
constexpr std::size_t kDiagWinBytes = 5 * 4;

} // namespace

// ---- Icon cases --------------------------------------------------------------

void CIconCase::Serialize(CQVArchive& archive, int)
{
    // The number of texts is fixed at four, so no count is stored with them.
    SerializeFloat(archive, value);
    for (std::string& text : texts)
        SerializeString(archive, text);
}

void CIconCaseArray::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&id, &commandIndex, &keywordSet, &keywordIndex, &arrayIndex});
    formbook::SerializeRecords(archive, *this, version, kIconCaseBytes);
}

const CIconCaseArray* CIconCaseArrayArray::GetIconCase(int id) const
{
    for (const CIconCaseArray& list : items)
        if (list.id == id)
            return &list;
    return nullptr;
}

// ---- Install conditions ------------------------------------------------------

void CBtnInstallInfo::Serialize(CQVArchive& archive, int)
{
    // The count has to come before the conditions, because on loading it decides how many are
    // read. It is checked before the loop, which would otherwise index past the five slots.
    SerializeInts(archive, {&id, &number5, &conditionCount, &allConditions});
    // Only the conditions in use are stored; a count the array cannot hold
    // is a damaged cache (or a record no reader makes).
    if (conditionCount < 0 || conditionCount > kMaxInstallConditions) {
        if (archive.IsLoading())
            formbook::ThrowBadCache(archive, "install-condition count " + std::to_string(conditionCount));
        throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, archive.GetName(),
            "install-condition count " + std::to_string(conditionCount));
    }
    // Clears slots a reused record may still hold. With a count of 2, slots 3 to 5 return to their
    // defaults; operator== compares all five, so leftovers would make equal records differ.
    if (archive.IsLoading())
        conditions = {};
    for (int i = 0; i < conditionCount; ++i) {
        InstallCondition& c = conditions[static_cast<std::size_t>(i)];
        SerializeInts(archive,
            {&c.commandIndex, &c.keywordSet, &c.keywordIndex, &c.arrayIndex, &c.op, &c.valueSource, &c.symbolIndex});
        SerializeFloat(archive, c.value);
    }
    SerializeInts(archive, {&number2, &databaseKey, &number3, &number4});
}

// The position is only a hint, and the ID found there must match. With IDs 2, 2, 3 a search for 2
// returns the second record, while the scan alone would return the first.
const CBtnInstallInfo* CBtnInstallInfoArray::GetBtnInstallInfo(int id) const
{
    // Sets are usually numbered 1, 2, 3 in file order: try the position first.
    if (id >= 1 && id < GetSize() && items[static_cast<std::size_t>(id - 1)].id == id)
        return &items[static_cast<std::size_t>(id - 1)];
    for (const CBtnInstallInfo& info : items)
        if (info.id == id)
            return &info;
    return nullptr;
}

// ---- Diagram windows ---------------------------------------------------------

void CSKDiagWin::Serialize(CQVArchive& archive, int version)
{
    SerializeInts(archive, {&id, &number2, &number3, &reserved, &diagramKey});
    rootCase.Serialize(archive, version);
}

// File order matters: with keys 3, -1, 7 a search for 7 returns the second window, so a window
// with key -1 hides those after it.
const CSKDiagWin* CSKDiagWinArray::GetDiagWin(int key) const
{
    for (const CSKDiagWin& win : items)
        if (win.diagramKey == key || win.diagramKey == -1)
            return &win;
    return nullptr;
}

// ---- The root ----------------------------------------------------------------

void CAirSystemDiagramData::DeleteContents()
{
    diagWins.DeleteContents();
    installInfos.DeleteContents();
    iconCases.DeleteContents();
    spreads.DeleteContents();
}

// Loading and storing share this order, so a table moved here changes the cache format.
void CAirSystemDiagramData::Serialize(CQVArchive& archive, int version)
{
    formbook::SerializeRecords(archive, installInfos, version, kInstallInfoBytes);
    formbook::SerializeRecords(archive, iconCases, version, kIconCaseListBytes);
    // One byte is the weakest floor for the count check, whatever a spreadsheet record holds.
    formbook::SerializeRecords(archive, spreads, version, 1);
    formbook::SerializeRecords(archive, diagWins, version, kDiagWinBytes);
}

// ---- Exports -----------------------------------------------------------------

namespace {

// Falls back to an empty root when no definitions are in force, so the callers below need no null
// check: their searches simply find nothing.
const CAirSystemDiagramData& Diagrams()
{
    static const CAirSystemDiagramData empty;
    const CAirSystemDiagramData* root = GetDefinitionRoot<CAirSystemDiagramData>(kAirSystemDiagramDefinitions);
    return root ? *root : empty;
}

} // namespace

const CSKQVSpreadArray& AirSystemDiagramSpreads() { return Diagrams().spreads; }

namespace {

// "AirSystem" spreadsheet controls of the dialog definitions name the
// diagrams' spreadsheets in force.
const bool g_spreadSourceSet = [] {
    // Registered during static initialization; the constant exists only to run this. The root is
    // looked up at each call, not captured here, so definitions loaded later are found.
    SetAirSystemSpreadSource([]() -> const CSKQVSpreadArray* { return &AirSystemDiagramSpreads(); });
    return true;
}();

} // namespace

extern "C" {

// Writes *out in either case, null when nothing matches, so out itself must not be null. The
// record still belongs to the root, and the caller must not free it or keep it past the root's
// contents. The two functions below work the same way.
int Formbook_GetDiagWindow(const CSKDiagWin** out, int key)
{
    *out = Diagrams().diagWins.GetDiagWin(key);
    return *out != nullptr;
}

int Formbook_GetBtnInstallInfo(const CBtnInstallInfo** out, int id)
{
    *out = Diagrams().installInfos.GetBtnInstallInfo(id);
    return *out != nullptr;
}

int Formbook_GetIconCase(const CIconCaseArray** out, int id)
{
    *out = Diagrams().iconCases.GetIconCase(id);
    return *out != nullptr;
}

} // extern "C"
