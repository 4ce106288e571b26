// The wizard screen library's start-up calls. The wizard screens themselves
// are not built yet: the library keeps what start-up hands it (the screen
// and tool-tip files, the graphics and screens folders, the floor-plan IDs)
// for the wizards to use, and says in the start-up log that no wizard
// screens were read.
#pragma once

#include <string>

namespace talvane::shell {

struct WizardScreenSetup
{
    bool screenDataGiven = false;
    std::string screensFile;
    std::string toolTipsFile;
    std::string graphicsPath;
    std::string screensPath;
    bool floorPlanIDsGiven = false;
    long footprintID = 0;
    long xID = 0;
    long yID = 0;
    long orientationID = 0;
};

// What start-up handed over so far.
const WizardScreenSetup& GetWizardScreenSetup();
void ResetWizardScreenSetup();

} // namespace talvane::shell

// Keeps the files and folders of the wizard screens. 0: the screens were not
// read (no wizard screens are built yet).
int BDWX_ScreenData(void* frame, const char* screensFile, const char* toolTipsFile, const char* graphicsPath,
    const char* screensPath, void* reserved);
// Keeps the building-database IDs of the floor plan's footprint, corner and
// orientation.
void BDWX_SetFloorPlanDatabaseIDs(long footprint, long x, long y, long orientation);
