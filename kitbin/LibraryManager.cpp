#include "LibraryManager.h"

#include "CacheCodec.h"
#include "LibraryText.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/IniFile.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/QVTextFile.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"
#include "platform/kevrin32/Kevrin32.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kitbin {

namespace {

// Replaces the cache file whole, as an atomic write does, but without waiting
// for the disk: the cache holds nothing the library files do not, and one
// that a crash leaves short, damaged or missing fails its checks on loading
// and is built again from them. A cache that replaces another is written as
// scratch, from one buffer in one write, named only once whole, which spares
// the write-out a rename over the old cache would cost (most of a start's
// wall time) and the search of the folder for leftovers of cut-short writes.
// A first start (missing: no cache was there when it was looked for) makes it
// straight under its name: no prefix of a cache reads as one (each count
// stands before what it counts, and the bytes must end where the last entry
// does), so what a cut or a concurrent read sees of it is refused like any
// damaged cache. A failed write keeps the old file (none left at a first
// start) and throws.
void writeCacheFile(
    const std::string& cachePath, const std::string& cacheFile, const std::vector<std::uint8_t>& bytes, bool missing)
{
    const auto contents = std::as_bytes(std::span(bytes));
    int error = missing ? talvane::common::CreateScratchFile(cachePath, contents) : EEXIST;
    if (error == EEXIST) // there before, or made meanwhile
        error = talvane::common::WriteScratchFile(cachePath, contents);
    if (error != 0)
        throw CQVIOException(CQVIOException::CauseFromErrno(error), cacheFile, error,
            "cannot write the library cache; the file was left as it was");
}

using talvane::common::TrimRightCopy;

constexpr char kNameMarker[] = "$LIBRARY-NAME ";
constexpr char kUnitsMarker[] = "$UNITS ";
constexpr char kEntryMarker[] = "$LIBRARY-ENTRY ";
constexpr std::size_t kNameWidth = 32;
constexpr std::size_t kCommandWidth = 16;
constexpr std::size_t kCategoryWidth = 16;
constexpr std::size_t kUnitsWidth = 7;

struct FileStatus
{
    std::int64_t time = 0; // whole seconds
    std::int64_t size = 0;
};

// The name as it stands can be used when the file is there under it: the
// name the case lookup gives is then the same. Only a name with a backslash
// (a folder separator to the lookup) must always go through it.
bool usableAsItStands(std::string_view name) { return name.find('\\') == std::string_view::npos; }

std::optional<FileStatus> fileStatus(const std::string& name)
{
    struct stat status
    {
    };
    if (name.empty() ||
        ((!usableAsItStands(name) || ::stat(name.c_str(), &status) != 0) &&
            ::stat(talvane::common::NativeFilePath(name).c_str(), &status) != 0))
        return std::nullopt;
    return FileStatus{static_cast<std::int64_t>(status.st_mtim.tv_sec), static_cast<std::int64_t>(status.st_size)};
}

// The text without its trailing white space, as TrimRightCopy but a view.
std::string_view trimRight(std::string_view text)
{
    constexpr std::uint64_t kBlanks = 0x2020202020202020u;
    std::size_t end = text.size();
    for (;;) {
        // The padding of a fixed-width field eight blanks at a time, up to
        // the last byte that is not a blank in the first word not all blanks.
        if constexpr (std::endian::native == std::endian::little) {
            while (end >= sizeof kBlanks) {
                std::uint64_t word = 0;
                std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
                if (word != kBlanks) {
                    end -= static_cast<std::size_t>(std::countl_zero(word ^ kBlanks)) / 8;
                    break;
                }
                end -= sizeof word;
            }
        }
        // Other white space (a line end, a tab) one at a time, then blanks again.
        if (end == 0 || !talvane::common::IsSpaceChar(text[end - 1]))
            return text.substr(0, end);
        --end;
    }
}

// A field of a header or description line as an entry keeps it: trimmed,
// and ending at a NUL byte, as a C string would (looked for only in a text
// that holds one).
std::string_view fieldText(std::string_view text, bool hasNul)
{
    text = trimRight(text);
    return hasNul ? text.substr(0, text.find('\0')) : text;
}

// Most lines of a library are keyword lines: their first character settles it
// without a call to compare the rest; the rest of a marker of known length is
// compared in line.
template <std::size_t N> bool startsWith(std::string_view line, const char (&marker)[N])
{
    constexpr std::size_t length = N - 1;
    return line.size() >= length && line[0] == marker[0] && std::memcmp(line.data(), marker, length) == 0;
}

// A file opened for reading with its status, closed with this.
struct OpenFile
{
    explicit OpenFile(const std::string& name)
    {
        if (name.empty())
            return;
        if (usableAsItStands(name))
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(talvane::common::NativeFilePath(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &status) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd = -1;
    struct stat status
    {
    };
};

} // namespace

struct LibraryManager::Settings
{
    std::string folder; // [paths] zef2Path, completed
    std::string keyFile; // [files] bdlkeyfile as written
    std::string cacheFile; // [files] zazuvibinfile, completed
    std::vector<std::string> libraries; // [libraries] Lib1 … up to the first empty one
};

LibraryManager::LibraryManager(std::filesystem::path settingsFile, std::string settingsFolder)
    : m_settingsFile(std::move(settingsFile)), m_settingsFolder(std::move(settingsFolder))
{
}

LibraryManager::Settings LibraryManager::readSettings() const
{
    // Read as the settings reader reads it (a file that cannot be read has no
    // settings), into one buffer without a stream's.
    talvane::common::IniFile ini;
    std::string text;
    if (ReadWholeFile(m_settingsFile.c_str(), text) == 0 ||
        ReadWholeFile(talvane::common::ResolveMissingFileNameCase(m_settingsFile).c_str(), text) == 0)
        ini.Parse(text);
    auto value = [&](std::string_view section, std::string_view key) {
        return ini.GetValue(section, key).value_or(std::string());
    };
    Settings settings;
    settings.folder = talvane::common::CompletePath(value("paths", "zef2Path"), m_settingsFolder);
    settings.keyFile = value("files", "bdlkeyfile");
    settings.cacheFile = talvane::common::CompletePath(value("files", "zazuvibinfile"), m_settingsFolder);
    for (int n = 1;; ++n) {
        std::string name = value("libraries", "Lib" + std::to_string(n));
        if (name.empty())
            break;
        settings.libraries.push_back(std::move(name));
    }
    return settings;
}

bool LibraryManager::loadCache(
    std::string& cachePath, std::string& bytes, std::vector<std::size_t>* entryOffsets, bool* missing)
{
    m_categories.DeleteContents();
    m_libraries.DeleteContents();
    int error = ReadWholeFile(cachePath.c_str(), bytes);
    if (error != 0) {
        // Not there as written: looked for without regard to case, and read
        // again only when that finds it under another name.
        std::string resolved = talvane::common::ResolveMissingFileNameCase(cachePath).string();
        if (resolved != cachePath) {
            cachePath = std::move(resolved);
            error = ReadWholeFile(cachePath.c_str(), bytes);
        }
    }
    *missing = error == ENOENT;
    if (error != 0)
        return false; // missing or unreadable
    // Truncated or damaged: nothing is kept.
    return LoadCacheBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), m_categories,
        m_libraries, entryOffsets);
}

