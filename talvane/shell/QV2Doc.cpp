#include "talvane/shell/QV2Doc.h"

#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QPointer>
#include <QTimer>

#include "talvane/shell/QV2DocPrivate.h"
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

using namespace talvane::shell;
using namespace talvane::shell::docdetail;

namespace {

CQV2Doc* g_current = nullptr;

// The document the application's hooks reach is the project the feature
// windows see.
void makeCurrent(CQV2Doc* document)
{
    g_current = document;
    talvane::shell::SetCurrentProject(document);
}

// How long a New, an Open or a close that came during a read waits before
// it is tried again.
constexpr int kRetryAfterReadMs = 100;

} // namespace

// ---- What the document's parts share ----

namespace talvane::shell::docdetail {

std::string uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

CMainFrame* mainFrame()
{
    CQV2App* app = GetQV2App();
    return app ? app->MainFrame() : nullptr;
}

bool startupComplete()
{
    CQV2App* app = GetQV2App();
    return !app || app->StartupComplete();
}

void statusText(const std::string& text) { SetStatusBarText(text.empty() ? nullptr : text.c_str()); }

// ---- The building database's Project values ----

bool readInt(long id, int& value, int objectIndex)
{
    int read = 0;
    if (id <= 0 || !BDX_SetDataInteger(id, &read, 0, -1, objectIndex, nullptr, 0))
        return false;
    value = read;
    return true;
}

bool readText(long id, std::string& value, int objectIndex)
{
    std::string read;
    if (id <= 0 || !BDX_SetDataString(id, &read, 1, 0, -1, objectIndex, 0, 0, 0, nullptr))
        return false;
    value = read;
    return true;
}

bool writeInt(long id, int value, int objectIndex)
{
    return id > 0 && BDX_SetBDData(id, 0, &value, 0, objectIndex, 7, 0, 1, nullptr) > 0;
}

bool writeText(long id, const std::string& value, int objectIndex)
{
    return id > 0 && BDX_SetBDData(id, 3, &value, 0, objectIndex, 7, 0, 1, nullptr) > 0;
}

// A value counts as set with a data status from 1 to 8.
bool isSet(long id, int objectIndex)
{
    const int status = id > 0 ? BDX_GetBDDataStatus(id, objectIndex, 0, nullptr) : 0;
    return status >= 1 && status <= 8;
}

int objectCount(short component) { return component > 0 ? BDX_GetNumObjects(component, 0, nullptr) : 0; }

bool sameFile(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

CQV2Doc::SaveHook& beforeSaveHook()
{
    static CQV2Doc::SaveHook hook;
    return hook;
}

CQV2Doc::SymbolFixer& symbolFixer()
{
    static CQV2Doc::SymbolFixer fixer;
    return fixer;
}

} // namespace talvane::shell::docdetail

// ---- Life ----

CQV2Doc::CQV2Doc(QObject* parent) : QObject(parent)
{
    if (!g_current)
        makeCurrent(this);
    m_title = "Untitled";
}

CQV2Doc::~CQV2Doc()
{
    ClearBDLErrorStore();
    if (g_current == this)
        makeCurrent(nullptr);
}

CQV2Doc* CQV2Doc::Current() { return g_current; }

CQV2Doc::SaveHook CQV2Doc::SetBeforeSaveHook(SaveHook hook)
{
    std::swap(beforeSaveHook(), hook);
    return hook;
}

CQV2Doc::SymbolFixer CQV2Doc::SetSymbolFixer(SymbolFixer fixer)
{
    std::swap(symbolFixer(), fixer);
    return fixer;
}

void CQV2Doc::InstallHooks(CQV2App* app)
{
    makeCurrent(this);
    ProjectDocumentHooks hooks;
    hooks.activeDocument = [this]() -> ProjectDocument* { return this; };
    hooks.newDocument = [this, app] {
        AttachToFrame();
        // A read in progress keeps the program's events running: a New that
        // comes meanwhile waits for the read's end.
        if (BDLReadRunning()) {
            const int kind = app->NewProjectKind();
            QTimer::singleShot(kRetryAfterReadMs, app, [app, kind] {
                app->SetNewProjectKind(kind);
                app->OnFileNew();
            });
            return false;
        }
        // Unsaved changes are asked about first (New asks before its choice
        // and clears the flag; a kind set by the start-up options asks here).
        if (!SaveModified())
            return false;
        return OnNewDocument();
    };
    hooks.openDocument = [this, app](const std::string& path) {
        AttachToFrame();
        if (BDLReadRunning()) {
            QTimer::singleShot(kRetryAfterReadMs, app, [app, path] { app->OpenProjectFile(path); });
            return false;
        }
        // The open project itself: it stays as it is.
        if (!m_pathName.empty() && sameFile(m_pathName, path) && fs::exists(path))
            return true;
        if (!SaveModified())
            return false;
        if (!OnOpenDocument(path))
            return false;
        SetPathName(path, true);
        return true;
    };
    hooks.activateProject = [this](CMainFrame* frame) {
        AttachToFrame();
        if (frame) {
            frame->SetInterfaceMode(-1, -1, true);
            frame->ActivateProjectTab(nullptr);
        }
    };
    app->SetProjectDocumentHooks(std::move(hooks));
}

void CQV2Doc::AttachToFrame()
{
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    frame->SetDocument(this);
    frame->removeEventFilter(this);
    frame->installEventFilter(this);
}

bool CQV2Doc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == mainFrame() && BDLReadRunning()) {
        // Closed when the read is over.
        event->ignore();
        QPointer<QObject> frame = watched;
        QTimer::singleShot(kRetryAfterReadMs, this, [frame] {
            if (frame)
                static_cast<QWidget*>(frame.data())->close();
        });
        return true;
    }
    if (event->type() == QEvent::Close && watched == mainFrame()) {
        // A project that could not be saved keeps the program open.
        if (!SaveModified()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CQV2Doc::DeleteContents()
{
    m_2dBuilt = false;
    m_3dBuilt = false;
    m_wizardType = -1;
    m_wizardName.clear();
    ClearBDLErrorStore();
}

// ---- Path, title and modified flag ----

void CQV2Doc::SetPathName(const std::string& path, bool addToRecent)
{
    if (IsBDLInputPath(path))
        return;
    m_pathName = path;
    m_title = FileNameOf(path);
    m_logPath = ProjectLogPath(path);
    if (addToRecent)
        if (CQV2App* app = GetQV2App())
            app->AddToRecentFileList(QString::fromStdString(path));
    ShowWindowTitle();
    if (CMainFrame* frame = mainFrame())
        if (CTreeViewProject* tree = frame->ProjectTree())
            tree->UpdateProjectItem();
    emit projectChanged();
}

void CQV2Doc::ShowWindowTitle()
{
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    std::string title = m_title.empty() ? std::string(kProgramTitle) : m_title + " - " + kProgramTitle;
    if (m_readOnly && !m_title.empty())
        title = m_title + " [read-only] - " + kProgramTitle;
    frame->setWindowTitle(QString::fromStdString(title));
}

void CQV2Doc::SetModifiedFlag(bool modified) { m_modified = modified; }
