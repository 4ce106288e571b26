// The About box on the offscreen platform: its pages, the credits scrolling
// and the licence.
#include "talvane/shell/AboutDlg.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace talvane::shell;
namespace fs = std::filesystem;

namespace {
// Counts the lit pixels of the credits and checks each has the colour's hue:
// a lit pixel is the colour blended with black.
struct LitPixels
{
    // Pixels whose brightest channel is at least 40; darker ones are skipped as background or
    // faint glyph edges, whose hue can't be told reliably.
    int count = 0;
    // The lit pixels with at least one channel more than 24 away from what the expected hue
    // allows. Zero means something only when count isn't zero too, so the tests check both.
    int offHue = 0;
};

LitPixels CountLit(const QImage& image, QColor colour)
{
    LitPixels lit;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int brightest = std::max({c.red(), c.green(), c.blue()});
            if (brightest < 40)
                continue;
            ++lit.count;
            // A channel's distance from the hue: one that is 0 in the colour should stay near 0, a
            // full one should match the brightest. For cyan (0, 255, 255) a pixel (10, 120, 118)
            // gives 10, 0 and 2, all within 24. This holds only for colours whose channels are 0
            // or 255.
            const auto part = [brightest](int channel, int full) { return full == 0 ? channel : brightest - channel; };
            if (part(c.red(), colour.red()) > 24 || part(c.green(), colour.green()) > 24 ||
                part(c.blue(), colour.blue()) > 24)
                ++lit.offHue;
        }
    return lit;
}

// Compares with opaque black, alpha included, so a transparent pixel would not count as black.
bool AllBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

// Calls the timer's handler directly, so the scrolling moves by an exact number of steps. The
// counts hold as long as the event loop doesn't run in between and let the real timer add its own.
void Tick(CAboutDlg& dlg, int times)
{
    for (int i = 0; i < times; ++i)
        dlg.OnCreditsTimer();
}
} // namespace

// QTest runs the slots in the order declared, after initTestCase, and calls
// creditCodesChooseFontAndColour once for each row of its _data slot.
class AboutDlgTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captionsVersionAndAddressesComeFromTheirSources();
    void addressFromSettingsOpensOnlyAsWebLink();
    void pagesShareOneAreaAndSwitchButtons();
    void licenseStopsCreditsAndCreditsRestartAtFirstLine();
    void creditCodesChooseFontAndColour_data();
    void creditCodesChooseFontAndColour();
    void plainCreditsScrollWhiteThinTextAndWrapAround();
    void bitmapLineScrollsInThenNextLineFollows();
    void missingCreditBitmapStopsTheTimerWithItsMessage();
    void licenceIsLoadedOnce();
    void shippedCreditsAllScroll();

private:
    // Holds the strings file and, for one test, the settings file; the directory is removed with
    // the test object.
    QTemporaryDir m_dir;
};

void AboutDlgTest::initTestCase()
{
    // Fixes the text size at 7 by 16, so the sizes expected below can be worked out as width * 7 /
    // 4 and height * 16 / 8 whatever the machine's fonts are.
    talvane::SetScreenTextMetrics({7, 16});
    RegisterShellBitmaps();
    QVERIFY(m_dir.isValid());
    const fs::path dir = m_dir.path().toStdString();
    const fs::path strings = dir / "UIStrings.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadUIStrings reads it.
    std::ofstream(strings) << "3, 0, \"About \"\n3, 1, \"&Done\"\n3, 2, \"&About\"\n3, 3, \"&Credits\"\n"
                              "3, 4, \"&License\"\n3, 5, \"Web Site:\"\n3, 6, \" Version \"\n3, 7, \", build \"\n"
                              "3, 8, \"(version unknown)\"\n-1\n";
    QCOMPARE(LoadUIStrings(strings.string()), 1);
    // Makes the temporary directory the program's own, where the settings test puts its
    // talvane.INI.
    talvane::common::OverrideProgramPath(dir / "talvane");
}