int LibraryManager::InitLibraryData(int force, int showMessages, const char* folderArgument)
{
    const Settings settings = readSettings();
    const std::string folder = folderArgument ? std::string(folderArgument) : settings.folder;
    // A forced read reads every listed library again: of the cache it needs
    // the categories and the libraries' order, so the cached entries are only
    // checked and passed over. They are read after all for the libraries a
    // failed load leaves unread, as those keep them.
    std::string cacheBytes;
    std::vector<std::size_t> passedOver;
    try {
        const FileStatus keyStatus = fileStatus(folder + settings.keyFile).value_or(FileStatus{});
        // The cache's name, its case resolved on reading, for writing.
        std::string cachePath = talvane::common::ToPosixPath(settings.cacheFile);
        bool cacheMissing = false;
        if (!loadCache(cachePath, cacheBytes, force ? &passedOver : nullptr, &cacheMissing)) {
            force = 1;
        } else if (!force) {
            if (m_libraries.m_keyFileTime != keyStatus.time || m_libraries.m_keyFileSize != keyStatus.size)
                force = 1;
        }
        m_libraries.m_keyFileTime = keyStatus.time;
        m_libraries.m_keyFileSize = keyStatus.size;

        std::vector<char> kept(static_cast<std::size_t>(m_libraries.GetSize()), 0);
        bool changed = false;
        for (const std::string& fileName : settings.libraries) {
            const std::string fullName = folder + fileName;
            // Opened once: whether it is there (a file that can be opened,
            // not a folder), its time and size, and its text when it is read
            // again all come from the one open file.
            const OpenFile file(fullName);
            if (file.fd < 0 || S_ISDIR(file.status.st_mode))
                ThrowTextFileError(TextFileError::kLibraryFileNotFound, fullName, "0", 0, 0);
            const FileStatus status{
                static_cast<std::int64_t>(file.status.st_mtim.tv_sec), static_cast<std::int64_t>(file.status.st_size)};

            int index = -1;
            for (int i = 0; i < m_libraries.GetSize(); ++i) {
                if (talvane::common::EqualsNoCase(m_libraries.GetAt(i)->m_fileName, fileName)) {
                    index = i;
                    break;
                }
            }
            if (index >= 0 && !force) {
                const CZAZUvirary& cached = *m_libraries.GetAt(index);
                if (cached.m_fileTime == status.time && cached.m_fileSize == status.size) {
                    kept[static_cast<std::size_t>(index)] = 1;
                    continue;
                }
            }
            changed = true;
            if (index >= 0) {
                CZAZUvirary& reused = *m_libraries.GetAt(index);
                reused.m_libraryName = " ";
                reused.m_commands.RemoveAll();
                reused.m_entries.DeleteContents();
                if (static_cast<std::size_t>(index) < passedOver.size())
                    passedOver[static_cast<std::size_t>(index)] = kNoEntries;
                kept[static_cast<std::size_t>(index)] = 1;
            } else {
                index = m_libraries.Add(std::make_unique<CZAZUvirary>());
                kept.push_back(1);
            }
            CZAZUvirary& library = *m_libraries.GetAt(index);
            library.m_fileName = fileName;
            library.m_fileTime = status.time;
            library.m_fileSize = status.size;
            // A regular file's size tells how much there is to read.
            const std::size_t size = S_ISREG(file.status.st_mode) ? static_cast<std::size_t>(file.status.st_size) : 0;
            readLibraryFile(index, fullName, file.fd, size, showMessages != 0);
        }

        passedOver.clear(); // every listed library was read again
        for (int i = m_libraries.GetSize() - 1; i >= 0; --i) {
            if (!kept[static_cast<std::size_t>(i)]) {
                m_libraries.RemoveAt(i);
                changed = true;
            }
        }
        if (changed || force)
            writeCache(cachePath, settings.cacheFile, cacheMissing);
        return 1;
    } catch (const CQVFileException& e) {
        readPassedOverEntries(cacheBytes, passedOver);
        if (showMessages)
            ReportTextFileError(e, kLibraryErrorCaption);
    } catch (const CQVIOException&) {
        // A library file that cannot be opened, or a cache that cannot be
        // written: the load ends without a message.
        readPassedOverEntries(cacheBytes, passedOver);
    } catch (const std::exception&) {
        readPassedOverEntries(cacheBytes, passedOver);
        if (showMessages)
            ShowMessageBox(kUnknownErrorText);
    }
    return 0;
}

