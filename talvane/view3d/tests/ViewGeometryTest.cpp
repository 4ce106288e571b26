// The 3-D view on a real OpenGL window (xcb under Xvfb): colours on screen,
// picking, turning, the display modes, snapshots and the compass. It fails
// with a message on a platform without OpenGL windows instead of crashing.
#include "talvane/view3d/ViewGeometry.h"

#include "common/MessageBox.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/view3d/tests/FakeColorDatabase.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <vtkCamera.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace talvane::view3d;
using talvane::geometry::testing::FakeGeometrySource;
using talvane::view3d::testing::FakeColorDatabase;
using talvane::view3d::testing::FakeComponentNames;

namespace {

// Stands in for the program around the view: it records activations for the tests to check, and
// the remaining calls do nothing.
struct Host : ObjectHost
{
    // One (command, reference, wParam) tuple per call, in call order. The object lives as long as
    // the test class, so init() has to empty it.
    std::vector<std::tuple<int, int, int>> activated;
    int SetActiveObject(int command, int reference, int wParam) override
    {
        activated.emplace_back(command, reference, wParam);
        return 1;
    }
    void ShowHelpTopic(unsigned) override { }
    bool ShowTabbedProperties(int, int, int, int) override { return true; }
    void ShowMessage(const std::string&) override { }
    void SetWaitCursor(bool) override { }
};

// A box of a building 20 x 20 x 10: four walls, a roof and a window in the
// south wall (y = 0), seen from the south.
struct Box
{
    FakeGeometrySource source;
    // The references returned by add(). They name the component in setBlock() and, for the window,
    // its parent wall.
    int south, east, north, west, roof, window;
    Box()
    {
        using talvane::geometry::kCmdExteriorWall;
        south = source.add(kCmdExteriorWall, "South Wall");
        east = source.add(kCmdExteriorWall, "East Wall");
        north = source.add(kCmdExteriorWall, "North Wall");
        west = source.add(kCmdExteriorWall, "West Wall");
        roof = source.add(kCmdExteriorWall, "Roof");
        // The last argument makes the south wall the window's parent, so the wall has to be added
        // first.
        window = source.add(talvane::geometry::kCmdWindow, "South Window", south);
        // Corners run counter-clockwise as seen from outside, which points each polygon's normal
        // outward. Here (20,0,0) x (0,0,10) gives (0,-200,0), that is, south.
        source.setBlock(4, south, {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10}});
        source.setBlock(4, east, {{20, 0, 0}, {20, 20, 0}, {20, 20, 10}, {20, 0, 10}});
        source.setBlock(4, north, {{20, 20, 0}, {0, 20, 0}, {0, 20, 10}, {20, 20, 10}});
        source.setBlock(4, west, {{0, 20, 0}, {0, 0, 0}, {0, 0, 10}, {0, 20, 10}});
        // The roof is added with the wall command like the others, but its polygon goes under kind
        // 7. That is why the tests count roof pixels apart from those of kind 4.
        source.setBlock(7, roof, {{0, 0, 10}, {20, 0, 10}, {20, 20, 10}, {0, 20, 10}});
        // The window lies in the wall's own plane, 8 wide and 4 high, so both polygons cover the
        // same points there.
        source.setBlock(12, window, {{6, 0, 3}, {14, 0, 3}, {14, 0, 7}, {6, 0, 7}});
    }
};

// The colour class of a pixel: the kind among the candidates whose fill
// has the nearest hue (lit surfaces keep their hue, not their brightness);
// -1 for black or a pixel far from every candidate.
double hueDistance(QColor c, const Rgb& want)
{
    // Dividing each channel by the sum removes brightness: (200,100,0) and (100,50,0) both become
    // (0.67,0.33,0) and have distance 0.
    const double sum = c.redF() + c.greenF() + c.blueF(), wantSum = want.r + want.g + want.b;
    // Near-black has no usable hue, and a zero sum would divide by zero. The result 1e9 is far
    // above the cutoff in colourClass, so such a pixel matches no kind.
    if (sum < 0.1 || wantSum < 0.05)
        return 1e9;
    return std::abs(c.redF() / sum - want.r / wantSum) + std::abs(c.greenF() / sum - want.g / wantSum) +
        std::abs(c.blueF() / sum - want.b / wantSum);
}

