// The water-side plant diagram tab on the reference office building: its
// hot-water, chilled-water and condenser-water loops with boiler, chiller,
// tower and pumps; clicks, zoom, the background switch, the menu and a
// golden picture of the drawn plant.
#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/PlantIcons.h"
#include "talvane/diagrams/ViewCompDiagram.h"
#include "talvane/diagrams/ViewRefrigDiagram.h"
#include "talvane/diagrams/ZonePanes.h"
#include "talvane/diagrams/tests/ReferenceModel.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "modax/Plant.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <filesystem>
#include <set>

using namespace talvane::diagrams;
namespace fs = std::filesystem;

namespace {

// Use it as the diagram's parent: window messages that reach it are noted by number, so a test can
// count how often the diagram spoke to its frame.
class RecordingFrame : public QWidget
{
public:
    std::vector<unsigned> messages;

protected:
    bool event(QEvent* e) override
    {
        // Returning true ends the handling of a window message here. Other events still go to
        // QWidget, without which the frame would not show or lay out properly.
        if (auto* m = talvane::WindowMessage::from(e)) {
            messages.push_back(m->message());
            return true;
        }
        return QWidget::event(e);
    }
};

// A diagram filling a shown frame that records what it is sent.
CViewCompDiagram* ShownIn(RecordingFrame& frame, QSize size)
{
    frame.resize(size);
    // The frame owns the view and deletes it, so callers keep a plain pointer that is good as long
    // as their frame.
    auto* view = new CViewCompDiagram(&frame);
    view->resize(size);
    // The plant is built before the frame is shown, so the first paint already has a scene.
    view->OnInitialUpdate();
    frame.show();
    return view;
}

// The open project the diagrams read: only the rebuild mark matters here.
class MarkedProject : public talvane::shell::OpenProject
{
public:
    // Being constructed makes this the current project, and being destroyed clears it again.
    // Declare it before the view in a test, so that the view is destroyed first and does not
    // outlive the project it reads.
    MarkedProject() { talvane::shell::SetCurrentProject(this); }
    ~MarkedProject() override { talvane::shell::SetCurrentProject(nullptr); }
    // A copy would clear the current project when destroyed, while the first object was still
    // meant to be in use.
    MarkedProject(const MarkedProject&) = delete;
    MarkedProject& operator=(const MarkedProject&) = delete;
    std::string GetPathName() const override { return {}; }
    bool GetProjectLibraryPath(std::string&, std::string&) const override { return false; }
    int UserLibraryIndex() const override { return 0; }
    std::vector<talvane::shell::BDLErrorStore>& BDLErrors() override { return m_errors; }
    bool WaterSideDiagramRebuild() const override { return m_rebuild; }
    void SetWaterSideDiagramRebuild(bool on) override { m_rebuild = on; }

private:
    bool m_rebuild = false;
    std::vector<talvane::shell::BDLErrorStore> m_errors;
};

// The model counts components within their command, so the command's first reference is taken off:
// the first component of a command has offset 0. A missing name becomes an empty string, because a
// std::string must not be built from null.
std::string NameOf(int command, int reference)
{
    const char* n = Modax_GetComponentName(command, reference - BDLExpGetFirstCommandReference(command));
    return n ? n : "";
}

// The result points into the scene's own list and is good until that scene is rebuilt. Spots whose
// Target fails have no component and are passed over; null means that no spot bears the name.
const HotSpot* SpotNamed(const PlantScene& scene, const std::string& name)
{
    for (const HotSpot& h : scene.hotSpots) {
        int command = 0, reference = 0;
        if (h.Target(command, reference) && NameOf(command, reference) == name)
            return &h;
    }
    return nullptr;
}

// Hot spots are in diagram units, while mouse events need viewport pixels, so the middle goes
// through the view's current mapping. After a zoom or resize it has to be worked out again.
QPoint Centre(const CViewCompDiagram& view, const HotSpot& h)
{
    return view.Mapping().map(QPointF((h.left + h.right) / 2.0, (h.top + h.bottom) / 2.0)).toPoint();
}

} // namespace

