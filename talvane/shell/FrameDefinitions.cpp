/*
 * Reads the definitions the main frame works from, in the fixed order of LoadFrameDefinitions:
 * building database, user defaults, rule set, wizard screens, database IDs, BDL screen definitions
 * and palette. The steps share one static state object, which also feeds the query functions and
 * the timing list. A checked step that fails is reported in a message box, and the load goes on
 * with the next one. DecidePropertyDialogs has to run before the load to have the dialog
 * definitions left out. Once a load has finished, another call does nothing until
 * ResetFrameDefinitions has cleared the state.
 */
#include "talvane/shell/FrameDefinitions.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/StartupLog.h"
#include "talvane/services/WizardScreenLibrary.h"
#include "talvane/shell/QV2App.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fnmatch.h>

namespace talvane::shell {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBDLKeyBinFileDefault = DefaultNames::kBDLKeyBinFile; // [files] BDLKeyBinFile
constexpr const char* kCustomBDLRatesPath = "Rates/"; // [paths] CustomBDLRatesPath
constexpr const char* kGlazingReportEntry = "- select Glazer4/5 Report file -";

// The loaded flag guards against a second load, and a non-empty palette does the same for
// CreateApplicationPalette. The propertyDialogs flag starts true; DecidePropertyDialogs can only
// turn it off.
struct FrameDefinitionState
{
    bool loaded = false;
    bool propertyDialogs = true;
    std::vector<QColor> palette;
    std::vector<std::string> complianceRulesets;
    std::vector<DefinitionSetTiming> timings;
};

FrameDefinitionState& state()
{
    static FrameDefinitionState s;
    return s;
}

// The table of the application palette (red, green, blue).
constexpr int kPaletteEntries[21][3] = {
    {255, 255, 255},
    {0, 0, 0},
    {153, 153, 255},
    {204, 204, 255},
    {255, 255, 204},
    {204, 255, 255},
    {204, 204, 204},
    {230, 230, 230},
    {230, 230, 204},
    {255, 255, 0},
    {102, 102, 0},
    {0, 204, 0},
    {204, 204, 204},
    {153, 51, 255},
    {255, 102, 255},
    {255, 153, 0},
    {153, 0, 0},
    {255, 0, 0},
    {0, 255, 255},
    {51, 153, 255},
    {0, 0, 255},
};

std::string uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    // A null text becomes an empty string, because constructing a std::string from null is
    // undefined.
    return text ? text : std::string();
}

// A start-up message in a box captioned with the program title.
void showBox(const std::string& text, unsigned flags) { ShowMessageBox(text, kProgramTitle, flags); }

// The text with its first %d replaced by count and its first %s by names
// ("%%" stays a single '%'); nothing else of the text is interpreted.
std::string formatCountAndNames(const std::string& text, int count, const std::string& names)
{
    // For example, count 2 and names "A, B" turn "%d missing: %s" into "2 missing: A, B", and
    // "%%d" gives "%d" since both percent signs are consumed before the d is read. The names go
    // straight to the output and are not scanned again, so a percent sign in them survives.
    std::string out;
    bool countDone = false;
    bool namesDone = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next == 'd' && !countDone) {
                out += std::to_string(count);
                countDone = true;
                ++i;
                continue;
            }
            if (next == 's' && !namesDone) {
                out += names;
                namesDone = true;
                ++i;
                continue;
            }
        }
        // Also reached by a percent sign at the end of the text and by a second %d or %s, which
        // are copied as they stand.
        out += text[i];
    }
    return out;
}

// Times one definition set into the timing list.
class SetTimer
{
public:
    // Only the pointer to the name is kept, so the name must outlive the timer, as string literals
    // do.
    explicit SetTimer(const char* name) : m_name(name), m_start(std::chrono::steady_clock::now()) { }
    // Recording in the destructor covers early returns too, such as readUserDefaults with no file
    // set. Time spent in a message box inside the scope is counted.
    ~SetTimer()
    {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_start;
        state().timings.push_back({m_name, elapsed.count()});
    }
    SetTimer(const SetTimer&) = delete;
    SetTimer& operator=(const SetTimer&) = delete;

private:
    const char* m_name;
    std::chrono::steady_clock::time_point m_start;
};

