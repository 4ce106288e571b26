/*
 * Creates a window's printing object from a shared library that is loaded on demand.
 * MakeWindowPrinting picks the library's place and hands it to MakeWindowPrintingFrom, which gets
 * the factory from openFactory and wraps the new object in a unique_ptr. Factories found are
 * remembered by path for the whole process.
 */
#include "skimlet/app/WindowPrinting.h"

#include <filesystem>
#include <map>
#include <system_error>

#include <dlfcn.h>

namespace talvane::skimlet {
namespace {

using Factory = WindowPrinting* (*)();

// Opens a library once (a loaded one stays for the process: the windows'
// printing objects run its code); its factory, or null with *error.
Factory openFactory(const std::string& path, QString* error)
{
    static std::map<std::string, Factory> opened;
    if (const auto found = opened.find(path); found != opened.end())
        return found->second;
    // Clears an error left by an earlier call, so that the dlerror below speaks of this dlopen.
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        *error = QString("Printing is not available: the printing library %1 cannot be loaded (%2).")
                     .arg(QString::fromStdString(path), why ? QString::fromLocal8Bit(why) : QString("unknown reason"));
        return nullptr;
    }
    auto factory = reinterpret_cast<Factory>(dlsym(library, kPrintingFactory));
    if (!factory) {
        *error = QString("Printing is not available: the printing library %1 has no export %2.")
                     .arg(QString::fromStdString(path), kPrintingFactory);
        dlclose(library);
        return nullptr;
    }
    // Only a success is remembered, so a path that failed is tried again at the next call.
    opened.emplace(path, factory);
    return factory;
}

} // namespace

std::unique_ptr<WindowPrinting> MakeWindowPrintingFrom(const std::string& path, QString* error)
{
    const Factory factory = openFactory(path, error);
    return factory ? std::unique_ptr<WindowPrinting>(factory()) : nullptr;
}

std::unique_ptr<WindowPrinting> MakeWindowPrinting(QString* error)
{
    std::error_code ec;
    if (const auto self = std::filesystem::read_symlink("/proc/self/exe", ec); !ec) {
        const auto beside = self.parent_path() / kPrintingLibrary;
        if (std::filesystem::is_regular_file(beside, ec))
            return MakeWindowPrintingFrom(beside.string(), error);
    }
    // The name has no slash, so dlopen looks along the loader's search path instead of taking it
    // as a file path.
    return MakeWindowPrintingFrom(kPrintingLibrary, error);
}

} // namespace talvane::skimlet