class WaterSideDiagramTest : public QObject
{
    Q_OBJECT

private:
    // The scratch folder holds the settings, icons and building input for all the tests, so it
    // lives as long as the test object.
    talvane::testing::TempDir m_dir{"waterside"};
    // Texts of the message boxes shown so far. The list is not cleared between tests, so a box
    // raised in one also fails the later tests that expect it empty.
    std::vector<std::string> m_boxes;

private slots:
    void initTestCase();
    void referencePlantShowsItsLoopsAndEquipment();
    void everyIconTheDiagramAsksForIsAPictureThatLoads();
    void clickActivatesOnceAndEmptySpaceKeepsTheHighlight();
    void zoomInOutAndFull();
    void backgroundSwitchPersists();
    void emptySpaceMenuOffersOnlyZoomBackgroundAndHelp();
    void helpAsksTheFrameForTheLoopsTopic();
    void printedPlantMatchesTheGoldenPicture();
    void printPreviewFitsThePlantToOnePage();
    void plantChangeRebuildsAfterThePaint();
    void refrigerationViewPaintsOnlyItsBackground();
};

// Qt Test runs this once before the other slots, which then share its settings file and loaded
// model. A test that changes a setting or installs a handler therefore puts it back.
void WaterSideDiagramTest::initTestCase()
{
    // Boxes are answered with OK at once; a real one would wait for a user and hang the run.
    SetMessageBoxHandler([this](const MessageBoxRequest& r) {
        m_boxes.push_back(r.text);
        return reply::kOk;
    });
    // Fixed text metrics keep the layout from depending on the fonts of the machine.
    talvane::SetScreenTextMetrics({7, 16});
    fs::create_directories(m_dir.path() / "program");
    // The tests write the background setting, so they work on a copy of the INI file and leave the
    // source tree alone. The program path has to point at the copy before the INI files are
    // selected.
    fs::copy_file(TALVANE_SOURCE_DIR "/data/talvane.INI", m_dir.path() / "program" / "talvane.INI");
    fs::create_directories(m_dir.path() / "program" / "Icons");
    fs::copy(TALVANE_SOURCE_DIR "/data/Icons/Plant", m_dir.path() / "program" / "Icons" / "Plant");
    talvane::common::OverrideProgramPath(m_dir.path() / "program" / "talvane");
    SelectINIFiles();
    // An empty string means success; otherwise the comparison prints which loading step failed.
    QCOMPARE(LoadReferenceModel(m_dir.path()), std::string());
    QVERIFY(m_boxes.empty());
}

void WaterSideDiagramTest::referencePlantShowsItsLoopsAndEquipment()
{
    CViewCompDiagram view;
    view.OnInitialUpdate();
    const CPlant& plant = view.Plant();
    QCOMPARE(plant.Loops().size(), std::size_t(3));
    int chw = -1, hw = -1, cw = -1;
    for (std::size_t i = 0; i < plant.Loops().size(); ++i) {
        // The conditional picks the variable to assign. Any name other than the first two lands in
        // cw, so the check for three loops above and the one for -1 below are both needed to show
        // that each was found.
        const std::string name = NameOf(kCmdLoop, plant.Loops()[i]->loop->reference);
        (name == "CHW Loop" ? chw : name == "HW Loop" ? hw : cw) = static_cast<int>(i);
    }
    QVERIFY(chw >= 0 && hw >= 0 && cw >= 0);
    // Chilled water above hot water; the condenser loop sits to the left.
    QVERIFY(plant.Loops()[chw]->y < plant.Loops()[hw]->y);
    QVERIFY(plant.Loops()[cw]->x < plant.Loops()[chw]->x);
    for (const char* name : {"Boiler 1", "Chiller 1", "CHW Loop", "HW Loop", "CW Loop"})
        QVERIFY2(SpotNamed(view.Scene(), name), name);
    bool tower = false;
    for (const HotSpot& h : view.Scene().hotSpots)
        tower |= h.type == 0 && h.loop == plant.Loops()[cw].get();
    // The tower is looked for by its place, as a spot of type 0 belonging to the condenser loop,
    // and not by name.
    QVERIFY(tower);
    // An empty plant keeps the initial width of 300, so a larger one shows that the arrangement
    // ran.
    QVERIFY(view.Extent().width > 300);
    QVERIFY(m_boxes.empty());
}

