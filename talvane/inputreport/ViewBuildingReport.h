// The building report tab of every input module: the input summary report
// of the active component in a text control (pages with headers, footers
// and page numbers), zoomed and printed, with a floating report bar while
// the tab is shown.
#pragma once

#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QPoint>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CTXTextControl;
class CZEF2BaseClass;
class QAction;
class QPrinter;

namespace talvane::inputreport {

// Registers the view as the building report tab of every module, over the
// engine library the reporting rule set was read into (null: no tab).
void RegisterBuildingReportTab(std::function<CZEF2BaseClass*()> reportingEngine);

// The commands of the report bar.
inline constexpr int kCmdFilePrint = 57607;
inline constexpr int kCmdNormalView = 33027;
inline constexpr int kCmdPrintLayoutView = 33028;
inline constexpr int kCmdZoomIn = 33029;
inline constexpr int kCmdZoomOut = 33030;
inline constexpr int kCmdFitWidth = 33031;
inline constexpr int kCmdFitPage = 33032;
inline constexpr int kCmdReportBar = 33033;

// The zoom steps of Zoom In and Zoom Out (percent).
inline constexpr int kZoomSteps[] = {75, 100, 125, 150, 200};
// The step above (below) a zoom; the last (first) step when none is.
int NextZoomStep(int zoom);
int PreviousZoomStep(int zoom);

// The folder of the report's scratch file: a private temporary folder of
// the running program (removed when it ends), never the project's folder or
// the current one.
std::string ReportScratchFolder();

} // namespace talvane::inputreport

class CViewBuildingReport : public QWidget, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    // The page: landscape letter with margins of half an inch (twips).
    static constexpr int kPageWidth = 15840;
    static constexpr int kPageHeight = 12240;
    static constexpr int kMargin = 720;

    // engine: the application's reporting engine (null: reports are not made).
    explicit CViewBuildingReport(CZEF2BaseClass* engine, QWidget* parent = nullptr);
    ~CViewBuildingReport() override;

    // Creates the text control and writes the first ("NoInputReport") page.
    void OnInitialUpdate();
    // Rebuilds the report of the active object; 1, or 0 without an engine or
    // when the report file cannot be written (the page then stays).
    int ShowComponentReport(int command, int reference);
    // The report's title and the path of its scratch file.
    const std::string& Title() const { return m_title; }
    std::string ReportFile() const;

    // The report bar: created unless it exists (floating at its remembered
    // place unless noFloat); 1 on success or when it exists.
    int CreateReportBar(bool noFloat);
    QToolBar* ReportBar() const { return m_bar; }
    QPoint ReportBarPosition() const { return m_barPosition; }
    void LeaveTab() override;
    void EnterTab() override;

    // The commands (k Cmd...) and whether each is enabled now.
    void OnCommand(int command);
    bool IsCommandEnabled(int command) const;
    QAction* CommandAction(int command) const;

    int Zoom() const { return m_zoom; }
    int Mode() const { return m_mode; }
    CTXTextControl* TextControl() const { return m_text; }
    bool Print(QPrinter& printer);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool SetViewMode(int mode);
    void FitZoom(bool page, bool remember);
    void ApplyZoom(int zoom, const char* refusal);
    void PlaceTextControl();
    void AddHeadersAndFooters();
    void UpdateCommands();
    QWidget* Frame() const;

    CZEF2BaseClass* m_engine;
    CTXTextControl* m_text = nullptr;
    // Owned by the window the view is in; gone with it.
    QPointer<QToolBar> m_bar;
    QPoint m_barPosition;
    bool m_barPlaced = false;
    bool m_initialUpdatePending = true;
    int m_mode = 8;
    int m_zoom = 100;
    std::string m_title;
    std::string m_projectPath;
    talvane::MessageMap m_messages;
};
