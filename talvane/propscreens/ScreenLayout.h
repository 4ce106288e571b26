// Where the items of a screen definition go: definition units turned into
// pixels with the screen's text metrics, the placing of a dialog window on
// the work area, the boxes of value texts and the rules after labels, the
// geometry of a tabbed sheet, which tabs are shown, and how a picture fits
// its control. Plain arithmetic, the same for every window that lays out a
// definition.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CSKTabDlgSheet;
struct CSKTabDlgPage;

namespace talvane::propscreens {

struct UnitMetrics
{
    int charWidth = 7; // average character width of the screen font
    int textHeight = 16; // its height
};

// x × width / 7 and y × height / 16, integer, multiplied first.
inline int UnitsToX(int x, const UnitMetrics& m) { return x * m.charWidth / 7; }
inline int UnitsToY(int y, const UnitMetrics& m) { return y * m.textHeight / 16; }
// The dialog margin and the height of a row of tabs.
inline int DialogMargin(const UnitMetrics& m) { return m.textHeight * 7 / 16; }
inline int TabStripHeight(const UnitMetrics& m) { return m.textHeight * 30 / 16; }

struct PixelRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The window height of a definition of h units: h converted, with the 19
// units of caption it includes replaced by the real caption height.
int DefinitionWindowHeight(int heightUnits, int captionHeight, const UnitMetrics& m);
// The window of a dialog definition: its size, and (x, y in screen pixels)
// its place on a work area of W × H. Negative x centres; negative y centres
// shifted down by 20 vertical units; a window that would leave the area is
// pulled back to end at its edge.
PixelRect PlaceDefinitionWindow(int x, int y, int widthUnits, int heightUnits, int workWidth, int workHeight,
    int captionHeight, const UnitMetrics& m);

// Text alignments of the definitions.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignCentre = 6;

// A value text of a STATIC item: x and y already in pixels (a negative
// definition x or y counts from the right or bottom edge: see StaticOrigin).
struct StaticTextPlacement
{
    bool boxed = false; // drawn clipped to the box
    int boxLeft = 0;
    int boxRight = 0;
    int top = 0;
    int bottom = 0;
    int textX = 0; // where the text starts (left-aligned drawing)
};
// width: the box width in pixels (< 1: no box, the text drawn at x with the
// alignment); fontHeight: the pixel height of its font.
StaticTextPlacement PlaceStaticText(int x, int y, int width, int alignment, int textWidth, int fontHeight);
// A STATIC item's origin from its definition units: negative values are
// counted from the right and bottom edges of the client area.
void StaticOrigin(int xUnits, int yUnits, int clientWidth, int clientHeight, const UnitMetrics& m, int& x, int& y);

// The etched rule after a label (pixels): from 5 units after the text to the
// line end; none when the line end is 0 or less or does not pass the start
// by more than 5 pixels.
struct LabelRule
{
    int x1 = 0;
    int x2 = 0;
    int y = 0;
};
std::optional<LabelRule> LabelRuleAfter(
    int labelX, int labelY, int textWidth, int lineEndXUnits, int fontHeight, const UnitMetrics& m);

// ---- Tabbed sheets ----------------------------------------------------------

struct TabSheetGeometry
{
    int top = 0; // top of the row of tabs
    int pageWidth = 0;
    int pageHeight = 0;
    int windowWidth = 0; // with the frame (4 pixels a side) and the caption
    int windowHeight = 0;
    int clientWidth = 0; // inside them
    int clientHeight = 0;
    int pageOriginX = 0;
    int pageOriginY = 0;
};
TabSheetGeometry ComputeTabSheetGeometry(
    const CSKTabDlgSheet& sheet, int captionHeight, int closeButtonHeight, const UnitMetrics& m);

// The positions (in the sheet's page list) of the pages whose display
// condition holds, in page order: tab position i shows page ShownPages()[i].
std::vector<int> ShownPages(const CSKTabDlgSheet& sheet);
std::vector<int> ShownSubPages(const CSKTabDlgPage& page);
// The tab position that shows a page (a page index as the definition lookups
// give it); 0 when the page is not shown.
int TabPositionOfPage(const std::vector<int>& shown, int pageIndex);

// ---- Pictures -------------------------------------------------------------

// Image types of the picture files.
inline constexpr int kImageBMP = 0;
inline constexpr int kImageJPEG = 1;
inline constexpr int kImageGIF = 2;
inline constexpr int kImagePNG = 4;
// A drawing, scaled to the room it is given rather than stretched.
inline constexpr int kImageSVG = 5;
// The image type of a file name by its extension (any letter case); -1 for
// none of the five.
int PictureImageType(const std::string& fileName);
// The settings key of a type's folder ("BitmapPath", "JpgPath", "SvgPath", ...).
const char* PictureFolderKey(int imageType);
// The picture ID of the screen's fonts: the large one from a text height of
// 19 pixels up.
int PictureIdForTextHeight(int pictureId, int largePictureId, int textHeight);
// Where an image of w × h goes in a target of tw × th.
PixelRect PictureDrawRect(
    int targetWidth, int targetHeight, int imageWidth, int imageHeight, bool stretch, bool keepProportions);

} // namespace talvane::propscreens