void WaterSideDiagramTest::everyIconTheDiagramAsksForIsAPictureThatLoads()
{
    // Every number the diagram can ask for, over every command, loop type and
    // TYPE value the model can answer.
    std::set<int> ids;
    for (int command = 0; command <= 160; ++command)
        for (int loopType = 0; loopType <= 10; ++loopType)
            for (int typeValue = 0; typeValue <= 20; ++typeValue)
                ids.insert(PlantIconID(command, loopType, typeValue, true));
    // The set leaves one entry per icon. Without this bound the test would also pass if nearly
    // every combination gave the same fallback icon.
    QVERIFY(ids.size() > 10);
    for (int id : ids) {
        QSvgRenderer* picture = PlantIconPicture(id);
        QVERIFY2(picture, qPrintable(QString("icon %1 has no picture in %2").arg(id).arg(PlantIconFolder())));
        QCOMPARE(picture->defaultSize(), QSize(32, 32));
        // Drawn, it shows something: ink on white and on black alike.
        for (QRgb background : {qRgb(255, 255, 255), qRgb(0, 0, 0)}) {
            // Both backgrounds are tried because a picture drawn just in white would vanish on
            // white, and one just in black on black.
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(background);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter painter(&image);
                QVERIFY(DrawPlantIcon(painter, id, QRectF(0, 0, 32, 32)));
            }
            int marked = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    marked += image.pixel(x, y) != background;
            // More than 32 of the 1024 pixels, about 3 percent, have to differ from the
            // background.
            QVERIFY2(marked > 32, qPrintable(QString("icon %1 is nearly empty").arg(id)));
        }
    }
}

void WaterSideDiagramTest::clickActivatesOnceAndEmptySpaceKeepsTheHighlight()
{
    RecordingFrame frame;
    CViewCompDiagram* view = ShownIn(frame, QSize(900, 700));
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const HotSpot* boiler = SpotNamed(view->Scene(), "Boiler 1");
    QVERIFY(boiler);
    // Mouse events go to the viewport, the child widget that a scroll area draws in and takes
    // clicks from.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(*view, *boiler));
    // Pointers are compared, which works because a click does not rebuild the scene.
    QCOMPARE(view->Highlighted(), boiler);
    QCOMPARE(std::count(frame.messages.begin(), frame.messages.end(), kActiveObjectChangedMessage), 1);
    int source = 0, command = 0, reference = 0;
    QVERIFY(GetActiveObject(source, command, reference));
    QCOMPARE(NameOf(command, reference), std::string("Boiler 1"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(*view, *boiler));
    // Still one message: clicking the component that is already active does not announce it again.
    QCOMPARE(std::count(frame.messages.begin(), frame.messages.end(), kActiveObjectChangedMessage), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(view->Highlighted(), boiler);
    // A component made active elsewhere is followed.
    const HotSpot* chiller = SpotNamed(view->Scene(), "Chiller 1");
    QVERIFY(chiller);
    chiller->Target(command, reference);
    // This changes the active object without a click, so the view learns of it when
    // FollowActiveComponent is called. The cast gives the null a definite pointer type.
    SetActiveObject(kActiveObjectBDL, command, reference, static_cast<QObject*>(nullptr), 0);
    view->FollowActiveComponent();
    QCOMPARE(view->Highlighted(), chiller);
}

void WaterSideDiagramTest::zoomInOutAndFull()
{
    CViewCompDiagram view;
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ZoomFull();
    const double fitted = view.Zoom();
    view.ZoomBy(1.25);
    view.ZoomOut(1.25);
    // Zooming in and out by the same factor cancels out, apart from floating-point rounding.
    QVERIFY(std::abs(view.Zoom() - fitted) < 1e-9);
    view.resize(500, 700);
    // The viewport takes its new size when pending events are handled, and the fit below depends
    // on that size.
    QCoreApplication::processEvents();
    view.ZoomFull();
    const QSize client = view.viewport()->size();
    const QSize device = view.DeviceExtent();
    QVERIFY(device.width() <= client.width() && device.height() <= client.height());
    // Fitting inside would also be true of a tiny drawing, so at least one side has to touch the
    // window.
    QVERIFY(device.width() == client.width() || device.height() == client.height());
    const double ratio = double(view.Extent().width) / view.Extent().height;
    // Width and height are rounded to whole pixels, which shifts the ratio slightly.
    QVERIFY(std::abs(double(device.width()) / device.height() - ratio) < 0.02);
}

void WaterSideDiagramTest::backgroundSwitchPersists()
{
    {
        CViewCompDiagram view;
        QVERIFY(view.BlackBackground()); // the default
        view.SetBlackBackground(false);
    }
    // A second view can know the choice just from the stored setting, since the first one is gone.
    CViewCompDiagram again;
    QVERIFY(!again.BlackBackground());
    // The default passed in is 1, so a 0 has to come from the file.
    QCOMPARE(GetINIInt("preferences", "WaterHVACBackgroundBlack", 1), 0);
    // Puts the shared setting back to black for the tests that follow.
    again.SetBlackBackground(true);
}

void WaterSideDiagramTest::emptySpaceMenuOffersOnlyZoomBackgroundAndHelp()
{
    CViewCompDiagram view;
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList items;
    // The runner takes the place of showing the menu, which would wait for a user. It notes the
    // item texts, and returning null means that nothing was chosen.
    SetDiagramMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                items << a->text();
        return nullptr;
    });
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(2, 2), view.viewport()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(view.viewport(), &empty);
    QCOMPARE(items, QStringList({"Zoom &In", "Zoom &Out", "Zoom &Full", "Black Background", "&Help"}));
    items.clear();
    const HotSpot* boiler = SpotNamed(view.Scene(), "Boiler 1");
    const QPoint at = Centre(view, *boiler);
    QContextMenuEvent onBoiler(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &onBoiler);
    // On a component the menu starts with its name and has no Help item.
    QCOMPARE(items, QStringList({"Boiler 1", "Zoom &In", "Zoom &Out", "Zoom &Full", "Black Background"}));
    // The runner refers to the local items, so it has to be removed before this function returns.
    SetDiagramMenuRunner({});
}