bool isFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// A missing file and a file that cannot be opened get separate messages, (4, 9) and (4, 10); the
// path and the reason go to the log only.
void openBuildingDatabase()
{
    SetTimer timer("building database");
    const std::string database = GetStartupINIFile("files", "CorvaneFile", DefaultNames::kCorvaneFile);
    if (!isFile(database)) {
        StartupLog("[files] CorvaneFile: no building database file at \"" + database + "\".");
        showBox(uiString(4, 9), mbox::kOk);
    } else if (BDX_InitCorvane(database.c_str(), 1, 0, 0) == 0) {
        StartupLog("The building database \"" + database + "\" was not opened: " + corvane::LastError());
        showBox(uiString(4, 10), mbox::kOk);
    }
}

void readUserDefaults()
{
    SetTimer timer("user defaults");
    const std::string defaults = GetStartupINIFile("files", "UserDefFile", DefaultNames::kUserDefFile);
    // An empty path means no user defaults are set up, which is no error and shows no message.
    if (defaults.empty())
        return;
    if (!isFile(defaults)) {
        StartupLog("[files] UserDefFile: no user defaults file at \"" + defaults + "\".");
        showBox(uiString(4, 11), mbox::kOk);
    } else if (!BDX_ReadUserDefaults(defaults)) {
        StartupLog("The user defaults \"" + defaults + "\" were not read: " + corvane::LastError());
        showBox(uiString(4, 12), mbox::kOk);
    }
}

// Needs the IDs that LoadCorvaneIDs fills in, so the load calls it only after that has succeeded.
void registerFileLists()
{
    SetTimer timer("file lists");
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const std::string rates = GetStartupINIFolder("paths", "CustomBDLRatesPath", kCustomBDLRatesPath);
    const std::string windows = GetStartupINIFolder("paths", "WindowImportPath", DefaultNames::kWindowImportPath);
    struct FileList
    {
        long id1;
        int n1;
        long id2;
        int n2;
        // Refers to one of the two folder strings above, which outlive the table.
        const std::string& folder;
        const char* pattern;
        const char* leadingEntry;
    };
    const FileList lists[] = {
        {ids.MainWiz_ElecUtility, 0, ids.MainWiz_ElecRate, 0, rates, "*.ewr", "- none -"},
        {ids.MainWiz_GasUtility, 0, ids.MainWiz_GasRate, 0, rates, "*.gwr", "- none -"},
        {ids.MainWiz_ElecUtility, 0, ids.MainWiz_ElecRate, 1001, rates, "*.ert", nullptr},
        {ids.MainWiz_GasUtility, 0, ids.MainWiz_GasRate, 1001, rates, "*.grt", nullptr},
        {ids.ShellWiz_GlazingCategory, 98, ids.ShellWiz_GlazingType, 98, windows, "*.txt", kGlazingReportEntry},
    };
    for (const FileList& list : lists) {
        if (BDX_AddFileListDBIDEntry(
                list.id1, list.n1, list.id2, list.n2, list.folder.c_str(), list.pattern, list.leadingEntry) == 0) {
            // The first failure ends the whole registration, including the two window-file lists
            // below, so at most one message box appears.
            showBox(uiString(4, 18), mbox::kOk | mbox::kIconError);
            return;
        }
    }
    // Here 98 is both the dependency value and the first symbol value, so the select entry gets 98
    // and the first file 99.
    SetSymbolListFromFiles(ids.ShellWiz_DGTC_WindowFile, 98, 98, windows, "*.txt", kGlazingReportEntry);
    SetSymbolListFromFiles(ids.ShellWiz_GTC_WindowFile, 98, 98, windows, "*.txt", kGlazingReportEntry);
}

void resolveKeywordIDs()
{
    SetTimer timer("BDL keyword IDs");
    std::string misses;
    const int count = LoadBDLKeywordDBIDs(misses);
    if (count > 0)
        showBox(formatCountAndNames(uiString(4, 13), count, misses), mbox::kOk | mbox::kIconError);
}

// One of the four screen-definition reads: [files] <kind>TxtFile and
// <kind>BinFile with their defaults, the failure message (4, index).
void readScreenDefinitions(const char* name, const char* textKey, const char* textDefault, const char* cacheKey,
    const char* cacheDefault, int messageIndex, const std::function<int(const char*, const char*)>& read)
{
    SetTimer timer(name);
    const std::string text = GetStartupINIFile("files", textKey, textDefault);
    const std::string cache = ScreenCacheFilePath(cacheKey, cacheDefault);
    if (read(text.c_str(), cache.c_str()) == 0)
        showBox(uiString(4, messageIndex), mbox::kOk | mbox::kIconError);
}

} // namespace

