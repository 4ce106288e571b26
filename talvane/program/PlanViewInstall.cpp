#include "talvane/program/PlanViewInstall.h"

#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/CorvaneCADFileStore.h"
#include "talvane/planview/CorvaneDiagramData.h"
#include "talvane/planview/DlgAcadProp.h"
#include "talvane/planview/PlanDaylighting.h"

#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace talvane::planview {

namespace {

// The drawings of the project now open and what was last read for it.
struct ProjectDrawings
{
    CorvaneCADFileStore store;
    bool pending = false;
    std::string loadedFor;
};

ProjectDrawings& Drawings()
{
    static ProjectDrawings drawings;
    return drawings;
}

// Reads the project's drawings when they are marked for reading and the
// project's path or its drawing components changed since the last read.
void LoadPendingDrawings(const CQV2Doc& document)
{
    auto& d = Drawings();
    if (!d.pending)
        return;
    d.pending = false;
    std::string signature = document.GetPathName();
    for (int i = 0; i < d.store.NumCADFiles(); ++i)
        signature += "\n" + d.store.Name(i);
    if (signature == d.loadedFor)
        return;
    d.loadedFor = signature;
    LoadCADFiles(DocumentGeometry(), d.store, document.GetPathName(), true, LocateDrawing);
}

// Gives every floor valid diagram data once the model may be read: at once
// when it is, else a little later.
void AssignFloorsDiagramDataWhenRead()
{
    QTimer::singleShot(0, [] {
        if (shell::BDLReadRunning()) {
            QTimer::singleShot(200, [] { AssignFloorsDiagramDataWhenRead(); });
            return;
        }
        if (BDLExpGetCommandNumOccurences(kFloorCommand) <= 0)
            return;
        const char* name = GetUIString(47, 0);
        const auto result =
            AssignDiagramDataToAllFloors(*ProjectDiagramData(), name && *name ? name : "Default Diagram Data");
        if (!result.ok)
            ShowMessageBox("The floors could not be given diagram data: a default one could not be made.", {},
                mbox::kOk | mbox::kIconWarning);
    });
}

}

void InstallPlanView(CQV2Doc* document, GeometrySourceFactory sources, std::function<bool()> modelReady)
{
    RegisterPlanTab(std::move(sources), std::move(modelReady));
    // "Default Daylighting..." of a space on the plan: the engine library's
    // daylit areas.
    PlanDaylighting() = BDLPlanDaylighting(
        []() -> CZEF2BaseClass* {
            auto* app = qobject_cast<CQV2App*>(QCoreApplication::instance());
            return app ? app->Engine() : nullptr;
        },
        [document] { document->SetModifiedFlag(true); });
    auto& d = Drawings();
    // The floors' diagram data, for the question whether a change of a
    // shared one is meant for the active floor only.
    static CorvaneDiagramData diagramData;
    ProjectDiagramData() = &diagramData;
    ProjectCADFileLinks() = {&d.store, [document] { return document->GetPathName(); }};
    DocumentGeometry().SetFloorDrawingLookup([document](int floor) {
        LoadPendingDrawings(*document);
        return Drawings().store.FloorCADFile(floor);
    });
    CQV2Doc::SetBeforeSaveHook([document](const std::string& path) {
        LoadPendingDrawings(*document);
        StoreCADFilePaths(DocumentGeometry(), Drawings().store, path);
    });
    QObject::connect(document, &CQV2Doc::projectChanged, [] {
        DocumentGeometry().Invalidate2DGeometry();
        Drawings().pending = true;
        // Once the project's model is read, every floor gets valid diagram
        // data (the default one where it names none).
        AssignFloorsDiagramDataWhenRead();
    });
}

}