void LibraryManager::readPassedOverEntries(const std::string& cacheBytes, const std::vector<std::size_t>& passedOver)
{
    const auto cache = std::span(reinterpret_cast<const std::uint8_t*>(cacheBytes.data()), cacheBytes.size());
    for (std::size_t i = 0; i < passedOver.size() && i < static_cast<std::size_t>(m_libraries.GetSize()); ++i)
        if (passedOver[i] != kNoEntries)
            LoadCacheEntries(cache, passedOver[i], *m_libraries.GetAt(static_cast<int>(i)));
}

void LibraryManager::readLibraryFile(
    int index, const std::string& fullName, int fd, std::size_t size, bool showMessages)
{
    CZAZUvirary& library = *m_libraries.GetAt(index);
    // The file is read once; its three passes go over the text in memory.
    LibraryText text;
    std::error_code error;
    if (!text.load(fd, &error, size))
        throw CQVIOException(CQVIOException::Cause::generic, fullName, error.value(), "cannot open the library file");

    // The library name: the first line that carries it.
    for (;;) {
        if (!text.next())
            ThrowTextFileError(TextFileError::kLibraryNameNotFound, fullName, "0", text.lineCount(), 0);
        if (startsWith(text.line(), kNameMarker)) {
            library.m_libraryName = TrimRightCopy(text.line().substr(std::size(kNameMarker) - 1));
            break;
        }
    }

    // The units: English when the first seven characters after the marker
    // say so. A file without a units line is read on as English.
    text.rewind();
    bool unitsFound = false;
    while (text.next()) {
        if (startsWith(text.line(), kUnitsMarker)) {
            std::string units(text.line().substr(std::size(kUnitsMarker) - 1));
            if (units.empty())
                units = " ";
            library.m_english = units.substr(0, kUnitsWidth) == "ENGLISH" ? 1 : 0;
            unitsFound = true;
            break;
        }
    }
    if (!unitsFound) {
        library.m_english = 1;
        if (showMessages)
            ReportTextFileError(
                CQVFileException(TextFileError::kLibraryUnitsNotFound, fullName, "0", text.lineCount(), 0),
                kLibraryErrorCaption);
    }

    // The entries: each header with up to two description lines below it.
    // Only lines starting with '$' can be either, so the rest are passed over
    // unread.
    text.rewind();
    // The command look-up of each command named, once a file.
    struct Known
    {
        std::string command;
        BDLInfoQuery query;
        CategoryMemo category;
    };
    std::vector<Known> known;
    while (text.nextStartingWith('$')) {
        const std::string_view line = text.line();
        if (!startsWith(line, kEntryMarker))
            continue;
        const int lineNumber = text.lineCount();
        const std::string_view fields = line.substr(std::size(kEntryMarker) - 1);
        if (fields.size() < kNameWidth + 1)
            ThrowTextFileError(TextFileError::kInvalidLibraryEntry, library.m_fileName, "0", text.lineCount(), 0);
        const std::string_view name = fieldText(fields.substr(0, kNameWidth), text.hasNul());
        const std::string_view command = trimRight(fields.substr(kNameWidth, kCommandWidth));
        const std::string_view category = fields.size() > kNameWidth + kCommandWidth
            ? fieldText(fields.substr(kNameWidth + kCommandWidth, kCategoryWidth), text.hasNul())
            : std::string_view();

        auto found = std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.command == command; });
        if (found == known.end()) {
            std::string commandName(command);
            BDLInfoQuery query;
            query.commandName = commandName.c_str();
            query.keywordName = nullptr;
            if (!GetBDLInfo(&query, 1))
                ThrowTextFileError(TextFileError::kInvalidLibraryCommand, library.m_fileName, "0", text.lineCount(), 0);
            query.commandName = nullptr;
            found = known.insert(known.end(), {std::move(commandName), query, {}});
        }
        const BDLInfoQuery& query = found->query;

        // The entry is made before its description lines are read, while the
        // header's fields still point into the line. One whose category
        // cannot be created is left out (its description lines still read).
        CZAZUviEntry* entry =
            addEntry(index, query.commandIndex, lineNumber, query.symbolType, name, category, &found->category);
        std::string* const descriptions[2] = {
            entry ? &entry->m_description1 : nullptr, entry ? &entry->m_description2 : nullptr};
        for (std::string* description : descriptions) {
            if (!text.next())
                break; // the end of the text: the loop above ends too
            if (!startsWith(text.line(), "$"))
                break; // the line is consumed here and never taken as a header
            if (description)
                description->assign(fieldText(text.line().substr(1), text.hasNul()));
        }
    }
}

