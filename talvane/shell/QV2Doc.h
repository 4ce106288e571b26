// The project document: the one document of the program. A project has
// three homes: the wizard data and project settings in the building
// database (written as the project file, ".qv2"), the detailed model in the
// BDL component model (written as the BDL input file, ".inp", beside it),
// and what the document itself keeps (its file names, the log path, the
// user library index, the BDL read result and the errors of the last read).
//
// The document is owned by the application. It never changes the process's
// current folder: every path it hands on is absolute. Every file of a save
// is written to a temporary file and renamed; a save is one sequence that
// stops at its first failure, says so and leaves the earlier files whole.
#pragma once

#include "common/ProjectLock.h"
#include "talvane/runs/ParametricRuns.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/shell/QV2App.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
struct BDXComponentRename;
struct BDXPropertyMove;

namespace talvane::shell {

// The project file version this program writes.
inline constexpr int kProjectFileVersion = 17;
// The path an abandoned open leaves the document with (not a file).
inline constexpr const char* kUntitledPath = "/untitled/Untitled";
// The default component library of new projects.
inline constexpr const char* kDefaultLibraryFile = "Tlv_Lib.dat";
// The most wizard passes one open runs.
inline constexpr int kMaxWizardPasses = 49;
// Message posted to the frame to start the wizard of a new wizard project.
inline constexpr unsigned kMsgStartNewWizardProject = 32810;

// What the project-from-BDL dialog delivers.
struct BDLToProjectChoice
{
    std::string projectsFolder; // the main projects folder (absolute)
    std::string projectFile; // the project file relative to it (may hold folders)
    std::string projectName;
    std::string libraryFile;
    std::string weatherFile;
    std::string sourceBDLFile; // the BDL input the project is made from
};

// Why the last save failed: the file it stopped at and the reason (both
// empty after a save that wrote every file).
struct SaveFailure
{
    std::string file;
    std::string reason;
};

// The window that accompanies a BDL read: it gets the reader's callback,
// counts errors and warnings and can stay up as a log. The document makes
// one through the installed factory (the program installs the read window;
// tests install their own); without a factory the read is quiet.
class BDLReadWindow
{
public:
    virtual ~BDLReadWindow() = default;
    // The reader's callback (type, line, value1, value2); nonzero aborts.
    virtual int (*Callback())(int, int, int, int) = 0;
    virtual int ErrorCount() const = 0;
    virtual int WarningCount() const = 0;
    virtual int ComponentCount() const = 0;
    virtual bool ShowsDetails() const = 0;
    // Counts down the seconds; -1 keeps the window up until it is closed.
    virtual void Pause(int seconds) = 0;
    virtual void Hide() = 0;
};
using BDLReadWindowFactory = std::function<std::unique_ptr<BDLReadWindow>(const std::string& logFile, int lineCount)>;
BDLReadWindowFactory SetBDLReadWindowFactory(BDLReadWindowFactory factory);
// The program's read window (COpenProgressWnd) over the main window, with
// a smooth bar, writing the log file; the read's lines are its range.
std::unique_ptr<BDLReadWindow> MakeBDLReadWindow(const std::string& logFile, int lineCount);
// True while a document reads BDL input: the model must not be asked
// anything meanwhile (the read window lets the program's events run).
bool BDLReadRunning();

// How the user answers the BDL errors of a read: true to go on. Tests
// install their own; empty: a message box with OK and Cancel.
using BDLErrorQuestion =
    std::function<bool(int errorCount, bool allowContinue, const std::string& listing, bool noFile)>;
BDLErrorQuestion SetBDLErrorQuestion(BDLErrorQuestion question);

// The version-5 conversion tables the project reader is given.
const BDXComponentRename* Version5ComponentRenames();
const BDXPropertyMove* Version5PropertyMoves();

} // namespace talvane::shell

class CQV2Doc : public QObject, public talvane::shell::ProjectDocument, public talvane::shell::OpenProject
{
    Q_OBJECT
public:
    explicit CQV2Doc(QObject* parent = nullptr);
    ~CQV2Doc() override;

    // The document the application's hooks reach (null when none).
    static CQV2Doc* Current();
    // Fills the application's document hooks with this document.
    void InstallHooks(CQV2App* app);

