// The program's settings file and the built-in default names.
//
// The shipped settings live in an INI file named after the program file and
// kept in the program directory (the folder of the running executable). A
// relative file or folder name read with path completion is taken relative to
// that directory; '\' in stored paths reads as '/'.
//
// The program never writes into its own folder: what it keeps goes into a
// settings file of the same name in the user's configuration folder
// ($XDG_CONFIG_HOME/talvane/, ~/.config/talvane/ by default), whose keys are
// read over the shipped ones, and its caches go into the user's cache folder
// ($XDG_CACHE_HOME/talvane/, ~/.cache/talvane/). A program path given by
// OverrideProgramPath has no user layer unless OverrideUserFolders gives one:
// its settings and caches are then read and written in its folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Fixes the program directory, the INI file and the help file. Called at
// start-up before anything reads a setting (the getters call it when needed).
void SelectINIFiles();

// The value of key in section, or the default when the key is missing (a
// null default counts as empty). With bCompletePath, backslashes become '/'
// and an empty or relative value gets the program directory put in front (an
// empty value thus gives the program directory itself).
std::string GetINIString(std::string_view section, std::string_view key, const char* defaultValue, bool bCompletePath);
// Writes the value into the user's settings; a null value deletes the key
// there (the shipped value, if any, shows again), and a null key deletes the
// whole section there. False when the file cannot be written (the old file
// then stays whole).
bool WriteINIString(std::string_view section, const char* key, const char* value);
// The leading integer of the value (0 when it has none), or the default when
// the key is missing.
int GetINIInt(std::string_view section, std::string_view key, int defaultValue);
bool WriteINIInt(std::string_view section, std::string_view key, int value);

namespace talvane::common {

// The folder of the running program, with a trailing '/'.
std::string GetProgramDirectory();
std::string GetINIFileName();
std::string GetHelpFileName();

// Makes the program files follow this program path (for tests and tools
// that act for another program); an empty path goes back to the running
// executable. Takes effect at once.
void OverrideProgramPath(const std::filesystem::path& programPath);
// Gives the program the user's layer in these folders (both empty: none).
// Takes effect at once and stays until changed, also across
// OverrideProgramPath.
void OverrideUserFolders(const std::filesystem::path& configFolder, const std::filesystem::path& cacheFolder);
// The user's settings file, or empty when there is no user layer.
std::string GetUserINIFileName();
// A cache file's path: a relative name is taken in the user's cache folder
// (the program folder without a user layer); '\' reads as '/'.
std::string CompleteCachePath(std::string_view value);

// The value completed with the program directory as GetINIString does.
std::string CompleteProgramPath(std::string_view value);
// The value with backslashes turned into '/' and, when it is empty or
// relative, folder (which ends with '/') put in front.
std::string CompletePath(std::string_view value, std::string_view folder);

// The folder, with a trailing '/', of the program or shared library that holds
// the code at address (a function of that module); libraries that keep their
// settings beside themselves find them here. The program directory when the
// module cannot be told.
std::string GetModuleDirectory(const void* address);

} // namespace talvane::common

// Built-in default names of the definition files, libraries and folders, each
// the default of the setting named beside it. Relative names are completed
// with the program directory when read.
namespace DefaultNames {
inline constexpr const char* kParsekLibrary = "Parsek32.dll"; // given to the engine-family library
inline constexpr const char* kSimulationLibrary = "ZEFSim32.dll"; // given to the engine-family library
inline constexpr const char* kDataAccessIniName = ""; // the data-access library's own default applies
inline constexpr const char* kZEF2Path = "engine/"; // [paths] ZEF2Path
inline constexpr const char* kBDLKeyBinFile = "BDLKEY.BIN"; // [files] BDLKeyBinFile (a bare name in ZEF2Path)
inline constexpr const char* kRdBDLKeyBinFile = "engine/BDLKEY.BIN"; // [files] RdBDLKeyBinFile
inline constexpr const char* kCorvaneFile = "Screens/Corvane.bin"; // [files] CorvaneFile (building database)
inline constexpr const char* kUserDefFile = "Screens/UserDefaults.txt"; // [files] UserDefFile (its user defaults)
inline constexpr const char* kRulesetFile = "Screens/Rules.txt"; // [files] RulesetFile (compliance rule set)
inline constexpr const char* kProjectPath = "Projects/"; // [paths] ProjectPath
inline constexpr const char* kScreensPath = "Screens/"; // [paths] ScreensPath
inline constexpr const char* kUserLibraryFile =
    "Tlv_Lib.dat"; // new projects' user library ([paths] LastUserLib when empty)
inline constexpr const char* kTreeDataFile = "Screens/TreeData.txt"; // [files] TreeDataFile
inline constexpr const char* kBDBScreenFile = "Screens/BDBScreens.txt"; // [files] BDBScreenFile
inline constexpr const char* kBDLScreenFile = "Screens/BDLScreens.txt"; // [files] BDLScreenFile
inline constexpr const char* kBDLCompTypesFile = "Screens/BDLComponentTypes.txt"; // [files] BDLCompTypesFile
inline constexpr const char* kBDLParentTypesFile = "Screens/BDLParentTypes.txt"; // [files] BDLParentTypesFile
inline constexpr const char* kBDLDialogTxtFile = "Screens/BDLDialogs.txt"; // [files] BDLDialogTxtFile
inline constexpr const char* kBDLDialogBinFile = "Screens/BDLDialogs.bin"; // [files] BDLDialogBinFile
inline constexpr const char* kBDLDefaultsTxtFile = "Screens/BDLDefaults.txt"; // [files] BDLDefaultsTxtFile
inline constexpr const char* kBDLDefaultsBinFile = "Screens/BDLDefaults.bin"; // [files] BDLDefaultsBinFile
inline constexpr const char* kBDLAirSystemDiagTxtFile =
    "Screens/BDLAirSystemDiagrams.txt"; // [files] BDLAirSystemDiagTxtFile
inline constexpr const char* kBDLAirSystemDiagBinFile =
    "Screens/BDLAirSystemDiagrams.bin"; // [files] BDLAirSystemDiagBinFile
inline constexpr const char* kBDLPictureIDTxtFile = "Screens/PictureIDs.txt"; // [files] BDLPictureIDTxtFile
inline constexpr const char* kBDLPictureIDBinFile = "Screens/PictureIDs.bin"; // [files] BDLPictureIDBinFile
inline constexpr const char* kUIStringFile = "Screens/UIStrings.txt"; // [files] UIStringFile
inline constexpr const char* kReportingRulesetFile = "Screens/ReportRules.txt"; // [files] ReportingRulesetFile
inline constexpr const char* kPicturesPath = "Screens/Pictures/"; // pictures of the property screens
inline constexpr const char* kReportGraphicsPath = "Screens/Graphs/"; // [paths] ReportGraphicsPath
inline constexpr const char* kWindowImportPath = "Window/"; // [paths] WindowImportPath
inline constexpr const char* kWizardHelpFile = "Tlv_Wiz.hlp"; // [files] WizardHelpFile
inline constexpr const char* kProductWebPage = "https://talvane.example.org/"; // About box and Help menu
} // namespace DefaultNames
