/*
 * Builds and hands out the look shared by the program's windows: layout sizes, brushes, pens,
 * fonts and a few tool-tip and help switches. Sizes, brushes, pens, switches and warnings live in
 * one static State, while fonts and the interface mode are kept by other modules and only passed
 * through. A load measures the text, derives the sizes, makes the drawing objects and then reads
 * the switches. Size, brush and pen getters build their objects on first use if no load has run.
 * Settings pass through readInt, which replaces a non-number with the default and records a
 * warning.
 */
#include "talvane/shell/DisplayPreferences.h"

#include "talvane/services/DataStatus.h"
#include "talvane/services/DisplayState.h"

#include "common/ProgramSettings.h"
#include "common/StringFormat.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace talvane::shell {

namespace {

constexpr const char* kPreferences = "preferences";

struct State
{
    // Set once the sizes, brushes and pens exist, so that madeState() builds them at most once.
    bool made = false;
    int tabSpacingLarge = 0;
    int tabSpacingSmall = 0;
    int rowHeight = 0;
    std::array<QBrush, static_cast<std::size_t>(SharedBrushId::Count)> brushes;
    std::array<QPen, static_cast<std::size_t>(SharedPenId::Count)> pens;

    // These initial values match the defaults in readPreferences, because the switch getters read
    // them without triggering a load.
    bool showDataStatusInToolTip = true;
    bool showWizardStatusInToolTip = false;
    bool showBDLComKeyInToolTip = false;
    bool displayHelpIDs = false;
    std::string wizardHelpFile;
    std::vector<std::string> warnings;
};

State& state()
{
    // Being a function static, it is constructed at the first call, so no Qt brush or pen is
    // created during program start-up.
    static State s;
    return s;
}

// True when the text starts as a number does for the integer settings read
// (blanks, a sign, then at least one digit).
bool startsWithInteger(const std::string& text)
{
    // "  -12abc" passes because a digit follows the blanks and the sign; "", "+" and "abc" do not.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// Names the key on standard error and in the warnings list.
void warn(State& s, const char* section, const char* key, const std::string& problem, int defaultValue)
{
    std::string line = talvane::common::FormatString(
        "[%s] %s: %s; the default %d is used", section, key, problem.c_str(), defaultValue);
    std::fprintf(stderr, "Talvane settings: %s\n", line.c_str());
    // The move comes last because it gives up the text that the line above still prints.
    s.warnings.push_back(std::move(line));
}

// The integer setting, or the default when the key is missing or its value
// does not start with a number (warned). A value accepted as a number reads
// its leading integer, as every integer setting does.
int readInt(State& s, const char* section, const char* key, int defaultValue)
{
    // A key that is missing gives back this text, which no settings line can hold.
    static constexpr const char* kMissing = "\n";
    // The setting is read as text first, since an integer read alone could not tell a missing key
    // or a bad value from a genuine default. A missing key is silent; a key that is present but
    // empty fails the number test and is warned about.
    const std::string value = GetINIString(section, key, kMissing, false);
    if (value == kMissing)
        return defaultValue;
    if (!startsWithInteger(value)) {
        warn(s, section, key, "\"" + value + "\" is not a number", defaultValue);
        return defaultValue;
    }
    return GetINIInt(section, key, defaultValue);
}

// A colour component: held to 0-255 rather than wrapped into another shade.
int readComponent(State& s, const std::string& key, int defaultValue)
{
    // Only a non-number is warned about; an out-of-range number is adjusted silently, so 300 gives
    // 255 and -5 gives 0.
    return std::clamp(readInt(s, kPreferences, key.c_str(), defaultValue), 0, 255);
}

// Each component is its own key, the stem plus R, G or B, so one bad value replaces only that
// component. The three are read as function arguments, whose order C++ leaves open, so the order
// of their warnings is not fixed.
QColor readColor(State& s, const std::string& stem, int r, int g, int b)
{
    return QColor(readComponent(s, stem + "R", r), readComponent(s, stem + "G", g), readComponent(s, stem + "B", b));
}

// A line width: a negative one takes the default.
int readWidth(State& s, const char* key, int defaultValue)
{
    const int width = readInt(s, kPreferences, key, defaultValue);
    // Zero is accepted: Qt draws a pen of width 0 one pixel wide whatever the scaling.
    if (width >= 0)
        return width;
    warn(s, kPreferences, key, std::to_string(width) + " is not a line width", defaultValue);
    return defaultValue;
}

// Multiplies before dividing, as the integer quotient 7 / 16 alone would be 0. Results round down:
// a text height of 16 gives 30, 7 and 19, and a height of 13 gives 24, 5 and 15. The text metrics
// must be in place before this runs.
void computeDerivedSizes(State& s)
{
    const int textHeight = talvane::GetScreenTextMetrics().textHeight;
    s.tabSpacingLarge = textHeight * 30 / 16;
    s.tabSpacingSmall = textHeight * 7 / 16;
    s.rowHeight = textHeight * 19 / 16;
}

// Fills both arrays by enum value, so a new id needs a line here or it stays a default-constructed
// object. Palette colours are copied at this moment, and a later palette change shows only after
// another load. Reading the colours and widths can add warnings, so callers clear the list
// beforehand or afterwards.
void makeBrushesAndPens(State& s)
{
    const auto brush = [&](SharedBrushId id, QColor color) {
        s.brushes[static_cast<std::size_t>(id)] = QBrush(color, Qt::SolidPattern);
    };
    brush(SharedBrushId::White, QColor(255, 255, 255));
    brush(SharedBrushId::Black, QColor(0, 0, 0));
    brush(SharedBrushId::ButtonFace, talvane::PaletteColor(QPalette::Button));
    brush(SharedBrushId::Window, talvane::PaletteColor(QPalette::Base));
    brush(SharedBrushId::Cyan, QColor(0, 255, 255));
    brush(SharedBrushId::Yellow, QColor(255, 255, 0));
    brush(SharedBrushId::LightYellow, QColor(255, 255, 153));
    brush(SharedBrushId::LightGreen, QColor(153, 255, 153));
    brush(SharedBrushId::LightBlue, QColor(153, 204, 255));
    brush(SharedBrushId::Azure, QColor(0, 153, 255));
    brush(SharedBrushId::PaleYellow, QColor(255, 255, 204));

    const auto pen = [&](SharedPenId id, QColor color, int width) {
        s.pens[static_cast<std::size_t>(id)] = QPen(QBrush(color), width, Qt::SolidLine);
    };
    pen(SharedPenId::ButtonShadow, talvane::PaletteColor(QPalette::Dark), 1);
    pen(SharedPenId::ButtonHighlight, talvane::PaletteColor(QPalette::Light), 1);
    pen(SharedPenId::Silver, QColor(192, 192, 192), 1);
    pen(SharedPenId::Grey, QColor(128, 128, 128), 1);
    pen(SharedPenId::Blue, QColor(0, 0, 255), 1);
    pen(SharedPenId::Red, QColor(255, 0, 0), 1);
    pen(SharedPenId::Azure, QColor(0, 153, 255), 1);
    pen(SharedPenId::Lavender, QColor(204, 204, 255), 1);
    pen(SharedPenId::FootprintBackground, readColor(s, "WizBackgroundFootprintColor", 100, 160, 220), 1);
    pen(SharedPenId::ZoneBackground, readColor(s, "WizBackgroundZoneColor", 100, 180, 240), 1);
    pen(SharedPenId::ReportHeader, QColor(0, 0, 0), readWidth(s, "ReportHeaderLineThickness", 12));
    pen(SharedPenId::ReportFooter, QColor(0, 0, 0), readWidth(s, "ReportFooterLineThickness", 12));
}

void readPreferences(State& s)
{
    s.showDataStatusInToolTip = readInt(s, kPreferences, "ShowDataStatusInToolTip", 1) != 0;
    s.showWizardStatusInToolTip = readInt(s, kPreferences, "ShowWizardStatusInToolTip", 0) != 0;
    s.showBDLComKeyInToolTip = readInt(s, kPreferences, "ShowBDLComKeyInToolTip", 0) != 0;
    // This value goes to the shared display state instead of State, and EnforceInterfaceMode()
    // reads it back from there.
    SetEnforceInterfaceMode(readInt(s, kPreferences, "EnforceInterfaceMode", 1));
    s.displayHelpIDs = readInt(s, kPreferences, "DisplayHelpIDs", 0) != 0;
    s.wizardHelpFile = GetINIString("files", "WizardHelpFile", DefaultNames::kWizardHelpFile, true);
}

// Before the first load the shared objects are those of the defaults.
State& madeState()
{
    State& s = state();
    if (!s.made) {
        computeDerivedSizes(s);
        makeBrushesAndPens(s);
        // Drops what making the pens has just recorded, because the list reports only on loads;
        // the lines have already gone to standard error.
        s.warnings.clear();
        s.made = true;
    }
    return s;
}

} // namespace

// The qualified name is needed: an unqualified call would find this function itself and recurse
// without end.
void MeasureScreenText(const QFont& font) { talvane::MeasureScreenText(font); }

void LoadDisplayPreferences(QWidget* frame)
{
    State& s = state();
    // Cleared before anything is read, so that the list covers the pens' settings as well as the
    // switches.
    s.warnings.clear();
    // Metrics already recorded are kept, even if the frame has another font. With no frame, the
    // application's font is measured.
    if (!talvane::HasRecordedScreenTextMetrics())
        MeasureScreenText(frame ? frame->font() : QApplication::font());
    computeDerivedSizes(s);
    makeBrushesAndPens(s);
    // Set here so that a later getter does not build everything again and clear this load's
    // warnings.
    s.made = true;
    talvane::CreateSharedFonts();
    LoadTextColors();
    // The 3-D geometry view's default settings join here with that view;
    // until then nothing reads them.
    readPreferences(s);
}

int TabDialogSpacingLarge() { return madeState().tabSpacingLarge; }
int TabDialogSpacingSmall() { return madeState().tabSpacingSmall; }
int RowHeight() { return madeState().rowHeight; }
int RowHeightWithMargin() { return madeState().rowHeight + 4; }

QBrush SharedBrush(SharedBrushId id)
{
    const auto index = static_cast<std::size_t>(id);
    // An id outside the array, such as Count, gives an empty brush that paints nothing.
    return index < madeState().brushes.size() ? madeState().brushes[index] : QBrush();
}

QPen SharedPen(SharedPenId id)
{
    const auto index = static_cast<std::size_t>(id);
    // An id outside the array gives Qt's default pen, a solid black one.
    return index < madeState().pens.size() ? madeState().pens[index] : QPen();
}

QFont SharedFont(SharedFontId id)
{
    // Fonts are fetched at each call and not held in State. Count and values outside the enum fall
    // through to the default font.
    switch (id) {
    case SharedFontId::Normal:
        return talvane::GetAppFont(talvane::kFontStyleNormal);
    case SharedFontId::Bold:
        return talvane::GetAppFont(talvane::kFontStyleBold);
    case SharedFontId::LargeBold:
        return talvane::GetAppFont(talvane::kFontStyleLargeBold);
    case SharedFontId::Italic:
        return talvane::GetAppFont(talvane::kFontStyleItalic);
    case SharedFontId::Message:
        return talvane::GetAppFont(talvane::kFontStyleMessage);
    case SharedFontId::Count:
        break;
    }
    return QFont();
}

bool ShowDataStatusInToolTip() { return state().showDataStatusInToolTip; }
bool ShowWizardStatusInToolTip() { return state().showWizardStatusInToolTip; }
bool ShowBDLComKeyInToolTip() { return state().showBDLComKeyInToolTip; }
bool EnforceInterfaceMode() { return GetEnforceInterfaceMode() != 0; }
bool DisplayHelpIDs() { return state().displayHelpIDs; }

// Reads the setting itself when no load has filled it yet. The reference is to the shared string,
// so a later load changes what it shows.
const std::string& WizardHelpFile()
{
    State& s = state();
    if (s.wizardHelpFile.empty())
        s.wizardHelpFile = GetINIString("files", "WizardHelpFile", DefaultNames::kWizardHelpFile, true);
    return s.wizardHelpFile;
}

const std::vector<std::string>& DisplayPreferenceWarnings() { return state().warnings; }

} // namespace talvane::shell
