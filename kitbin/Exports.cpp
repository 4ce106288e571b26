// The exported Kitbin_ functions: thin wrappers over the process's one
// library manager, whose settings file lies beside this library.
#include "Kitbin32.h"
#include "LibraryManager.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "parsek/Parsek32.h"

// The component model's table block. The reference is weak: the library that
// provides the component model (which itself calls Kitbin32_Init once its
// tables exist, so Kitbin32 cannot link against it) binds it when loaded;
// without one it stays null and Kitbin32_Init reports the missing model.
extern "C" BDLPointerBlock* GetBDLStruct() __attribute__((weak));

namespace {

constexpr const char* kSettingsFileName = "Kitbin32.INI";

kitbin::LibraryManager& processManager()
{
    static const std::string folder =
        talvane::common::GetModuleDirectory(reinterpret_cast<const void*>(&Kitbin_InitLibraryData));
    static kitbin::LibraryManager manager(folder + kSettingsFileName, folder);
    return manager;
}

} // namespace

int Kitbin32_Init(const char* folder)
{
    if (!GetBDLStruct || !GetBDLStruct()) {
        ShowMessageBox("Kitbin32_Init(): Error initializing BDLStruct pointers.", "Kitbin32 Error", mbox::kIconError);
        return 0;
    }
    return Kitbin_InitLibraryData(0, 0, folder);
}

int Kitbin_InitLibraryData(int force, int showMessages, const char* folder)
{
    return processManager().InitLibraryData(force, showMessages, folder);
}

int Kitbin_SaveLibraryBinFile(int refresh, const char* folder)
{
    return processManager().SaveLibraryBinFile(refresh, folder);
}

int Kitbin_SaveToLibrary(int library, int command, long lineNumber, long symbolType, const char* name,
    const char* category, const char* description1, const char* description2)
{
    return processManager().SaveToLibrary(
        library, command, lineNumber, symbolType, name, category, description1, description2);
}

int Kitbin_GetNumberOfLibraries() { return processManager().GetNumberOfLibraries(); }

int Kitbin_GetLibrary(CZAZUvirary*& out, int index, int command)
{
    return processManager().GetLibrary(out, index, command);
}

int Kitbin_GetLibraryByFilename(CZAZUvirary*& out, const char* path, const char* folder)
{
    return processManager().GetLibraryByFilename(out, path, folder);
}

int Kitbin_GetNumLibCategories(int command) { return processManager().GetNumLibCategories(command); }

int Kitbin_GetLibCategoryArray(CBDLComLibCatArray*& out, int command)
{
    return processManager().GetLibCategoryArray(out, command);
}

int Kitbin_LibCategoryHasEntries(int command, int category)
{
    return processManager().LibCategoryHasEntries(command, category);
}

int Kitbin_GetLibraryEntryIndex(const char* name, int command, int library)
{
    return processManager().GetLibraryEntryIndex(name, command, library);
}

int Kitbin_UNameInLibrary(const char* name, int command, int library)
{
    return processManager().UNameInLibrary(name, command, library);
}
