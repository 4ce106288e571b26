// The air-side diagram: definition items painted into images (pixels at the
// places the drawing rules give), and the diagram tab on the reference
// office building, whose "Floor 2 VAV" system serves "Office 2 Zone" and
// "Conference Zone" and whose two PSZ systems serve one zone each.
#include "talvane/diagrams/DiagramDrawing.h"
#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/DiagramModel.h"
#include "talvane/diagrams/IconButton.h"
#include "talvane/diagrams/ViewAirSystem.h"
#include "talvane/diagrams/tests/ReferenceModel.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "formbook/Formbook.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/planview/DocumentGeometry.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/IconBitmaps.h"
#include "talvane/uikit/IconResources.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace talvane::diagrams;
namespace fs = std::filesystem;

namespace {

int gBackground = 0;

QImage Canvas(const QColor& fill = Qt::black)
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

DiagramPaintContext Context(const QImage& image)
{
    DiagramPaintContext ctx;
    ctx.reference = image.rect();
    ctx.background = gBackground;
    return ctx;
}

CSKRect Rect(int top, int bottom, int left, int right)
{
    CSKRect r;
    r.topEdge = top;
    r.bottomEdge = bottom;
    r.leftEdge = left;
    r.rightEdge = right;
    return r;
}

QColor Face() { return talvane::PaletteColor(QPalette::Button); }

// Records the messages a frame receives.
class RecordingFrame : public QWidget
{
public:
    std::vector<std::pair<unsigned, quintptr>> messages;

protected:
    bool event(QEvent* e) override
    {
        if (auto* m = talvane::WindowMessage::from(e)) {
            messages.emplace_back(m->message(), m->wParam());
            return true;
        }
        return QWidget::event(e);
    }
};

int PositionNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return i;
    return -1;
}

int ReferenceNamed(int command, const std::string& name)
{
    const int position = PositionNamed(command, name);
    return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
}

bool Activate(int command, const std::string& name)
{
    const int reference = ReferenceNamed(command, name);
    return reference > 0 && SetActiveBDLReference(reference, 0) != 0;
}

CQVCtrlIconBtn* ButtonWithId(const std::vector<CQVCtrlIconBtn*>& buttons, int id)
{
    for (CQVCtrlIconBtn* b : buttons)
        if (talvane::GetControlId(b) == id)
            return b;
    return nullptr;
}

// The diagram tab in a shown frame of 700 × 600, built and painted once.
CViewAirSystem* ShowDiagram(QWidget& frame)
{
    auto* view = new CViewAirSystem(&frame);
    frame.resize(700, 600);
    view->resize(frame.size());
    frame.show();
    view->OnInitialUpdate();
    view->grab();
    return view;
}

} // namespace

class AirSideDiagramTest : public QObject
{
    Q_OBJECT

private:
    talvane::testing::TempDir m_dir{"diagrams"};
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_misses;
    // The property screens opened, as "<command number>: <page>".
    std::vector<std::string> m_screens;

private slots:
    void initTestCase();
    void cleanup();

    // Painting.
    void rectangleFillBorderAndCorners();
    void rectangleRightEdgeAndBoxedLabel();
    void arrowTipsAndLineWidths();
    void whiteLineOnWhiteBackgroundIsBlack();
    void wideCentredValueTextIsClipped();

    // The definitions.
    void everySystemTypeHasADiagramAndEveryPictureResolves();
    void aMissingPictureDrawsAPlaceholderAndIsLoggedOnce();

    // The view on the office building.
    void vavSystemShowsItsEquipmentAndZones();
    void barsFloatByWindowSizeAndButtonsToggle();
    void anotherSystemRebuildsTheSameDoesNot();
    void installingWritesTheEqualsConditions();
    void zoneFeaturesPaneRebuildsOnlyForAnotherZone();
    void zoneLocationPicksTheZoneOfASpace();
    void printingTitlesAndPages();
    void everySystemTypeOpensOnTheOfficeSystem();
    // Last: it reads another building.
    void aBlankProjectDrawsNoSystem();
};

