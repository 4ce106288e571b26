// Display preferences, derived sizes and the shared brushes, pens and fonts,
// on the offscreen platform with settings files of the test's own.
#include "talvane/shell/DisplayPreferences.h"

#include "talvane/services/DataStatus.h"
#include "talvane/services/DisplayState.h"

#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>
#include <QtTest>

#include <string>

using namespace talvane::shell;
using talvane::testing::TempDir;

// Checks that loading the display preferences fills the shared sizes, fonts, brushes, pens, flags
// and text colours. The tests mostly go through load(), which writes a settings file, points the
// program path at it, pins the screen text metrics and then loads with a short-lived frame. The
// results are read back through free functions, since they are state of the whole process. For
// that reason cleanup() runs after each test and returns to the defaults.
class DisplayPreferencesTest : public QObject
{
    Q_OBJECT
private:
    TempDir m_dir;

    // Loads the preferences with this settings text and pinned metrics.
    void load(const std::string& settings, talvane::ScreenTextMetrics metrics = {7, 16})
    {
        m_dir.write("talvane.INI", settings);
        talvane::common::OverrideProgramPath(m_dir.path() / "talvane");
        // Pinned before the load, because loading measures the frame's font when no metrics are
        // recorded, and the expected sizes would then depend on the machine's fonts.
        talvane::SetScreenTextMetrics(metrics);
        // The frame is gone when this function returns, so what the tests read afterwards must not
        // depend on it.
        QWidget frame;
        LoadDisplayPreferences(&frame);
    }

private slots:
    // Qt Test calls this slot after each test function. The empty settings are loaded first,
    // because load() itself sets the override and the metrics that the next two calls remove.
    void cleanup()
    {
        load("");
        talvane::common::OverrideProgramPath({});
        talvane::ResetScreenTextMetrics();
    }

    void sizesAndFontsFollowTheTextHeight()
    {
        // The expected sizes are fractions of the text height rounded down. For height 20 the
        // small font is 20 * 13 / 16 = 16, the row 20 * 19 / 16 = 23 and the wide spacing 20 * 30
        // / 16 = 37. Heights 20 and 13 leave remainders, so rounding to nearest would fail.
        const struct
        {
            int textHeight;
            int small, large, bold, message, row, wideSpacing, narrowSpacing;
        } cases[] = {
            {16, 13, 16, 13, 10, 19, 30, 7},
            {20, 16, 20, 16, 12, 23, 37, 8},
            {13, 10, 13, 10, 8, 15, 24, 5},
        };
        for (const auto& c : cases) {
            load("", {7, c.textHeight});
            QCOMPARE(talvane::GetAppFontHeight(talvane::kFontStyleNormal), c.small);
            QCOMPARE(talvane::GetAppFontHeight(talvane::kFontStyleLargeBold), c.large);
            QCOMPARE(talvane::GetAppFontHeight(talvane::kFontStyleMessage), c.message);
            // pixelSize() gives -1 for a font sized in points, so these lines also require the
            // shared fonts to be sized in pixels.
            QCOMPARE(SharedFont(SharedFontId::Normal).pixelSize(), c.small);
            QCOMPARE(SharedFont(SharedFontId::Bold).pixelSize(), c.bold);
            QCOMPARE(SharedFont(SharedFontId::Italic).pixelSize(), c.small);
            QCOMPARE(SharedFont(SharedFontId::LargeBold).pixelSize(), c.large);
            QCOMPARE(RowHeight(), c.row);
            QCOMPARE(RowHeightWithMargin(), c.row + 4);
            QCOMPARE(TabDialogSpacingLarge(), c.wideSpacing);
            QCOMPARE(TabDialogSpacingSmall(), c.narrowSpacing);
        }
        // Weight and slant do not depend on the height, so one look after the last case is enough.
        QVERIFY(!SharedFont(SharedFontId::Normal).bold() && !SharedFont(SharedFontId::Normal).italic());
        QVERIFY(SharedFont(SharedFontId::Bold).bold() && SharedFont(SharedFontId::LargeBold).bold());
        QVERIFY(SharedFont(SharedFontId::Italic).italic() && !SharedFont(SharedFontId::Italic).bold());
        // This font is the application's own for message boxes, not one scaled from the text
        // height like the others.
        QCOMPARE(SharedFont(SharedFontId::Message), QApplication::font("QMessageBox"));
        // The control kit hands out the same fonts.
        QCOMPARE(talvane::GetAppFont(talvane::kFontStyleBold), SharedFont(SharedFontId::Bold));
    }

