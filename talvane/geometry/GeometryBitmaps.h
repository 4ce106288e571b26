// The pictures of the plan: context-menu icons by command type, fill
// patterns of floors and spaces, daylighting reference-point markers and
// daylit-area patterns, registered among the program's bitmap resources by
// number (uikit/BitmapResources.h) once at start-up.
#pragma once

#include <QImage>

namespace talvane::geometry {

inline constexpr int kFirstMenuIconID = 397; // 397-405, 16 x 16
inline constexpr int kFloorFillWhiteID = 409; // 8 x 8
inline constexpr int kFloorFillBlackID = 410;
inline constexpr int kFirstSpaceFillID = 411; // 411-418, 8 x 8
inline constexpr int kFirstMarkerID = 419; // 419-422, 5 x 5
inline constexpr int kFirstDaylitFillID = 655; // 655-658, 8 x 8

// Draws and registers every picture; the number registered.
int RegisterGeometryBitmaps();
// Registers the pictures when they are not registered yet; true.
bool LoadGeometryBitmaps();

// The menu icon of a command type; 0 when it has none.
int MenuBitmapIDByKind(int command);
// The fill pattern of a floor (41) or space (8); 0 for other commands.
int FillPatternBitmapID(int command, bool selected, int kindBit, int background);
int DaylitAreaPatternBitmapID(bool selected, int background);
int ReferencePointMarkerID(bool selected, int background);

// The registered picture of the number (null when none).
QImage GeometryBitmap(int id);

}
