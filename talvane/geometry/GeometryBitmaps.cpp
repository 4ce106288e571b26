/*
 * Paints the plan's small pictures pixel by pixel or with a QPainter, and registers them as bitmap
 * resources under fixed numbers. The selector functions turn a command, selection state and
 * background into one of those numbers, and GeometryBitmap turns a number into the picture.
 * Registration happens at the first load if nobody asked for it earlier, with one file-level flag
 * remembering that it was done. The numbers used at registration and those returned by the
 * selectors are written out separately and must be changed together.
 */
#include "talvane/geometry/GeometryBitmaps.h"

#include "talvane/geometry/GeoData.h"
#include "talvane/uikit/BitmapResources.h"

#include <QPainter>

#include <array>
#include <utility>

namespace talvane::geometry {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kMagenta(255, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kCyan(0, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

// Dots sit on every second row, shifted by 4 columns each time; the row after (5, 7) is (1, 1) of
// the next tile, so the pattern repeats without a seam.
constexpr std::array<std::pair<int, int>, 4> kFourDots{{{1, 1}, {5, 3}, {1, 5}, {5, 7}}};
// Twice as dense: dots 4 apart on the even rows, shifted by 2 on every other one.
constexpr std::array<std::pair<int, int>, 8> kEightDots{
    {{0, 0}, {4, 0}, {2, 2}, {6, 2}, {0, 4}, {4, 4}, {2, 6}, {6, 6}}};

QImage tile(const QColor& ground)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

template <size_t N>
QImage dotted(const QColor& ground, const QColor& dot, const std::array<std::pair<int, int>, N>& dots)
{
    QImage image = tile(ground);
    for (const auto& [x, y] : dots)
        image.setPixelColor(x, y, dot);
    return image;
}

// A yellow checkerboard over the ground colour with two dots.
QImage daylit(const QColor& ground, const QColor& dot1, const QColor& dot2)
{
    QImage image = tile(ground);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x / 2 + y / 2) % 2 == 0)
                image.setPixelColor(x, y, kYellow);
    // Both dots fall on ground squares, not yellow ones: (3, 1) gives 1 + 0 = 1 and (7, 5) gives 3
    // + 2 = 5, both odd.
    image.setPixelColor(3, 1, dot1);
    image.setPixelColor(7, 5, dot2);
    return image;
}

// A 5 x 5 disc: core, ring, corners in the background colour.
QImage marker(const QColor& core, const QColor& ring, const QColor& corner)
{
    QImage image(5, 5, QImage::Format_RGB32);
    // The order matters, as later steps paint over the ring: first the four corners, then a
    // plus-shaped core of five pixels. Pixels such as (1, 1) keep the ring colour.
    image.fill(ring);
    for (const auto& [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}})
        image.setPixelColor(x, y, corner);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            if (x == 2 || y == 2)
                image.setPixelColor(x, y, core);
    return image;
}

// A 16 x 16 menu icon: a plan glyph in the component's colours.
QImage menuIcon(int command)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kLightGrey);
    QPainter p(&image);
    p.setPen(kBlack);
    // A command without a case gives a plain light grey square.
    switch (command) {
    case kCmdExteriorWall:
        p.fillRect(1, 6, 14, 4, kGrey);
        // With a one-pixel pen drawRect covers one pixel more than its width and height, so 13 x 3
        // outlines the 14 x 4 fill exactly.
        p.drawRect(1, 6, 13, 3);
        break;
    case kCmdWindow:
        p.fillRect(1, 6, 14, 4, kGrey);
        p.fillRect(4, 5, 8, 6, QColor(12, 12, 200));
        break;
    case kCmdFloor:
        p.fillRect(1, 1, 14, 14, kWhite);
        p.drawRect(1, 1, 13, 13);
        p.drawLine(1, 8, 14, 8);
        break;
    case kCmdSpace:
        p.fillRect(2, 2, 12, 12, kCyan);
        p.drawRect(2, 2, 11, 11);
        break;
    case kCmdBuildingShade:
        p.fillRect(1, 3, 14, 10, QColor(96, 96, 96));
        break;
    case kCmdFixedShade:
        p.fillRect(3, 1, 10, 14, QColor(160, 120, 64));
        break;
    case kCmdInteriorWall:
        p.fillRect(7, 1, 2, 14, kGrey);
        break;
    case kCmdUndergroundWall:
        p.fillRect(1, 9, 14, 6, QColor(128, 96, 64));
        p.fillRect(1, 6, 14, 3, kGrey);
        break;
    case kCmdDoor:
        p.fillRect(1, 6, 14, 4, kGrey);
        p.fillRect(5, 4, 6, 8, QColor(128, 12, 128));
        break;
    }
    return image;
}

