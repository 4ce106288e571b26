/*
 * Checks how the action button breaks its caption into lines and how it lights under the pointer.
 * The caption cases call the layout function with a fixed character width, so their expected
 * strings can be worked out by hand; the button tests then run the same function with real font
 * widths and compare the result with what the button shows. The hover tests call HoverTick
 * themselves instead of moving a mouse. The button's messages arrive as posted events, so a test
 * must deliver them to the parent before it counts them.
 */
#include "talvane/uikit/ButtonAction.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QTest>

using namespace talvane;

namespace {

// Ten pixels a character: layouts in whole characters.
int TenPerChar(const QString& s) { return static_cast<int>(s.size()) * 10; }

// Plays the window that owns the buttons and keeps each active or normal message it gets, so that
// a test can ask how often a given button reported.
class Parent : public QWidget
{
public:
    MessageMap messages;
    // Pairs of message and button id, in order of arrival; the id is the message's first
    // parameter.
    std::vector<std::pair<unsigned, quintptr>> received;
    Parent()
    {
        for (unsigned m : {msg::kActionButtonActive, msg::kActionButtonNormal})
            messages.on(m, [this, m](quintptr w, qintptr) {
                received.emplace_back(m, w);
                return qintptr(0);
            });
    }
    // The message map sees each event first; what it doesn't handle goes on to QWidget, without
    // which showing and painting the window would not work.
    bool event(QEvent* e) override { return messages.dispatch(e) || QWidget::event(e); }
    int count(unsigned m, quintptr id) const
    {
        return static_cast<int>(std::count(received.begin(), received.end(), std::make_pair(m, id)));
    }
};

}

class ButtonActionTest : public QObject
{
    Q_OBJECT
private slots:
    // Pins the text metrics for the whole class before the first test and gives them back after
    // the last one, so that later tests in the same process don't inherit them.
    void initTestCase() { SetScreenTextMetrics({7, 16}); }
    void cleanupTestCase() { ResetScreenTextMetrics(); }

