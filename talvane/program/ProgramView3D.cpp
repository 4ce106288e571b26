/*
 * Connects the 3-D view to the building database, the model and the document. One static document
 * holds the built objects and the camera, while small adapters answer its questions about colours,
 * lights and component names. Install3DView must store the source factory before a build can
 * happen; after that load3D builds on request and leaves a loaded document alone until a project
 * change or geometry reset frees it. The camera is read on a project change and written back when
 * the view marks the project modified.
 */
#include "talvane/program/ProgramView3D.h"

#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/geometry/GeometrySource.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/view3d/FacetColorDialog.h"
#include "talvane/view3d/FacetLightingDialog.h"
#include "talvane/view3d/GeometryDialogs.h"
#include "talvane/view3d/ViewGeometry.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"

#include <QFileDialog>

#include <fstream>

namespace talvane::view3d {

namespace {

using shell::GlobalIDs;

constexpr int kCmdConstruction = 6, kCmdGlassType = 7, kCmdBuildParameters = 42;

const shell::CorvaneIDs& ids() { return GlobalIDs().corvane; }

// The table must stay in the order of the ColorChannel enumerators, because the enumerator is the
// index. The result is the ID of row 0; callers check that it is positive before they add a row.
long channelID(ColorChannel c)
{
    const auto& d = ids();
    const long table[kColorChannels] = {d.FacetColor_FacetBlkR, d.FacetColor_FacetBlkG, d.FacetColor_FacetBlkB,
        d.FacetColor_FrameBlkR, d.FacetColor_FrameBlkG, d.FacetColor_FrameBlkB, d.FacetColor_FacetWhtR,
        d.FacetColor_FacetWhtG, d.FacetColor_FacetWhtB, d.FacetColor_FrameWhtR, d.FacetColor_FrameWhtG,
        d.FacetColor_FrameWhtB};
    return table[static_cast<int>(c)];
}

// An unknown field (ID not positive) and a failed read both give no value, so callers can tell
// them from a stored 0.
std::optional<int> readInt(long id, int object)
{
    int value = 0;
    if (id <= 0 || !BDX_SetDataInteger(id, &value, 0, -1, object, nullptr, 0))
        return std::nullopt;
    return value;
}

// Unlike readInt, a failed read cannot be told from a blank text here: both come back empty.
std::string readText(long id, int object)
{
    std::string text;
    if (id <= 0 || !BDX_SetDataString(id, &text, 1, 0, -1, object, 0, 0, 0, nullptr))
        return {};
    return text;
}

// Searches the command's components for the one with this reference, because names and assignments
// are looked up by position. Positions start at 0, so -1 is the answer for none and callers must
// test for it.
int positionOf(int command, int reference)
{
    const int n = BDLExpGetCommandNumOccurences(command);
    for (int i = 0; i < n; ++i)
        if (TamselGetReferenceIndex(command, i, 0) == reference)
            return i;
    return -1;
}

// An unknown reference and a component without a name both give an empty string.
std::string componentName(int command, int reference)
{
    const int position = positionOf(command, reference);
    const char* name = position >= 0 ? Modax_GetComponentName(command, position) : nullptr;
    return name ? name : "";
}

}

// ---- CorvaneColorDatabase ----

int CorvaneColorDatabase::FacetColorCount() const
{
    return ids().FacetColor > 0 ? BDX_GetNumObjects(ids().FacetColor, 0, nullptr) : 0;
}
std::optional<int> CorvaneColorDatabase::FacetType(int i) const { return readInt(ids().FacetColor_FacetType, i); }
std::optional<int> CorvaneColorDatabase::ColorOption(int i) const { return readInt(ids().FacetColor_ColorOption, i); }
std::string CorvaneColorDatabase::FacetTypeText(int i) const { return readText(ids().FacetColor_FacetType, i); }
std::string CorvaneColorDatabase::ColorOptionText(int i) const { return readText(ids().FacetColor_ColorOption, i); }
int CorvaneColorDatabase::NumGridRows(int i) const { return readInt(ids().FacetColor_NumGridRows, i).value_or(0); }
void CorvaneColorDatabase::SetNumGridRows(int i, int rows)
{
    // In the writes of this file the second argument follows the type behind the pointer: 0 for an
    // int, 1 for a float, 3 for a std::string. A change of the variable's type must change it too.
    BDX_SetBDData(ids().FacetColor_NumGridRows, 0, &rows, 0, i, kStatusDefault, 0, 1, nullptr);
}
std::optional<std::string> CorvaneColorDatabase::RowLabel(int i, int row) const
{
    std::string text;
    const long id = ids().FacetColor_GridRowLabel;
    // The rows of a grid have consecutive IDs from the one of row 0, so row 2 is read at id + 2.
    // The check is made on id itself, before the row is added.
    if (id <= 0 || !BDX_SetDataString(id + row, &text, 1, 0, -1, i, 0, 0, 0, nullptr))
        return std::nullopt;
    return text;
}
void CorvaneColorDatabase::SetRowLabel(int i, int row, const std::string& label)
{
    if (ids().FacetColor_GridRowLabel > 0)
        BDX_SetBDData(ids().FacetColor_GridRowLabel + row, 3, &label, 0, i, kStatusDefault, 0, 1, nullptr);
}
std::optional<double> CorvaneColorDatabase::Value(int i, ColorChannel c, int row) const
{
    // The read fills a float, which is widened on return, so a value set as 0.1 comes back as the
    // nearest float and not as exactly 0.1.
    float value = 0;
    const long id = channelID(c);
    if (id <= 0 || !BDX_SetDataFloat(id + row, &value, 0, -1, i, nullptr, 0))
        return std::nullopt;
    return value;
}
int CorvaneColorDatabase::Status(int i, ColorChannel c, int row) const
{
    const long id = channelID(c);
    return id > 0 ? BDX_GetBDDataStatus(id + row, i, 0, nullptr) : 0;
}
bool CorvaneColorDatabase::SetValue(int i, ColorChannel c, int row, double value, int status)
{
    const float v = static_cast<float>(value);
    const long id = channelID(c);
    // Without an ID nothing is written and the answer is false; a negative result of the write
    // also counts as failure.
    return id > 0 && BDX_SetBDData(id + row, 1, &v, 0, i, status, 0, 1, nullptr) >= 0;
}
int CorvaneColorDatabase::LightSetCount() const
{
    return ids().Light3D > 0 ? BDX_GetNumObjects(ids().Light3D, 0, nullptr) : 0;
}
std::optional<int> CorvaneColorDatabase::LightType(int j) const { return readInt(ids().Light3D_Type, j); }
std::string CorvaneColorDatabase::LightTypeText(int j) const { return readText(ids().Light3D_Type, j); }
std::optional<int> CorvaneColorDatabase::Intensity(int j, int light) const
{
    const long id = ids().Light3D_AmbientLight;
    // The base ID is tested before the light is added. With a missing base of 0, light 3 would
    // otherwise become ID 3, pass the check in readInt and read an unrelated field.
    return id > 0 ? readInt(id + light, j) : std::nullopt;
}
int CorvaneColorDatabase::IntensityStatus(int j, int light) const
{
    const long id = ids().Light3D_AmbientLight;
    return id > 0 ? BDX_GetBDDataStatus(id + light, j, 0, nullptr) : 0;
}
bool CorvaneColorDatabase::SetIntensity(int j, int light, int percent, int status)
{
    const long id = ids().Light3D_AmbientLight;
    return id > 0 && BDX_SetBDData(id + light, 0, &percent, 0, j, status, 0, 1, nullptr) >= 0;
}

// ---- ModaxComponentNames ----

std::vector<std::string> ModaxComponentNames::ComponentsOf(int command) const
{
    std::vector<std::string> names;
    const int n = BDLExpGetCommandNumOccurences(command);
    for (int i = 0; i < n; ++i) {
        const char* name = Modax_GetComponentName(command, i);
        // A component without a name still takes an entry, so that an index in the list remains
        // the component's position in the model.
        names.push_back(name ? name : "");
    }
    return names;
}

// Finds the name in three steps: the reference becomes a position, the assignment stored there
// gives the reference of the named component, and that one is looked up for its name. Command 12
// is asked for its glass type, all others for their construction. A failure at any step gives no
// value.
std::optional<std::string> ModaxComponentNames::AssignedName(int command, int reference) const
{
    const bool window = command == 12;
    const int keyword = Modax_GetKeywordIndexByName(command, window ? "GLASS-TYPE" : "CONSTRUCTION");
    const int position = positionOf(command, reference);
    if (keyword <= 0 || position < 0)
        return std::nullopt;
    const int target = window ? kCmdGlassType : kCmdConstruction;
    const int named =
        Modax_RetrieveAssignedComponentRef(shell::BDLDatabaseID(command, keyword, 0), target, position, -1);
    if (named <= 0)
        return std::nullopt;
    // componentName takes a reference, not a position, so the retrieved number goes in
    // unconverted.
    const std::string name = componentName(target, named);
    if (name.empty())
        return std::nullopt;
    return name;
}

int ModaxComponentNames::ParentOf(int reference) const { return BDLExpGetParentReference(reference); }
int ModaxComponentNames::CommandOf(int reference) const { return BDLExpGetCommandFromReference(reference); }

// ---- The program's document ----

CQV2Doc3D& Document3D()
{
    static CQV2Doc3D document;
    return document;
}

namespace {

struct ProgramHost : ObjectHost
{
    int SetActiveObject(int command, int reference, int wParam) override
    {
        // The frame passes the change on to the project tree.
        return ::SetActiveObject(kActiveObjectBDL, command, reference, shell::MainWindow(), wParam);
    }
    void ShowHelpTopic(unsigned) override { }
    bool ShowTabbedProperties(int, int, int, int) override { return false; }
    void ShowMessage(const std::string& text) override { ShowMessageBox(text); }
    void SetWaitCursor(bool) override { }
};

// Reads from object 0; the fallback stands in for an unknown field as well as for a failed read.
int projectInt(long id, int fallback) { return readInt(id, 0).value_or(fallback); }

// The camera kept in the Project component.
void loadCamera(CQV2Doc3D& doc)
{
    const auto& d = ids();
    // Set first so that every early return below leaves the document without a saved camera; it is
    // cleared once all values are in.
    doc.noSavedCamera = true;
    if (d.Project <= 0 || BDX_GetNumObjects(d.Project, 0, nullptr) < 1 || projectInt(d.Project_UseCameraData, 0) <= 0)
        return;
    // The three vectors lie one after another, component e of vector k at 3 * k + e: the second
    // component of the position is at 3 * 1 + 1 = 4. The view angle follows at 9.
    float v[11];
    const long vectors[3] = {d.Project_FocalPoint, d.Project_Position, d.Project_ViewUpVector};
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 3; ++e)
            if (vectors[k] <= 0 || !BDX_SetDataFloat(vectors[k] + e, &v[3 * k + e], 0, -1, 0, nullptr, 0))
                return;
    if (d.Project_ViewAngle <= 0 || !BDX_SetDataFloat(d.Project_ViewAngle, &v[9], 0, -1, 0, nullptr, 0))
        return;
    float clipping[2];
    for (int e = 0; e < 2; ++e)
        if (d.Project_ClippingRange <= 0 ||
            !BDX_SetDataFloat(d.Project_ClippingRange + e, &clipping[e], 0, -1, 0, nullptr, 0))
            return;
    // Copying starts after the last read has succeeded, so an incomplete camera in the project
    // never mixes with the one in the document.
    doc.camera.clipping[0] = clipping[0];
    doc.camera.clipping[1] = clipping[1];
    for (int e = 0; e < 3; ++e) {
        doc.camera.focalPoint[e] = v[e];
        doc.camera.position[e] = v[3 + e];
        doc.camera.viewUp[e] = v[6 + e];
    }
    doc.camera.viewAngle = v[9];
    doc.noSavedCamera = false;
}

// Writes what loadCamera reads, field by field. The two must change together, or a camera stored
// by one would be refused or misread by the other.
void storeCamera(const CQV2Doc3D& doc)
{
    const auto& d = ids();
    if (doc.noSavedCamera || d.Project <= 0 || BDX_GetNumObjects(d.Project, 0, nullptr) < 1)
        return;
    // loadCamera ignores the stored values unless this flag is above 0.
    const int use = 1;
    BDX_SetBDData(d.Project_UseCameraData, 0, &use, 0, 0, 7, 0, 1, nullptr);
    const double* vectors[3] = {doc.camera.focalPoint, doc.camera.position, doc.camera.viewUp};
    const long vectorIDs[3] = {d.Project_FocalPoint, d.Project_Position, d.Project_ViewUpVector};
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 3; ++e) {
            // The document keeps doubles, but type 1 makes the database read a float through the
            // pointer, so the value needs a float variable of its own.
            const float v = static_cast<float>(vectors[k][e]);
            if (vectorIDs[k] > 0)
                BDX_SetBDData(vectorIDs[k] + e, 1, &v, 0, 0, 7, 0, 1, nullptr);
        }
    for (int e = 0; e < 2; ++e) {
        const float v = static_cast<float>(doc.camera.clipping[e]);
        if (d.Project_ClippingRange > 0)
            BDX_SetBDData(d.Project_ClippingRange + e, 1, &v, 0, 0, 7, 0, 1, nullptr);
    }
    const float angle = static_cast<float>(doc.camera.viewAngle);
    if (d.Project_ViewAngle > 0)
        BDX_SetBDData(d.Project_ViewAngle, 1, &angle, 0, 0, 7, 0, 1, nullptr);
}