int LibraryManager::SaveLibraryBinFile(int refresh, const char* folderArgument)
{
    const Settings settings = readSettings();
    if (refresh) {
        const std::string folder = folderArgument ? std::string(folderArgument) : settings.folder;
        for (const auto& library : m_libraries) {
            if (library->m_fileName.empty())
                break;
            if (const auto status = fileStatus(folder + library->m_fileName)) {
                library->m_fileTime = status->time;
                library->m_fileSize = status->size;
            }
        }
    }
    writeCache(talvane::common::NativeFilePath(settings.cacheFile).string(), settings.cacheFile, false);
    return 1;
}

void LibraryManager::writeCache(const std::string& cachePath, const std::string& cacheFile, bool missing)
{
    writeCacheFile(cachePath, cacheFile, StoreCacheBytes(m_categories, m_libraries), missing);
}

int LibraryManager::findOrCreateCategory(int command, std::string_view name)
{
    CBDLComLibCatArray* categories = m_categories.FindCommand(command);
    if (!categories) {
        if (m_categories.GetSize() >= kMaxCacheWord)
            return -1;
        auto created = std::make_unique<CBDLComLibCatArray>();
        created->m_command = command;
        auto uncategorized = std::make_unique<CBDLComLibCategory>();
        uncategorized->m_name = kUncategorized;
        created->Reserve(4); // most commands have a few categories
        created->Add(std::move(uncategorized));
        categories = created.get();
        m_categories.Add(std::move(created));
    }
    if (name.empty())
        return 0;
    if (const int found = categories->FindCategory(name); found > 0)
        return found;
    if (categories->GetSize() >= kMaxCacheWord)
        return -1;
    auto category = std::make_unique<CBDLComLibCategory>();
    category->m_name.assign(name);
    return categories->Add(std::move(category));
}