// The [files] setting wins over the default name, and CompleteCachePath completes either. A
// setting that leads to an existing folder cannot serve as a file, so the default replaces it. A
// null default counts as an empty name.
std::string ScreenCacheFilePath(const char* key, const char* defaultName)
{
    const std::string fallback = defaultName ? defaultName : "";
    std::string path = talvane::common::CompleteCachePath(GetINIString("files", key, fallback.c_str(), false));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        StartupLog(std::string("[files] ") + key + ": \"" + path +
            "\" is a folder where a file is named; the default \"" + fallback + "\" is used.");
        path = talvane::common::CompleteCachePath(fallback);
    }
    // The cache file may not exist yet, so its folder is created first. A failure does not throw,
    // and the path is returned all the same.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return path;
}

// Backslashes become slashes first, so "\data\k.bin" counts as absolute and is returned as
// "/data/k.bin". Other names are appended to the ZEF2Path folder with no separator added: folder
// "z/" and "sub\k.bin" give "z/sub/k.bin", so the folder has to end in a slash.
std::string KeywordTableFilePath()
{
    const std::string folder = GetStartupINIFolder("paths", "ZEF2Path", DefaultNames::kZEF2Path);
    std::string name = GetINIString("files", "BDLKeyBinFile", kBDLKeyBinFileDefault, false);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.front() == '/')
        return name;
    return folder + name;
}

void LoadFrameDefinitions(QWidget* frame)
{
    FrameDefinitionState& s = state();
    if (s.loaded)
        return;
    s.timings.clear();

    openBuildingDatabase();
    {
        SetTimer timer("rule processor");
        InitPravik32DLL();
    }
    readUserDefaults();
    {
        SetTimer timer("rule set");
        LoadRulesetFile("RulesetFile", nullptr);
    }
    {
        SetTimer timer("wizard screens");
        const std::string screens = GetStartupINIFile("files", "WizScreensFile", nullptr);
        const std::string tips = GetStartupINIFile("files", "WizToolTipsFile", nullptr);
        const std::string graphics = GetStartupINIFolder("paths", "WizGraphicsPath", nullptr);
        const std::string screensPath = GetStartupINIFolder("paths", "ScreensPath", DefaultNames::kScreensPath);
        BDWX_ScreenData(frame, screens.c_str(), tips.c_str(), graphics.c_str(), screensPath.c_str(), nullptr);
    }

    bool idsLoaded = false;
    {
        SetTimer timer("building-database IDs");
        std::string message;
        idsLoaded = LoadCorvaneIDs(message);
        if (!idsLoaded)
            showBox(message, mbox::kOk | mbox::kIconError);
    }
    if (idsLoaded) {
        const CorvaneIDs& ids = GlobalIDs().corvane;
        BDWX_SetFloorPlanDatabaseIDs(ids.ShellWiz_Footprint, ids.ShellWiz_X, ids.ShellWiz_Y, ids.ShellWiz_Orientation);
        registerFileLists();
    } else {
        StartupLog("The floor-plan IDs and the file lists are skipped: the building-database IDs did not load.");
    }

    // The compliance analysis is not built yet: no rule sets to offer.
    s.complianceRulesets.clear();

    resolveKeywordIDs();

    // The string must stay in scope until the last reader below has run, because key points into
    // it.
    const std::string keywordFile = KeywordTableFilePath();
    const char* key = keywordFile.c_str();
    readScreenDefinitions("picture IDs", "BDLPictureIDTxtFile", DefaultNames::kBDLPictureIDTxtFile,
        "BDLPictureIDBinFile", DefaultNames::kBDLPictureIDBinFile, 17, [&](const char* text, const char* cache) {
            return Formbook_ReadPictureIDDefinitions(frame, key, text, cache, 0);
        });
    readScreenDefinitions("BDL defaults", "BDLDefaultsTxtFile", DefaultNames::kBDLDefaultsTxtFile, "BDLDefaultsBinFile",
        DefaultNames::kBDLDefaultsBinFile, 15,
        [&](const char* text, const char* cache) { return Formbook_ReadDefaultsFile(frame, key, text, cache, 0); });
    // The diagrams come before the dialogs: "AirSystem" spreadsheet controls
    // of the dialog definitions take their keys from the diagrams' sheets,
    // and the dialog cache keeps whatever keys the dialogs were read with.
    readScreenDefinitions("air-system diagrams", "BDLAirSystemDiagTxtFile", DefaultNames::kBDLAirSystemDiagTxtFile,
        "BDLAirSystemDiagBinFile", DefaultNames::kBDLAirSystemDiagBinFile, 17,
        [&](const char* text, const char* cache) {
            return Formbook_ReadAirSystemDiagramDefinitions(frame, key, text, cache, 0);
        });
    if (s.propertyDialogs) {
        const int unique = GetStartupINIInt("preferences", "BDLDialogCtrlsUnique", 0) > 0 ? 1 : 0;
        readScreenDefinitions("dialog definitions", "BDLDialogTxtFile", DefaultNames::kBDLDialogTxtFile,
            "BDLDialogBinFile", DefaultNames::kBDLDialogBinFile, 14, [&](const char* text, const char* cache) {
                return Formbook_ReadDialogDefinitions(frame, key, text, cache, 0, unique);
            });
    }

    {
        SetTimer timer("application palette");
        if (!CreateApplicationPalette())
            showBox("Error creating application palette.", mbox::kOk | mbox::kIconError);
    }
    // Set even if steps failed, so a second call does not repeat them. FrameDefinitionsLoaded
    // stays false while the steps run.
    s.loaded = true;
}

