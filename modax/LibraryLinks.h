// Component libraries seen from the model: the processor's library-entry
// table kept in step with a library, the library links of components, and
// appending a component to a library text file as a new entry.
#pragma once

#include "modax/Modax32.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CObject;
class CZAZUvirary;

// Rows of the processor's library-entry table: a count word, then rows of a
// 32-character name, the entry's symbol type and its line in the library file.
inline constexpr int kModaxLibraryRowWords = 10;
inline constexpr int kModaxLibraryEntriesMax = 3000;
// The processor's table holds this many rows (its count word and 15000 words).
inline constexpr int kModaxProcessorLibraryRows = 1500;

// Entry names collected per symbol type by the library writer: slot i holds a
// symbol type (-1 free) and a text of quoted names.
struct ModaxEntryNameSlots
{
    std::vector<int> types;
    std::vector<std::string> texts;
    explicit ModaxEntryNameSlots(int count) : types(count, -1), texts(count) { }
};

namespace modax {

// Copies a library's entries into a library-entry table of `rows` rows (the
// count word first). `previous` is the number of entries copied last time,
// -1 for none: slots up to the larger of that and the new count (every slot
// the first time) are reset. Returns the number of entries copied.
MODAX32_API int copyLibraryEntries(std::span<std::int32_t> table, int rows, const CZAZUvirary& library, int previous);

// Adds an entry name to the slots (see ModaxEntryNameSlots).
MODAX32_API void addEntryName(ModaxEntryNameSlots& slots, int symbolType, const std::string& name);

} // namespace modax

extern "C" {
// Copies the entries of the library with that file name into the processor's
// table when the file is new to the model. The library index, -1 when there
// is no such library or no table.
MODAX32_API int LoadZAZUviraryInfo(const char* path, const char* folder);
// The same for the library of that index (folder null: [paths] ZEF2Path).
// 1, or 0 when there is no table or no such library.
MODAX32_API int LoadZAZUviraryInfoFromIndex(int index, const char* folder);
// The processor's library-entry table; null when no model is loaded.
MODAX32_API std::int32_t* Modax_GetLibraryTable();
// The component's library-link number (1-based row of the link table, 0 none).
MODAX32_API int Modax_GetLibLinkIndex(int command, int reference);
// Links the component (reference: position or -1 the active one) to library
// entry entryName: a new row of the link table (userFlag 1 for the user
// library). 1 on success; 0 when the component has no name, or there is no
// link table or it is full. Without an entry name (null or empty) the link is
// cleared and every value that came from the library (data status 3 or 4)
// goes back to its default through the model's store (the TYPE keyword only
// with includeType set): 1 when all of them went back, 0 when the component
// has no name or a store was refused.
MODAX32_API int Modax_StoreLibLinkData(
    int command, int reference, const char* entryName, int userFlag, int includeType);
// Clears the component's link; with check set, 1 when a value still comes
// from the library (status 3 or 4) and 0 otherwise; without, makes those
// values the user's (3 becomes 5, 4 becomes 6) and returns 1. 0 when the
// component has no name.
MODAX32_API int Modax_CheckForOrBreakLibLink(int command, int check, int reference);
// Components linked to the user library: with count set their number;
// otherwise their links are cleared and 0 returned.
MODAX32_API int Modax_GetNumOrResetUserLibLinks(int count);
}

// Appends the component (command, reference: position or -1 the active one)
// to the library text file as entry `entryName`. The flags choose the data
// statuses written: user 5/6, userDefault 7/8, linked 9/10, library 3/4,
// computed 11-15, optionLists keywords of type 20 (only with owned). owned is
// deleted when the write ends; names, when given, collects the entry name.
// Returns the line number of the entry's header (the file's line count + 1;
// nothing is written when no value passes the flags), or a negative file
// error cause: -2 the file does not exist, -5 access denied, -1 any other
// failure (the file is then left as it was).
MODAX32_API long Modax_LibraryWrite(const char* file, int command, int reference, const char* entryName,
    const char* category, const char* comment1, const char* comment2, bool user, bool userDefault, bool linked,
    bool library, bool optionLists, int ignored, std::unique_ptr<CObject> owned, ModaxEntryNameSlots* names,
    bool computed);
