/*
 * Holds the wizard screens' start-up settings in one record for the whole process. The two BDWX
 * calls each fill their own part and set its flag, and the getter gives read access to the same
 * record.
 */
#include "talvane/services/WizardScreenLibrary.h"

#include "talvane/services/StartupLog.h"

#include <filesystem>

namespace talvane::shell {

namespace {
WizardScreenSetup& setup()
{
    // Created on first use, so a start-up call may come before other statics are ready.
    static WizardScreenSetup s;
    return s;
}
} // namespace

const WizardScreenSetup& GetWizardScreenSetup() { return setup(); }
void ResetWizardScreenSetup() { setup() = {}; }

} // namespace talvane::shell

int BDWX_ScreenData(
    void*, const char* screensFile, const char* toolTipsFile, const char* graphicsPath, const char* screensPath, void*)
{
    auto& s = talvane::shell::setup();
    s.screenDataGiven = true;
    // A null becomes an empty string, since std::string can't be built from null.
    s.screensFile = screensFile ? screensFile : "";
    s.toolTipsFile = toolTipsFile ? toolTipsFile : "";
    s.graphicsPath = graphicsPath ? graphicsPath : "";
    s.screensPath = screensPath ? screensPath : "";
    // The program has no wizard screens: a named screens file is not read.
    std::error_code error;
    // With the error code, a failed check doesn't throw; a folder counts as no file named.
    if (!s.screensFile.empty() && !std::filesystem::is_directory(s.screensFile, error))
        talvane::shell::StartupLog(
            "Wizard screens: this program shows no wizard screens; \"" + s.screensFile + "\" is not read.");
    return 0;
}

void BDWX_SetFloorPlanDatabaseIDs(long footprint, long x, long y, long orientation)
{
    auto& s = talvane::shell::setup();
    s.floorPlanIDsGiven = true;
    s.footprintID = footprint;
    s.xID = x;
    s.yID = y;
    s.orientationID = orientation;
}
