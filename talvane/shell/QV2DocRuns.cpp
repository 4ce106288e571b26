#include "talvane/shell/QV2Doc.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/StringFormat.h"
#include "common/UIStringData.h"
#include "modax/BdlWriter.h"
#include "modax/LibraryLinks.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/DlgBDLToProject.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/OpenProgressWnd.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QPointer>
#include <QTimer>

#include "talvane/shell/QV2DocPrivate.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace talvane::shell::docdetail;

// ---- Parametric runs ----

talvane::runs::ParametricHost CQV2Doc::MakeParametricHost()
{
    talvane::runs::ParametricHost host;
    host.reopenProject = [this] {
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
    return m_parametricRuns.Read(
        path.empty() ? talvane::runs::ParametricFilePath(m_pathName) : path, MakeParametricHost());
}

int CQV2Doc::WriteParametricRuns(const std::string& projectPath)
{
    return m_parametricRuns.Write(projectPath.empty() ? m_pathName : projectPath);
}