void WaterSideDiagramTest::helpAsksTheFrameForTheLoopsTopic()
{
    RecordingFrame frame;
    CViewCompDiagram* view = ShownIn(frame, QSize(800, 600));
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Returning the Help action counts as the user choosing it, and the view then sends the help
    // message to its frame.
    SetDiagramMenuRunner([](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text() == "&Help")
                return a;
        return nullptr;
    });
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(2, 2), view->viewport()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(view->viewport(), &empty);
    SetDiagramMenuRunner({});
    QCOMPARE(std::count(frame.messages.begin(), frame.messages.end(), talvane::msg::kHelpTopic), 1);
    QVERIFY(m_boxes.empty());
}

void WaterSideDiagramTest::printedPlantMatchesTheGoldenPicture()
{
    CViewCompDiagram view;
    view.OnInitialUpdate();
    // The image has the size of the plant's extent, so a changed arrangement shows up as a size
    // mismatch before pixels are compared.
    QImage image(view.Extent().width, view.Extent().height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        view.Print(painter, image.rect());
    }
    const QString golden = QStringLiteral(TALVANE_SOURCE_DIR "/talvane/diagrams/tests/data/plant-reference.png");
    // With the variable set, the picture is written first and then compared with itself, so such a
    // run renews the golden file and checks nothing against the old one.
    if (qEnvironmentVariableIsSet("TALVANE_UPDATE_GOLDEN"))
        QVERIFY(image.save(golden));
    QImage expected(golden);
    QVERIFY(!expected.isNull());
    // A loaded PNG may have another pixel format; the same format on both sides makes equal
    // colours compare equal.
    expected = expected.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), expected.size());
    // The lines and pictures must match; text may differ by a few pixels
    // between font renderers.
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    // Less than one pixel in a hundred may differ: for an image of 600 by 400 that is fewer than
    // 2400.
    QVERIFY2(differing < image.width() * image.height() / 100, qPrintable(QString::number(differing)));
}

