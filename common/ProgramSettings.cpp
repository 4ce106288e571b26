/*
 * Works out where the program's files lie and serves its settings from two layers, the user's file
 * over the shipped one. The first use selects the paths, from the running program or from an
 * override, and later uses find them in the shared context. Reads try the user's file and then the
 * shipped one; writes go to the user's file when there is one. Parsed files stay cached with a
 * stamp of the file on disk. Public functions take the context's mutex, and the helpers that
 * receive the context rely on it being held.
 */
#include "common/ProgramSettings.h"

#include "common/Context.h"
#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/IniFile.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using talvane::common::detail::context;

namespace talvane::common {

namespace {

fs::path runningProgram()
{
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() / "talvane" : program;
}

// Folders are joined to names by plain concatenation, so they have to end in a slash.
std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// $variable/talvane, or ~/fallback/talvane when the variable is unset or not
// an absolute path; empty without a home.
fs::path userFolder(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return fs::path(value) / "talvane";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / fallback / "talvane";
    return {};
}

// Fills the program files when they are not known yet. Caller holds the lock.
void selectLocked(detail::Context& ctx)
{
    const fs::path program = ctx.programPathOverride.empty() ? runningProgram() : ctx.programPathOverride;
    std::string folder = program.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // For /opt/app/talvane.bin the folder is "/opt/app/" and the stem "talvane", which makes the
    // help file /opt/app/talvane.HLP.
    const std::string stem = program.stem().string();
    ctx.programDirectory = folder;
    ctx.helpFileName = folder + stem + ".HLP";
    // An existing settings file in another case ("talvane.ini") is the one.
    ctx.iniFileName = ResolveFileNameCase(folder + stem + ".INI").string();
    // A stamp does not say which file it came from, and two missing files have equal ones, so a
    // new path has to drop the parsed copy.
    ctx.iniCache.reset();

    // The user's layer: the running program's comes from the environment;
    // a program acted for has one only when given.
    fs::path config = ctx.userConfigOverride;
    fs::path cache = ctx.userCacheOverride;
    // One override is enough to switch the environment off for both folders. With only a config
    // folder given, the cache directory stays empty and CompleteCachePath falls back to the
    // program's folder.
    if (ctx.programPathOverride.empty() && config.empty() && cache.empty()) {
        config = userFolder("XDG_CONFIG_HOME", ".config");
        cache = userFolder("XDG_CACHE_HOME", ".cache");
    }
    ctx.userIniFileName = config.empty() ? std::string() : (config / (stem + ".INI")).string();
    ctx.cacheDirectory = cache.empty() ? std::string() : withSlash(cache.string());
    ctx.userIniCache.reset();
}

void ensureSelected(detail::Context& ctx)
{
    // A selected folder holds at least a slash, so an empty one means that nothing has been
    // selected yet.
    if (ctx.programDirectory.empty())
        selectLocked(ctx);
}

// Combines existence, modification time in nanoseconds and size. A missing file gives the default
// stamp, so a file that appears or vanishes is noticed as well.
detail::IniStamp stampOf(const std::string& fileName)
{
    struct stat status
    {
    };
    if (::stat(fileName.c_str(), &status) != 0)
        return {};
    return {true, static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec,
        static_cast<long long>(status.st_size)};
}

// A settings file as on disk: re-read when it changed since the last read.
IniFile& loaded(const std::string& fileName, std::unique_ptr<IniFile>& cache, detail::IniStamp& cacheStamp)
{
    // Taken before the file is read: if a write lands in between, the stored stamp is the older
    // one and the next call reads again.
    const auto stamp = stampOf(fileName);
    if (!cache || !(stamp == cacheStamp)) {
        auto ini = std::make_unique<IniFile>();
        ini->Load(fileName);
        cache = std::move(ini);
        cacheStamp = stamp;
    }
    return *cache;
}

IniFile& shippedIni(detail::Context& ctx)
{
    ensureSelected(ctx);
    return loaded(ctx.iniFileName, ctx.iniCache, ctx.iniStamp);
}

// The settings the program writes: the user's, or the shipped file without
// a user layer.
IniFile& writableIni(detail::Context& ctx)
{
    ensureSelected(ctx);
    if (ctx.userIniFileName.empty())
        return shippedIni(ctx);
    return loaded(ctx.userIniFileName, ctx.userIniCache, ctx.userIniStamp);
}

std::optional<std::string> currentValue(detail::Context& ctx, std::string_view section, std::string_view key)
{
    ensureSelected(ctx);
    // A key that is present with an empty value counts as found and hides the shipped value.
    if (!ctx.userIniFileName.empty())
        if (auto value = writableIni(ctx).GetValue(section, key))
            return value;
    return shippedIni(ctx).GetValue(section, key);
}

// Expects the object that writableIni returned, since it picks the file and the cache by the same
// test. After a successful save the new stamp is stored, so the program's own write does not cause
// another read.
bool saveIni(detail::Context& ctx, const IniFile& ini)
{
    const bool user = !ctx.userIniFileName.empty();
    const std::string& fileName = user ? ctx.userIniFileName : ctx.iniFileName;
    // The cached copy already holds the edit, so a failed save must drop it, or reads would return
    // a value that never reached the disk. That destroys ini, which must not be used afterwards.
    try {
        if (user) {
            std::error_code error;
            fs::create_directories(fs::path(fileName).parent_path(), error);
        }
        ini.Save(fileName);
    } catch (const CQVIOException&) {
        (user ? ctx.userIniCache : ctx.iniCache).reset(); // re-read what is really there next time
        return false;
    }
    (user ? ctx.userIniStamp : ctx.iniStamp) = stampOf(fileName);
    return true;
}

} // namespace

std::string GetProgramDirectory()
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ensureSelected(ctx);
    return ctx.programDirectory;
}