int colourClass(QColor c, const std::vector<int>& kinds)
{
    const ViewDefaults d = ViewDefaults::BuiltIn();
    int best = -1;
    // The cutoff as well as the starting value: a candidate must come closer than 0.15 to count.
    // On a tie the earlier kind in the list stays.
    double bestDistance = 0.15;
    for (int kind : kinds)
        if (const double distance = hueDistance(c, d.fillBlack[kind]); distance < bestDistance) {
            best = kind;
            bestDistance = distance;
        }
    return best;
}

// Pixels (every other one each way) of each class.
std::map<int, int> countClasses(const QImage& image, const std::vector<int>& kinds)
{
    // Pixels without a class are counted under -1. Looking up a kind that never occurred gives 0,
    // so the tests can index the map directly.
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ++counts[colourClass(image.pixelColor(x, y), kinds)];
    return counts;
}

}

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each
// test. Every test therefore starts with a new document and view, while the box, the host and the
// temporary folder are shared.
class ViewGeometryTest : public QObject
{
    Q_OBJECT

    Box box;
    // The document keeps a pointer to this host, so it is declared before the document and
    // destroyed after it.
    Host host;
    std::unique_ptr<CQV2Doc3D> doc;
    // Built over *doc, and declared after it so that it is destroyed first.
    std::unique_ptr<CViewGeometry> view;
    // One entry for each menu the view opened: the number of actions in it.
    std::vector<int> menuSizes;
    // What the replaced menu returns as the user's choice. A test must set it before the click,
    // because the menu runs while the click is handled.
    int menuAnswer = 0;
    int modified = 0;
    QTemporaryDir dir;
    std::string projectPath;

    // Builds a fresh document and view from the box and brings them to a known camera. The
    // argument goes into BuildSettings::manipMethod, which decides what is displayed during a
    // drag.
    void makeView(int manipMethod)
    {
        // The old view refers to the old document, so it has to go before the next line replaces
        // that document.
        view.reset();
        doc = std::make_unique<CQV2Doc3D>();
        doc->host = &host;
        doc->markModified = [this] { ++modified; };
        BuildSettings settings;
        settings.manipMethod = manipMethod;
        doc->Load3DGeometry(box.source, settings);
        ViewServices s;
        s.projectPath = [this] { return projectPath; };
        // Takes the place of a real popup, which would wait for a user. It notes the size of the
        // menu and answers at once.
        s.runMenu = [this](QMenu* menu, QPoint) {
            menuSizes.push_back(static_cast<int>(menu->actions().size()));
            return menuAnswer;
        };
        s.azimuth = [] { return std::optional<double>(400); };
        view = std::make_unique<CViewGeometry>(*doc, s);
        view->resize(640, 480);
        view->show();
        // The tests read pixels and send mouse events, so the window must really be on screen
        // before anything is drawn.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Seen from the south-west, a little above.
        doc->noSavedCamera = false;
        // The focal point is the centre of the 20 x 20 x 10 box.
        doc->camera.focalPoint[0] = 10, doc->camera.focalPoint[1] = 10, doc->camera.focalPoint[2] = 5;
        // The camera is 25 west, 55 south and 20 above the focal point, about 64 away. The south
        // wall with its window, the west wall and the roof face it.
        doc->camera.position[0] = -15, doc->camera.position[1] = -45, doc->camera.position[2] = 25;
        doc->camera.viewUp[0] = 0, doc->camera.viewUp[1] = 0, doc->camera.viewUp[2] = 1;
        doc->camera.viewAngle = 30;
        view->repaint();
        view->ApplyCameraSettings();
        // The near and far planes at 1 and 500 enclose the whole box at that distance, so nothing
        // is cut off.
        view->Camera()->SetClippingRange(1, 500);
        view->repaint();
        QApplication::processEvents();
    }
    // True only if every component of the kind shows its surface, so a negated check proves just
    // that at least one is hidden. The kind must have an object set, because the pointer is used
    // unchecked.
    bool surfacesVisible(int kind)
    {
        for (auto& c : doc->Find3DObjectSet(kind)->components)
            if (!c->surfaceVisible)
                return false;
        return true;
    }
    bool outlinesVisible(int kind)
    {
        for (auto& c : doc->Find3DObjectSet(kind)->components)
            if (!c->outlineVisible)
                return false;
        return true;
    }
    // Presses, moves once and releases with Ctrl held. The optional callback runs between the move
    // and the release, while the drag is still going on, so it can check what shows during
    // turning.
    void ctrlDrag(Qt::MouseButton button, QPoint from, QPoint to, std::function<void()> during = {})
    {
        QTest::mousePress(view.get(), button, Qt::ControlModifier, from);
        // Built by hand because QTest::mouseMove takes no modifiers. A move event names no button
        // as its cause and carries the held one in the buttons argument.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, button, Qt::ControlModifier);
        // sendEvent returns after the view has handled the move, so the callback already sees its
        // effect.
        QApplication::sendEvent(view.get(), &move);
        if (during)
            during();
        QTest::mouseRelease(view.get(), button, Qt::ControlModifier, to);
    }

private slots:
    // Runs once before all tests. A failure here makes Qt Test skip them, so a platform without
    // OpenGL gives one clear message.
    void initTestCase()
    {
        QString reason;
        if (!OpenGLAvailable(&reason))
            QFAIL(qPrintable(reason + " Run this test under Xvfb on the xcb platform."));
        QVERIFY(dir.isValid());
        // Only the path matters: snapshots take their folder from it, and the JPEG names take
        // "House".
        projectPath = (std::filesystem::path(dir.path().toStdString()) / "House.qv2").string();
    }