void AirSideDiagramTest::initTestCase()
{
    SetMessageBoxHandler([this](const MessageBoxRequest& r) {
        m_boxes.push_back(r.text);
        return reply::kOk;
    });
    DiagramMissLog::SetSink([this](const std::string& text) { m_misses.push_back(text); });
    SetProjectBackgroundSource([] { return gBackground; });
    talvane::SetScreenTextMetrics({7, 16});
    talvane::common::OverrideProgramPath(m_dir.path() / "program" / "talvane");
    QCOMPARE(LoadReferenceModel(m_dir.path()), std::string());
    const std::string cache = (m_dir.path() / "BDLAirSystemDiagrams.bin").string();
    QCOMPARE(Formbook_ReadAirSystemDiagramDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_SOURCE_DIR "/data/Screens/BDLAirSystemDiagrams.txt", cache.c_str(), 1),
        1);
    const std::string dialogs = (m_dir.path() / "BDLDialogs.bin").string();
    QCOMPARE(Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_SOURCE_DIR "/data/Screens/BDLDialogs.txt", dialogs.c_str(), 1, 1),
        1);
    talvane::propscreens::SetPropertyDialogRunner([this](CQVTabDialog& dialog) {
        const CQVTabCtrl* tabs = dialog.TabCtrl();
        m_screens.push_back(std::to_string(dialog.Command()) + ": " +
            (tabs ? tabs->tabText(tabs->currentIndex()).toStdString() : std::string()));
        return 0;
    });
    QVERIFY(talvane::RegisterIconBitmaps() > 290);
    SetZoneGeometrySourceFactory([] {
        BDLRecalcGeometry();
        return std::make_unique<talvane::geometry::ModaxGeometrySource>();
    });
    QVERIFY(m_boxes.empty());
}

void AirSideDiagramTest::cleanup()
{
    gBackground = 0;
    SetDiagramMenuRunner({});
    SetDiagramPrinter({});
}

void AirSideDiagramTest::rectangleFillBorderAndCorners()
{
    QImage image = Canvas();
    QPainter p(&image);
    DiagramPaintContext ctx = Context(image);
    // Button-face fill, no fill, an RGB border and a button-face border.
    CSKRect face = Rect(10, 30, 10, 30);
    face.fillRed = face.fillGreen = face.fillBlue = -2;
    CSKRect none = Rect(10, 30, 40, 60);
    none.fillRed = none.fillGreen = none.fillBlue = -1;
    none.borderWidth = 2;
    none.borderRed = -1; // button face
    CSKRect noBorder = Rect(10, 30, 70, 90);
    noBorder.fillRed = 200;
    noBorder.fillGreen = noBorder.fillBlue = 0;
    noBorder.borderWidth = 2;
    noBorder.borderRed = -3; // none
    // Corner width 0 and height 1 round the corners; both 0 leave them square.
    CSKRect rounded = Rect(50, 90, 10, 60);
    rounded.fillRed = rounded.fillGreen = rounded.fillBlue = 255;
    rounded.cornerHeight = 1;
    rounded.cornerWidth = 0;
    CSKRect square = Rect(50, 90, 70, 120);
    square.fillRed = square.fillGreen = square.fillBlue = 255;
    for (const CSKRect& r : {face, none, noBorder, rounded, square})
        DrawDiagramRect(p, r, ctx, 0);
    p.end();
    QCOMPARE(image.pixelColor(20, 20), Face());
    QCOMPARE(image.pixelColor(50, 20), QColor(Qt::black)); // not filled
    QCOMPARE(image.pixelColor(40, 20), Face()); // its border
    QCOMPARE(image.pixelColor(70, 20), QColor(200, 0, 0)); // fill reaches the edge
    QCOMPARE(image.pixelColor(70, 50), QColor(Qt::white)); // square corner filled
    QCOMPARE(image.pixelColor(35, 70), QColor(Qt::white));
    // A corner of height 1 and width 0 still counts as curved; its extent is
    // zero wide, so the region is the rectangle.
    QCOMPARE(image.pixelColor(10, 50).red(), 255);
}

void AirSideDiagramTest::rectangleRightEdgeAndBoxedLabel()
{
    QImage image = Canvas();
    QPainter p(&image);
    DiagramPaintContext ctx = Context(image);
    ctx.scale.second = {2.0, 2.0};
    CSKRect r = Rect(5, 20, 50, -1);
    r.fillRed = r.fillGreen = r.fillBlue = 255;
    r.zoomFlag1 = 1; // scaled, but the far edge stays the reference's
    DrawDiagramRect(p, r, ctx, 0);
    p.end();
    QCOMPARE(image.pixelColor(199, 15), QColor(Qt::white));
    QCOMPARE(image.pixelColor(199, 41), QColor(Qt::black));

    // A label inside that rectangle (right open) is boxed and drawn black on
    // the white fill; outside it the text colour stays white.
    CSKCase group;
    group.rects.Add(Rect(0, 60, 100, -1));
    CSKLabel inside;
    inside.text = "MMMM";
    inside.x = 150;
    inside.y = 10;
    QImage boxed = Canvas(Qt::white);
    QPainter q(&boxed);
    q.setPen(Qt::white);
    DrawDiagramText(q, inside, group, Context(boxed));
    q.end();
    bool dark = false;
    for (int x = 150; x < 190; ++x)
        for (int y = 10; y < 25; ++y)
            dark = dark || boxed.pixelColor(x, y).lightness() < 100;
    QVERIFY(dark);
}