void AboutDlgTest::captionsVersionAndAddressesComeFromTheirSources()
{
    ModuleVersionBlock version;
    version.fixedInfo = MakeVersionFixedInfo(2, 4, 7);
    // The version is read while a dialog is built: dlg keeps its text although the block is then
    // emptied for the second dialog and reset before the checks.
    SetProgramVersionBlock(version);
    CAboutDlg dlg;
    SetProgramVersionBlock(std::nullopt);
    CAboutDlg unknown;
    ResetProgramVersionBlock();
    QCOMPARE(dlg.windowTitle(), QString("About Talvane"));
    QCOMPARE(dlg.DoneButton()->text(), QString("&Done"));
    QCOMPARE(dlg.PageButton(CAboutDlg::AboutPage)->text(), QString("&About"));
    QCOMPARE(dlg.PageButton(CAboutDlg::CreditsPage)->text(), QString("&Credits"));
    QCOMPARE(dlg.PageButton(CAboutDlg::LicensePage)->text(), QString("&License"));
    // The second and third numbers run together after the point: 2, 4, 7 gives "2.47". The words
    // between come from strings 6 and 7 of the strings file.
    QCOMPARE(dlg.VersionLine(), QString("Talvane Version 2.47, build 4690"));
    QCOMPARE(unknown.VersionLine(), QString("Talvane Version (version unknown), build 4690"));
    QCOMPARE(dlg.findChild<QLabel*>(QString::number(CAboutDlg::IDC_VERSION))->text(), dlg.VersionLine());
    // No settings file exists at this point, so both addresses are the built-in defaults.
    QCOMPARE(dlg.WebAddress(0), QString(DefaultNames::kProductWebPage));
    QCOMPARE(dlg.WebAddress(1), QString(kDefaultPartnerWebPage));
    // In whole pixels 294 * 7 / 4 is 514 and 156 * 16 / 8 is 312.
    QCOMPARE(dlg.size(), QSize(294 * 7 / 4, 156 * 16 / 8));
    // The About picture fills its page.
    const auto* picture = qobject_cast<QLabel*>(dlg.PageArea(CAboutDlg::AboutPage));
    QCOMPARE(picture->pixmap().size(), picture->size());
}

void AboutDlgTest::addressFromSettingsOpensOnlyAsWebLink()
{
    const fs::path ini = fs::path(m_dir.path().toStdString()) / "talvane.INI";
    for (const auto& [address, link] :
        {std::pair{"https://partner.example.com/", true}, std::pair{"file:///etc/passwd", false}}) {
        // Opening the stream truncates the file, so each pass sees one address, and it is closed
        // before the dialog reads it.
        std::ofstream(ini) << "[internet]\nPartnerWebPage=" << address << "\n";
        CAboutDlg dlg;
        QCOMPARE(dlg.WebAddress(1), QString(address));
        // Without this the loop would also pass when no label shows the address at all.
        bool found = false;
        for (const QLabel* label : dlg.findChildren<QLabel*>()) {
            if (!label->text().contains(QString(address)))
                continue;
            found = true;
            QCOMPARE(label->text().contains("<a href"), link);
        }
        QVERIFY(found);
    }
    // Later dialogs must find the default addresses again.
    fs::remove(ini);
}

void AboutDlgTest::pagesShareOneAreaAndSwitchButtons()
{
    CAboutDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.CurrentPage(), int(CAboutDlg::AboutPage));
    // The rectangle comes to x 12, y 14, width 488 and height 190.
    const QRect area(7 * 7 / 4, 7 * 16 / 8, 279 * 7 / 4, 95 * 16 / 8);
    // About is already open and its button disabled, so it comes last; that way each click is a
    // real change of page.
    for (int page : {CAboutDlg::CreditsPage, CAboutDlg::LicensePage, CAboutDlg::AboutPage}) {
        QTest::mouseClick(dlg.PageButton(page), Qt::LeftButton);
        QCOMPARE(dlg.CurrentPage(), page);
        for (int other = 0; other < 3; ++other) {
            QCOMPARE(dlg.PageArea(other)->geometry(), area);
            QCOMPARE(dlg.PageArea(other)->isVisible(), other == page);
            QCOMPARE(dlg.PageButton(other)->isEnabled(), other != page);
        }
        QVERIFY(dlg.DoneButton()->isDefault());
        QCOMPARE(dlg.CreditsScrolling(), page == CAboutDlg::CreditsPage);
    }
    // Starts the credits again, so that Done has a running timer to stop.
    QTest::mouseClick(dlg.PageButton(CAboutDlg::CreditsPage), Qt::LeftButton);
    QTest::mouseClick(dlg.DoneButton(), Qt::LeftButton);
    QVERIFY(!dlg.CreditsScrolling());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void AboutDlgTest::licenseStopsCreditsAndCreditsRestartAtFirstLine()
{
    CAboutDlg dlg;
    dlg.SetCredits({"first\x01", "second\x01", "third\x01"});
    dlg.ShowPage(CAboutDlg::CreditsPage);
    QVERIFY(dlg.CreditsScrolling());
    QTRY_VERIFY(dlg.ScrolledPixels() > 0); // the real timer runs
    // With the line height of 15 this is 33 steps, on top of those the real timer has made, so
    // only a line past the first is expected and no exact position.
    Tick(dlg, 2 * dlg.CreditLineHeight() + 3);
    QVERIFY(dlg.CreditLineIndex() > 0);
    QVERIFY(!AllBlack(dlg.CreditsImage()));

    dlg.ShowPage(CAboutDlg::LicensePage);
    QVERIFY(!dlg.CreditsScrolling());

    dlg.ShowPage(CAboutDlg::CreditsPage);
    QVERIFY(dlg.CreditsScrolling());
    // Reopening the page resets the line, the pixel count and the image together; old rows left in
    // the image would scroll on above the first line.
    QCOMPARE(dlg.CreditLineIndex(), 0);
    QCOMPARE(dlg.ScrolledPixels(), 0);
    QVERIFY(AllBlack(dlg.CreditsImage()));
}

