// A program folder for start-up tests: a settings file that names the
// definition files of the build's program folder (read only) and keeps the
// caches, the projects and the file-list folders in a scratch folder, so
// that a test writes nothing beside the built program.
#pragma once

#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace talvane::testing {

class StartupFolder
{
public:
    StartupFolder() : m_dir("startup")
    {
        const std::string bin = std::string(TALVANE_PROGRAM_DIR) + "/";
        const std::string screens = bin + "Screens/";
        const std::string tmp = m_dir.folder();
        for (const char* folder : {"Projects", "Rates", "Window"})
            std::filesystem::create_directories(m_dir.path() / folder);
        m_values = {
            {"paths/ZEF2Path", bin + "engine/"},
            {"paths/ProjectPath", tmp + "Projects/"},
            {"paths/CustomBDLRatesPath", tmp + "Rates/"},
            {"paths/WindowImportPath", tmp + "Window/"},
            {"files/BDLKeyBinFile", "BDLKEY.BIN"},
            {"files/RdBDLKeyBinFile", bin + "engine/BDLKEY.BIN"},
            {"files/UIStringFile", screens + "UIStrings.txt"},
            {"files/TreeDataFile", screens + "TreeData.txt"},
            {"files/CorvaneFile", screens + "Corvane.bin"},
            {"files/UserDefFile", screens + "UserDefaults.txt"},
            {"files/RulesetFile", screens + "Rules.txt"},
            {"files/ReportingRulesetFile", ""},
            {"files/BDLCompTypesFile", screens + "BDLComponentTypes.txt"},
            {"files/BDLParentTypesFile", screens + "BDLParentTypes.txt"},
            {"files/BDLPictureIDTxtFile", screens + "PictureIDs.txt"},
            {"files/BDLPictureIDBinFile", tmp + "PictureIDs.bin"},
            {"files/BDLDefaultsTxtFile", screens + "BDLDefaults.txt"},
            {"files/BDLDefaultsBinFile", tmp + "BDLDefaults.bin"},
            {"files/BDLDialogTxtFile", screens + "BDLDialogs.txt"},
            {"files/BDLDialogBinFile", tmp + "BDLDialogs.bin"},
            {"files/BDLAirSystemDiagTxtFile", screens + "BDLAirSystemDiagrams.txt"},
            {"files/BDLAirSystemDiagBinFile", tmp + "BDLAirSystemDiagrams.bin"},
            {"preferences/ShowSplash", "0"},
        };
    }
    ~StartupFolder() { talvane::common::OverrideProgramPath({}); }

    // Sets "section/key" (nothing: the key is left out of the file).
    StartupFolder& Set(const std::string& key, std::optional<std::string> value)
    {
        if (value)
            m_values[key] = *value;
        else
            m_values.erase(key);
        return *this;
    }
    // Writes the settings file and makes this folder the program's.
    void Use() const
    {
        std::map<std::string, std::string> sections;
        for (const auto& [key, value] : m_values) {
            const auto slash = key.find('/');
            sections[key.substr(0, slash)] += key.substr(slash + 1) + "=" + value + "\n";
        }
        std::ofstream ini(m_dir.file("talvane.INI"), std::ios::trunc);
        for (const auto& [section, lines] : sections)
            ini << "[" << section << "]\n" << lines;
        ini.close();
        talvane::common::OverrideProgramPath(m_dir.path() / "talvane");
    }
    const TempDir& Dir() const { return m_dir; }
    static std::string ProgramFile(const std::string& name) { return std::string(TALVANE_PROGRAM_DIR) + "/" + name; }

private:
    TempDir m_dir;
    std::map<std::string, std::string> m_values;
};

} // namespace talvane::testing
