// Shared fonts, etched lines and the active-object message, on the offscreen
// platform.
#include "talvane/services/SharedDisplay.h"

#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <vector>

// Not "using namespace talvane": the control kit has a GetAppFont of its own.
using talvane::MessageMap;

namespace {

// Notes both parameters of each active-object message that reaches it, so a test can count the
// messages and read what they carried. The handler returns 0 as the message's result.
class Receiver : public QObject
{
public:
    Receiver()
    {
        messages.on(kActiveObjectChangedMessage, [this](quintptr w, qintptr l) {
            received.push_back({w, l});
            return 0;
        });
    }
    // The map is asked first, and what it does not handle goes on to QObject, so ordinary Qt
    // events keep working.
    bool event(QEvent* e) override { return messages.dispatch(e) || QObject::event(e); }
    MessageMap messages;
    std::vector<std::pair<quintptr, qintptr>> received;
};

} // namespace

class SharedDisplayTest : public QObject
{
    Q_OBJECT
private slots:
    void fontsByStyle();
    void etchedLinesLieBesideEachOther();
    void activeObjectMessageIsSentOncePerTriple();
};

void SharedDisplayTest::fontsByStyle()
{
    // The expected heights scale with the second number: 32 gives a normal font of 26 pixels, and
    // 16 further down gives 13. The metrics are set before CreateAppFonts, which builds the fonts
    // from them.
    talvane::SetScreenTextMetrics({7, 32});
    CreateAppFonts();
    const struct
    {
        int style;
        int height; // 0: no such style
    } cases[] = {
        {kAppFontNormal, 26},
        {kAppFontBold, 26},
        {kAppFontMessage, 20},
        {kAppFontLargeBold, 32},
        {kAppFontItalic, 26},
        {0, 0},
        {3, 0},
        {16, 0},
        {2047, 0},
    };
    // Height and font have to agree: a style without a font reports height 0 and a null pointer.
    for (const auto& c : cases) {
        QCOMPARE(GetAppFontHeight(c.style), c.height);
        QCOMPARE(GetAppFont(c.style) != nullptr, c.height != 0);
    }
    QCOMPARE(GetAppFont(kAppFontNormal)->pixelSize(), 26);
    QCOMPARE(GetAppFont(kAppFontLargeBold)->pixelSize(), 32);
    // The system's sans-serif family, the same one the control kit hands out.
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    QCOMPARE(GetAppFont(kAppFontNormal)->family(), sans.defaultFamily());
    // The global function hands out a pointer, so it is dereferenced to compare the two fonts by
    // value.
    QCOMPARE(talvane::GetAppFont(kAppFontItalic), *GetAppFont(kAppFontItalic));
    QVERIFY(!GetAppFont(kAppFontNormal)->bold() && !GetAppFont(kAppFontNormal)->italic());
    QVERIFY(GetAppFont(kAppFontBold)->bold() && GetAppFont(kAppFontLargeBold)->bold());
    QVERIFY(GetAppFont(kAppFontItalic)->italic() && !GetAppFont(kAppFontItalic)->bold());
    // Measured again: the fonts follow.
    talvane::SetScreenTextMetrics({7, 16});
    CreateAppFonts();
    QCOMPARE(GetAppFont(kAppFontNormal)->pixelSize(), 13);
    // Metrics and fonts are shared by the whole process, so both are put back for the tests that
    // follow.
    talvane::ResetScreenTextMetrics();
    CreateAppFonts();
}

void SharedDisplayTest::etchedLinesLieBesideEachOther()
{
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    const QColor shadow(200, 0, 0), highlight(0, 200, 0), paper(Qt::white);
    palette.setColor(QPalette::Dark, shadow);
    palette.setColor(QPalette::Light, highlight);
    QApplication::setPalette(palette);

    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(paper);
    QPainter painter(&image);
    // A pen unlike either line's colour, to show that the caller's pen is restored after drawing.
    const QPen pen(Qt::blue, 3);
    painter.setPen(pen);
    DrawEtchedLine(&painter, 2, 5, 30, 5); // horizontal: the highlight one lower
    DrawEtchedLine(&painter, 10, 12, 10, 35); // vertical: the highlight one to the right
    // A null painter has to be tolerated, so there is nothing to compare afterwards.
    DrawEtchedLine(nullptr, 0, 0, 1, 1);
    QCOMPARE(painter.pen(), pen);
    painter.end();
    QApplication::setPalette(saved);

    // The end points 2 and 30 are left out, so the test does not fix whether they are painted.
    // Rows 4 and 7 must stay paper, which holds each line to one pixel.
    for (int x = 3; x < 30; ++x) {
        QCOMPARE(image.pixelColor(x, 5), shadow);
        QCOMPARE(image.pixelColor(x, 6), highlight);
        QCOMPARE(image.pixelColor(x, 4), paper);
        QCOMPARE(image.pixelColor(x, 7), paper);
    }
    for (int y = 13; y < 35; ++y) {
        QCOMPARE(image.pixelColor(10, y), shadow);
        QCOMPARE(image.pixelColor(11, y), highlight);
        QCOMPARE(image.pixelColor(9, y), paper);
        QCOMPARE(image.pixelColor(12, y), paper);
    }
}

void SharedDisplayTest::activeObjectMessageIsSentOncePerTriple()
{
    // A building-database object with no database open: the triple is still
    // recorded and the window told.
    ClearActiveObject();
    Receiver window;
    QVERIFY(SetActiveObject(kActiveObjectBDB, 11, 0, &window, 7));
    // The same triple with 8 instead of 7 returns false and sends nothing. The last argument is
    // not compared; it is passed on as the message's first parameter.
    QVERIFY(!SetActiveObject(kActiveObjectBDB, 11, 0, &window, 8));
    QCOMPARE(window.received.size(), std::size_t(1));
    QCOMPARE(window.received[0].first, quintptr(7));
    QCOMPARE(window.received[0].second, qintptr(0));
    QVERIFY(SetActiveObject(kActiveObjectBDB, 11, 1, &window, 9));
    // Without a window the new triple is still accepted, but nobody is told, so the count stays at
    // 2.
    QVERIFY(SetActiveObject(kActiveObjectBDB, 11, 2, static_cast<QObject*>(nullptr), 10));
    QCOMPARE(window.received.size(), std::size_t(2));
    QCOMPARE(window.received[1].first, quintptr(9));
    ClearActiveObject();
}

QTEST_MAIN(SharedDisplayTest)
#include "SharedDisplayTest.moc"