// The place in this list fixes the icon's number: kCmdSpace at index 3 gets 397 + 3 = 400.
// Reordering renumbers the icons, and the loops over the list count to 9.
constexpr int kMenuIconCommands[] = {kCmdExteriorWall, kCmdWindow, kCmdFloor, kCmdSpace, kCmdBuildingShade,
    kCmdFixedShade, kCmdInteriorWall, kCmdUndergroundWall, kCmdDoor};

// Checked only by LoadGeometryBitmaps; a direct call of RegisterGeometryBitmaps draws and
// registers everything again.
bool registered = false;

} // namespace

int RegisterGeometryBitmaps()
{
    int n = 0;
    auto add = [&n](int id, const QImage& image) {
        RegisterBitmapResource(id, image);
        ++n;
    };
    for (int i = 0; i < 9; ++i)
        add(kFirstMenuIconID + i, menuIcon(kMenuIconCommands[i]));
    add(409, dotted(kWhite, kGrey, kFourDots));
    add(410, dotted(kBlack, kLightGrey, kFourDots));
    add(411, dotted(kGrey, kWhite, kEightDots));
    add(412, dotted(kBlack, kTeal, kEightDots));
    add(413, dotted(kLightGrey, kMagenta, kEightDots));
    add(414, dotted(kWhite, kLightGrey, kEightDots));
    add(415, dotted(kGrey, kWhite, kEightDots));
    add(416, dotted(kBlack, kCyan, kEightDots));
    add(417, dotted(kLightGrey, kMagenta, kEightDots));
    // The corner colour matches the background the marker is chosen for: white for 419 and 420,
    // black for 421 and 422.
    add(418, dotted(kWhite, kBlue, kEightDots));
    add(419, marker(kRed, kYellow, kWhite));
    add(420, marker(kRed, kYellow, kWhite));
    add(421, marker(kRed, kYellow, kBlack));
    add(422, marker(kYellow, kRed, kBlack));
    add(655, daylit(kGrey, kWhite, kWhite));
    add(656, daylit(kBlack, kCyan, kCyan));
    add(657, daylit(kLightGrey, kMagenta, kMagenta));
    add(658, daylit(kWhite, kBlue, kCyan));
    registered = true;
    // 27 in all: 9 icons, 10 fills, 4 markers and 4 daylit patterns.
    return n;
}

bool LoadGeometryBitmaps()
{
    if (!registered)
        RegisterGeometryBitmaps();
    return true;
}

int MenuBitmapIDByKind(int command)
{
    for (int i = 0; i < 9; ++i)
        if (kMenuIconCommands[i] == command)
            return kFirstMenuIconID + i;
    return 0;
}

int FillPatternBitmapID(int command, bool selected, int kindBit, int background)
{
    const bool white = background != 0;
    // Floors ignore both selection and kindBit.
    if (command == kCmdFloor)
        return white ? kFloorFillWhiteID : kFloorFillBlackID;
    if (command != kCmdSpace)
        return 0;
    // An exact comparison, so kindBit must be a single kind, not a mask; conditioned and
    // unconditioned spaces share the other patterns.
    const bool plenum = kindBit == kKindPlenum;
    if (selected)
        return plenum ? (white ? 413 : 411) : (white ? 417 : 415);
    // An unselected conditioned space on white gets 418, blue dots on white.
    return plenum ? (white ? 414 : 412) : (white ? 418 : 416);
}

int DaylitAreaPatternBitmapID(bool selected, int background)
{
    return background != 0 ? (selected ? 657 : 658) : (selected ? 655 : 656);
}

int ReferencePointMarkerID(bool selected, int background)
{
    return selected ? (background != 0 ? 420 : 421) : (background != 0 ? 419 : 422);
}

QImage GeometryBitmap(int id)
{
    // Makes a lookup work even before any explicit registration.
    LoadGeometryBitmaps();
    return LoadBitmapResource(id);
}

}