void AboutDlgTest::creditCodesChooseFontAndColour_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pixelSize");
    // The pixel sizes follow from the text height of 16 passed to CreditStyle: 1, 5 and 3 more for
    // the three headed kinds, 1 less for plain text.
    QTest::newRow("heading") << "Heading\t" << QColor(0, 255, 255) << int(QFont::Bold) << 17;
    QTest::newRow("title") << "Title\n" << QColor(255, 0, 0) << int(QFont::Bold) << 21;
    QTest::newRow("sub-heading") << "Sub\r" << QColor(255, 255, 0) << int(QFont::Bold) << 19;
    QTest::newRow("plain") << "Plain." << QColor(255, 255, 255) << int(QFont::Thin) << 15;
}

void AboutDlgTest::creditCodesChooseFontAndColour()
{
    QFETCH(QString, line);
    QFETCH(QColor, colour);
    QFETCH(int, weight);
    QFETCH(int, pixelSize);
    const CreditLineStyle style = CreditStyle(line.toStdString(), 16);
    QCOMPARE(style.colour, colour);
    QCOMPARE(int(style.font.weight()), weight);
    QCOMPARE(style.font.pixelSize(), pixelSize);

    // Scrolled in, the line shows in its colour only, without its code.
    CAboutDlg dlg;
    // The wide letters make sure enough pixels are lit. With a single credit, the image holds one
    // colour even if the scrolling comes round to it again.
    dlg.SetCredits({"MMMM" + line.toStdString()});
    dlg.ShowPage(CAboutDlg::CreditsPage);
    Tick(dlg, 30);
    const LitPixels lit = CountLit(dlg.CreditsImage(), colour);
    QVERIFY(lit.count > 20);
    QCOMPARE(lit.offHue, 0);
}

void AboutDlgTest::plainCreditsScrollWhiteThinTextAndWrapAround()
{
    CAboutDlg dlg;
    dlg.SetCredits({"one\x01", "two\x01", "three\x01"});
    dlg.ShowPage(CAboutDlg::CreditsPage);
    QCOMPARE(dlg.CreditLineHeight(), 15);
    const int height = dlg.CurrentLineHeight(); // the thin font's full height
    QVERIFY(height >= 15);
    Tick(dlg, height);
    QCOMPARE(dlg.CreditLineIndex(), 0);
    QCOMPARE(dlg.ScrolledPixels(), height);
    Tick(dlg, 1);
    QCOMPARE(dlg.CreditLineIndex(), 1);
    QCOMPARE(dlg.ScrolledPixels(), 1);
    // That makes 3 * height + 1 ticks in all: three whole lines, then the first row of the first
    // line again.
    Tick(dlg, 2 * height);
    QCOMPARE(dlg.CreditLineIndex(), 0); // after the last line, the first again
    const LitPixels lit = CountLit(dlg.CreditsImage(), Qt::white);
    QVERIFY(lit.count > 20);
    QCOMPARE(lit.offHue, 0);

    // Thin: the same text drawn bold lights clearly more pixels.
    CAboutDlg bold;
    bold.SetCredits({"one\r", "two\r", "three\r"});
    bold.ShowPage(CAboutDlg::CreditsPage);
    Tick(bold, 3 * height + 1);
    // The count doesn't depend on the colour passed, so yellow and white text can be compared.
    QVERIFY(CountLit(bold.CreditsImage(), Qt::yellow).count > lit.count);
}

