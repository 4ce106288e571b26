// Kitbin32: the component libraries in memory.
//
// A component library is a text file of ready-made BDL components (library
// entries). Kitbin32 reads the header lines of every library file its settings
// file (Kitbin32.INI beside the library) lists, keeps each entry's name,
// command, category, descriptions and header line number, and keeps per BDL
// command the list of categories its entries use. A binary cache makes a
// start with unchanged files read no library text (see LibraryManager.h for
// the settings and LibraryClasses.h for the cache layout).
//
// Indices are 0-based unless stated; "command" is a BDL command index of the
// keyword tables (Kevrin32, which the host loads before calling Kitbin32).
// Single-threaded: every call comes from the program's user-interface thread.
#pragma once

#include "LibraryClasses.h"

#define KITBIN32_EXPORT extern "C" KITBIN_API

// Asks the component model for its table block (GetBDLStruct, bound when the
// library that provides it is loaded). Without one: the message
// "Kitbin32_Init(): Error initializing BDLStruct pointers." (caption
// "Kitbin32 Error") and 0. Otherwise Kitbin_InitLibraryData(0, 0, folder).
KITBIN32_EXPORT int Kitbin32_Init(const char* folder);

// Brings the libraries up to date with the settings file and the library
// files, using and refreshing the cache; force nonzero reads every listed file
// again. 1 on success, 0 when an error ended the load. Errors in library files
// (32 invalid entry header, 33 file not found or its status unreadable, 35 no
// library name, 37 unknown command; 36, a file without a units line, is
// reported and the file read on as English) are shown with the caption
// "BDL Library File Exception" only when showMessages is nonzero. A cache that
// is missing, truncated or damaged is ignored and rebuilt. folder null:
// [paths] zef2Path.
KITBIN32_EXPORT int Kitbin_InitLibraryData(int force, int showMessages, const char* folder);

// Writes the cache file atomically; with refresh nonzero it first stores each
// library file's current time and size (folder + file name). Returns 1.
// Throws to the caller: CQVIOException when the cache file cannot be written
// (the old cache then stays whole), CQVArchiveException when a count or index
// does not fit the cache's 16-bit fields.
KITBIN32_EXPORT int Kitbin_SaveLibraryBinFile(int refresh, const char* folder);

// Adds an entry to library `library` in memory (name and descriptions as
// given), filing it under the category of that name for the command, created
// when new (an empty name files it under 0 "(uncategorized)"). 1 when added;
// 0, with nothing added, when the library index is invalid or a limit of the
// cache (65535 entries, commands or categories) would be exceeded.
KITBIN32_EXPORT int Kitbin_SaveToLibrary(int library, int command, long lineNumber, long symbolType, const char* name,
    const char* category, const char* description1, const char* description2);

KITBIN32_EXPORT int Kitbin_GetNumberOfLibraries();
// out = the library of that index; with command > 0 only when the library has
// entries of the command. Nonzero when out is set.
KITBIN32_EXPORT int Kitbin_GetLibrary(CZAZUvirary*& out, int index, int command);
// The index of the first library whose folder + file name equals path without
// regard to case (out set); -1 (out null) when none or folder is empty.
// folder null: [paths] zef2Path.
KITBIN32_EXPORT int Kitbin_GetLibraryByFilename(CZAZUvirary*& out, const char* path, const char* folder);
// Categories of the command, "(uncategorized)" included; 0 when it has none.
KITBIN32_EXPORT int Kitbin_GetNumLibCategories(int command);
KITBIN32_EXPORT int Kitbin_GetLibCategoryArray(CBDLComLibCatArray*& out, int command);
// 1 when some library has an entry of the command filed under the category.
KITBIN32_EXPORT int Kitbin_LibCategoryHasEntries(int command, int category);
// The 1-based position among all entries of library `library` of the first
// entry of the command named exactly name (case and blanks count); -1 when the
// library is invalid, has no entry of the command, or none matches.
KITBIN32_EXPORT int Kitbin_GetLibraryEntryIndex(const char* name, int command, int library);
KITBIN32_EXPORT int Kitbin_UNameInLibrary(const char* name, int command, int library);
