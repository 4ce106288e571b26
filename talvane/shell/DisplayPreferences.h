// The display preferences read when the main frame is created, the sizes
// derived from the screen text metrics, and the brushes, pens and fonts the
// windows share.
//
// Layouts scale by text height / 16 and character width / 7 (the control
// kit's ScreenMetrics holds the measured values). The preferences come from
// section preferences of the program's settings; a value that is not a
// number takes the preference's default, and the key is named in the
// settings warnings.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>

#include <string>
#include <vector>

class QWidget;

namespace talvane::shell {

// The shared brushes, in the order they are made.
enum class SharedBrushId {
    White, // (255, 255, 255): 2-D and diagram views
    Black, // (0, 0, 0): 2-D and diagram views
    ButtonFace, // the system's button-face colour: dialogs and controls
    Window, // the system's window colour: dialogs and controls
    Cyan, // (0, 255, 255): wizard footprint views
    Yellow, // (255, 255, 0): wizard footprint views
    LightYellow, // (255, 255, 153): property controls, diagrams
    LightGreen, // (153, 255, 153): property controls, diagrams
    LightBlue, // (153, 204, 255): diagrams
    Azure, // (0, 153, 255): wizard action window
    PaleYellow, // (255, 255, 204): wizard action window
    Count
};

// The shared pens (solid), in the order they are made.
enum class SharedPenId {
    ButtonShadow, // width 1, the system's button-shadow colour: etched lines
    ButtonHighlight, // width 1, the system's button-highlight colour: etched lines
    Silver, // width 1, (192, 192, 192): diagrams, wizard action window
    Grey, // width 1, (128, 128, 128): wizard footprint views
    Blue, // width 1, (0, 0, 255): wizard footprint views
    Red, // width 1, (255, 0, 0): wizard footprint views, wizard action window
    Azure, // width 1, (0, 153, 255): wizard action window
    Lavender, // width 1, (204, 204, 255): wizard action window
    FootprintBackground, // width 1, preferences WizBackgroundFootprintColorR, G, B (100, 160, 220)
    ZoneBackground, // width 1, preferences WizBackgroundZoneColorR, G, B (100, 180, 240)
    ReportHeader, // black, width ReportHeaderLineThickness (12): report pages
    ReportFooter, // black, width ReportFooterLineThickness (12): report pages
    Count
};

// The shared fonts: the control kit's fonts of these styles.
enum class SharedFontId {
    Normal, // 13/16 of the text height
    Bold, // 13/16 of the text height, bold
    LargeBold, // 16/16 of the text height, bold
    Italic, // 13/16 of the text height, italic
    Message, // the system's message-box font
    Count
};

// Records the text height and average character width of the font (the
// font the main window draws its text with).
void MeasureScreenText(const QFont& font);

// Run when the main frame is created, in this order: measures the screen
// text with the frame's font when no metrics were recorded yet; computes the
// derived sizes; makes the brushes and pens; makes the fonts; loads the data
// status text colours; reads the preferences. Another call makes everything
// again from the settings and metrics then in force (nothing else changes).
void LoadDisplayPreferences(QWidget* frame);

// ---- Derived sizes (from the text height at the last load) ----
// The wider spacing of tabbed dialogs: 30/16 of the text height.
int TabDialogSpacingLarge();
// The narrower spacing of tabbed dialogs: 7/16 of the text height.
int TabDialogSpacingSmall();
// A row of lists and property controls: 19/16 of the text height.
int RowHeight();
// A row with its margins: RowHeight() + 4.
int RowHeightWithMargin();

// ---- Shared brushes, pens and fonts (as made at the last load; before the
// first load, as a load would make them) ----
QBrush SharedBrush(SharedBrushId id);
QPen SharedPen(SharedPenId id);
QFont SharedFont(SharedFontId id);

// ---- Preferences ----
// Tool tips of data controls show the value's data status (default 1).
bool ShowDataStatusInToolTip();
// Tool tips of wizard controls show the wizard data status (default 0).
bool ShowWizardStatusInToolTip();
// Tool tips show the BDL command and keyword (default 0).
bool ShowBDLComKeyInToolTip();
// Detailed edits are refused while the project is in wizard mode (default
// 1); the shared display state reads the same value.
bool EnforceInterfaceMode();
// Help topics show their numbers (default 0).
bool DisplayHelpIDs();
// The help file of the wizard screens: [files] WizardHelpFile, default
// "Tlv_Wiz.hlp", completed with the program directory.
const std::string& WizardHelpFile();

// One line for each setting the last load found of the wrong kind and
// replaced with its default ("[section] key: ..."). Each is also written to
// the program's standard error when found.
const std::vector<std::string>& DisplayPreferenceWarnings();

} // namespace talvane::shell