std::string GetINIFileName()
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ensureSelected(ctx);
    return ctx.iniFileName;
}

std::string GetHelpFileName()
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ensureSelected(ctx);
    return ctx.helpFileName;
}

// Selects again at once, so the next read uses the new paths. An empty path returns to the running
// program.
void OverrideProgramPath(const fs::path& programPath)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ctx.programPathOverride = programPath;
    selectLocked(ctx);
}

void OverrideUserFolders(const fs::path& configFolder, const fs::path& cacheFolder)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ctx.userConfigOverride = configFolder;
    ctx.userCacheOverride = cacheFolder;
    selectLocked(ctx);
}

std::string GetUserINIFileName()
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ensureSelected(ctx);
    return ctx.userIniFileName;
}

std::string CompleteCachePath(std::string_view value)
{
    std::string folder;
    {
        auto& ctx = context();
        std::lock_guard lock(ctx.mutex);
        ensureSelected(ctx);
        folder = ctx.cacheDirectory.empty() ? ctx.programDirectory : ctx.cacheDirectory;
    }
    return CompletePath(value, folder);
}

// "img\a.png" with "/opt/app/" becomes "/opt/app/img/a.png". A value that starts with a slash of
// either kind ignores the folder, and an empty value gives the folder itself.
std::string CompletePath(std::string_view value, std::string_view folder)
{
    std::string path = ToPosixPath(value);
    if (path.empty() || path.front() != '/')
        path.insert(0, folder);
    return path;
}

std::string CompleteProgramPath(std::string_view value) { return CompletePath(value, GetProgramDirectory()); }

std::string GetModuleDirectory(const void* address)
{
    // dladdr finds the loaded library or program that contains the address. Its name may be
    // relative, so it is made absolute against the current folder.
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return GetProgramDirectory();
    std::error_code error;
    const fs::path module = fs::absolute(info.dli_fname, error).lexically_normal();
    if (error)
        return GetProgramDirectory();
    std::string folder = module.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace talvane::common

// Unlike ensureSelected, this selects even when paths are known, which picks up a changed
// environment and discards both cached files.
void SelectINIFiles()
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    talvane::common::selectLocked(ctx);
}

std::string GetINIString(std::string_view section, std::string_view key, const char* defaultValue, bool bCompletePath)
{
    std::string value;
    {
        auto& ctx = context();
        std::lock_guard lock(ctx.mutex);
        auto found = talvane::common::currentValue(ctx, section, key);
        value = found ? std::move(*found) : std::string(defaultValue ? defaultValue : "");
    }
    // Runs after the lock's block has ended, because CompleteProgramPath takes the same mutex
    // through GetProgramDirectory. A default value is completed just like a stored one.
    return bCompletePath ? talvane::common::CompleteProgramPath(value) : value;
}

// A null key deletes the section and a null value deletes the key. With a user layer this touches
// the user's file only, so a shipped value shows through again.
bool WriteINIString(std::string_view section, const char* key, const char* value)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    auto& ini = talvane::common::writableIni(ctx);
    if (!key)
        ini.DeleteSection(section);
    else if (!value)
        ini.DeleteKey(section, key);
    else
        ini.SetValue(section, key, value);
    return talvane::common::saveIni(ctx, ini);
}

int GetINIInt(std::string_view section, std::string_view key, int defaultValue)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    const auto value = talvane::common::currentValue(ctx, section, key);
    // The default stands in only for a missing key; a value that is present goes through
    // ParseLeadingInt whatever it holds.
    return value ? talvane::common::ParseLeadingInt(*value) : defaultValue;
}

bool WriteINIInt(std::string_view section, std::string_view key, int value)
{
    const std::string text = talvane::common::FormatString("%d", value);
    // The copy supplies the terminating NUL a string_view may lack, and its pointer is never null,
    // so this call cannot delete a section.
    return WriteINIString(section, std::string(key).c_str(), text.c_str());
}
