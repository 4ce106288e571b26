#pragma once
// The program-wide text metrics that layouts given in design units (for a
// character cell of 7 × 16 pixels) are scaled by, and the shared fonts by
// style. Recorded from the main window's font at start-up; until then taken
// from the application font.

#include <QFont>

namespace talvane {

struct ScreenTextMetrics
{
    int averageCharWidth = 7;
    int textHeight = 16;
};

// The recorded metrics (from the application font when none were recorded).
ScreenTextMetrics GetScreenTextMetrics();
// Records the metrics with the application object (none before there is
// one); tests set fixed ones.
void SetScreenTextMetrics(const ScreenTextMetrics& metrics);
// Records the height and average character width of the font.
void MeasureScreenText(const QFont& font);
// True once metrics were recorded (measured or set).
bool HasRecordedScreenTextMetrics();
// Forgets the recorded metrics, so they come from the application font again.
void ResetScreenTextMetrics();

// A horizontal design value x × width / 7, a vertical one y × height / 16
// (integer arithmetic, truncating).
int ScaleX(int x);
int ScaleY(int y);

// Font styles of the shared application fonts.
inline constexpr int kFontStyleNormal = 1;
inline constexpr int kFontStyleBold = 2;
inline constexpr int kFontStyleMessage = 4;
inline constexpr int kFontStyleLargeBold = 8;
inline constexpr int kFontStyleItalic = 2048;

// The pixel height of a style's shared font: 13/16 of the text height for
// normal, bold and italic, 16/16 for large bold, 10/16 for the message font;
// 0 for any other style.
int GetAppFontHeight(int style);
// The shared font of a style: the system's sans-serif family at its pixel
// height (normal and italic regular, bold and large bold bold); the message
// font is the system's message-box font. Null for any other style, or before
// the application object exists. The fonts live as long as the application
// and are made at the first call from the text metrics then in force.
const QFont* GetSharedFont(int style);
// Makes the shared fonts again from the text metrics now in force (after
// they were measured).
void CreateSharedFonts();
// The shared font of a style by value: the normal font for a style without a
// font of its own, the application font before there is an application.
QFont GetAppFont(int style);

}
