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

namespace talvane::common::detail {

struct Context {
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
};

Context& context();

} // namespace talvane::common::detail
