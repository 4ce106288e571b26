/*
 * Turns screen-definition units into pixel positions and sizes, and picks the tabs and picture
 * settings that go with them. The functions keep no state between calls: the results follow from
 * the arguments, except that the two page lists also depend on the display conditions as they
 * stand at the call. Text metrics must be the same throughout one layout, since sizes and offsets
 * are scaled by them separately and then added. A list from ShownPages or ShownSubPages is what
 * TabPositionOfPage searches to turn a page index into a tab position.
 */
#include "talvane/propscreens/ScreenLayout.h"

#include "formbook/Records.h"
#include "talvane/services/BDLValueOps.h"

#include <algorithm>
#include <cctype>

namespace talvane::propscreens {

int DefinitionWindowHeight(int heightUnits, int captionHeight, const UnitMetrics& m)
{
    // The 1.19 text heights are the 19 caption units at a text height of 16 (19.04 pixels). The
    // cast below cuts towards zero: a caption of 23 gives 4.45, so 4 pixels are added, and one of
    // 18 gives -0.55, so nothing changes.
    const double correction = captionHeight - 1.19 * m.textHeight + 0.49;
    return UnitsToY(heightUnits, m) + static_cast<int>(correction);
}

PixelRect PlaceDefinitionWindow(int x, int y, int widthUnits, int heightUnits, int workWidth, int workHeight,
    int captionHeight, const UnitMetrics& m)
{
    PixelRect r;
    r.width = UnitsToX(widthUnits, m);
    r.height = DefinitionWindowHeight(heightUnits, captionHeight, m);
    // The shift also extends the lower limit: with a text height of 16 and a work height of 1000,
    // a window may end at 1020. A window larger than the area gets a negative left or top when
    // pulled back.
    const int shift = 20 * m.textHeight / 16;
    if (x < 0)
        r.left = workWidth / 2 - r.width / 2;
    else
        r.left = x + r.width > workWidth ? workWidth - r.width : x;
    if (y < 0)
        r.top = workHeight / 2 + shift - r.height / 2;
    else
        r.top = y + r.height > workHeight + shift ? workHeight + shift - r.height : y;
    return r;
}

StaticTextPlacement PlaceStaticText(int x, int y, int width, int alignment, int textWidth, int fontHeight)
{
    StaticTextPlacement p;
    p.top = y;
    p.bottom = y + fontHeight * 3 / 2;
    if (width < 1) {
        p.boxed = false;
        p.textX = alignment == kAlignCentre ? x - textWidth / 2 : alignment == kAlignRight ? x - textWidth : x;
        p.boxLeft = p.textX;
        p.boxRight = p.textX + textWidth;
        return p;
    }
    p.boxed = true;
    p.boxLeft = alignment == kAlignCentre ? x - width / 2 : alignment == kAlignRight ? x - width : x;
    p.boxRight = p.boxLeft + width;
    // Text too wide for its box starts at the left edge whatever the alignment, so that clipping
    // cuts its end. Centred at x 100 in a width of 60, the box starts at 70; text of 40 starts at
    // 80, text of 80 at 70 instead of 60.
    if (textWidth > width)
        p.textX = p.boxLeft;
    else
        p.textX = alignment == kAlignCentre ? x - textWidth / 2 : alignment == kAlignRight ? x - textWidth : x;
    return p;
}

void StaticOrigin(int xUnits, int yUnits, int clientWidth, int clientHeight, const UnitMetrics& m, int& x, int& y)
{
    x = UnitsToX(xUnits, m);
    y = UnitsToY(yUnits, m);
    // The sign is tested after conversion: -70 units at a character width of 7 in a client width
    // of 400 give 330.
    if (x < 0)
        x += clientWidth;
    if (y < 0)
        y += clientHeight;
}

std::optional<LabelRule> LabelRuleAfter(
    int labelX, int labelY, int textWidth, int lineEndXUnits, int fontHeight, const UnitMetrics& m)
{
    if (lineEndXUnits <= 0)
        return std::nullopt;
    LabelRule rule;
    rule.x1 = labelX + textWidth + 5 * m.charWidth / 7;
    rule.x2 = UnitsToX(lineEndXUnits, m);
    // With a label at 10, a text width of 50 and a character width of 7, the rule starts at 65; an
    // end at 70 gives none, 71 gives one.
    if (rule.x2 - rule.x1 <= 5)
        return std::nullopt;
    rule.y = labelY + fontHeight * 7 / 13;
    return rule;
}

TabSheetGeometry ComputeTabSheetGeometry(
    const CSKTabDlgSheet& sheet, int captionHeight, int closeButtonHeight, const UnitMetrics& m)
{
    TabSheetGeometry g;
    const int margin = DialogMargin(m);
    g.top = margin;
    if (sheet.headerHeight > 0)
        g.top += UnitsToY(sheet.headerHeight + 10, m);
    g.pageWidth = UnitsToX(sheet.width, m);
    // The header comes out of the page height, so the client height is the same with or without
    // one. At a text height of 16, a sheet of 300 with a header of 40 has its top at 57 and a page
    // height of 250.
    g.pageHeight = UnitsToY(sheet.height, m) - g.top + margin;
    g.clientWidth = g.pageWidth + 2 * margin;
    g.clientHeight = 2 * margin + g.pageHeight + g.top + closeButtonHeight;
    g.windowWidth = g.clientWidth + 8;
    g.windowHeight = captionHeight + g.clientHeight + 8;
    g.pageOriginX = margin;
    // The row of tabs lies within the page height, so controls start below it without the window
    // growing.
    g.pageOriginY = g.top + TabStripHeight(m);
    return g;
}

std::vector<int> ShownPages(const CSKTabDlgSheet& sheet)
{
    std::vector<int> shown;
    for (int i = 0; i < sheet.pages.GetSize(); ++i)
        if (TestRulesetCondition(sheet.pages.GetAt(i).displayCondition))
            shown.push_back(i);
    return shown;
}

std::vector<int> ShownSubPages(const CSKTabDlgPage& page)
{
    std::vector<int> shown;
    for (int i = 0; i < page.subPages.GetSize(); ++i)
        if (TestRulesetCondition(page.subPages.GetAt(i).displayCondition))
            shown.push_back(i);
    return shown;
}

int TabPositionOfPage(const std::vector<int>& shown, int pageIndex)
{
    // Pages 0, 2 and 3 shown put page 3 at position 2. A result of 0 can also mean an unlisted
    // page or an empty list.
    const auto it = std::find(shown.begin(), shown.end(), pageIndex);
    return it == shown.end() ? 0 : static_cast<int>(it - shown.begin());
}

int PictureImageType(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    // A name whose only dot comes first, such as ".png", counts as having no extension.
    if (dot == std::string::npos || dot == 0)
        return -1;
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Extensions are compared in lower case.
    if (ext == "jpg" || ext == "jpeg")
        return kImageJPEG;
    if (ext == "gif")
        return kImageGIF;
    if (ext == "png")
        return kImagePNG;
    if (ext == "bmp")
        return kImageBMP;
    if (ext == "svg")
        return kImageSVG;
    return -1;
}

const char* PictureFolderKey(int imageType)
{
    switch (imageType) {
    case kImageJPEG:
        return "JpgPath";
    case kImageGIF:
        return "GifPath";
    case kImagePNG:
        return "PngPath";
    case kImageSVG:
        return "SvgPath";
    // Bitmaps and the unknown type -1 share this folder.
    default:
        return "BitmapPath";
    }
}

int PictureIdForTextHeight(int pictureId, int largePictureId, int textHeight)
{
    return textHeight < 19 ? pictureId : largePictureId;
}

PixelRect PictureDrawRect(
    int targetWidth, int targetHeight, int imageWidth, int imageHeight, bool stretch, bool keepProportions)
{
    PixelRect r;
    // An image without size yields an empty rectangle and keeps the divisions below from dividing
    // by zero.
    if (imageWidth <= 0 || imageHeight <= 0)
        return r;
    if (!stretch) {
        // An image larger than the target gets negative offsets, so its middle stays centred.
        r = {(targetWidth - imageWidth) / 2, (targetHeight - imageHeight) / 2, imageWidth, imageHeight};
    } else if (!keepProportions) {
        // The smaller of the two scales decides: a 50 × 50 image in 200 × 100 fills the height and
        // is 100 wide, starting at 50.
        r = {0, 0, targetWidth, targetHeight};
    } else if (static_cast<double>(targetWidth) / imageWidth >= static_cast<double>(targetHeight) / imageHeight) {
        const int w = static_cast<int>(static_cast<double>(targetHeight) * imageWidth / imageHeight);
        r = {(targetWidth - w) / 2, 0, w, targetHeight};
    } else {
        const int h = static_cast<int>(static_cast<double>(targetWidth) * imageHeight / imageWidth);
        r = {0, (targetHeight - h) / 2, targetWidth, h};
    }
    return r;
}

} // namespace talvane::propscreens