bool FrameDefinitionsLoaded() { return state().loaded; }

bool PropertyDialogsInUse() { return state().propertyDialogs; }

void DecidePropertyDialogs(QSize screen, int charWidth, int textHeight)
{
    // The limits are 732 by 541 at a character width of 7 and a text height of 16, and they grow
    // with the font: width 8 gives 732 * 8 / 7 = 836, height 20 gives 541 * 20 / 16 = 676, both
    // rounded down. A screen exactly at a limit still passes.
    if (screen.width() < 732 * charWidth / 7 || screen.height() < 541 * textHeight / 16)
        state().propertyDialogs = false;
}

const std::vector<QColor>& ApplicationPalette() { return state().palette; }

bool CreateApplicationPalette()
{
    FrameDefinitionState& s = state();
    // A palette already filled is left alone and answered with false. LoadFrameDefinitions shows
    // that as an error, so the palette is not to be created ahead of the load.
    if (!s.palette.empty())
        return false;
    for (const auto& rgb : kPaletteEntries)
        s.palette.emplace_back(rgb[0], rgb[1], rgb[2]);
    return true;
}

// Replaces the list and numbers its entries upwards from firstValue: with 98, a leading entry and
// files a.txt and b.txt, the values are 98, 99 and 100. Returns 0 when a list cannot be made; a
// missing folder or no matching file still gives 1.
int SetSymbolListFromFiles(long listID, float dependencyValue, long firstValue, const std::string& folder,
    const std::string& pattern, const char* leadingEntry)
{
    BDSymbolList* list = BDX_OverwriteSymbolList(listID, 1);
    if (!list)
        return 0;
    BDSymbolDepList* dependent = BDX_AddSymbolDepList(list, 0, dependencyValue, -1.0f, 0, -1.0f, 0, 0);
    if (!dependent)
        return 0;
    long value = firstValue;
    if (leadingEntry)
        BDX_AddSymbol(dependent, value++, leadingEntry);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened skips the loop without throwing. The separate fileError keeps
    // one bad entry from ending the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(fileError) && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the numbering repeatable. The order is by
    // character code, with "B.txt" before "a.txt", and a new file shifts the values of the names
    // after it.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        BDX_AddSymbol(dependent, value++, name.c_str());
    return 1;
}

const std::vector<std::string>& ComplianceRulesetList() { return state().complianceRulesets; }

const std::vector<DefinitionSetTiming>& DefinitionSetTimings() { return state().timings; }

void ResetFrameDefinitions()
{
    // The palette has to be emptied as well, or the next load would report it as an error.
    // Property dialogs go back to true, so DecidePropertyDialogs must be called again before that
    // load.
    FrameDefinitionState& s = state();
    s.loaded = false;
    s.propertyDialogs = true;
    s.palette.clear();
    s.complianceRulesets.clear();
    s.timings.clear();
    ResetWizardScreenSetup();
}

} // namespace talvane::shell