void WaterSideDiagramTest::printPreviewFitsThePlantToOnePage()
{
    CViewCompDiagram view;
    view.OnInitialUpdate();
    QString title;
    bool preview = false;
    QImage page(600, 900, QImage::Format_RGB32);
    // The printer hook receives the title, the painting function and the preview flag, and paints
    // into an image in place of a printer. Returning true reports success.
    SetDiagramPrinter([&](const QString& t, const PagePainter& paint, bool p) {
        title = t;
        preview = p;
        QPainter painter(&page);
        paint(painter, page.rect());
        return true;
    });
    talvane::SendMessage(&view, talvane::msg::kPrintPreviewView, 0, 0);
    // The hook refers to locals of this test, so it is removed as soon as the message has been
    // handled.
    SetDiagramPrinter({});
    QCOMPARE(title, QStringLiteral("Water-Side HVAC Plant Equipment"));
    QVERIFY(preview);
    // The whole plant on the page, its aspect kept: the drawing fills the
    // page's width and stops where the fitted height ends.
    const int fittedHeight = page.width() * view.Extent().height / view.Extent().width;
    // The marks start at the opposite ends, so the first inked pixel sets them all. Anything not
    // pure white counts as ink.
    int right = 0, bottom = 0, left = page.width();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // Two pixels are allowed for rounding and line width.
    QVERIFY(bottom <= fittedHeight + 2);
    QVERIFY(right - left > page.width() * 3 / 4);
}

void WaterSideDiagramTest::plantChangeRebuildsAfterThePaint()
{
    MarkedProject doc;
    CViewCompDiagram view;
    view.resize(600, 400);
    view.OnInitialUpdate();
    view.viewport()->grab(); // the first paint fits the plant
    doc.SetWaterSideDiagramRebuild(true);
    // This paint notices the mark and clears it, but leaves the rebuild to the event loop, since
    // replacing the scene while it is being drawn would pull it from under the painter.
    view.viewport()->grab();
    QVERIFY(!doc.WaterSideDiagramRebuild());
    QCOMPARE(view.RebuildCount(), 0); // not inside the paint
    QCoreApplication::processEvents();
    QCOMPARE(view.Plant().Loops().size(), std::size_t(3));
    // Exactly one: the mark was cleared when the rebuild was queued, so later paints do not queue
    // more.
    QCOMPARE(view.RebuildCount(), 1);
    QVERIFY(m_boxes.empty());
}

void WaterSideDiagramTest::refrigerationViewPaintsOnlyItsBackground()
{
    MarkedProject doc;
    int menus = 0;
    SetDiagramMenuRunner([&](QMenu&, const QPoint&) -> QAction* {
        ++menus;
        return nullptr;
    });
    for (const int black : {1, 0}) {
        // Written before the view is made, because a view takes its background from the setting
        // when it is created.
        QVERIFY(WriteINIInt("preferences", "WaterHVACBackgroundBlack", black));
        CViewRefrigDiagram view;
        view.resize(300, 200);
        view.OnInitialUpdate();
        doc.SetWaterSideDiagramRebuild(true);
        // Paint twice: the first paint fits the canvas to the window.
        view.viewport()->grab();
        const QImage image = view.viewport()->grab().toImage();
        // The mark is cleared by this view too, although it draws no plant.
        QVERIFY(!doc.WaterSideDiagramRebuild());
        const QColor expected = black ? Qt::black : Qt::white;
        for (const QPoint p : {QPoint(1, 1), QPoint(image.width() / 2, image.height() / 2)})
            QCOMPARE(image.pixelColor(p), expected);
        // A plain right click and a context menu event are both tried, since either could open a
        // menu.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(10, 10));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(view.viewport(), &menu);
    }
    QCOMPARE(menus, 0);
    SetDiagramMenuRunner({});
    WriteINIInt("preferences", "WaterHVACBackgroundBlack", 1);
}

// Makes the application object that widgets need and runs the private slots in declaration order.
// The moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(WaterSideDiagramTest)
#include "WaterSideDiagramTest.moc"