    void textIsMeasuredOnlyWhenNoMetricsWereRecorded()
    {
        // load() cannot be used in this test, since it pins metrics and so prevents the measuring.
        talvane::ResetScreenTextMetrics();
        QWidget frame;
        QFont font = frame.font();
        // An explicit pixel size makes the frame's font differ from the pinned 16-high metrics of
        // the other tests.
        font.setPixelSize(24);
        frame.setFont(font);
        m_dir.write("talvane.INI", "");
        talvane::common::OverrideProgramPath(m_dir.path() / "talvane");
        LoadDisplayPreferences(&frame);
        const QFontMetrics metrics(font);
        QCOMPARE(talvane::GetScreenTextMetrics().textHeight, metrics.height());
        QCOMPARE(talvane::GetScreenTextMetrics().averageCharWidth, metrics.averageCharWidth());
        QCOMPARE(RowHeight(), metrics.height() * 19 / 16);
        // Measured once: a second creation keeps the metrics.
        font.setPixelSize(8);
        frame.setFont(font);
        LoadDisplayPreferences(&frame);
        QCOMPARE(talvane::GetScreenTextMetrics().textHeight, metrics.height());
    }

    void preferencesAreReadWithTheirDefaults()
    {
        const struct
        {
            const char* settings;
            bool dataStatus, wizardStatus, comKey, enforce, helpIDs;
            // Counts the keys whose value could not be used; a key that is absent gives no
            // warning.
            int warnings;
        } cases[] = {
            // No settings: every default.
            {"", true, false, false, true, false, 0},
            {"[preferences]\nShowDataStatusInToolTip=0\nShowWizardStatusInToolTip=1\nShowBDLComKeyInToolTip=1\n"
             "EnforceInterfaceMode=0\nDisplayHelpIDs=1\n",
                false, true, true, false, true, 0},
            // Leading digits count, as for every integer setting; keys are
            // found whatever their case.
            {"[Preferences]\nshowdatastatusintooltip= 0 (off)\nDisplayHelpIDs=2x\n", false, false, false, true, true,
                0},
            // Not a number, or nothing: the default, and the key is named.
            {"[preferences]\nShowDataStatusInToolTip=off\nEnforceInterfaceMode=\nDisplayHelpIDs=yes\n", true, false,
                false, true, false, 3},
        };
        for (const auto& c : cases) {
            load(c.settings);
            QCOMPARE(ShowDataStatusInToolTip(), c.dataStatus);
            QCOMPARE(ShowWizardStatusInToolTip(), c.wizardStatus);
            QCOMPARE(ShowBDLComKeyInToolTip(), c.comKey);
            QCOMPARE(EnforceInterfaceMode(), c.enforce);
            // The preference must also reach the display state service, which keeps the mode as a
            // number for its own check of detailed edits.
            QCOMPARE(GetEnforceInterfaceMode() != 0, c.enforce);
            QCOMPARE(DisplayHelpIDs(), c.helpIDs);
            QCOMPARE(int(DisplayPreferenceWarnings().size()), c.warnings);
        }
        // The list still belongs to the last case, with its three warnings in the order of the
        // keys. It is read before the next load, which may change what this reference shows.
        const auto& warnings = DisplayPreferenceWarnings();
        QCOMPARE(warnings[0],
            std::string("[preferences] ShowDataStatusInToolTip: \"off\" is not a number; the "
                        "default 1 is used"));
        QVERIFY(warnings[1].find("EnforceInterfaceMode") != std::string::npos);

        // The wizard help file is completed with the program directory.
        load("");
        QCOMPARE(WizardHelpFile(), m_dir.folder() + "Tlv_Wiz.hlp");
        // An absolute path is kept as it stands; only the bare default name gets the directory in
        // front.
        load("[files]\nWizardHelpFile=/opt/help/wiz.html\n");
        QCOMPARE(WizardHelpFile(), std::string("/opt/help/wiz.html"));
    }