void AirSideDiagramTest::arrowTipsAndLineWidths()
{
    QImage image = Canvas();
    QPainter p(&image);
    DiagramPaintContext ctx = Context(image);
    CSKLine down;
    down.startX = down.endX = 50;
    down.startY = 10;
    down.endY = 60;
    down.penWidth = 1;
    down.colorRed = 255;
    down.arrowType = 2;
    CSKLine up = down;
    up.startX = up.endX = 100;
    up.startY = 60;
    up.endY = 10;
    DrawDiagramLine(p, down, ctx, 0);
    DrawDiagramLine(p, up, ctx, 0);
    // A horizontal line of width 2 flagged for the text scale at h 32
    // becomes 4 thick; a diagonal one 2 x (w 7 / 7) stays 2.
    ctx.scale.text = {7, 32};
    CSKLine flat;
    flat.startX = 120;
    flat.endX = 190;
    flat.startY = flat.endY = 40; // 80 after scaling
    flat.penWidth = 2;
    flat.colorGreen = 255;
    flat.scaleFlag = 1;
    DrawDiagramLine(p, flat, ctx, 0);
    p.end();
    QCOMPARE(image.pixelColor(50, 62).red(), 255); // tip 2 below y2
    QCOMPARE(image.pixelColor(50, 64), QColor(Qt::black));
    QCOMPARE(image.pixelColor(100, 8).red(), 255); // tip 2 above
    QCOMPARE(image.pixelColor(100, 6), QColor(Qt::black));
    int thickness = 0;
    for (int y = 70; y < 90; ++y)
        thickness += image.pixelColor(150, y).green() == 255 ? 1 : 0;
    QCOMPARE(thickness, 4);
}

void AirSideDiagramTest::whiteLineOnWhiteBackgroundIsBlack()
{
    gBackground = 1;
    QImage image = Canvas(Qt::white);
    QPainter p(&image);
    CSKLine white;
    white.startX = 10;
    white.endX = 190;
    white.startY = white.endY = 20;
    white.penWidth = 3;
    white.colorRed = white.colorGreen = white.colorBlue = 255;
    CSKLine red = white;
    red.startY = red.endY = 60;
    red.colorGreen = red.colorBlue = 0;
    DrawDiagramLine(p, white, Context(image), 0);
    DrawDiagramLine(p, red, Context(image), 0);
    p.end();
    QCOMPARE(image.pixelColor(100, 20), QColor(Qt::black));
    QCOMPARE(image.pixelColor(100, 60), QColor(255, 0, 0));
}

void AirSideDiagramTest::wideCentredValueTextIsClipped()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setPen(Qt::white);
    CSKControl c;
    c.kind = SK_STATIC;
    c.x = 100;
    c.y = 40;
    c.width = 40;
    c.labelAlignment = 6;
    c.fontStyle = talvane::kFontStyleNormal;
    DrawStaticText(p, c, "MMMMMMMMMMMMMMMMMMMM", Context(image));
    p.end();
    // The box runs from 80 to 120: ink starts at its left and stops at its right.
    auto inkInColumn = [&](int x) {
        for (int y = 40; y < 70; ++y)
            if (image.pixelColor(x, y).lightness() > 128)
                return true;
        return false;
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (inkInColumn(x)) {
            first = first < 0 ? x : first;
            last = x;
        }
    QVERIFY2(first >= 80 && first <= 83, qPrintable(QString::number(first)));
    QVERIFY2(last <= 119 && last >= 110, qPrintable(QString::number(last)));
}

void AirSideDiagramTest::everySystemTypeHasADiagramAndEveryPictureResolves()
{
    const CSKDiagWin* window = nullptr;
    QVERIFY(Formbook_GetDiagWindow(&window, -1));
    QCOMPARE(window->diagramKey, -1);
    const CSKCaseArray& groups = window->rootCase.nestedCases;
    // Every TYPE of the keyword tables (SUM 1 to *SYS-32) meets a group with
    // equipment: its own, or the generic one (ELSE).
    for (int type = 1; type <= 32; ++type) {
        const CSKCase* chosen = nullptr;
        for (const CSKCase& g : groups)
            if (g.expression.isElse ||
                std::find(g.expression.values.begin(), g.expression.values.end(), float(type)) !=
                    g.expression.values.end()) {
                chosen = &g;
                break;
            }
        QVERIFY2(chosen, qPrintable(QString::number(type)));
        QVERIFY(std::any_of(chosen->controls.begin(), chosen->controls.end(),
            [](const CSKControl& c) { return c.kind == SK_ICONBUTTON; }));
    }
    // Every picture an equipment button or icon case names exists, with its
    // mask and the frames of the button's size.
    std::function<void(const CSKCase&)> check = [&](const CSKCase& g) {
        for (const CSKControl& c : g.controls) {
            if (c.kind != SK_ICONBUTTON)
                continue;
            std::vector<std::string> names{c.iconText7};
            const CIconCaseArray* cases = nullptr;
            if (c.buttonValue > 0) {
                QVERIFY2(Formbook_GetIconCase(&cases, c.buttonValue), qPrintable(QString::number(c.id)));
                for (const CIconCase& k : *cases)
                    names.push_back(k.texts[3]);
            }
            for (const std::string& n : names) {
                QVERIFY2(talvane::GetIconResourceID(n) > 0, n.c_str());
                QVERIFY2(talvane::GetIconResourceID(n + "M") > 0, n.c_str());
            }
            const std::string frame = "U" + std::to_string(c.height) + std::to_string(c.width);
            QVERIFY2(talvane::GetIconResourceID(frame + "D") > 0, frame.c_str());
            QVERIFY2(talvane::GetIconResourceID(frame + "L") > 0, frame.c_str());
        }
        for (const CSKCase& n : g.nestedCases)
            check(n);
    };
    check(window->rootCase);
    QVERIFY(Formbook_GetDiagWindow(&window, 2));
    check(window->rootCase);
}

