/*
 * Links the document to its parametric runs: MakeParametricHost bundles callbacks into the shell,
 * which the run list receives when it is read, while writing needs just a project path.
 */
#include "talvane/shell/QV2Doc.h"

#include "talvane/services/GlobalIDs.h"
#include "talvane/shell/MainFrame.h"

#include "talvane/shell/QV2DocPrivate.h"
#include <filesystem>

using namespace talvane::shell::docdetail;

// ---- Parametric runs ----

talvane::runs::ParametricHost CQV2Doc::MakeParametricHost()
{
    talvane::runs::ParametricHost host;
    host.reopenProject = [this] {
        // A copy, so OpenProject's argument stays the same if reopening changes m_pathName.
        const std::string path = m_pathName;
        return OpenProject(path, true, true, 0, false, false, 20, 20) == 1;
    };
    host.processModifications = [] {
        if (CMainFrame* frame = mainFrame())
            frame->ProcessBDLModifications(nullptr, false);
    };
    host.status = [](const std::string& text) { statusText(text); };
    host.typeName = [](int command) {
        const char* name = GetComponentTypeName(command);
        return std::string(name ? name : "");
    };
    return host;
}

int CQV2Doc::ReadParametricRuns(const std::string& path)
{
    // Here path names the runs' own file, whereas WriteParametricRuns takes the project's path.
    return m_parametricRuns.Read(
        path.empty() ? talvane::runs::ParametricFilePath(m_pathName) : path, MakeParametricHost());
}

int CQV2Doc::WriteParametricRuns(const std::string& projectPath)
{
    return m_parametricRuns.Write(projectPath.empty() ? m_pathName : projectPath);
}