    // ---- Path, title and modified flag -------------------------------------
    std::string GetPathName() const override { return m_pathName; }
    // A BDL input path is ignored; any other path is taken and the log path
    // follows it. addToRecent puts it on the recent-file list.
    void SetPathName(const std::string& path, bool addToRecent) override;
    bool IsModified() const override { return m_modified; }
    void SetModifiedFlag(bool modified) override;
    const std::string& GetTitle() const { return m_title; }
    // A project opened read-only (its folder cannot be written, or another
    // instance holds its lock): Save asks for another name.
    bool IsReadOnly() const { return m_readOnly; }
    // The lock this document holds on its project (none when read-only).
    const talvane::common::ProjectLock& Lock() const { return m_lock; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& LogPath() const { return m_logPath; }

    // ---- New project -------------------------------------------------------
    // The new-document path of the framework.
    bool OnNewDocument();
    // Creates a new project (no name: a unique one; no folder: the projects
    // folder plus the name). Returns the stop answer of the BDL read
    // (nonzero: the user chose to stop the program).
    int InitializeProjectAndBDLData(const std::string& name, const std::string& directory, bool quiet);

    // ---- Open --------------------------------------------------------------
    // The framework's open: OpenProject with refresh, rate check and
    // parametric data on and waits -1.
    bool OnOpenDocument(const std::string& path);
    // Loads a project file (or, for a BDL input, a new project made from it).
    // 1 when the project and its BDL input were read, 0 otherwise.
    int OpenProject(const std::string& path, bool refreshFrame, bool unused, int readerFlag, bool readParametric,
        bool checkRates, int waitAfterErrors, int waitAfterWarnings);
    // Makes a new project around a BDL input file; true when it was made.
    bool CreateProjectFromBDL(const talvane::shell::BDLToProjectChoice& choice);

    // ---- Save --------------------------------------------------------------
    bool OnSaveDocument(const std::string& path);
    // Writes the project file, the log, the parametric file and, with full,
    // the BDL input file. True only when every file was written.
    bool SaveProject(const std::string& path, bool full);
    // The framework's close check: commits pending edits, then the prompt.
    bool SaveModified();
    // Asks whether to save a modified project. False when the user
    // cancelled or the save failed (the caller must not go on).
    bool SaveModifiedPrompt(bool projectWording) override;
    // Save As: the file prompt is the one question. With rename the project
    // takes the new file's name (the tree and title follow). A project file
    // chosen in the projects folder itself, or beside the open project under
    // another name, goes into a folder of its own named after it.
    bool SaveProjectAs(bool rename);
    // The framework's save sequence: without a path it asks for one.
    bool DoSave(const std::string& path, bool replace);
    // The Save command.
    bool OnFileSave();
    // The last save's failure (empty file when the last save succeeded).
    const talvane::shell::SaveFailure& LastSaveFailure() const { return m_lastSaveFailure; }
    // The files the last save put in place, in the order it did.
    const std::vector<std::string>& LastSaveFiles() const { return m_lastSaveFiles; }

    // The building database's fix of user symbols with the same text; the
    // number of fixes (tests replace it).
    using SymbolFixer = std::function<int()>;
    static SymbolFixer SetSymbolFixer(SymbolFixer fixer);
    // Runs before the project file is written with the path it goes to (the
    // drawings' locations are stored relative to it).
    using SaveHook = std::function<void(const std::string& path)>;
    static SaveHook SetBeforeSaveHook(SaveHook hook);
    // The number of wizard passes the last open ran.
    int WizardPasses() const { return m_wizardPasses; }

    // ---- Reading the project's BDL input -----------------------------------
    // Full path and file name of the project's library; false (and both
    // empty) when the project names none or it does not exist.
    bool GetProjectLibraryPath(std::string& path, std::string& fileName) const override;
    // Registers the project's library with the BDL processor: true unless a
    // named library cannot be registered.
    bool LoadUserLibrary();
    // The project's folder (with a trailing '/'), the engine folder and the
    // file name (with inpExtension: ".inp" in place of its extension) for
    // projectPath, or the document's path when null.
    void GetBDLFilePaths(std::string& directory, std::string& engineDirectory, std::string& fileName,
        const char* projectPath, bool inpExtension) const;
    // A quiet start of an empty model; the reader's result.
    int ReadProjectBDL(const std::string& projectPath);
    // Reads the project's BDL input: the error count with returnCount, else
    // the stop answer (nonzero: the user chose to stop the program).
    int ReadBDLInputFile(int unitsType, bool noFile, const char* projectPath, bool returnCount, int flag,
        int waitAfterErrors, int waitAfterWarnings);
    void ResetActiveBDLReferences(bool refresh);
    void ClearBDLErrorStore();
    const std::vector<talvane::shell::BDLErrorStore>& BDLErrors() const { return m_bdlErrors; }
    std::vector<talvane::shell::BDLErrorStore>& BDLErrors() override { return m_bdlErrors; }
    int BDLReadResult() const { return m_bdlReadResult; }
    int UserLibraryIndex() const override { return m_userLibraryIndex; }

    // ---- Parametric runs ---------------------------------------------------
    ParametricRunList& ParametricRuns() { return m_parametricRuns; }
    const ParametricRunList& ParametricRuns() const { return m_parametricRuns; }
    // Reads the runs from a definitions file (empty: the project's): 1 when
    // read to its end marker.
    int ReadParametricRuns(const std::string& path);
    // Writes the runs beside the project file (see ParametricRunList::Write).
    int WriteParametricRuns(const std::string& projectPath);
    int FindParametricRun(const std::string& name) const { return m_parametricRuns.FindParametricRun(name); }
    int CountParametricKeywords() const { return m_parametricRuns.CountParametricKeywords(); }
    // What the runs are given to be read and applied with: re-opening this
    // project, the frame's processing of edits and its status bar.
    talvane::runs::ParametricHost MakeParametricHost();

    // ---- State -------------------------------------------------------------
    int WizardType() const { return m_wizardType; }
    const std::string& WizardProjectName() const { return m_wizardName; }
    bool Geometry2DBuilt() const { return m_2dBuilt; }
    bool Geometry3DBuilt() const { return m_3dBuilt; }
    void SetGeometryBuilt(bool built2d, bool built3d)
    {
        m_2dBuilt = built2d;
        m_3dBuilt = built3d;
    }
    // The water-side diagram is rebuilt on its next paint while set.
    bool WaterSideDiagramRebuild() const override { return m_waterSideRebuild; }
    void SetWaterSideDiagramRebuild(bool on) override { m_waterSideRebuild = on; }
    // Tells every view of the document to bring itself up to date (hint 1:
    // the BDL data changed).
    void UpdateAllViews(int hint) { emit viewsUpdated(hint); }
    // The geometry is marked to be built again; with rebuild2D the plan
    // views build their 2-D geometry now.
    void ResetGeometry(bool built, bool rebuild2D)
    {
        SetGeometryBuilt(built, built);
        emit geometryReset(rebuild2D);
    }

protected:
    // The main window's close asks to save first.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The project was replaced, opened, saved or renamed.
    void projectChanged();
    void viewsUpdated(int hint);
    void geometryReset(bool rebuild2D);

private:
    void DeleteContents();
    void AttachToFrame();
    void FillGlazingReportLists();
    void RefreshFrame(bool startupComplete);
    void ShowBDLErrors();
    void ReportSaveFailure(const std::string& file, const std::string& reason, const std::string& kept);
    bool WriteProjectFiles(const std::string& path, bool full);
    void ShowWindowTitle();
    // Takes the lock of a project about to be opened: false when the user
    // chose not to open it; readOnly tells how it opens.
    bool LockForOpen(const std::string& path, talvane::common::ProjectLock& lock, bool& readOnly);

    bool m_waterSideRebuild = false;
    std::string m_pathName;
    std::string m_title;
    std::string m_logPath;
    bool m_modified = false;
    bool m_readOnly = false;
    talvane::common::ProjectLock m_lock;
    bool m_renameOnSave = false;
    bool m_2dBuilt = false;
    bool m_3dBuilt = false;
    int m_userLibraryIndex = 0;
    int m_bdlReadResult = 0;
    int m_wizardType = -1;
    std::string m_wizardName;
    std::vector<talvane::shell::BDLErrorStore> m_bdlErrors;
    talvane::shell::SaveFailure m_lastSaveFailure;
    std::vector<std::string> m_lastSaveFiles;
    int m_wizardPasses = 0;
    ParametricRunList m_parametricRuns;
};
