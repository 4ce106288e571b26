#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "platform/qtmessagebox/QtMessageBox.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/components/ComponentCommands.h"
#include "talvane/diagrams/ViewAirSystem.h"
#include "talvane/diagrams/ViewCompDiagram.h"
#include "talvane/diagrams/ViewRefrigDiagram.h"
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/inputreport/ViewBuildingReport.h"
#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/CorvaneCADFileStore.h"
#include "talvane/planview/View2DGeometry.h"
#include "talvane/program/ComponentCommandsInstall.h"
#include "talvane/program/PlanViewInstall.h"
#include "talvane/program/ProgramView3D.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/DlgRequired.h"
#include "talvane/propscreens/DlgViewRangeDefault.h"
#include "talvane/propscreens/DlgViewUserDefault.h"
#include "talvane/propscreens/ErrorListDlg.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/RequiredData.h"
#include "talvane/sheets/DataFormView.h"
#include "talvane/sheets/ViewMainGrid.h"
#include "talvane/shell/DlgBDLError.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/view3d/VtkView.h"
#include "talvane/workspace/TreeViewProject.h"

int main(int argc, char** argv)
{
    // The 3-D view's OpenGL windows need their surface format before the
    // application object exists.
    talvane::view3d::SetDefaultSurfaceFormat();
    CQV2App app(argc, argv);
    talvane::qtbox::InstallQtMessageBoxHandler(talvane::shell::kProgramTitle);
    // The program's one project document, owned by the application.
    auto* document = new CQV2Doc(&app);
    document->InstallHooks(&app);
    // The project tree opens each component's property screen.
    auto& tree = talvane::workspace::TreeServices();
    tree.propertiesDialogID = [](int* tab, int command) {
        return talvane::propscreens::PropertyScreenOf(command, tab);
    };
    tree.showPropertyDialog = [](int, int, int command, QWidget* parent) {
        return talvane::propscreens::OpenPropertyDialog(parent, command, -1);
    };
    // The frame asks for a component's required values in this dialog.
    talvane::shell::SetRequiredDataDialogRunner([](const talvane::shell::RequiredDataRequest& r) {
        return RunRequiredDataDialog(r.command, r.reference, r.typeSymbol, r.byValue, r.count, r.parent, r.typeOnly);
    });
    // The errors of a BDL read or import are answered in the short notice.
    talvane::shell::SetBDLErrorQuestion([](int errors, bool continueIsDefault, const std::string& listing, bool) {
        CDlgBDLError notice(errors, continueIsDefault, listing.c_str(), false, talvane::shell::MainWindow());
        return notice.DoModal() == reply::kOk;
    });
    // The data-item menu's "Range and Default...".
    talvane::shell::SetRangeDefaultDialogRunner(
        [](long databaseId, int reference, const std::string& itemText, QWidget* parent) {
            CDlgViewRangeDefault dialog(databaseId, reference, -1, itemText, parent, 0);
            dialog.exec();
        });
    // The data-item menu's "User Default..." and the value's own expression.
    talvane::shell::SetUserDefaultDialogRunner(
        [](long databaseId, int reference, int mode, int decimals, QWidget* parent, int flag) {
            CDlgViewUserDefault dialog(static_cast<int>(databaseId), reference, mode, decimals, parent, flag);
            dialog.exec();
        });
    // Check Building Description opens the BDL error manager.
    talvane::shell::SetBDLErrorManagerRunner([](QWidget* parent) {
        const char* title = GetUIString(48, 0);
        CDlgBDLErrors dialog(parent, title ? title : "BDL Input Errors");
        dialog.exec();
    });
    // The component commands: create, copy, delete, rename, save to library.
    talvane::program::InstallComponentCommands();
    // The "new" and "from library" items of the property screens' combo boxes.
    talvane::propscreens::SetComponentCreator([](int command, int parentRef, bool fromLibrary) {
        return fromLibrary ? talvane::components::CreateComponentFromLibrary(command, nullptr, false, parentRef)
                           : talvane::components::CreateComponent(command, nullptr, false, parentRef, 0);
    });
    // A property screen's tab of another command offers that command's
    // missing prerequisites first.
    CQVTabDialog::SetPrerequisiteCheck(
        [](int command, QWidget* parent) { return talvane::components::CreateMissingPrerequisites(command, parent); });
    // The input modules' spreadsheet tab.
    talvane::sheets::RegisterSpreadsheetTab();
    // The input modules' details tab.
    talvane::sheets::RegisterDataFormTab();
    // The plan tab of the Building Shell module; a new project's model
    // replaces the old one's floors and drawings.
    talvane::planview::InstallPlanView(
        document,
        [] {
            // The plan reads the geometry the processor computes for the model.
            BDLRecalcGeometry();
            return std::make_unique<talvane::geometry::ModaxGeometrySource>();
        },
        [] { return !talvane::shell::BDLReadRunning(); });
    // The diagram tab of the Air-Side HVAC module; its zone location pane
    // draws the floors from the same geometry as the plan.
    talvane::diagrams::RegisterAirSideDiagramTab([] {
        BDLRecalcGeometry();
        return std::make_unique<talvane::geometry::ModaxGeometrySource>();
    });
    // The 3-D tab of the Building Shell module and Tools > Geometry Data
    // Listing read the same geometry.
    talvane::view3d::Install3DView(document, [] {
        BDLRecalcGeometry();
        return std::make_unique<talvane::geometry::ModaxGeometrySource>();
    });
    // The diagram tab of the Water-Side HVAC module (the plant's loops).
    talvane::diagrams::RegisterWaterSideDiagramTab();
    talvane::diagrams::RegisterRefrigerationDiagramTab();
    // The building report tab of every module (when a reporting rule set is
    // read at start-up).
    talvane::inputreport::RegisterBuildingReportTab([] {
        const CQV2App* app = GetQV2App();
        return app ? app->ReportingEngine() : nullptr;
    });
    // The drawings under the floors are kept in the building database with
    // their locations relative to the project file. A change of project (its
    // path is set before its file is read) marks them for reading; they are
    // read when a floor first asks for its drawing or the project is saved,
    // and only when the project's path or its drawing components changed (a
    // save signals a change too).
    static talvane::planview::CorvaneCADFileStore cadFiles;
    static bool cadFilesPending = false;
    static std::string cadFilesLoadedFor;
    static const auto loadCADFiles = [document] {
        if (!cadFilesPending)
            return;
        cadFilesPending = false;
        std::string signature = document->GetPathName();
        for (int i = 0; i < cadFiles.NumCADFiles(); ++i)
            signature += "\n" + cadFiles.Name(i);
        if (signature == cadFilesLoadedFor)
            return;
        cadFilesLoadedFor = signature;
        talvane::planview::LoadCADFiles(talvane::planview::DocumentGeometry(), cadFiles, document->GetPathName());
    };
    talvane::planview::ProjectCADFileLinks() = {&cadFiles, [document] { return document->GetPathName(); }};
    talvane::planview::DocumentGeometry().SetFloorDrawingLookup([](int floor) {
        loadCADFiles();
        return cadFiles.FloorCADFile(floor);
    });
    CQV2Doc::SetBeforeSaveHook([](const std::string& path) {
        loadCADFiles();
        talvane::planview::StoreCADFilePaths(talvane::planview::DocumentGeometry(), cadFiles, path);
    });
    QObject::connect(document, &CQV2Doc::projectChanged, [] {
        talvane::planview::DocumentGeometry().Invalidate2DGeometry();
        cadFilesPending = true;
    });
    // Without a main window (the engine did not start, or the program was
    // started as an automation server) there is nothing to run.
    if (!app.InitInstance() || !app.MainFrame())
        return app.ExitInstance();
    const int result = app.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
