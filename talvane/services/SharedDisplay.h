// The shared fonts, the etched separator line and the window side of
// SetActiveObject.
#pragma once

#include "talvane/services/DisplayState.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

class QFont;
class QObject;
class QPainter;

// Sent to the window given to SetActiveObject when a new object became
// active (wParam as given, lParam 0).
inline constexpr unsigned kActiveObjectChangedMessage = 0x801E;

// Font styles of GetAppFont and GetAppFontHeight: the control kit's.
inline constexpr int kAppFontNormal = talvane::kFontStyleNormal;
inline constexpr int kAppFontBold = talvane::kFontStyleBold;
inline constexpr int kAppFontMessage = talvane::kFontStyleMessage;
inline constexpr int kAppFontLargeBold = talvane::kFontStyleLargeBold;
inline constexpr int kAppFontItalic = talvane::kFontStyleItalic;

// The shared font of a style, the control kit's own (the system's sans-serif
// family at 13/16 of the screen text height for normal, bold and italic,
// 16/16 for large bold; the message font is the system's message-box font).
// Null for any other style, or before the application object exists. The
// fonts live as long as the application.
const QFont* GetAppFont(int style);
// The pixel height of a style's font: 13/16 of the screen text height for
// normal, bold and italic, 10/16 for the message font, 16/16 for large bold;
// 0 for any other style.
int GetAppFontHeight(int style);
// Makes the fonts again from the screen text height (after it was measured).
void CreateAppFonts();

// Draws an etched line: (x1, y1) to (x2, y2) in the button-shadow colour, then
// the same line in the button-highlight colour one pixel to the right (a
// vertical line) or one pixel lower (otherwise). The painter's pen is kept.
void DrawEtchedLine(QPainter* painter, int x1, int y1, int x2, int y2);

// SetActiveObject that sends kActiveObjectChangedMessage to notify (when
// given) once per newly active object. A call without a window passes a null
// QObject* (a bare nullptr would also fit the notifier form).
bool SetActiveObject(int source, int type, int index, QObject* notify, quintptr wParam);
