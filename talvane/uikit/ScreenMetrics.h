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
// Forgets the recorded metrics, so they come from the application font again.
void ResetScreenTextMetrics();

// A horizontal design value x × width / 7, a vertical one y × height / 16
// (integer arithmetic, truncating).
int ScaleX(int x);
int ScaleY(int y);

// Font styles of the shared application fonts.
inline constexpr int kFontStyleNormal = 1;
inline constexpr int kFontStyleBold = 2;

// The application font in a style (bold for kFontStyleBold).
QFont GetAppFont(int style);

}
