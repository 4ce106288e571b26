/*
 * Loads each kind of definitions from its binary cache or its text, and keeps one current root per
 * kind. ReadDefinitions drives the work: it checks the required files, remembers their paths,
 * tries ReadCache unless the text is forced, and otherwise parses the text, installs the new root
 * and writes the cache. What differs between kinds comes from the table in Entries(), while
 * state() holds the roots, the remembered paths and the log handler. WriteDefinitionCache takes
 * its paths and its root from that state, so both must be in place before it is called.
 */
#include "formbook/Definitions.h"

#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "formbook/AirSystemDiagrams.h"
#include "formbook/BDLDefaults.h"
#include "formbook/CacheIO.h"
#include "formbook/DialogDefinitions.h"
#include "formbook/PictureIDs.h"
#include "formbook/Records.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace {

// One line per kind: the caption of its missing-files message, its root and
// its text parser.
std::array<DefinitionKindEntry, kDefinitionKindCount>& Entries()
{
    // The lines must stand in the order of DefinitionKind, since the kind is the index: 0 is the
    // dialogs and 3 the BDL defaults. The table is not const because SetDefinitionKindEntry
    // replaces entries in it.
    static std::array<DefinitionKindEntry, kDefinitionKindCount> entries = {
        MakeDefinitionKindEntry<CScrnKeyData, ParseDialogDefinitions>("Error Reading BDL Dialog Definitions"),
        MakeDefinitionKindEntry<CAirSystemDiagramData, ParseAirSystemDiagramDefinitions>(
            "Error Reading BDL Air System Diagram Definitions"),
        MakeDefinitionKindEntry<CPictureDataArray, ParsePictureText>("Error Reading BDL Picture ID Definitions"),
        MakeDefinitionKindEntry<CBDLDefaultCommandArray, formbook::ParseDefaultDefinitionsKind>(
            "Error Reading BDL Default Definitions"),
    };
    return entries;
}

// The set flag tells a kind whose files were remembered from one that was never read, whatever the
// paths contain.
struct RememberedFiles
{
    std::string textPath;
    std::string cachePath;
    bool set = false;
};

// Roots and files are indexed by kind, but there is a single keyPath for all kinds, so remembering
// the files of one kind changes the key path of the others too.
struct State
{
    std::array<std::unique_ptr<DefinitionRoot>, kDefinitionKindCount> roots;
    std::array<RememberedFiles, kDefinitionKindCount> files;
    std::string keyPath;
    FormbookLogHandler log;
};

// Created on first use, so it is ready even when called during the start-up of another source
// file.
State& state()
{
    static State s;
    return s;
}

// Kinds arrive as plain int and std::array's [] does not check its index, so the public functions
// test the kind before using it.
bool ValidKind(int kind) { return kind >= 0 && kind < kDefinitionKindCount; }

struct FileStatus
{
    std::int64_t time = 0;
    std::int64_t size = 0;
};

