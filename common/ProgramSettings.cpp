#include "common/ProgramSettings.h"

#include "common/Context.h"
#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/IniFile.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"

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

// Fills the program files when they are not known yet. Caller holds the lock.
void selectLocked(detail::Context& ctx)
{
    const fs::path program = ctx.programPathOverride.empty() ? runningProgram() : ctx.programPathOverride;
    std::string folder = program.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string stem = program.stem().string();
    ctx.programDirectory = folder;
    ctx.helpFileName = folder + stem + ".HLP";
    // An existing settings file in another case ("talvane.ini") is the one.
    ctx.iniFileName = ResolveFileNameCase(folder + stem + ".INI").string();
    ctx.iniCache.reset();
}

void ensureSelected(detail::Context& ctx)
{
    if (ctx.programDirectory.empty())
        selectLocked(ctx);
}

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

// The settings as on disk: re-read when the file changed since the last read.
IniFile& currentIni(detail::Context& ctx)
{
    ensureSelected(ctx);
    const auto stamp = stampOf(ctx.iniFileName);
    if (!ctx.iniCache || !(stamp == ctx.iniStamp)) {
        auto ini = std::make_unique<IniFile>();
        ini->Load(ctx.iniFileName);
        ctx.iniCache = std::move(ini);
        ctx.iniStamp = stamp;
    }
    return *ctx.iniCache;
}

bool saveIni(detail::Context& ctx, const IniFile& ini)
{
    try {
        ini.Save(ctx.iniFileName);
    } catch (const CQVIOException&) {
        ctx.iniCache.reset(); // re-read what is really there next time
        return false;
    }
    ctx.iniStamp = stampOf(ctx.iniFileName);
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

void OverrideProgramPath(const fs::path& programPath)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    ctx.programPathOverride = programPath;
    selectLocked(ctx);
}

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
        auto found = talvane::common::currentIni(ctx).GetValue(section, key);
        value = found ? std::move(*found) : std::string(defaultValue ? defaultValue : "");
    }
    return bCompletePath ? talvane::common::CompleteProgramPath(value) : value;
}

bool WriteINIString(std::string_view section, const char* key, const char* value)
{
    auto& ctx = context();
    std::lock_guard lock(ctx.mutex);
    auto& ini = talvane::common::currentIni(ctx);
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
    const auto value = talvane::common::currentIni(ctx).GetValue(section, key);
    return value ? talvane::common::ParseLeadingInt(*value) : defaultValue;
}

bool WriteINIInt(std::string_view section, std::string_view key, int value)
{
    const std::string text = talvane::common::FormatString("%d", value);
    return WriteINIString(section, std::string(key).c_str(), text.c_str());
}