std::function<std::unique_ptr<geometry::GeometrySource>()>& sourceFactory()
{
    static std::function<std::unique_ptr<geometry::GeometrySource>()> factory;
    return factory;
}

CorvaneColorDatabase& colorDatabase()
{
    static CorvaneColorDatabase db;
    return db;
}

ModaxComponentNames& componentNames()
{
    static ModaxComponentNames names;
    return names;
}

// Builds the project's 3-D objects unless built; true when built now.
bool load3D()
{
    CQV2Doc3D& doc = Document3D();
    // The tab conditions call this each time they are asked for, so a loaded document must return
    // before settings are read or a source is made.
    if (doc.Loaded() || !sourceFactory())
        return false;
    const auto& d = ids();
    BuildSettings settings;
    settings.renderMethod = projectInt(d.Project_Render3DMethod, 0);
    settings.manipMethod = projectInt(d.Project_Manip3DMethod, 0);
    settings.background = projectInt(d.Project_Background3D, 0);
    // The defaults have to be in place before the next call, which takes them to set up colours
    // and lights.
    doc.defaults = DefaultViewSettings();
    const LightDefaults lights = ReadLightDefaults(ProgramSettingsReader());
    // The light defaults are multiplied by 100 and cut to whole numbers, not rounded: 0.755
    // becomes 75. Their order is camera, top, bottom, left, right.
    Init3DViewColorsAndLights(colorDatabase(), componentNames(), doc.defaults,
        {static_cast<int>(lights.camera * 100), static_cast<int>(lights.top * 100),
            static_cast<int>(lights.bottom * 100), static_cast<int>(lights.left * 100),
            static_cast<int>(lights.right * 100)});
    const std::unique_ptr<geometry::GeometrySource> source = sourceFactory()();
    // The document stays unloaded, so the next call tries again.
    if (!source)
        return false;
    // A build reckoned to need more memory than is free asks first.
    const auto enoughMemory = [](std::size_t polygons) {
        std::ifstream meminfo("/proc/meminfo");
        const std::optional<std::uint64_t> free = FreeMemoryBytes(meminfo);
        // When the free memory cannot be found out, the build goes ahead without a question.
        // Dividing the free bytes avoids the overflow that multiplying a large polygon count could
        // bring. At 1,000 bytes a polygon, for example, 2,500,500 free bytes would allow 2,500
        // polygons without asking.
        if (!free || *free / kBuildBytesPerPolygon >= polygons)
            return true;
        const std::string question = std::string(GetUIString(12, 22)) + GetUIString(12, 23);
        return ShowMessageBox(question, "3-D Geometry", mbox::kOkCancel | mbox::kIconQuestion) == reply::kOk;
    };
    doc.Load3DGeometry(
        *source, settings,
        [&](int kind) {
            const long id = d.Project_Render3DObjtype;
            // A kind of object counts as wanted unless its flag is stored as 0 or less; an unknown
            // field or a failed read falls back to 1.
            return id <= 0 || readInt(id + kind, 0).value_or(1) > 0;
        },
        enoughMemory);
    if (!doc.invalidGeometry.empty()) {
        CDlgGeometryErrors errors(doc.invalidGeometry);
        errors.exec();
    }
    return true;
}