// Only a regular file counts; a directory of that name gives false. On failure status is left
// unchanged.
bool GetFileStatus(const std::string& path, FileStatus& status)
{
    struct stat info
    {
    };
    if (::stat(talvane::common::NativeFilePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Whole seconds only. The header is written and compared through this same function, so the
    // dropped fraction cannot cause a mismatch.
    status.time = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    status.size = static_cast<std::int64_t>(info.st_size);
    return true;
}

// Folds ASCII letters only and ignores the locale; other bytes, such as those of accented letters,
// must match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

struct CacheHeader
{
    int version = 0;
    std::string textName;
    std::int64_t textTime = 0;
    std::int64_t textSize = 0;
    std::string keyName;
    std::int64_t keyTime = 0;
    std::int64_t keySize = 0;
};

// Used for both directions, so this order is the layout of the header on disk. ReadCache expects
// the body straight after keySize.
void SerializeHeaderFields(CQVArchive& archive, CacheHeader& header)
{
    formbook::SerializeInt(archive, header.version);
    formbook::SerializeString(archive, header.textName);
    formbook::SerializeInt64(archive, header.textTime);
    formbook::SerializeInt64(archive, header.textSize);
    formbook::SerializeString(archive, header.keyName);
    formbook::SerializeInt64(archive, header.keyTime);
    formbook::SerializeInt64(archive, header.keySize);
}

// Reads the header at the archive's position and compares it with the files.
bool HeaderIsCurrent(CQVArchive& archive, const std::string& keyPath, const std::string& textPath, int expected)
{
    FileStatus text, key;
    // Without the status of both files there is nothing to compare with, so the cache counts as
    // not current and the header is not read.
    if (!GetFileStatus(textPath, text) || !GetFileStatus(keyPath, key))
        return false;
    CacheHeader header;
    SerializeHeaderFields(archive, header);
    // Times must be equal, not merely older: if the header holds 1000 and the text file now has
    // 900, as after restoring a backup, the cache is refused. Folders are left out, so moving the
    // files together keeps the cache valid.
    return SameNameIgnoringCase(header.textName, StripDirectory(textPath)) &&
        SameNameIgnoringCase(header.keyName, StripDirectory(keyPath)) && header.textTime == text.time &&
        header.keyTime == key.time && header.textSize == text.size && header.keySize == key.size &&
        header.version == expected;
}

void ShowMissingFiles(int kind, const std::string& keyPath, const std::string& textPath)
{
    std::string missing;
    // Both paths are tested, so one message can name the two files.
    for (const std::string* path : {&keyPath, &textPath})
        if (!FileExists(*path))
            missing += "\n   " + *path;
    if (missing.empty())
        return;
    ShowMessageBox(
        "The following required file(s) not found:" + missing, Entries()[kind].caption, mbox::kOk | mbox::kIconError);
}

// The cache's definitions in a fresh root, or null when the cache cannot be
// read, is not current or is damaged (the text is then parsed instead).
std::unique_ptr<DefinitionRoot> ReadCache(
    int kind, const std::string& keyPath, const std::string& textPath, const std::string& cachePath)
{
    const std::string native = talvane::common::NativeFilePath(cachePath).string();
    // A cache that does not exist yet is an ordinary case and returns without a log entry, as does
    // one that is out of date. Damaged or unreadable caches are logged below.
    if (!FileExists(cachePath))
        return nullptr;
    try {
        CQVArchive archive = CQVArchive::LoadFile(native);
        if (!HeaderIsCurrent(archive, keyPath, textPath, kCacheStructureVersion))
            return nullptr;
        // A root of its own, so that an exception halfway through the body discards only this
        // object and leaves the kind's current root alone.
        auto root = Entries()[kind].makeRoot();
        root->Serialize(archive, kCacheStructureVersion);
        // Bytes left over mean that the body does not have the layout that was just read, so the
        // result is refused even though no read failed.
        if (archive.GetRemaining() != 0)
            formbook::ThrowBadCache(archive, "bytes after the definitions");
        return root;
    } catch (const CQVArchiveException& error) {
        // Both handlers fall through to the null result, which sends ReadDefinitions on to the
        // text.
        FormbookLog("Formbook: passing over the damaged cache " + cachePath + ": " + error.what());
    } catch (const CQVIOException& error) {
        FormbookLog("Formbook: cannot read the cache " + cachePath + ": " + error.what());
    }
    return nullptr;
}

} // namespace

DefinitionKindEntry SetDefinitionKindEntry(int kind, DefinitionKindEntry entry)
{
    // An unknown kind changes nothing and gives an entry with an empty caption and null function
    // pointers.
    if (!ValidKind(kind))
        return {};
    DefinitionKindEntry previous = Entries()[kind];
    Entries()[kind] = entry;
    return previous;
}

// Null stands both for an unknown kind and for one not yet read. GetDefinitionRoot passes it on,
// as a dynamic_cast of null gives null.
const DefinitionRoot* GetDefinitionRootBase(int kind) { return ValidKind(kind) ? state().roots[kind].get() : nullptr; }

std::string StripDirectory(std::string_view path)
{
    const auto at = path.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

FormbookLogHandler SetFormbookLogHandler(FormbookLogHandler handler)
{
    // The old handler is moved out before the new one is stored. Setting an empty handler brings
    // back the output to stderr.
    FormbookLogHandler previous = std::move(state().log);
    state().log = std::move(handler);
    return previous;
}

void FormbookLog(const std::string& text)
{
    if (state().log)
        state().log(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void RememberDefinitionFiles(
    const std::string& keyPath, const std::string& textPath, const std::string& cachePath, int kind)
{
    if (!ValidKind(kind))
        return;
    // Called before the read itself, so the paths stay remembered even when the parse then fails.
    State& s = state();
    s.keyPath = keyPath;
    s.files[kind] = {textPath, cachePath, true};
}

int GetDefinitionFiles(int kind, std::string& textPath, std::string& keyPath, std::string& cachePath)
{
    // On 0 the three output strings keep what the caller had in them.
    if (!ValidKind(kind) || !state().files[kind].set)
        return 0;
    textPath = state().files[kind].textPath;
    cachePath = state().files[kind].cachePath;
    keyPath = state().keyPath;
    return 1;
}

int GetDefinitionFiles(int kind, std::string& textPath, std::string& keyPath)
{
    std::string cachePath;
    return GetDefinitionFiles(kind, textPath, keyPath, cachePath);
}

int IsCacheCurrent(
    const std::string& keyPath, const std::string& textPath, const std::string& cachePath, int expectedVersion)
{
    try {
        // Only the header is compared. A cache with a damaged body can still give 1 here, and is
        // found out when ReadCache loads it.
        CQVArchive archive = CQVArchive::LoadFile(talvane::common::NativeFilePath(cachePath).string());
        return HeaderIsCurrent(archive, keyPath, textPath, expectedVersion) ? 1 : 0;
    } catch (const CQVArchiveException&) {
    } catch (const CQVIOException&) {
    }
    return 0;
}

void SerializeCacheHeader(CQVArchive& archive, int& version, int kind)
{
    CacheHeader header;
    // When loading, kind is not used and no file is looked at; comparing the header with the files
    // is left to HeaderIsCurrent.
    if (archive.IsLoading()) {
        SerializeHeaderFields(archive, header);
        version = header.version;
        return;
    }
    std::string textPath, keyPath;
    if (!GetDefinitionFiles(kind, textPath, keyPath))
        throw CQVIOException(CQVIOException::Cause::generic, archive.GetName(), 0, "no definition files remembered");
    FileStatus text, key;
    if (!GetFileStatus(textPath, text))
        throw CQVIOException(CQVIOException::Cause::generic, textPath, errno);
    if (!GetFileStatus(keyPath, key))
        throw CQVIOException(CQVIOException::Cause::generic, keyPath, errno);
    // The values are matched by position, so they must follow the order of the CacheHeader
    // members. Names lose their folders here, as they do in the comparison.
    header = {version, StripDirectory(textPath), text.time, text.size, StripDirectory(keyPath), key.time, key.size};
    SerializeHeaderFields(archive, header);
}

int WriteDefinitionCache(int kind)
{
    std::string textPath, keyPath, cachePath;
    // Needs both remembered files and a root for the kind; a kind that was never read ends here
    // with an exception.
    if (!GetDefinitionFiles(kind, textPath, keyPath, cachePath) || !state().roots[kind])
        throw CQVIOException(CQVIOException::Cause::generic, cachePath, 0, "no definitions to write");
    // Header and body are put together in the archive first and saved last, so an exception before
    // SaveFile leaves the existing cache file untouched.
    CQVArchive archive;
    int version = kCacheStructureVersion;
    SerializeCacheHeader(archive, version, kind);
    state().roots[kind]->Serialize(archive, version);
    archive.SaveFile(talvane::common::NativeFilePath(cachePath).string());
    return 1;
}

int ReadDefinitions(void* /*parent*/, const std::string& keyPath, const std::string& textPath,
    const std::string& cachePath, int forceText, int kind, int uniqueIds)
{
    if (!ValidKind(kind))
        return 0;
    // Both files are required even if the cache would serve, because its header can only be
    // checked against them.
    if (!FileExists(keyPath) || !FileExists(textPath)) {
        ShowMissingFiles(kind, keyPath, textPath);
        return 0;
    }
    // Must come before WriteDefinitionCache below, which looks the paths up again by kind.
    RememberDefinitionFiles(keyPath, textPath, cachePath, kind);
    const DefinitionKindEntry& entry = Entries()[kind];

    // forceText skips only the reading of the cache; after a successful parse the cache is still
    // rewritten.
    if (!forceText) {
        if (auto root = ReadCache(kind, keyPath, textPath, cachePath)) {
            // The previous root is destroyed here, and with it every record pointer handed out
            // from it.
            state().roots[kind] = std::move(root);
            return 1;
        }
    }

    auto root = entry.makeRoot();
    bool parsed = false;
    try {
        parsed = entry.parseText(*root, textPath, uniqueIds);
    } catch (const std::exception& error) {
        // A parser reports its own errors; anything that escapes it still
        // must not end the program's start-up.
        ShowMessageBox(textPath + "\n" + error.what(), entry.caption, mbox::kOk | mbox::kIconError);
        parsed = false;
    }
    // The parser has already shown its message, so none is added. The new root is dropped, and the
    // earlier root and cache stay as they were.
    if (!parsed)
        return 0;
    // Installed before the cache is written, because WriteDefinitionCache serialises the root it
    // finds in state().
    state().roots[kind] = std::move(root);
    try {
        WriteDefinitionCache(kind);
    } catch (const std::exception& error) {
        // The definitions are already in force, so a failed write is only logged; a later read can
        // parse the text again.
        FormbookLog("Formbook: cannot write the cache " + cachePath + ": " + error.what());
    }
    return 1;
}
