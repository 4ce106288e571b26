// The one context object of the common library: every piece of process-wide
// state the shared services keep lives here, so nothing else is global.
// Private to common/: users go through the public functions.
#pragma once

#include "common/MessageBox.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CUIStringData;

namespace talvane::common {
class IniFile;
}

namespace talvane::common::detail {

// When the settings file was last read: a changed file is read again.
struct IniStamp
{
    bool exists = false;
    long long modified = 0; // nanoseconds
    long long size = 0;
    bool operator==(const IniStamp&) const = default;
};

struct Context
{
    Context();
    ~Context();

    std::mutex mutex; // guards everything below

    MessageBoxHandler messageBoxHandler;
    std::function<bool(const std::string&)> urlOpener;

    // Program files (SelectINIFiles).
    std::filesystem::path programPathOverride;
    std::string programDirectory; // with a trailing '/'
    std::string iniFileName;
    std::string helpFileName;
    std::unique_ptr<IniFile> iniCache; // the settings as last read or written
    IniStamp iniStamp;
    // The user's layer: the settings the program writes, read over the
    // shipped ones, and the folder of its caches (both empty: no layer; the
    // program folder then takes both, as for a program acted for by tests).
    std::filesystem::path userConfigOverride;
    std::filesystem::path userCacheOverride;
    std::string userIniFileName;
    std::string cacheDirectory; // with a trailing '/'
    std::unique_ptr<IniFile> userIniCache;
    IniStamp userIniStamp;

    std::unique_ptr<CUIStringData> uiStrings; // the UI string table
};

Context& context();

} // namespace talvane::common::detail
