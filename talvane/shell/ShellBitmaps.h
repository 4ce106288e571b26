#pragma once
// The shell's own pictures among the program's bitmap resources: the splash
// picture, the module navigation images, the About picture, the main tool
// bar's icons and the image lists of the project-tabs and results-trees bars.
// They are drawn once at start-up (no image files to ship or lose) and
// registered by number with RegisterBitmapResource.

#include <QIcon>
#include <QImage>
#include <QSize>

#include <span>

namespace talvane::shell {

// Resource numbers.
inline constexpr int kSplashBitmapID = 365;
inline constexpr int kAboutBitmapID = 367;
// Navigation images: module k (0-5) has its active image at 300 + 2k and
// its normal image at 301 + 2k.
inline constexpr int kFirstNavImageID = 300;
inline constexpr int kLastNavImageID = 311;
inline constexpr int kNavModuleCount = 6;
inline constexpr int NavActiveImageID(int module) { return kFirstNavImageID + 2 * module; }
inline constexpr int NavNormalImageID(int module) { return kFirstNavImageID + 2 * module + 1; }
// The main tool bar's icons as one strip, 16 pixels a button, in the order
// of ToolBarCommands().
inline constexpr int kMainToolBarBitmapID = 129;
// Image lists of the docking bars, 16-pixel images side by side on the mask
// colour kImageListMaskColour: the project tabs (action buttons, project
// tree) and the results trees (reports, runs).
inline constexpr int kProjectTabsImageListID = 510;
inline constexpr int kResultsTreesImageListID = 370;
inline constexpr QRgb kImageListMaskColour = 0xFF008080; // red 0, green 128, blue 128

inline constexpr QSize kSplashSize{480, 300};
inline constexpr QSize kNavImageSize{76, 17};
inline constexpr QSize kToolBarImageSize{16, 16};
inline constexpr int kImageListImageSize = 16;

// Registers every picture above; start-up calls it once before the splash.
// Later calls draw nothing again. Returns the number of pictures registered.
int RegisterShellBitmaps();

// The command IDs of the main tool bar's buttons, in bar order (without the
// separators).
std::span<const int> ToolBarCommands();
// The icon of a main tool-bar command; a null icon for a command without one.
// Registers the pictures first when start-up has not.
QIcon ToolBarIcon(int commandId);

// The image of index of an image-list bitmap (kProjectTabsImageListID or
// kResultsTreesImageListID) with the mask colour made transparent; null when
// there is no such image.
QImage ImageListImage(int bitmapId, int index);

} // namespace talvane::shell