void AirSideDiagramTest::aMissingPictureDrawsAPlaceholderAndIsLoggedOnce()
{
    m_misses.clear();
    DiagramMisses().Clear();
    QWidget view;
    view.resize(200, 200);
    CSKControl c;
    c.kind = SK_ICONBUTTON;
    c.id = 4001;
    c.auxNumber = 1;
    c.x = 20;
    c.y = 20;
    c.width = c.height = 54;
    c.iconText7 = "BS_NOSUCH";
    c.labelText = "Missing";
    auto* first = new CQVCtrlIconBtn(&view);
    QVERIFY(!first->CreateFromDefinition(&view, c, 1.0, 1.0, nullptr));
    auto* second = new CQVCtrlIconBtn(&view);
    QVERIFY(!second->CreateFromDefinition(&view, c, 1.0, 1.0, nullptr));
    QCOMPARE(m_misses.size(), std::size_t(1));
    QVERIFY(m_misses[0].find("BS_NOSUCH") != std::string::npos);
    // The button stays and draws a framed placeholder in the picture's place.
    const QImage shot = first->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixelColor(x, y) == QColor(200, 12, 12) ? 1 : 0;
    QVERIFY(red > 50);
    m_misses.clear();
}

void AirSideDiagramTest::vavSystemShowsItsEquipmentAndZones()
{
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    QCOMPARE(ActiveSystemType(), 13);
    QWidget frame;
    auto* view = new CViewAirSystem(&frame);
    frame.resize(684, 606);
    view->resize(684, 606);
    frame.show();
    view->OnInitialUpdate();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    view->grab();
    const auto buttons = view->Buttons();
    // The central air handler's equipment: economiser, coils, fans, reheat.
    CQVCtrlIconBtn* heating = ButtonWithId(buttons, 3103);
    QVERIFY(heating);
    QCOMPARE(heating->Label(0), std::string("Hot-Water"));
    QCOMPARE(heating->Label(1), std::string("Coil"));
    QVERIFY(heating->Installed());
    QVERIFY(heating->PicturesLoaded());
    QVERIFY(ButtonWithId(buttons, 3101));
    QVERIFY(ButtonWithId(buttons, 3102));
    QCOMPARE(ButtonWithId(buttons, 3106)->Label(0), std::string("Hot-Water"));
    QVERIFY(!ButtonWithId(buttons, 3108)); // the hot-deck fan is for dual-duct systems
    QVERIFY(!ButtonWithId(buttons, 3112)); // no DX coil
    // The VAV system's bar buttons sit in its row.
    QCOMPARE(view->BarButton(ZoneBar::Listing)->geometry(), QRect(382, 203, 176, 20));
    QCOMPARE(view->BarButton(ZoneBar::Location)->geometry(), QRect(382, 259, 176, 20));
    // The listing ticks the system's two zones.
    QVERIFY(view->ListingBar());
    const std::vector<int> ticked = view->ListingBar()->TickedZones();
    const std::vector<int> expected{
        ReferenceNamed(kCmdZone, "Office 2 Zone"), ReferenceNamed(kCmdZone, "Conference Zone")};
    QCOMPARE(ticked, expected);
    const auto rowOf = [&](const char* zone) {
        for (int row = 0; row < view->ListingBar()->Table()->rowCount(); ++row)
            if (view->ListingBar()->Table()->item(row, 0)->text() == zone)
                return row;
        return -1;
    };
    // In wizard mode nothing moves; the person is told.
    SetEnforceInterfaceMode(1);
    m_boxes.clear();
    view->ListingBar()->Table()->item(rowOf("Lobby Zone"), 0)->setCheckState(Qt::Checked);
    QCOMPARE(m_boxes.size(), std::size_t(1));
    QCOMPARE(view->ListingBar()->TickedZones(), expected);
    SetEnforceInterfaceMode(0);
    // Unticking a zone of the system does not take it away: the person is
    // told how, the ticks stay.
    m_boxes.clear();
    view->ListingBar()->Table()->item(rowOf("Conference Zone"), 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(m_boxes.size(), std::size_t(1));
    QVERIFY2(m_boxes[0].find("You cannot unassign a zone") != std::string::npos, m_boxes[0].c_str());
    QCOMPARE(view->ListingBar()->TickedZones(), expected);
    // Ticking another system's zone moves it to this system.
    m_boxes.clear();
    const int lobbyZone = ReferenceNamed(kCmdZone, "Lobby Zone");
    view->ListingBar()->Table()->item(rowOf("Lobby Zone"), 0)->setCheckState(Qt::Checked);
    QVERIFY(m_boxes.empty());
    QCOMPARE(BDLExpGetParentReference(lobbyZone), ReferenceNamed(kCmdSystem, "Floor 2 VAV"));
    QCOMPARE(view->ListingBar()->TickedZones().size(), std::size_t(3));
    if (qEnvironmentVariableIsSet("ZONELIST_SHOT"))
        view->ListingBar()->grab().save(qEnvironmentVariable("ZONELIST_SHOT"));
    // Back where it was, for the tests after this one.
    int lobbySystem = BDLExpGetSymbolIndexOfReference(ReferenceNamed(kCmdSystem, "Lobby PSZ"));
    QVERIFY(BDLSetData(kCmdZone, 9998, &lobbySystem, lobbyZone, 0, 1, -1, 5, 0, 0, 0, 0, 1, 1, 1) != 0);
    view->ListingBar()->RefreshZones();
    QCOMPARE(view->ListingBar()->TickedZones(), expected);
    // A double click on the heating coil opens the system's screen on its
    // heating page.
    m_boxes.clear();
    m_screens.clear();
    QTest::mouseDClick(heating, Qt::LeftButton);
    QCOMPARE(m_screens, std::vector<std::string>{std::to_string(kCmdSystem) + ": Heating"});
    QVERIFY(m_boxes.empty());
    QVERIFY(m_misses.empty());
    // Pixels of the drawn definition at the standard text scale: the supply
    // duct into the zones, the air handler's cabinet, the relief duct.
    const QImage shot = view->grab().toImage();
    QCOMPARE(shot.pixelColor(390, 103), QColor(80, 160, 255));
    QCOMPARE(shot.pixelColor(100, 215), QColor(52, 56, 64));
    QCOMPARE(shot.pixelColor(40, 213), QColor(255, 96, 96));
    QCOMPARE(shot.pixelColor(600, 400), QColor(Qt::black));
    view->grab().save(QString::fromStdString((m_dir.path() / "vav.png").string()));
    if (const char* out = std::getenv("TALVANE_DIAGRAM_SHOT"))
        frame.grab().save(out);
}

void AirSideDiagramTest::barsFloatByWindowSizeAndButtonsToggle()
{
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    QWidget frame;
    auto* view = new CViewAirSystem(&frame);
    // 1.2 times the design width, 1.5 times the design height.
    frame.resize(570 * 12 / 10, 404 * 15 / 10);
    view->resize(frame.size());
    frame.show();
    view->OnInitialUpdate();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    view->grab();
    QCOMPARE(view->ListingBar()->size(), QSize(178, 111));
    QCOMPARE(view->ListingBar()->pos(), view->mapToGlobal(QPoint(382, 282)));
    QVERIFY(view->ListingBar()->isVisible());
    QVERIFY(view->LocationBar()->isVisible());
    QVERIFY(!view->FeaturesBar()->isVisible());
    QCOMPARE(view->BarButton(ZoneBar::Features)->text(), QStringLiteral("Show Zone Features"));
    // The first click floats the features bar at (262, -39); later clicks
    // only hide and show it where the person left it.
    view->BarButton(ZoneBar::Features)->click();
    QVERIFY(view->FeaturesBar()->isVisible());
    QCOMPARE(view->FeaturesBar()->pos(), view->mapToGlobal(QPoint(262, -39)));
    QCOMPARE(view->FeaturesBar()->size(), QSize(310, 230));
    QCOMPARE(view->BarButton(ZoneBar::Features)->text(), QStringLiteral("Hide Zone Features"));
    view->FeaturesBar()->move(view->mapToGlobal(QPoint(10, 10)));
    view->BarButton(ZoneBar::Features)->click();
    QVERIFY(!view->FeaturesBar()->isVisible());
    view->BarButton(ZoneBar::Features)->click();
    QVERIFY(view->FeaturesBar()->isVisible());
    QCOMPARE(view->FeaturesBar()->pos(), view->mapToGlobal(QPoint(10, 10)));
    // A bar keeps its size whatever layout it is asked for.
    QCOMPARE(view->FeaturesBar()->CalcDynamicLayout(999, 0), QSize(310, 230));
    view->FeaturesBar()->resize(400, 400);
    QCOMPARE(view->FeaturesBar()->size(), QSize(310, 230));
}

void AirSideDiagramTest::anotherSystemRebuildsTheSameDoesNot()
{
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    QWidget frame;
    CViewAirSystem* view = ShowDiagram(frame);
    QCOMPARE(view->BuildCount(), 1);
    // The same system made active again: no rebuild, but the panes hear of it.
    talvane::SendMessage(view, kActiveObjectChangedMessage, 3, 0);
    view->grab();
    QCOMPARE(view->BuildCount(), 1);
    // Another system: rebuilt on the next paint, with its own equipment.
    QVERIFY(Activate(kCmdSystem, "Lobby PSZ"));
    talvane::SendMessage(view, kActiveObjectChangedMessage, 3, 0);
    QCOMPARE(view->BuildCount(), 1);
    view->grab();
    QCOMPARE(view->BuildCount(), 2);
    QVERIFY(ButtonWithId(view->Buttons(), 3112)); // the DX coil
    QVERIFY(!ButtonWithId(view->Buttons(), 3102));
    QCOMPARE(view->ListingBar()->TickedZones(), std::vector<int>{ReferenceNamed(kCmdZone, "Lobby Zone")});
    // A refresh rebuilds as well, once.
    talvane::SendMessage(view, talvane::msg::kRefreshChildren, 0, 0);
    view->grab();
    view->grab();
    QCOMPARE(view->BuildCount(), 3);
}

void AirSideDiagramTest::installingWritesTheEqualsConditions()
{
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    QWidget frame;
    CViewAirSystem* view = ShowDiagram(frame);
    CQVCtrlIconBtn* recovery = ButtonWithId(view->Buttons(), 3107);
    QVERIFY(recovery);
    QVERIFY(!recovery->Installed());
    const int keyword = Modax_GetKeywordIndexByName(kCmdSystem, "RECOVER-EXHAUST");
    // "Install Component..." from the context menu.
    SetDiagramMenuRunner([](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Install Component..."))
                return a;
        return nullptr;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), recovery->mapToGlobal(QPoint(5, 5)));
    // In wizard mode the person is told, and nothing changes.
    SetEnforceInterfaceMode(1);
    m_boxes.clear();
    QApplication::sendEvent(recovery, &event);
    QCOMPARE(m_boxes.size(), std::size_t(1));
    QVERIFY(!recovery->Installed());
    QCOMPARE(ActiveNumericValue(kCmdSystem, keyword, 0, true), 0.0f); // NO
    SetEnforceInterfaceMode(0);
    // The processor refuses the change: the button stays as it was (the
    // funnel gives the values back and shows the processor's message).
    talvane::EditFunnel().install(
        [](QWidget*, bool) { return false; }, [](bool, bool) {}, [](QWidget*, int, bool) { return false; });
    QApplication::sendEvent(recovery, &event);
    QVERIFY(!recovery->Installed());
    talvane::EditFunnel().uninstall();
    m_boxes.clear();
    QApplication::sendEvent(recovery, &event);
    QVERIFY(m_boxes.empty());
    QVERIFY(recovery->Installed());
    QCOMPARE(ActiveNumericValue(kCmdSystem, keyword, 0, true), 1.0f); // YES
    // Rebuilt, the button reads the model again and stays installed.
    talvane::SendMessage(view, talvane::msg::kRefreshChildren, 0, 0);
    view->grab();
    QVERIFY(ButtonWithId(view->Buttons(), 3107)->Installed());
    // A condition that is not "=" writes nothing: the heating coil's
    // uninstall opens the system's screen on its heating page instead.
    CQVCtrlIconBtn* heating = ButtonWithId(view->Buttons(), 3103);
    const float before =
        ActiveNumericValue(kCmdSystem, Modax_GetKeywordIndexByName(kCmdSystem, "HEAT-SOURCE"), 0, true);
    m_boxes.clear();
    m_screens.clear();
    heating->ToggleInstall();
    QCOMPARE(ActiveNumericValue(kCmdSystem, Modax_GetKeywordIndexByName(kCmdSystem, "HEAT-SOURCE"), 0, true), before);
    QCOMPARE(m_screens, std::vector<std::string>{std::to_string(kCmdSystem) + ": Heating"});
    QVERIFY(m_boxes.empty());
}

void AirSideDiagramTest::zoneFeaturesPaneRebuildsOnlyForAnotherZone()
{
    QVERIFY(Activate(kCmdZone, "Office 2 Zone"));
    QWidget holder;
    auto* pane = new CViewZoneFeatures(&holder);
    pane->resize(310, 230);
    holder.resize(310, 230);
    holder.show();
    pane->grab();
    QCOMPARE(pane->BuildCount(), 1);
    CQVCtrlIconBtn* terminal = ButtonWithId(pane->Buttons(), 3202);
    QVERIFY(terminal);
    QCOMPARE(terminal->Label(0), std::string("VAV Box"));
    talvane::SendMessage(pane, kActiveObjectChangedMessage, 3, 0);
    pane->grab();
    QCOMPARE(pane->BuildCount(), 1);
    // A click inside brings the frame forward and changes nothing else.
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(5, 5));
    pane->grab();
    QCOMPARE(pane->BuildCount(), 1);
    QCOMPARE(ActiveReference(kCmdZone), ReferenceNamed(kCmdZone, "Office 2 Zone"));
    QVERIFY(Activate(kCmdZone, "Lobby Zone"));
    talvane::SendMessage(pane, kActiveObjectChangedMessage, 3, 0);
    pane->grab();
    QCOMPARE(pane->BuildCount(), 2);
    QVERIFY(ButtonWithId(pane->Buttons(), 3202));

    // A button's Properties makes the pane's zone active and asks for the
    // components its screen needs before the screen opens.
    QVERIFY(Activate(kCmdZone, "Office 2 Zone"));
    talvane::SendMessage(pane, kActiveObjectChangedMessage, 3, 0);
    pane->grab();
    QVERIFY(Activate(kCmdZone, "Lobby Zone")); // the pane is not told
    std::vector<int> asked;
    bool answer = false;
    CQVTabDialog::SetPrerequisiteCheck([&](int command, QWidget*) {
        asked.push_back(command);
        return answer;
    });
    m_screens.clear();
    QTest::mouseDClick(ButtonWithId(pane->Buttons(), 3202), Qt::LeftButton);
    QCOMPARE(asked.size(), std::size_t{1});
    QVERIFY(m_screens.empty()); // refused: no screen
    QCOMPARE(ActiveReference(kCmdZone), ReferenceNamed(kCmdZone, "Office 2 Zone"));
    answer = true;
    QTest::mouseDClick(ButtonWithId(pane->Buttons(), 3202), Qt::LeftButton);
    CQVTabDialog::SetPrerequisiteCheck({});
    QCOMPARE(m_screens.size(), std::size_t{1});
}

