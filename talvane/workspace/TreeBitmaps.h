#pragma once
// The project tree's pictures: 144 images of 16 x 16 pixels on white (the
// mask colour), registered as bitmap resources 146 to 289 so that image n is
// bitmap 146 + n. Even images are a component type's normal picture, the
// odd image after each its picture when selected. They are drawn once (no
// image files to ship or lose).

#include <QIcon>
#include <QImage>

namespace talvane::workspace {

inline constexpr int kFirstTreeBitmapID = 146;
inline constexpr int kTreeImageCount = 144;
inline constexpr int kLastTreeBitmapID = kFirstTreeBitmapID + kTreeImageCount - 1;
inline constexpr int kTreeImageSize = 16;
inline constexpr QRgb kTreeImageMaskColour = 0xFFFFFFFF;

// Registers the 144 pictures; later calls draw nothing again. Returns the
// number registered.
int RegisterTreeBitmaps();

// Image n with the mask colour made transparent; null outside 0 to 143.
QImage TreeImage(int index);
// Image index as an icon: its normal picture, and its selected picture (the
// next image) for the selected state.
QIcon TreeIcon(int index);

} // namespace talvane::workspace