ViewServices programServices(CQV2Doc* document)
{
    // The pointers to colours and names refer to function statics, so they stay valid however long
    // the view keeps this structure. Shade share and lights are read anew at each call.
    ViewServices s;
    s.load = load3D;
    s.projectPath = [document] { return document ? document->GetPathName() : std::string(); };
    s.askFolder = [] {
        // A cancelled dialog gives an empty string.
        return QFileDialog::getExistingDirectory(nullptr, "Folder for the 3-D Snapshot").toStdString();
    };
    s.azimuth = []() -> std::optional<double> {
        const int keyword = Modax_GetKeywordIndexByName(kCmdBuildParameters, "AZIMUTH");
        if (keyword <= 0 || BDLExpGetCommandNumOccurences(kCmdBuildParameters) < 1)
            return std::nullopt;
        float value = 0;
        int reserved = 0;
        // A result of 0 or a nonzero reserved value both mean that there is no usable azimuth,
        // which is reported as no value and not as 0 degrees.
        if (Modax_RetrieveFloat(shell::BDLDatabaseID(kCmdBuildParameters, keyword, 0), value, reserved, 0, 1) == 0 ||
            reserved)
            return std::nullopt;
        return value;
    };
    s.colors = &colorDatabase();
    s.names = &componentNames();
    s.windowShadeShare = ReadWindowShadeShare(ProgramSettingsReader());
    s.lights = ReadLightDefaults(ProgramSettingsReader());
    s.defineColors = [](int facetType, int option) {
        CDlg3DFacetColor dialog(colorDatabase(), facetType, option);
        return dialog.exec() == QDialog::Accepted;
    };
    s.defineLights = [](int lightSet) {
        CDlg3DFacetLighting dialog(colorDatabase(), lightSet);
        return dialog.exec() == QDialog::Accepted;
    };
    return s;
}

}