void AirSideDiagramTest::zoneLocationPicksTheZoneOfASpace()
{
    talvane::planview::DocumentGeometry().Invalidate2DGeometry();
    QVERIFY(Activate(kCmdZone, "Office 1 Zone"));
    RecordingFrame frame;
    frame.resize(800, 400);
    auto* view = new CViewAirSystem(&frame);
    view->resize(frame.size());
    frame.show();
    view->OnInitialUpdate();
    CViewZoneLocation* pane = view->LocationBar()->Pane();
    pane->resize(462, 167);
    pane->grab();
    auto& floors = talvane::planview::DocumentGeometry().Floors();
    QCOMPARE(floors.size(), std::size_t(2));
    // Find "Conference" (floor 2) and click the middle of its drawn region.
    talvane::geometry::C2DSpaceGeoData* conference = nullptr;
    for (auto& floor : floors)
        for (auto& space : floor->spaces)
            if (space->name == "Conference")
                conference = space.get();
    QVERIFY(conference && conference->hasHitRegion);
    const QPoint centre = talvane::geometry::HitPath(*conference).boundingRect().center().toPoint();
    frame.messages.clear();
    QStringList offered;
    SetDiagramMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* a : menu.actions())
            offered << a->text();
        for (QAction* a : menu.actions())
            if (a->text() == QStringLiteral("Conference"))
                return a;
        return nullptr;
    });
    pane->PickAt(centre);
    // Spaces whose regions both hold the point are offered, in floor and
    // space order.
    QVERIFY(offered.contains(QStringLiteral("Conference")));
    QCOMPARE(ActiveReference(kCmdZone), ReferenceNamed(kCmdZone, "Conference Zone"));
    QCOMPARE(ActiveReference(kCmdSpaceDiagram), ReferenceNamed(kCmdSpaceDiagram, "Conference"));
    const bool told = std::any_of(frame.messages.begin(), frame.messages.end(),
        [](const auto& m) { return m.first == kActiveObjectChangedMessage && m.second == 1; });
    QVERIFY(told);
    // A white or system-colour background gives the pane a white ground.
    gBackground = 2;
    QCOMPARE(pane->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
    gBackground = 0;
    QCOMPARE(pane->grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    // A click outside every space does nothing.
    frame.messages.clear();
    pane->PickAt(QPoint(1, 1));
    QVERIFY(frame.messages.empty());
}

void AirSideDiagramTest::printingTitlesAndPages()
{
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    QWidget frame;
    CViewAirSystem* view = ShowDiagram(frame);
    QStringList titles;
    QImage page(400, 300, QImage::Format_RGB32);
    SetDiagramPrinter([&](const QString& title, const PagePainter& paint, bool) {
        titles << title;
        page.fill(Qt::white);
        QPainter p(&page);
        paint(p, page.rect());
        return true;
    });
    talvane::SendMessage(view, talvane::msg::kPrintView, 0, 0);
    QCOMPARE(titles.last(), QStringLiteral("Air-Side HVAC System"));
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    QVERIFY(ink > 1000); // the diagram and its equipment, fitted to the page
    talvane::SendMessage(view->LocationBar()->Pane(), talvane::msg::kPrintView, 0, 0);
    QCOMPARE(titles.last(), QStringLiteral("2-D Geometry"));
    QCOMPARE(page.pixelColor(200, 150), QColor(Qt::white));
    ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    QCOMPARE(ink, 0);
    talvane::SendMessage(view->FeaturesBar()->Pane(), talvane::msg::kPrintView, 0, 0);
    QCOMPARE(titles.last(), QStringLiteral("Zone Features"));
}

void AirSideDiagramTest::everySystemTypeOpensOnTheOfficeSystem()
{
    const char* types[] = {"SUM", "SZRH", "MZS", "DDS", "SZCI", "UVT", "UHT", "FPH", "FC", "*SYS-10", "IU", "*SYS-12",
        "VAVS", "RHFS", "HP", "HVSYS", "RESYS", "CBVAV", "PSZ", "PMZS", "PVAVS", "PTAC", "PIU", "FNSYS1", "PTGSD",
        "EVAP-COOL", "RESVVT", "PVVT", "RESYS2"};
    QVERIFY(Activate(kCmdSystem, "Floor 2 VAV"));
    SetEnforceInterfaceMode(0);
    QWidget frame;
    CViewAirSystem* view = ShowDiagram(frame);
    const int keyword = Modax_GetKeywordIndexByName(kCmdSystem, "TYPE");
    m_boxes.clear();
    m_misses.clear();
    for (int code = 1; code <= 29; ++code) {
        const std::int32_t symbol = BDLExpSymbolNameToIndex(types[code - 1], -1, 0);
        QVERIFY2(symbol > 0, types[code - 1]);
        QVERIFY(BDLSetData(kCmdSystem, keyword, &symbol, -1, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1) != 0);
        QVERIFY(talvane::EditFunnel().process(nullptr, false));
        talvane::EditFunnel().refreshAfter(false, false);
        QCOMPARE(ActiveSystemType(), code);
        talvane::SendMessage(view, talvane::msg::kRefreshChildren, 0, 0);
        view->grab();
        QVERIFY2(!view->Buttons().empty(), types[code - 1]);
        const PixelRect first = *FirstBarButton(code, ActiveSystemDdsType());
        QCOMPARE(view->BarButton(ZoneBar::Listing)->geometry(), QRect(first.x, first.y, first.width, first.height));
        for (CQVCtrlIconBtn* b : view->Buttons())
            QVERIFY2(b->PicturesLoaded(), b->BitmapName().c_str());
    }
    QVERIFY(m_misses.empty());
    // Back to the VAV system the other cases expect.
    const std::int32_t vav = BDLExpSymbolNameToIndex("VAVS", -1, 0);
    BDLSetData(kCmdSystem, keyword, &vav, -1, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1);
    talvane::EditFunnel().process(nullptr, false);
    talvane::EditFunnel().refreshAfter(false, false);
    QCOMPARE(ActiveSystemType(), 13);
}

void AirSideDiagramTest::aBlankProjectDrawsNoSystem()
{
    const fs::path folder = m_dir.path() / "blank";
    fs::create_directories(folder);
    std::ofstream(folder / "blank.inp") << "INPUT LOADS ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n";
    TamselInitFileDirInfo(folder.c_str(), TALVANE_ENGINE_DIR, "blank.inp", 0);
    // As a new blank project is read: its messages (no building yet) are
    // no failure.
    QVERIFY(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) >= 0);
    BDLExpClearBDLErrors();
    BDLExpResetModStruct();
    QCOMPARE(Modax32_Init(""), 1);
    QCOMPARE(BDLExpGetCommandNumOccurences(kCmdSystem), 0);
    QWidget frame;
    CViewAirSystem* view = ShowDiagram(frame);
    const QImage image = view->grab().toImage();
    QVERIFY(view->Buttons().empty());
    for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location}) {
        QVERIFY(!view->BarButton(bar) || !view->BarButton(bar)->isVisible());
        QVERIFY(!view->Bar(bar) || !view->Bar(bar)->isVisible());
    }
    // Only the line's ink on the background: nothing drawn outside the
    // text's band across the middle.
    const QColor face = image.pixelColor(1, 1);
    int inkOutside = 0, inkInside = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const bool ink = image.pixelColor(x, y) != face;
            (std::abs(y - image.height() / 2) < 40 ? inkInside : inkOutside) += ink ? 1 : 0;
        }
    QCOMPARE(inkOutside, 0);
    QVERIFY(inkInside > 20);
}

QTEST_MAIN(AirSideDiagramTest)
#include "AirSideDiagramTest.moc"
