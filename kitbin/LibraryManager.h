// The component library manager: reads the header lines of the library text
// files named in the settings file, keeps them in memory with the categories
// of their entries, and keeps a binary cache of all of it so that a start with
// unchanged files reads no library text.
//
// Settings file (sections and keys without regard to case; every default
// empty):
//   [paths]     zef2Path       folder of the library files and of the
//                              keyword-table file (completed: a relative or
//                              empty value is taken in the settings folder);
//                              joined to file names as written, so it ends
//                              with '/'
//   [files]     bdlkeyfile     keyword-table file name, joined to the folder
//               zazuvibinfile  the cache file (completed like zef2Path)
//   [libraries] Lib1, Lib2, …  library file names, joined to the folder; the
//                              list ends at the first missing or empty key
//
// The cache counts per library file as long as the file's modification time
// (whole seconds) and size are unchanged, and as a whole as long as the
// keyword-table file's are (entries store command indices). A cache that
// cannot be read whole and consistent is ignored and rebuilt.
#pragma once

#include "LibraryClasses.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CQVTextFile;

namespace talvane::common {
class IniFile;
}

namespace kitbin {

// The caption of the messages that report errors in library files.
inline constexpr const char* kLibraryErrorCaption = "BDL Library File Exception";
inline constexpr const char* kUnknownErrorText = "Unknown error Reading Library Data";
inline constexpr const char* kUncategorized = "(uncategorized)";

class LibraryManager
{
public:
    // settingsFile: the settings file; settingsFolder (ending in '/'): the
    // folder that relative paths of the settings are taken in.
    LibraryManager(std::filesystem::path settingsFile, std::string settingsFolder);
    LibraryManager(const LibraryManager&) = delete;
    LibraryManager& operator=(const LibraryManager&) = delete;

    // Brings the libraries and categories up to date with the settings and
    // the library files, using and refreshing the cache. force nonzero reads
    // every listed library again. 1 on success; 0 when an error ended the
    // load (what was read so far stays, the cache is not written). Errors in
    // library files are shown (caption "BDL Library File Exception") only
    // when showMessages is nonzero. folder null: [paths] zef2Path.
    int InitLibraryData(int force, int showMessages, const char* folder);
    // Writes the cache. With refresh nonzero it first stores the current time
    // and size of each library file (folder + file name; folder null:
    // [paths] zef2Path). Returns 1. Throws CQVIOException when the cache file
    // cannot be written (the old file then stays whole) and
    // CQVArchiveException when a value does not fit its field.
    int SaveLibraryBinFile(int refresh, const char* folder);

    // Adds an entry to library `library` in memory, filing it under the named
    // category of the command (created when new; empty: "(uncategorized)").
    // 1 when added; 0 when the library index is invalid or a limit of the
    // cache would be exceeded.
    int SaveToLibrary(int library, int command, long lineNumber, long symbolType, const char* name,
        const char* category, const char* description1, const char* description2);

    int GetNumberOfLibraries() const { return m_libraries.GetSize(); }
    // Nonzero when out is set: a valid index whose library has entries of the
    // command (any library when command <= 0).
    int GetLibrary(CZAZUvirary*& out, int index, int command) const;
    // The index of the first library whose folder + file name equals path
    // without regard to case; -1 (out null) when none or the folder is empty.
    int GetLibraryByFilename(CZAZUvirary*& out, const char* path, const char* folder) const;
    int GetNumLibCategories(int command) const;
    int GetLibCategoryArray(CBDLComLibCatArray*& out, int command) const;
    int LibCategoryHasEntries(int command, int category) const;
    // 1-based position among all entries of the library of the first entry of
    // the command named exactly name; -1 when none.
    int GetLibraryEntryIndex(const char* name, int command, int library) const;
    int UNameInLibrary(const char* name, int command, int library) const;

    const CZAZUviraryArray& Libraries() const { return m_libraries; }
    const CZAZUviCatArray& Categories() const { return m_categories; }

private:
    struct Settings;
    Settings readSettings() const;
    // The category index of name for the command, created when new; -1 when
    // it cannot be created.
    int findOrCreateCategory(int command, std::string_view name);
    // The category index last found for a name (a copy: a line the name was
    // taken from may be rewritten by the next).
    struct CategoryMemo
    {
        std::string name;
        int index = -1;
    };
    // SaveToLibrary's work: the entry added (descriptions empty), or null
    // when it cannot be. memo: the category of the last entry of the command
    // added with it, looked up again only for another name.
    CZAZUviEntry* addEntry(int library, int command, long lineNumber, long symbolType, std::string_view name,
        std::string_view category, CategoryMemo* memo = nullptr);
    // cachePath: the cache file's name as written, its case resolved here
    // when it is not there so (the name to write it under); bytes: the cache
    // read. With entryOffsets, the entries are passed over (see
    // LoadCacheBytes). missing: set when there is no file under the name.
    bool loadCache(std::string& cachePath, std::string& bytes, std::vector<std::size_t>* entryOffsets, bool* missing);
    // After a failed load: the entries of the libraries it did not read again,
    // passed over in the cache, read from it.
    void readPassedOverEntries(const std::string& cacheBytes, const std::vector<std::size_t>& passedOver);
    // Writes the libraries and categories to the cache file; throws
    // CQVIOException when it cannot, the old cache kept. missing: there was
    // no cache when it was looked for (made straight under its name).
    void writeCache(const std::string& cachePath, const std::string& cacheFile, bool missing);
    // fd: the library file, open, holding size bytes (0: not known); fullName
    // names it in messages.
    void readLibraryFile(int index, const std::string& fullName, int fd, std::size_t size, bool showMessages);

    std::filesystem::path m_settingsFile;
    std::string m_settingsFolder;
    CZAZUviraryArray m_libraries;
    CZAZUviCatArray m_categories;
};

} // namespace kitbin