    void brushesAndPensInTheirColours()
    {
        load("");
        QCOMPARE(SharedBrush(SharedBrushId::White).color(), QColor(255, 255, 255));
        QCOMPARE(SharedBrush(SharedBrushId::LightBlue).color(), QColor(153, 204, 255));
        QCOMPARE(SharedBrush(SharedBrushId::PaleYellow).color(), QColor(255, 255, 204));
        QCOMPARE(SharedBrush(SharedBrushId::PaleYellow).style(), Qt::SolidPattern);
        // These colours follow the system palette, so they are compared with the palette in force
        // and not with fixed numbers.
        QCOMPARE(SharedBrush(SharedBrushId::ButtonFace).color(), talvane::PaletteColor(QPalette::Button));
        QCOMPARE(SharedBrush(SharedBrushId::Window).color(), talvane::PaletteColor(QPalette::Base));
        QCOMPARE(SharedPen(SharedPenId::ButtonShadow).color(), talvane::PaletteColor(QPalette::Dark));
        QCOMPARE(SharedPen(SharedPenId::Lavender).color(), QColor(204, 204, 255));
        QCOMPARE(SharedPen(SharedPenId::Lavender).width(), 1);
        QCOMPARE(SharedPen(SharedPenId::FootprintBackground).color(), QColor(100, 160, 220));
        QCOMPARE(SharedPen(SharedPenId::ZoneBackground).color(), QColor(100, 180, 240));
        QCOMPARE(SharedPen(SharedPenId::ReportHeader).width(), 12);
        QCOMPARE(SharedPen(SharedPenId::ReportFooter).color(), QColor(0, 0, 0));

        // From the preferences: a component held to 0-255, a bad width or
        // component takes its default.
        load("[preferences]\nWizBackgroundFootprintColorR=10\nWizBackgroundFootprintColorG=300\n"
             "WizBackgroundFootprintColorB=-4\nWizBackgroundZoneColorG=green\nReportHeaderLineThickness=3\n"
             "ReportFooterLineThickness=-2\n");
        // Red 10 is taken, green 300 is held to 255 and blue -4 to 0.
        QCOMPARE(SharedPen(SharedPenId::FootprintBackground).color(), QColor(10, 255, 0));
        // Only green was named, and "green" is not a number, so the three components are the
        // defaults again.
        QCOMPARE(SharedPen(SharedPenId::ZoneBackground).color(), QColor(100, 180, 240));
        QCOMPARE(SharedPen(SharedPenId::ReportHeader).width(), 3);
        // A negative width is not held to a limit as a colour component is; it is replaced by the
        // default 12.
        QCOMPARE(SharedPen(SharedPenId::ReportFooter).width(), 12);
        // One warning for the zone colour and one for the footer width. The components held to
        // 0-255 give none.
        QCOMPARE(int(DisplayPreferenceWarnings().size()), 2);
        QCOMPARE(DisplayPreferenceWarnings()[1],
            std::string("[preferences] ReportFooterLineThickness: -2 is not a line width; the default 12 is used"));
    }

    void textColoursAreLoadedWithThePreferences()
    {
        load("[TextColors]\nDefaultR=10\nDefaultG=20\nDefaultB=30\n");
        // Code 99 is in neither list of statuses, so it shows the Default colour just read.
        QCOMPARE(GetDataStatusColor(false, 99), talvane::MakeRgb(10, 20, 30));
        // With the keys gone the colour must return to black, not stay at the values of the load
        // before.
        load("");
        QCOMPARE(GetDataStatusColor(false, 99), talvane::MakeRgb(0, 0, 0));
    }
};

// Supplies main() with the application object that widgets and fonts need. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(DisplayPreferencesTest)
#include "DisplayPreferencesTest.moc"