void Install3DView(CQV2Doc* document, std::function<std::unique_ptr<geometry::GeometrySource>()> sources)
{
    sourceFactory() = std::move(sources);
    // Static because the document keeps its address after this function returns.
    static ProgramHost host;
    CQV2Doc3D& doc = Document3D();
    doc.host = &host;
    doc.markModified = [document] {
        // The camera goes into the Project component before the project is marked, so a save that
        // follows the mark finds the current view.
        storeCamera(Document3D());
        if (document)
            document->SetModifiedFlag(true);
    };
    RegisterGeometry3DTab(doc, [document] { return programServices(document); });
    // The 3-D tab exists once the project has 3-D objects.
    workspace::SetMainTabConditionsSource([] {
        workspace::MainTabConditions c;
        // Must come before Present(), which would otherwise speak for a document not yet built.
        // Asking for the tab conditions can therefore start a build, along with its memory
        // question and error dialog.
        load3D();
        c.hasThreeDObjects = Document3D().Present();
        const CQV2App* app = GetQV2App();
        c.hasReportingEngine = app && app->ReportingEngine();
        return c;
    });
    if (document) {
        QObject::connect(document, &CQV2Doc::projectChanged, [] {
            Document3D().Free3DObjects();
            Document3D().Invalidate();
            // The new project brings its own camera; if it has none, noSavedCamera stays set and
            // storeCamera writes nothing.
            loadCamera(Document3D());
        });
        // Changed geometry is built again at the view's next draw.
        QObject::connect(document, &CQV2Doc::geometryReset, [](bool) {
            // The camera is not reloaded here as it is on a project change, because the project is
            // still the same one.
            Document3D().Free3DObjects();
            Document3D().Invalidate();
        });
    }
    shell::SetGeometryListingCommand([](QWidget* parent) {
        if (!sourceFactory())
            return;
        // The listing makes its own source and does not need the 3-D objects to be built. The
        // source is declared before the dialog that refers to it, so it is destroyed after it.
        const std::unique_ptr<geometry::GeometrySource> source = sourceFactory()();
        if (!source)
            return;
        CDlgGeometryList listing(*source, parent);
        listing.exec();
    });
}

}