    // The records are cleared before the view is built, so a test that expects modified to be 0
    // also covers the building of the view.
    void init()
    {
        menuSizes.clear();
        menuAnswer = 0;
        modified = 0;
        host.activated.clear();
        makeView(0);
    }

    // Closes the window after each test. The document stays until the next makeView() replaces it.
    void cleanup() { view.reset(); }

    void showsTheColourClassesOfTheKinds()
    {
        const QImage image = view->GrabImage();
        QVERIFY(!image.isNull());
        if (qEnvironmentVariableIsSet("VIEW3D_SAVE"))
            image.save(qEnvironmentVariable("VIEW3D_SAVE") + "/screen.png");
        auto counts = countClasses(image, {4, 7, 12});
        // The counts are of sampled pixels, one in four, so 2000 here means about 8000 pixels of
        // the picture.
        QVERIFY2(counts[4] > 2000, "no exterior wall colour on screen");
        QVERIFY2(counts[7] > 1000, "no roof colour on screen");
        QVERIFY2(counts[12] > 500, "no window colour on screen");
        // Black background around the building.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
    }

    void clickOnEmptySpacePicksNothing()
    {
        // The corner pixel lies well outside the building, on the black background.
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // The menu function is still called once, with an empty menu.
        QCOMPARE(menuSizes, std::vector<int>{0});
        QVERIFY(doc->pickList.empty());
        QVERIFY(host.activated.empty());
        QCOMPARE(modified, 0);
    }

    void clickOnTheWindowListsItAndSelectMakesItActive()
    {
        // The window's centre on screen.
        double world[4] = {10, -0.02, 5, 1};
        vtkRenderer* renderer = view->Renderer();
        // The point is homogeneous with w = 1. The renderer projects it with its current camera,
        // so this works only after makeView() has applied the camera.
        renderer->SetWorldPoint(world);
        renderer->WorldToDisplay();
        double display[3];
        renderer->GetDisplayPoint(display);
        // VTK counts display rows from the bottom and Qt from the top, so y is flipped: in a view
        // 480 high, display row 200 becomes 279.
        const QPoint at(static_cast<int>(display[0]), view->height() - 1 - static_cast<int>(display[1]));
        menuAnswer = 1;
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(!doc->pickList.empty());
        // The south wall's polygon covers this point too, and the window has to come before it in
        // the list.
        QCOMPARE(doc->pickList[0]->name, std::string("South Window"));
        QCOMPARE(host.activated.size(), std::size_t(1));
        QCOMPARE(std::get<0>(host.activated[0]), talvane::geometry::kCmdWindow);
        QVERIFY(doc->selected && doc->selected->highlighted);
    }

