/*
 * Checks with GoogleTest how DXF text becomes layers and entities, how bad input is refused, and
 * how a drawing is placed, drawn and switched by layer. Input comes from a fixture, from short DXF
 * texts built in place as alternating group code and value lines, or from odd files made in a
 * temporary folder. The malformed cases split the fixture into lines, damage one spot and join it
 * again, so an expected line number can follow from the position of the damage. The drawing cases
 * install four window functions and collect the resulting polylines in a recording canvas; without
 * those functions Draw emits nothing.
 */
#include "platform/quillet/CadDrawing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using namespace quillet;

namespace {

// QUILLET_TEST_DATA comes from the build and names the fixture folder. Users of the constant add
// the "/" themselves.
const std::string kDataDir = QUILLET_TEST_DATA;

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string
// and reports nothing here; the loss shows up later, when find() misses its line.
std::string readFixture(const std::string& name)
{
    std::ifstream in(kDataDir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at "\n", and a final newline adds no empty element: "a\nb\n" gives two lines. Element i
// is therefore line i + 1 in the reader's messages.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        out.push_back(line);
    return out;
}

// Undoes lines() for text that ends in a newline; a last line without one gains it.
std::string join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// Index (0-based) of the first line equal to `text` at or after `from`.
std::size_t find(const std::vector<std::string>& l, const std::string& text, std::size_t from = 0)
{
    // Compares whole lines, so "60.0" does not stop at "160.0". Starting at `from` skips earlier
    // matches, such as the ENDTAB of a table before the one wanted.
    for (std::size_t i = from; i < l.size(); ++i)
        if (l[i] == text)
            return i;
    // ADD_FAILURE marks the test as failed but does not leave it, so a value must still be
    // returned.
    ADD_FAILURE() << "no line " << text;
    return l.size();
}

// A window of 100 pixels per foot, whose left column is model x -10 and
// whose bottom row (599) is model y -10.
constexpr float kScale = 100.0f;
// Both axes share this origin, so model (-10, -10) falls on the bottom left pixel, (0, 599).
constexpr float kOrigin = -10.0f;
constexpr int kBottom = 599;
// Adding 0.5 before the cast rounds to the nearest pixel for x from -10 upward: x 0 gives 1000.5,
// cut to 1000.
int xToWnd(float x) { return static_cast<int>((x - kOrigin) * kScale + 0.5f); }
// Model y grows upward and pixel rows grow downward, hence the subtraction: y -10 gives row 599, y
// 0 gives 599 - 1000 = -401.
int yToWnd(float y) { return kBottom - static_cast<int>((y - kOrigin) * kScale + 0.5f); }
// Returns the left edge of the span that xToWnd rounds to this column: 1000 gives 999.5 / 100 - 10
// = -0.005. A round trip is thus off by up to one pixel, 0.01 ft, and not by half of one.
float wndToX(int px) { return (static_cast<float>(px) - 0.5f) / kScale + kOrigin; }
// Returns the upper edge of the row's span: row -401 gives 1000.5 / 100 - 10 = 0.005.
float wndToY(int py) { return (static_cast<float>(kBottom) + 0.5f - static_cast<float>(py)) / kScale + kOrigin; }

// All four are set because hasWindowFunctions() asks for all four. The setters take plain function
// pointers, so the functions carry no state of their own and work from the constants above.
void installWindow(CadDrawing& d)
{
    d.SetDiagXToWndFunction(xToWnd);
    d.SetDiagYToWndFunction(yToWnd);
    d.SetWndXToDiagFunction(wndToX);
    d.SetWndYToDiagFunction(wndToY);
}

// Keeps the polylines in the order they were drawn. Calls pile up over several draws, so a test
// that draws again clears the list first.
struct RecordingCanvas : CadCanvas
{
    struct Call
    {
        std::vector<WndPoint> points;
        bool closed;
        int mode;
    };
    std::vector<Call> calls;
    void drawPolyline(const std::vector<WndPoint>& points, bool closed, int mode) override
    {
        // The points are copied, so a record stays valid after the caller's vector is gone.
        calls.push_back({points, closed, mode});
    }
};

} // namespace

TEST(CadDrawing, ReadsLayersEntitiesExtentsAndUnits)
{
    CadDrawing d;
    ASSERT_TRUE(d.ReadFile(kDataDir + "/office-outline.dxf", "CAD File 1")) << d.lastError();
    EXPECT_EQ(d.componentName(), "CAD File 1");
    EXPECT_EQ(d.GetPathFileName(), kDataDir + "/office-outline.dxf");

    // The LAYER table's order; the BLOCKS section adds no layer "0".
    ASSERT_EQ(d.GetNumLayers(), 3);
    EXPECT_EQ(d.GetLayer(0)->GetName(), "WALLS");
    EXPECT_EQ(d.GetLayer(1)->GetName(), "FURNITURE");
    EXPECT_EQ(d.GetLayer(2)->GetName(), "NOTES");
    EXPECT_TRUE(d.GetLayer(0)->IsVisible());
    EXPECT_TRUE(d.GetLayer(1)->IsVisible());
    EXPECT_FALSE(d.GetLayer(2)->IsVisible());

    // The ASSERT on the layer count above must hold before this dereference; an EXPECT would go on
    // with a layer that may not exist.
    const CadLayer& walls = *d.GetLayer(0);
    ASSERT_EQ(walls.GetNumEntities(), 2);
    const CadEntity& outline = *walls.GetEntity(0);
    EXPECT_TRUE(outline.GetIsClosed());
    ASSERT_EQ(outline.GetNumPoints(), 6);
    EXPECT_DOUBLE_EQ(outline.GetPoint(3).x, 30.0);
    EXPECT_DOUBLE_EQ(outline.GetPoint(3).y, 20.0);
    EXPECT_FALSE(walls.GetEntity(1)->GetIsClosed());
    EXPECT_EQ(walls.GetEntity(1)->GetNumPoints(), 3);

    const CadLayer& furniture = *d.GetLayer(1);
    ASSERT_EQ(furniture.GetNumEntities(), 2);
    EXPECT_EQ(furniture.GetEntity(0)->GetKind(), CadEntityKind::Polyline);
    EXPECT_EQ(furniture.GetEntity(0)->GetNumPoints(), 4);
    EXPECT_TRUE(furniture.GetEntity(0)->GetIsClosed());
    EXPECT_EQ(furniture.GetEntity(1)->GetKind(), CadEntityKind::Circle);
    EXPECT_EQ(furniture.GetEntity(1)->GetNumPoints(), 36);

    // The TEXT far outside is skipped; the two crossing lines are read.
    EXPECT_EQ(d.GetLayer(2)->GetNumEntities(), 2);
    // Two entities on each of the three layers; the layer that is off counts too.
    EXPECT_EQ(d.entityCount(), 6);

    // The skipped TEXT lies far outside, so these limits would grow if its position were counted.
    EXPECT_DOUBLE_EQ(d.minX(), 0.0);
    EXPECT_DOUBLE_EQ(d.maxX(), 60.0);
    EXPECT_DOUBLE_EQ(d.minY(), 0.0);
    EXPECT_DOUBLE_EQ(d.maxY(), 40.0);
    EXPECT_EQ(d.unitIndex(), kUnitFeet);
    EXPECT_EQ(d.unitType(), 4);
    // An unset scale becomes the drawing units' own, so the dialog shows 1.
    EXPECT_DOUBLE_EQ(d.scale(), 1.0);
}

// Covers an arc whose end angle is smaller than its start angle.
TEST(CadDrawing, ArcsBecomePointsAtMostTenDegreesApart)
{
    // There is no LAYER table here; the entity's own layer name, "A", is enough to create layer 0.
    const char* text = "0\nSECTION\n2\nENTITIES\n0\nARC\n8\nA\n10\n1.0\n20\n2.0\n40\n10.0\n50\n350.0\n51\n"
                       "80.0\n0\nENDSEC\n0\nEOF\n";
    CadDrawing d;
    ASSERT_TRUE(d.readText(text, "arc.dxf")) << d.lastError();
    const CadEntity& arc = *d.GetLayer(0)->GetEntity(0);
    // 350 -> 80 degrees passes through 0: a 90 degree sweep in 9 steps.
    ASSERT_EQ(arc.GetNumPoints(), 10);
    EXPECT_FALSE(arc.GetIsClosed());
    EXPECT_NEAR(arc.GetPoint(0).x, 1.0 + 10.0 * std::cos(350.0 * M_PI / 180.0), 1e-9);
    // Nine steps need ten points, since both ends are included: point 0 lies at 350 degrees and
    // point 9 at 80.
    EXPECT_NEAR(arc.GetPoint(9).x, 1.0 + 10.0 * std::cos(80.0 * M_PI / 180.0), 1e-9);
    EXPECT_NEAR(arc.GetPoint(9).y, 2.0 + 10.0 * std::sin(80.0 * M_PI / 180.0), 1e-9);
}

// The text gives no scale, so the expected one is the kCadUnitsPerFoot entry of the unit index.
// Code 0 checks that a code outside the table falls back to feet.
TEST(CadDrawing, HeaderUnitsGiveTheUnitIndexAndItsScale)
{
    struct Case
    {
        int insunits;
        int index;
        double scale;
    };
    for (Case c : {Case{1, kUnitInches, 12.0}, Case{2, kUnitFeet, 1.0}, Case{5, kUnitCentimeters, 30.48},
             Case{6, kUnitMeters, 0.3048}, Case{0, kUnitFeet, 1.0}}) {
        // A file with only a HEADER section is accepted: a drawing without entities is not an
        // error.
        std::string text =
            "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::to_string(c.insunits) + "\n0\nENDSEC\n0\nEOF\n";
        CadDrawing d;
        ASSERT_TRUE(d.readText(text, "u.dxf")) << d.lastError();
        EXPECT_EQ(d.unitIndex(), c.index) << c.insunits;
        EXPECT_DOUBLE_EQ(d.scale(), c.scale) << c.insunits;
    }
}

// Damages the good fixture in one place per case, so the refusal can only come from that damage.
TEST(CadDrawing, MalformedFilesAreRefusedWithTheirLine)
{
    const std::string good = readFixture("office-outline.dxf");
    const auto base = lines(good);
    struct Case
    {
        const char* what;
        std::vector<std::string> text;
        std::string message;
    };
    std::vector<Case> cases;
    {
        auto l = base; // group code that is not a number
        // Codes and values alternate and "CIRCLE" is a value, so an odd offset from it lands on a
        // group code.
        std::size_t i = find(l, "CIRCLE") + 5;
        // The second character is the letter O. Reading only the leading digits would accept this
        // as 2, so the whole line has to be a number.
        l[i] = "2O";
        // i counts from 0 and messages count from 1, hence i + 1.
        cases.push_back({"group code", l, "line " + std::to_string(i + 1) + ": a group code was expected"});
    }
    {
        auto l = base; // coordinate that is not a number
        std::size_t i = find(l, "60.0");
        l[i] = "6O.0";
        cases.push_back({"coordinate", l, "line " + std::to_string(i + 1) + ": a coordinate was expected"});
    }
    {
        auto l = base; // LAYER table cut off before its ENDTAB
        std::size_t from = find(l, "NOTES");
        std::size_t endtab = find(l, "ENDTAB", from);
        // Removes two lines, the "0" before ENDTAB and ENDTAB itself. Removing one alone would
        // shift codes against values and raise a different error.
        l.erase(l.begin() + static_cast<long>(endtab) - 1, l.begin() + static_cast<long>(endtab) + 1);
        cases.push_back({"layer table", l, "LAYER table begun on line"});
    }
    {
        auto l = base; // POLYLINE without SEQEND
        std::size_t seqend = find(l, "SEQEND");
        // Removes four lines: the "0", SEQEND and the code and value pair after it, so the pairs
        // that follow stay aligned.
        l.erase(l.begin() + static_cast<long>(seqend) - 1, l.begin() + static_cast<long>(seqend) + 3);
        cases.push_back({"seqend", l, "has no SEQEND"});
    }
    {
        auto l = base; // the file ends inside the CIRCLE
        // Keeps the lines up to offset 5 from "CIRCLE", so the text stops after a group code whose
        // value never comes.
        l.resize(find(l, "CIRCLE") + 6);
        cases.push_back({"truncated", l, "the file ends inside the CIRCLE entity begun on line"});
    }
    for (const auto& c : cases) {
        CadDrawing d;
        EXPECT_FALSE(d.readText(join(c.text), "plan.dxf")) << c.what;
        EXPECT_NE(d.lastError().find("plan.dxf, line "), std::string::npos) << c.what << ": " << d.lastError();
        EXPECT_NE(d.lastError().find(c.message), std::string::npos) << c.what << ": " << d.lastError();
        // Some of the damage comes after the LAYER table, so layers already read must be dropped
        // again on failure.
        EXPECT_EQ(d.GetNumLayers(), 0) << c.what;
        EXPECT_FALSE(d.hasExtents()) << c.what;
    }
}

TEST(CadDrawing, LineNumbersInMessagesAreGrouped)
{
    std::string text;
    for (int i = 0; i < 1156; ++i)
        text += "999\ncomment\n";
    text += "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n20\n0\n0\nENDSEC\n0\nEOF\n";
    CadDrawing d;
    EXPECT_FALSE(d.readText(text, "big.dxf"));
    EXPECT_EQ(d.lastError(), "big.dxf, line 2,320: a coordinate was expected");
    EXPECT_EQ(groupedNumber(2314), "2,314");
    EXPECT_EQ(groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(groupedNumber(999), "999");
}

TEST(CadDrawing, EmptyDwgAndBinaryFilesGetTheirOwnMessages)
{
    CadDrawing d;
    EXPECT_FALSE(d.readText("", "e.dxf"));
    EXPECT_EQ(d.lastError(), "e.dxf: the drawing file is empty.");
    // The explicit length keeps the zero bytes; built from the literal alone, the string would end
    // at the first one.
    EXPECT_FALSE(d.readText(std::string("AC1015\0\0\0", 9), "p.dwg"));
    EXPECT_NE(d.lastError().find("export the drawing as a DXF file"), std::string::npos);
    // 22 counts the 18 characters of the name, the line end of two, the 0x1A byte and one zero
    // byte.
    EXPECT_FALSE(d.readText(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "b.dxf"));
    EXPECT_NE(d.lastError().find("binary form"), std::string::npos);

    auto dir = std::filesystem::temp_directory_path() / "quillet_test";
    std::filesystem::create_directories(dir);
    {
        // The content does not look like a DWG file, so the message has to follow from the file's
        // extension. Each unnamed stream closes at the end of its statement, so the files are
        // complete before they are read.
        std::ofstream(dir / "plan.dwg", std::ios::binary) << "not a drawing";
        std::ofstream(dir / "empty.dxf", std::ios::binary);
    }
    EXPECT_FALSE(d.ReadFile((dir / "plan.dwg").string(), "CAD File 1"));
    EXPECT_NE(d.lastError().find("DWG files cannot be read"), std::string::npos);
    EXPECT_FALSE(d.ReadFile((dir / "empty.dxf").string(), "CAD File 1"));
    EXPECT_NE(d.lastError().find("is empty"), std::string::npos);
    EXPECT_FALSE(d.ReadFile((dir / "missing.dxf").string(), "CAD File 1"));
    EXPECT_NE(d.lastError().find("cannot be opened"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// What is not a drawing file of a sensible size is refused with a message,
// never read whole, waited on or allowed to end the program.
TEST(CadDrawing, FoldersPipesAndHugeFilesAreRefused)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("quillet_odd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.dxf");
    // Opening a pipe for reading normally waits for a writer, and none comes here: a reader that
    // opened it first would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.dxf").c_str(), 0600), 0);
    {
        std::ofstream(dir / "huge.dxf", std::ios::binary);
    }
    // One byte over the limit, 268,435,457, tests the boundary itself.
    std::filesystem::resize_file(dir / "huge.dxf", kMaxDrawingFileBytes + 1); // sparse: no disk is used
    const struct
    {
        const char* name;
        std::string message;
    } cases[] = {
        {"folder.dxf", "the drawing file is a folder, not a file."},
        {"pipe.dxf", "the drawing file is not a regular file (a pipe, a device or a socket)."},
        {"huge.dxf",
            "the drawing file holds " + std::to_string(kMaxDrawingFileBytes + 1) + " bytes, more than the " +
                std::to_string(kMaxDrawingFileBytes)},
    };
    for (const auto& c : cases) {
        CadDrawing d;
        const std::string path = (dir / c.name).string();
        EXPECT_FALSE(d.ReadFile(path, "CAD File 1")) << c.name;
        // rfind with position 0 tests for a prefix, so the rest of the message stays free to
        // change.
        EXPECT_EQ(d.lastError().rfind(path + ": " + c.message, 0), 0u) << d.lastError();
        EXPECT_EQ(d.GetNumLayers(), 0) << c.name;
    }
    std::filesystem::remove_all(dir);
}

// Coordinates, radii and angles beyond what any drawing needs are refused,
// naming the entity; far ones within it reach the window functions as
// finite floats, however small the drawing's scale.
TEST(CadDrawing, OutOfRangeNumbersAreRefusedWithTheirEntity)
{
    const std::string head = "0\nSECTION\n2\nENTITIES\n"; // lines 1-4; the entity begins on line 5
    const std::string tail = "0\nENDSEC\n0\nEOF\n";
    const struct
    {
        std::string entity;
        std::string message;
    } cases[] = {
        {"0\nLINE\n10\n1e45\n20\n0\n11\n1\n21\n1\n",
            "line 8: the coordinate 1e45 of the LINE begun on line 5 lies outside -1e12 to 1e12"},
        {"0\nCIRCLE\n10\n0\n20\n0\n40\n-2e12\n", "line 12: the number -2e12 of the CIRCLE begun on line 5"},
        {"0\nARC\n10\n0\n20\n0\n40\n1\n50\n1e300\n51\n-1e300\n",
            "line 14: the number 1e300 of the ARC begun on line 5"},
        {"0\nPOLYLINE\n8\n0\n0\nVERTEX\n10\n0\n20\n3e15\n0\nSEQEND\n",
            "line 14: the coordinate 3e15 of the VERTEX begun on line 9"},
    };
    for (const auto& c : cases) {
        CadDrawing d;
        EXPECT_FALSE(d.readText(head + c.entity + tail, "far.dxf")) << c.entity;
        EXPECT_EQ(d.lastError().rfind("far.dxf, " + c.message, 0), 0u) << d.lastError();
    }

    CadDrawing d;
    ASSERT_TRUE(d.readText(head + "0\nLINE\n10\n3e9\n20\n-3e9\n11\n0\n21\n0\n" + tail, "far.dxf")) << d.lastError();
    d.setScale(1e-35); // a placement this small puts the line beyond a float's range
    // Static, because a lambda that captures nothing is the only kind that converts to the
    // function pointer the setter takes. It outlives the test, so it is cleared before use.
    static std::vector<float> seen;
    seen.clear();
    // Supplies the two reverse functions as well; without all four set, Draw would call none. The
    // two forward ones are then replaced.
    installWindow(d);
    d.SetDiagXToWndFunction([](float x) {
        seen.push_back(x);
        return 0;
    });
    d.SetDiagYToWndFunction([](float y) {
        seen.push_back(y);
        return 0;
    });
    RecordingCanvas canvas;
    d.Draw(canvas);
    // Two end points with an x and a y each. 3e9 / 1e-35 is 3e44, beyond a float's largest value
    // of about 3.4e38, so the first point must arrive clamped to plus and minus that limit.
    ASSERT_EQ(seen.size(), 4u);
    for (float v : seen)
        EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_EQ(seen[0], std::numeric_limits<float>::max());
    EXPECT_EQ(seen[1], -std::numeric_limits<float>::max());
}

TEST(CadDrawing, ModelDrawingWindowRoundTrips)
{
    CadDrawing d;
    ASSERT_TRUE(d.ReadFile(kDataDir + "/office-outline.dxf", "CAD File 1"));
    installWindow(d);
    for (double azimuth : {0.0, 30.0, -135.0}) {
        // Set after reading, because reading leaves the scale at the file's own units, 1 for this
        // fixture.
        d.setScale(12.0); // drawn in inches
        d.setOrigin(3.5, -2.25);
        d.setAzimuth(azimuth);
        for (CadPoint m : {CadPoint{0.0, 0.0}, CadPoint{12.34, 5.67}, CadPoint{-3.0, 4.5}}) {
            CadPoint c = d.BldgModelToCad(m);
            CadPoint back = d.CadToBldgModel(c);
            EXPECT_NEAR(back.x, m.x, 1e-9);
            EXPECT_NEAR(back.y, m.y, 1e-9);
            WndPoint w = d.CadToWnd(c);
            CadPoint viaWindow = d.CadToBldgModel(d.WndToCad(w.x, w.y));
            // One pixel is 0.01 ft in this window, which is the most a trip through whole pixels
            // loses on an axis. The direct trip above has no rounding to pixels and is held to
            // 1e-9.
            EXPECT_NEAR(viaWindow.x, m.x, 0.01) << azimuth;
            EXPECT_NEAR(viaWindow.y, m.y, 0.01) << azimuth;
        }
    }
    // The origin is where the drawing's (0, 0) lies in the model, and a
    // 90 degree azimuth turns the drawing's x axis onto the model's -y axis.
    d.setScale(1.0);
    d.setOrigin(10.0, 20.0);
    d.setAzimuth(90.0);
    // Rot(-90) takes (5, 0) to (0, -5); adding the origin (10, 20) gives (10, 15).
    CadPoint m = d.CadToBldgModel({5.0, 0.0});
    EXPECT_NEAR(m.x, 10.0, 1e-9);
    EXPECT_NEAR(m.y, 15.0, 1e-9);
}

TEST(CadDrawing, DrawsVisibleLayersThroughTheWindowFunctions)
{
    CadDrawing d;
    ASSERT_TRUE(d.ReadFile(kDataDir + "/office-outline.dxf", "CAD File 1"));
    RecordingCanvas canvas;
    d.Draw(canvas); // no window functions yet: nothing drawn
    EXPECT_TRUE(canvas.calls.empty());
    installWindow(d);
    d.Draw(canvas);
    // Two entities on WALLS and two on FURNITURE.
    ASSERT_EQ(canvas.calls.size(), 4u); // NOTES is off
    EXPECT_TRUE(canvas.calls[0].closed);
    EXPECT_EQ(canvas.calls[0].mode, 1);
    EXPECT_EQ(canvas.calls[0].points[0].x, 1000); // model x 0 at 10 ft from the left
    // Row -401 lies above the window's top: points outside the window are passed on, not clipped.
    EXPECT_EQ(canvas.calls[0].points[0].y, 599 - 1000);

    canvas.calls.clear();
    // Drawing a layer directly ignores its visible flag, so the two lines of NOTES appear although
    // the layer is off.
    d.GetLayer(2)->Draw(d, canvas, 2);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].mode, 2);
}

TEST(CadDrawing, ProjectLayerFlagsFollowAndRestoreVisibility)
{
    CadDrawing d;
    ASSERT_TRUE(d.ReadFile(kDataDir + "/office-outline.dxf", "CAD File 1"));
    CadLayerFlags flags;
    flags.InitializeDWGLayerVisibilityFlags(d);
    // One flag per layer in layer order, 1 for visible and 0 for off.
    EXPECT_EQ(flags.flags(), (std::vector<int>{1, 1, 0}));
    // Flips both layers away from their saved flags, so applying the flags has to work in both
    // directions.
    d.GetLayer(0)->SetVisibleFlag(false);
    d.GetLayer(2)->SetVisibleFlag(true);
    flags.ApplyProjectDWGLayerVisibilityFlags(d);
    EXPECT_TRUE(d.GetLayer(0)->IsVisible());
    EXPECT_FALSE(d.GetLayer(2)->IsVisible());
    flags.ResetAllDWGLayerVisibilityFlags();
    EXPECT_TRUE(flags.flags().empty());
    flags.ApplyProjectDWGLayerVisibilityFlags(d); // nothing to apply: unchanged
    EXPECT_TRUE(d.GetLayer(0)->IsVisible());
}

TEST(CadDrawing, VertexWithinRangeGivesTheNearestVertex)
{
    CadEntity e(CadEntityKind::Polyline, {{0, 0}, {1, 0}, {1.2, 0}}, false);
    // Vertices 1 and 2 are both in range, at 0.15 and 0.05, so taking the first one found would
    // wrongly give 1.
    EXPECT_EQ(e.VertexWithinRange(1.15, 0.0, 0.5), 2);
    EXPECT_EQ(e.VertexWithinRange(0.1, 0.1, 0.5), 0);
    EXPECT_LT(e.VertexWithinRange(5.0, 5.0, 0.5), 0);
    EXPECT_EQ(e.GetPoint(7).x, 0.0); // out of range: no crash
}