int LibraryManager::SaveToLibrary(int library, int command, long lineNumber, long symbolType, const char* name,
    const char* category, const char* description1, const char* description2)
{
    CZAZUviEntry* entry = addEntry(library, command, lineNumber, symbolType, name ? std::string_view(name) : "",
        category ? std::string_view(category) : "");
    if (!entry)
        return 0;
    entry->m_description1 = description1 ? description1 : "";
    entry->m_description2 = description2 ? description2 : "";
    return 1;
}

CZAZUviEntry* LibraryManager::addEntry(int library, int command, long lineNumber, long symbolType,
    std::string_view name, std::string_view category, CategoryMemo* memo)
{
    if (library < 0 || library >= m_libraries.GetSize() || command < 0 || command > kMaxCacheWord)
        return nullptr;
    CZAZUvirary& target = *m_libraries.GetAt(library);
    const bool newCommand = !target.m_commands.Find(command);
    if (target.m_entries.GetSize() >= kMaxCacheWord || (newCommand && target.m_commands.GetSize() >= kMaxCacheWord))
        return nullptr;
    // A category once found keeps its index: categories are only added, and
    // a name finds its first.
    const bool remembered = memo && memo->index >= 0 && memo->name == category;
    const int categoryIndex = remembered ? memo->index : findOrCreateCategory(command, category);
    if (categoryIndex < 0)
        return nullptr;
    if (memo && !remembered) {
        memo->name.assign(category);
        memo->index = categoryIndex;
    }
    auto entry = std::make_unique<CZAZUviEntry>();
    entry->m_command = command;
    entry->m_category = categoryIndex;
    entry->m_lineNumber = static_cast<std::int32_t>(lineNumber);
    entry->m_symbolType = static_cast<std::int32_t>(symbolType);
    entry->m_name.assign(name);
    entry->m_description1.clear();
    entry->m_description2.clear();
    if (newCommand)
        target.m_commands.Add(command);
    CZAZUviEntry* added = entry.get();
    target.m_entries.Add(std::move(entry));
    return added;
}

int LibraryManager::GetLibrary(CZAZUvirary*& out, int index, int command) const
{
    out = nullptr;
    if (index < 0 || index >= m_libraries.GetSize())
        return 0;
    CZAZUvirary* library = m_libraries.GetAt(index);
    if (command > 0 && !library->m_commands.Find(command))
        return 0;
    out = library;
    return 1;
}

int LibraryManager::GetLibraryByFilename(CZAZUvirary*& out, const char* path, const char* folderArgument) const
{
    out = nullptr;
    const std::string folder = folderArgument ? std::string(folderArgument) : readSettings().folder;
    if (folder.empty() || !path)
        return -1;
    const std::string wanted = talvane::common::ToPosixPath(path);
    for (int i = 0; i < m_libraries.GetSize(); ++i) {
        CZAZUvirary* library = m_libraries.GetAt(i);
        if (talvane::common::EqualsNoCase(talvane::common::ToPosixPath(folder + library->m_fileName), wanted)) {
            out = library;
            return i;
        }
    }
    return -1;
}

int LibraryManager::GetNumLibCategories(int command) const
{
    const CBDLComLibCatArray* categories = m_categories.FindCommand(command);
    return categories ? categories->GetSize() : 0;
}

int LibraryManager::GetLibCategoryArray(CBDLComLibCatArray*& out, int command) const
{
    out = m_categories.FindCommand(command);
    return out ? 1 : 0;
}

int LibraryManager::LibCategoryHasEntries(int command, int category) const
{
    for (const auto& library : m_libraries)
        for (const auto& entry : library->m_entries)
            if (entry->m_command == command && entry->m_category == category)
                return 1;
    return 0;
}

int LibraryManager::GetLibraryEntryIndex(const char* name, int command, int library) const
{
    CZAZUvirary* found = nullptr;
    if (!GetLibrary(found, library, command) || !name)
        return -1;
    for (int i = 0; i < found->m_entries.GetSize(); ++i) {
        const CZAZUviEntry& entry = *found->m_entries.GetAt(i);
        if (entry.m_command == command && entry.m_name == name)
            return i + 1;
    }
    return -1;
}

int LibraryManager::UNameInLibrary(const char* name, int command, int library) const
{
    return GetLibraryEntryIndex(name, command, library) > 0 ? 1 : 0;
}

} // namespace kitbin