    void ctrlDragTurnsTheCameraAndMarksTheProjectModified()
    {
        // The expected result is worked out on a copy of the camera, taken before the drag moves
        // the real one.
        auto expected = vtkSmartPointer<vtkCamera>::New();
        expected->DeepCopy(view->Camera());
        // One degree per pixel: the drag goes 5 pixels down and 10 to the right, giving an
        // elevation of 5 and an azimuth of -10.
        expected->Elevation(5);
        expected->Azimuth(-10);
        ctrlDrag(Qt::LeftButton, QPoint(300, 200), QPoint(310, 205));
        double got[3], want[3];
        view->Camera()->GetPosition(got);
        expected->GetPosition(want);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(got[i] - want[i]) < 1e-6, qPrintable(QString("axis %1").arg(i)));
        // The whole drag counts as one modification.
        QCOMPARE(modified, 1);
        QVERIFY(!doc->noSavedCamera);
        // The turned camera must also be written back to the document, where it counts as a saved
        // one.
        QCOMPARE(doc->camera.position[0], got[0]);
        QVERIFY(!view->Dragging());
    }

    void wireframeStaysAfterTurningUntilS()
    {
        QTest::keyClick(view.get(), 'w');
        QVERIFY(view->Wireframe());
        QVERIFY(!surfacesVisible(4));
        // A drag switches the display for its duration, and the end of it must restore wireframe
        // rather than the full display.
        ctrlDrag(Qt::LeftButton, QPoint(300, 200), QPoint(320, 200), [this] {
            // While turning with method 0 only the walls' and roofs' outlines show.
            QVERIFY(!outlinesVisible(12));
            QVERIFY(outlinesVisible(4));
        });
        QVERIFY(!surfacesVisible(4));
        QVERIFY(!surfacesVisible(12));
        QTest::keyClick(view.get(), 's');
        QVERIFY(!view->Wireframe());
        QVERIFY(surfacesVisible(4));
        QVERIFY(surfacesVisible(12));
        QVERIFY(outlinesVisible(12));
    }

    void fullDisplayWhileTurningWithMethod2()
    {
        // Replaces the view that init() built with method 0.
        makeView(2);
        ctrlDrag(Qt::LeftButton, QPoint(300, 200), QPoint(320, 210), [this] {
            QVERIFY(surfacesVisible(4));
            QVERIFY(surfacesVisible(12));
            QVERIFY(outlinesVisible(12));
        });
        QVERIFY(surfacesVisible(4));
    }

    void zoomStepAtTheWindowEdgeStaysFinite()
    {
        // The drag starts in pixel row 0, the edge case for a zoom step worked out from mouse
        // positions. isfinite() rejects infinity as well as NaN.
        ctrlDrag(Qt::RightButton, QPoint(0, 0), QPoint(0, 10));
        double position[3];
        view->Camera()->GetPosition(position);
        for (double v : position)
            QVERIFY(std::isfinite(v));
    }

    void snapshotsGoBesideTheProjectAndNeverOverwrite()
    {
        std::vector<std::string> shown;
        // Catches message boxes until the end of the test, so none waits for a user, and keeps
        // their texts for the checks below.
        talvane::common::ScopedMessageBoxHandler boxes([&](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return reply::kOk;
        });
        const std::filesystem::path folder = dir.path().toStdString();
        // Shift+B must not write the bitmap; only the plain key below does.
        QTest::keyClick(view.get(), 'B', Qt::ShiftModifier);
        QVERIFY(!std::filesystem::exists(folder / "out.bmp"));
        QTest::keyClick(view.get(), 'b');
        QVERIFY(std::filesystem::exists(folder / "out.bmp"));
        QVERIFY(shown.empty());
        const auto size = std::filesystem::file_size(folder / "out.bmp");
        // A loose lower bound of one byte per pixel, 307200. A 24-bit bitmap of 640 x 480 holds
        // 921600 bytes of pixels.
        QVERIFY(size > 640 * 480);
        // A second 'b' keeps the first file and says so.
        QTest::keyClick(view.get(), 'b');
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(std::filesystem::file_size(folder / "out.bmp"), size);

        // The temporary stream closes at the end of the statement, so the five bytes are on disk
        // before the key is pressed. With number 1 taken, the snapshot must use number 2.
        std::ofstream(folder / "House - 3d-1.jpg") << "taken";
        QTest::keyClick(view.get(), 'j');
        QVERIFY(std::filesystem::exists(folder / "House - 3d-2.jpg"));
        QCOMPARE(std::filesystem::file_size(folder / "House - 3d-1.jpg"), std::uintmax_t(5));
        QImage jpeg(QString::fromStdString((folder / "House - 3d-2.jpg").string()));
        QCOMPARE(jpeg.size(), view->size());
    }

    void axisNoneHidesTheCompassAndBuildingOriginCentresIt()
    {
        QVERIFY(view->CompassVisible());
        view->RunMenuCommand(2001); // Axis > None
        QVERIFY(!view->CompassVisible());
        view->RunMenuCommand(2002); // Axis > Building Origin
        QVERIFY(view->CompassVisible());
        // The compass centre is the origin of the coordinates, which is a corner of the box and
        // not its middle at (10,10).
        QCOMPARE(view->CompassCentre()[0], 0.0);
        QCOMPARE(view->CompassCentre()[1], 0.0);
    }

    void rebuiltObjectsReplaceTheActorsAtTheNextDraw()
    {
        // The view is kept while its document is emptied, to show that drawing alone brings the
        // scene up to date.
        doc->Free3DObjects();
        doc->Invalidate();
        view->GrabImage(); // a draw: nothing to show, and no actor left of the old objects
        QVERIFY(view->Scene().Empty());
        doc->Load3DGeometry(box.source, {});
        view->GrabImage();
        QVERIFY(!view->Scene().Empty());
        QVERIFY(countClasses(view->GrabImage(), {4, 7, 12})[4] > 200);
    }

    void printsThePictureToAPage()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath("view.pdf");
        printer.setOutputFileName(file);
        view->Print(printer);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file opens with this signature.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 20000); // the picture is in it
    }

    void offscreenRenderAtAnotherSize()
    {
        const QImage image = view->RenderImage(320, 200);
        if (qEnvironmentVariableIsSet("VIEW3D_SAVE"))
            image.save(qEnvironmentVariable("VIEW3D_SAVE") + "/offscreen.png");
        QCOMPARE(image.size(), QSize(320, 200));
        QVERIFY(countClasses(image, {4, 7, 12})[4] > 200);
        // Drawn anew, not the window's picture stretched: twice as wide, the
        // window keeps its width in pixels (the view angle is vertical).
        const auto windowWidth = [](const QImage& picture) {
            // Both start outside the picture, so the first window pixel sets them. With no such
            // pixel the result is negative, and the check for more than 20 fails.
            int left = picture.width(), right = -1;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (colourClass(picture.pixelColor(x, y), {4, 7, 12}) == 12) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            return right - left;
        };
        // Both pictures are 300 high and only the width doubles, so a stretched picture would show
        // the window about twice as wide.
        const int narrow = windowWidth(view->RenderImage(300, 300));
        const int wide = windowWidth(view->RenderImage(600, 300));
        QVERIFY(narrow > 20);
        // Allows a difference below a tenth, without division: for a narrow width of 50, at most 4
        // pixels.
        QVERIFY2(std::abs(wide - narrow) * 10 < narrow, qPrintable(QString("%1 against %2").arg(wide).arg(narrow)));
        // The window's own size is untouched.
        QCOMPARE(view->GrabImage().size(), view->size() * view->devicePixelRatio());
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(ViewGeometryTest)
#include "ViewGeometryTest.moc"
