/*
 * Moves drawings between the store and the document in both directions. LoadCADFiles walks the
 * components, turns the stored file name, offset and project path into a full path, reads the
 * drawing, applies its placement and only then hands it to the document. StoreCADFilePaths goes
 * the other way, from the loaded drawings to their components. The component name ties the two
 * sides together, since the index is looked up from it at each store.
 */
#include "talvane/planview/CADFileLinks.h"

#include "common/MessageBox.h"

#include <filesystem>
#include <memory>

namespace talvane::planview {

namespace {
// The error_code form reports a path that cannot be examined as missing instead of throwing; a
// folder does not count as a file.
bool fileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}
}

ProjectCADLinks& ProjectCADFileLinks()
{
    static ProjectCADLinks links;
    return links;
}

int FindCADFileComponent(const CADFileStore& store, const std::string& name)
{
    // Keeps an empty name from matching a component that has none. Where two components share a
    // name, the lower index wins.
    if (name.empty())
        return -1;
    for (int i = 0; i < store.NumCADFiles(); ++i)
        if (store.Name(i) == name)
            return i;
    return -1;
}

void ApplyCADPlacement(quillet::CadDrawing& drawing, const CADPlacement& placement)
{
    if (placement.scaleUnits >= 0 && placement.scaleUnits <= 3)
        drawing.setUnitIndex(placement.scaleUnits);
    drawing.setScale(DrawingScaleFromUnits(placement.scaleUnits, placement.scaleValue));
    drawing.setOrigin(placement.originX, placement.originY);
    drawing.setAzimuth(placement.azimuth);
}

CADFileLoadResult LoadCADFiles(CDocumentGeometry& document, CADFileStore& store, const std::string& projectPath,
    bool report, const LocateMissingDrawing& locate)
{
    CADFileLoadResult result;
    // Frees the old drawings first, so loading twice does not leave them in the list twice.
    document.FreeCADFiles();
    for (int i = 0; i < store.NumCADFiles(); ++i) {
        const std::string name = store.Name(i);
        const std::string fileName = store.FileName(i);
        if (name.empty() || fileName.empty())
            continue;
        std::string path = FullCADFilePath(fileName, store.FilePathOffset(i), projectPath);
        bool moved = false;
        if (!fileExists(path)) {
            // A relative stored name is resolved here against the current directory, and this is
            // tried before the user is asked.
            std::string found = fileExists(fileName) ? fileName : std::string();
            if (found.empty() && locate) {
                found = locate(path);
                if (!found.empty() && !fileExists(found))
                    found.clear();
            }
            if (found.empty()) {
                result.problems.push_back("The drawing file " + path + " of " + name + " was not found.");
                continue;
            }
            path = found;
            moved = true;
        }
        auto drawing = std::make_unique<quillet::CadDrawing>();
        if (!drawing->ReadFile(path, name)) {
            result.problems.push_back(
                "An error occurred while trying to read in the drawing file " + path + ".\n" + drawing->lastError());
            continue;
        }
        drawing->CloseFile();
        CADPlacement placement;
        // Without a complete placement the drawing keeps what ReadFile left in it.
        if (store.Placement(i, placement))
            ApplyCADPlacement(*drawing, placement);
        document.Drawings().push_back(std::move(drawing));
        ++result.loaded;
        // Stored only after a successful read, so a chosen file that cannot be read does not
        // replace the old location.
        if (moved)
            StoreCADFilePath(store, path, projectPath, name);
    }
    if (report && !result.problems.empty()) {
        std::string text;
        for (const auto& problem : result.problems)
            text += problem + "\n";
        text += "\nThe project was opened without these drawings.";
        ShowMessageBox(text, "Drawing Files", mbox::kOk | mbox::kIconWarning);
    }
    return result;
}

bool StoreCADFilePath(
    CADFileStore& store, const std::string& drawingPath, const std::string& projectPath, const std::string& name)
{
    StoredCADFilePath stored;
    if (!MakeStoredCADFilePath(drawingPath, projectPath, stored))
        return false;
    const int index = FindCADFileComponent(store, name);
    return index >= 0 && store.SetFileLocation(index, stored.fileName, stored.offset);
}

int StoreCADFilePaths(CDocumentGeometry& document, CADFileStore& store, const std::string& projectPath)
{
    int stored = 0;
    // A drawing whose file is gone is passed over and keeps the location already stored.
    for (const auto& drawing : document.Drawings())
        if (fileExists(drawing->GetPathFileName()) &&
            StoreCADFilePath(store, drawing->GetPathFileName(), projectPath, drawing->componentName()))
            ++stored;
    return stored;
}

}