void AboutDlgTest::bitmapLineScrollsInThenNextLineFollows()
{
    CAboutDlg dlg;
    // A line ending in \b is a picture, given here by its number written as text.
    dlg.SetCredits({std::to_string(NavActiveImageID(3)) + "\b", "after\x01"});
    dlg.ShowPage(CAboutDlg::CreditsPage);
    Tick(dlg, kNavImageSize.height());
    QCOMPARE(dlg.CreditLineIndex(), 0);
    Tick(dlg, 1);
    QCOMPARE(dlg.CreditLineIndex(), 1);
    // The picture stands centred above the new line's first row.
    const QImage& shown = dlg.CreditsImage();
    const QImage picture = talvane::LoadBitmapResource(NavActiveImageID(3));
    const int left = (shown.width() - picture.width()) / 2;
    // The next line's first row has taken the bottom row, so the picture ends one row higher. In
    // an image 100 high, a picture 32 high would fill rows 67 to 98.
    const int top = shown.height() - 1 - picture.height();
    QCOMPARE(shown.pixel(left + picture.width() / 2, top + picture.height() / 2),
        picture.pixel(picture.width() / 2, picture.height() / 2));
}

void AboutDlgTest::missingCreditBitmapStopsTheTimerWithItsMessage()
{
    std::vector<MessageBoxRequest> shown;
    // Records the message and answers OK, so no box opens to hold up the test.
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    CAboutDlg dlg;
    dlg.SetCredits({"Scrolling\x01", "NoSuchPicture\b", "never\x01"});
    dlg.ShowPage(CAboutDlg::CreditsPage);
    // The picture is looked for when its line's turn comes, so the whole first line scrolls in
    // without a message and the next tick brings it.
    Tick(dlg, dlg.CurrentLineHeight());
    QVERIFY(shown.empty());
    Tick(dlg, 1);
    QVERIFY(!dlg.CreditsScrolling());
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text),
        QString("Could not find bitmap resource \"NoSuchPicture\". Be sure to assign the bitmap a QUOTED "
                "resource name"));
    Tick(dlg, 5); // a tick already queued does nothing more
    QCOMPARE(shown.size(), std::size_t(1));
}

void AboutDlgTest::licenceIsLoadedOnce()
{
    CAboutDlg dlg;
    auto* licence = qobject_cast<QTextBrowser*>(dlg.PageArea(CAboutDlg::LicensePage));
    QVERIFY(licence->toPlainText().isEmpty());
    dlg.ShowPage(CAboutDlg::LicensePage);
    QCOMPARE(dlg.LicenceLoadCount(), 1);
    QVERIFY(licence->toPlainText().contains("Talvane"));
    QVERIFY(licence->isReadOnly());
    QCOMPARE(licence->lineWrapMode(), QTextEdit::WidgetWidth);
    // Loading the text again would put the cursor back at the start, so a cursor left at the end
    // shows whether the document was kept.
    licence->moveCursor(QTextCursor::End);
    const int position = licence->textCursor().position();
    dlg.ShowPage(CAboutDlg::AboutPage);
    dlg.ShowPage(CAboutDlg::LicensePage);
    QCOMPARE(dlg.LicenceLoadCount(), 1);
    QCOMPARE(licence->textCursor().position(), position); // not replaced
}

void AboutDlgTest::shippedCreditsAllScroll()
{
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    CAboutDlg dlg;
    dlg.ShowPage(CAboutDlg::CreditsPage);
    const int lines = int(CreditLines().size());
    QVERIFY(lines > 10);
    int wrapped = 0;
    int last = 0;
    // Allows 40 ticks a line on average; if the credits don't come round within that, wrapped
    // stays 0 and the check below fails instead of looping for ever.
    for (int tick = 0; tick < lines * 40 && wrapped == 0; ++tick) {
        dlg.OnCreditsTimer();
        // The index only falls when the scrolling goes from the last line back to the first.
        if (dlg.CreditLineIndex() < last)
            ++wrapped;
        last = dlg.CreditLineIndex();
    }
    QCOMPARE(wrapped, 1);
    QVERIFY(dlg.CreditsScrolling());
    // No message means that no picture named in the shipped credits was missing.
    QVERIFY(shown.empty());
}

QTEST_MAIN(AboutDlgTest)
#include "AboutDlgTest.moc"
