// The one owner of Modax32's state.
#include "modax/ModaxContext.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace modax {
namespace {

std::string libraryFolder()
{
    Dl_info info{};
    // Looking up the address of this very function finds the module that contains it, so the
    // folder does not depend on the host program's location.
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        auto dir = std::filesystem::absolute(info.dli_fname).parent_path().string();
        return dir + "/";
    }
    return "./";
}

// Signs, negative format and leading zero keep the defaults of ModaxLocale.
ModaxLocale userLocale()
{
    const talvane::common::NumberTextSettings user = talvane::common::ReadNumberTextSettings();
    ModaxLocale settings;
    settings.decimalSeparator = user.decimalSeparator;
    settings.thousandsSeparator = user.thousandsSeparator;
    std::ranges::copy(user.groupSizes, settings.groupSizes);
    return settings;
}

std::unique_ptr<ModaxContext>& current()
{
    static std::unique_ptr<ModaxContext> c;
    return c;
}

} // namespace

// The thread that constructs the context becomes its owner. The folder must be set before the INI
// path that is built from it.
ModaxContext::ModaxContext() : locale(userLocale()), m_owner(std::this_thread::get_id())
{
    library.folder = libraryFolder();
    library.iniFile = library.folder + "Modax32.INI";
}

ModaxContext& context()
{
    auto& c = current();
    if (!c)
        c = std::make_unique<ModaxContext>();
    if (c->owner() != std::this_thread::get_id()) {
        // Nothing in the context is locked: a second thread would corrupt it
        // unseen, so the fault stops the program in every build.
        static const char kMessage[] = "Modax32 is called from one thread only\n";
        std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
        std::abort();
    }
    return *c;
}

} // namespace modax

// The old context is destroyed before the new one is built, so references taken from it become
// invalid. The block source and tables are gone too: set the source and call Modax32_Init again.
// The calling thread becomes the new owner.
void Modax_ResetContext()
{
    auto& c = modax::current();
    c.reset();
    c = std::make_unique<modax::ModaxContext>();
}