    void captionLayout_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("alternative");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("twoLines");
        // Five characters make 50 pixels, so a caption exactly as wide as the room still counts as
        // fitting.
        QTest::newRow("fits") << "Zones"
                              << "" << 50 << "Zones"
                              << "" << false;
        // With a negative width there is no room to measure against, and the caption comes back
        // whole on one line.
        QTest::newRow("negative width") << "Create New Zone"
                                        << "" << -1 << "Create New Zone"
                                        << "" << false;
        // "Create New" is exactly 100 pixels, so the break falls at the second space, the last one
        // that leaves a fitting first line.
        QTest::newRow("last fitting space") << "Create New Zone"
                                            << "" << 100 << "Create New"
                                            << "Zone" << true;
        // At 80 pixels "Create New" is too wide, so the break moves back to the first space; "New
        // Zone" then fills its line exactly.
        QTest::newRow("earlier space") << "Create New Zone"
                                       << "" << 80 << "Create"
                                       << "New Zone" << true;
        // A hyphen is a break point too and stays on the first line: "Air-" takes 40 pixels,
        // "Handler" the full 70.
        QTest::newRow("hyphen") << "Air-Handler"
                                << "" << 70 << "Air-"
                                << "Handler" << true;
        // "Add Building" would need 120 pixels, so only "Add" stays above. The rest needs 190 and
        // is cut to seven characters plus three dots, 100 pixels in all.
        QTest::newRow("second line cut") << "Add Building Components"
                                         << "" << 100 << "Add"
                                         << "Buildin..." << true;
        QTest::newRow("alternative when unbreakable") << "Supercalifragilistic"
                                                      << "Super" << 50 << "Super"
                                                      << "" << false;
        // The caption could be broken at a space, but its second line would be cut; the
        // alternative, 90 pixels wide, is preferred to that.
        QTest::newRow("alternative when too long") << "Add Building Components"
                                                   << "Add Parts" << 100 << "Add Parts"
                                                   << "" << false;
        // Without a break point four letters and an added hyphen fill the 50 pixels; the remaining
        // six letters need 60 and shrink to two plus the dots.
        QTest::newRow("forced hyphen") << "ABCDEFGHIJ"
                                       << "" << 50 << "ABCD-"
                                       << "EF..." << true;
        // When the alternative is too wide as well, it is the alternative that gets split, not the
        // caption.
        QTest::newRow("alternative forced too") << "Supercalifragilistic"
                                                << "Wonderfully" << 50 << "Wond-"
                                                << "er..." << true;
        // One letter and the hyphen stay even though they take 20 of 15 pixels. The dots alone
        // would need 30, so the second line is empty, yet the layout still counts as two lines.
        QTest::newRow("nothing fits") << "ABCDEF"
                                      << "" << 15 << "A-"
                                      << "" << true;
    }
    void captionLayout()
    {
        QFETCH(QString, caption);
        QFETCH(QString, alternative);
        QFETCH(int, width);
        const ActionCaptionLines lines = LayoutActionCaption(caption, alternative, width, TenPerChar);
        QTEST(lines.first, "first");
        QTEST(lines.second, "second");
        QTEST(lines.twoLines, "twoLines");
    }

    void thePictureStandsLeftOfTheCaptionWithItsBackgroundTransparent()
    {
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 255)); // the top-left colour is the background
        picture.setPixelColor(8, 6, QColor(0, 0, 200));
        RegisterBitmapResource(9001, picture);
        const QImage loaded = LoadTransparentBitmapResource(9001);
        QCOMPARE(qAlpha(loaded.pixel(0, 0)), 0);
        QCOMPARE(loaded.pixelColor(8, 6), QColor(0, 0, 200));
        // An id that was not registered gives a null image, not an error.
        QVERIFY(LoadBitmapResource(9002).isNull());

        Parent parent;
        auto* plain = new CButtonAction;
        auto* pictured = new CButtonAction;
        QVERIFY(plain->Create("Create New Zone", 0, QRect(0, 0, 160, 48), &parent, 1, "", 0, 0, true, true));
        QVERIFY(pictured->Create("Create New Zone", 0, QRect(0, 0, 160, 48), &parent, 2, "", 9001, 9001, true, true));
        // Text left = margin + (48 / 2 - 12 / 2) + 16: the text rectangle is 34 pixels narrower.
        const QFontMetrics metrics(GetAppFont(kFontStyleNormal));
        const auto width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
        // The plain button has 160 - 20 - 1 = 139 pixels for its text, the pictured one 34 fewer,
        // 105.
        QCOMPARE(plain->CaptionLines().first, LayoutActionCaption("Create New Zone", "", 160 - 20 - 1, width).first);
        QCOMPARE(
            pictured->CaptionLines().first, LayoutActionCaption("Create New Zone", "", 160 - 20 - 34 - 1, width).first);
    }

    void hoverLightsOneButtonAtATimeAndTellsTheParent()
    {
        Parent parent;
        parent.resize(400, 200);
        auto* a = new CButtonAction;
        auto* b = new CButtonAction;
        QVERIFY(a->Create("Zones", CButtonAction::kWsVisible, QRect(0, 0, 200, 48), &parent, 11, "", 0, 0, true, true));
        QVERIFY(
            b->Create("Walls", CButtonAction::kWsVisible, QRect(0, 60, 200, 48), &parent, 12, "", 0, 0, true, true));
        parent.show();
        QCoreApplication::processEvents();
        // Showing the window paints the buttons, and a painted button may report itself normal;
        // those messages are dropped so that the counts start from zero.
        parent.received.clear();

        a->HoverTick(true);
        // The hot flag is shared by the buttons of one window, so b reads as hot while only a is
        // lit.
        QVERIFY(a->IsLit() && a->IsHot() && b->IsHot());
        QCoreApplication::sendPostedEvents(&parent);
        QCOMPARE(parent.count(msg::kActionButtonActive, 11), 1);
        a->HoverTick(true); // still inside: nothing new
        // Straight into the second: it waits until the first has turned normal.
        b->HoverTick(true);
        QVERIFY(!b->IsLit());
        a->HoverTick(false);
        // Leaving a clears the shared flag for both buttons; b needs a further tick of its own to
        // light.
        QVERIFY(!a->IsLit() && !a->IsHot() && !b->IsHot());
        b->HoverTick(true);
        QVERIFY(b->IsLit());
        QCoreApplication::sendPostedEvents(&parent);
        QCOMPARE(parent.count(msg::kActionButtonActive, 12), 1);
        // The first, repainted normal, says so.
        a->repaint();
        QCoreApplication::sendPostedEvents(&parent);
        QVERIFY(parent.count(msg::kActionButtonNormal, 11) >= 1);
        b->HoverTick(false);
    }

    // The hot flag belongs to the buttons' window: a button of another
    // window lights while one of the first is hot.
    void theHotFlagIsOneWindows()
    {
        Parent first;
        Parent second;
        auto* a = new CButtonAction;
        auto* b = new CButtonAction;
        QVERIFY(a->Create("Zones", CButtonAction::kWsVisible, QRect(0, 0, 200, 48), &first, 11, "", 0, 0, true, true));
        QVERIFY(b->Create("Walls", CButtonAction::kWsVisible, QRect(0, 0, 200, 48), &second, 12, "", 0, 0, true, true));
        a->HoverTick(true);
        b->HoverTick(true);
        QVERIFY(a->IsLit() && b->IsLit());
        a->HoverTick(false);
        QVERIFY(!a->IsHot() && b->IsHot());
        b->HoverTick(false);
    }

    void aDisabledButtonHasTheWindowFaceAndBoldTextAndNeverLights()
    {
        Parent parent;
        auto* button = new CButtonAction;
        QVERIFY(button->Create(
            "Create New Zone Now", CButtonAction::kWsVisible, QRect(0, 0, 120, 48), &parent, 5, "", 0, 0, true, false));
        parent.received.clear();
        button->HoverTick(true);
        QVERIFY(!button->IsLit());
        // Delivers whatever was posted first; a count of zero taken earlier would prove nothing.
        QCoreApplication::sendPostedEvents(&parent);
        QCOMPARE(parent.count(msg::kActionButtonActive, 5), 0);
        button->HoverTick(false);
        const QImage face = button->grab().toImage();
        const QPalette& colours = button->palette();
        // Were the two palette colours equal, the next check could not tell a disabled face from
        // an enabled one.
        QVERIFY(colours.color(QPalette::Active, QPalette::Base) != colours.color(QPalette::Active, QPalette::Button));
        QCOMPARE(face.pixelColor(60, 3), colours.color(QPalette::Active, QPalette::Base));
        const QFont bold = GetAppFont(kFontStyleBold);
        QVERIFY(bold.bold());
        // The bold caption is laid out with the bold font's widths.
        const QFontMetrics metrics(bold);
        const ActionCaptionLines expected = LayoutActionCaption("Create New Zone Now", "",
            120 - 2 * button->LeftMargin() - 1, [&](const QString& s) { return metrics.horizontalAdvance(s); });
        QCOMPARE(button->CaptionLines().first, expected.first);
    }
};

// Has no main of its own: the caller must already have created a QApplication, which widgets need.
// The result is zero when all tests pass.
int RunButtonActionTest(int argc, char** argv)
{
    ButtonActionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ButtonActionTest.moc"
