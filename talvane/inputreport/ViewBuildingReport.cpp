/*
 * Shows the input report of the active object as an HTML page in a text control. An active-object
 * message or EnterTab runs ShowComponentReport, which has WriteInputReport fill the scratch file,
 * loads that file into the control and then puts the headers and footers on. OnInitialUpdate has
 * to come first, because it creates the control; before it, ShowComponentReport returns 0. The
 * bar's buttons go through OnCommand, which changes zoom or view mode and then refreshes what is
 * enabled. The bar is deleted on leaving the tab and built again on entering it, so its position
 * is kept in the view.
 */
#include "talvane/inputreport/ViewBuildingReport.h"

#include "talvane/inputreport/InputReport.h"

#include "common/MessageBox.h"
#include "platform/andlow/Andlow.h"
#include "platform/txtext/TXTextControl.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/services/VersionText.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QAction>
#include <QPainter>
#include <QPrinter>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QToolBar>

#include <ctime>
#include <fstream>

using namespace talvane;
using namespace talvane::inputreport;

namespace {

constexpr const char* kScratchFile = "temp.htm";

// A null name becomes an empty string here, because a std::string must not be built from a null
// pointer.
std::string TypeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // The day is padded to two digits, so the fifth of a month prints as 05.
    std::strftime(buf, sizeof buf, "%B %d, %Y", &local);
    return buf;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void talvane::inputreport::RegisterBuildingReportTab(std::function<CZEF2BaseClass*()> reportingEngine)
{
    // The function is stored and called each time a tab is made, not at registration, so the
    // engine has to be available only by then.
    workspace::RegisterMainTab(workspace::MainTabKind::BuildingReport,
        [reportingEngine = std::move(reportingEngine)](QWidget* parent, int) -> QWidget* {
            CZEF2BaseClass* engine = reportingEngine ? reportingEngine() : nullptr;
            if (!engine)
                return nullptr;
            auto* view = new CViewBuildingReport(engine, parent);
            // Run before the view is handed out, so the text control exists by the time the tab is
            // entered.
            view->OnInitialUpdate();
            return view;
        });
}

// The steps ascend, so the first larger one is the nearest. The zoom need not be a step itself: a
// fitted 110 goes to 125, and 200 stays 200.
int talvane::inputreport::NextZoomStep(int zoom)
{
    for (int step : kZoomSteps)
        if (step > zoom)
            return step;
    return kZoomSteps[std::size(kZoomSteps) - 1];
}

// Walks the steps from the top, so the first smaller one is the nearest: 110 goes to 100, and 75
// stays 75.
int talvane::inputreport::PreviousZoomStep(int zoom)
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < zoom)
            return *it;
    return kZoomSteps[0];
}

std::string talvane::inputreport::ReportScratchFolder()
{
    // Being static, the folder is made on the first call and shared by all views; its destructor
    // removes it at normal program end. An invalid folder gives an empty string, which ReportFile
    // passes on.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/talvane-report-XXXXXX"));
    return folder.isValid() ? folder.path().toStdString() : std::string();
}

CViewBuildingReport::CViewBuildingReport(CZEF2BaseClass* engine, QWidget* parent) : QWidget(parent), m_engine(engine)
{
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr, qintptr) -> qintptr {
        int source = 0, command = 0, reference = 0;
        // Without an active object all three values go back to 0, so nothing a failed lookup left
        // behind reaches the report. Command 0 then gives the "NoInputReport" page.
        if (!m_text || !GetActiveObject(source, command, reference)) {
            source = 0;
            command = 0;
            reference = 0;
        }
        return ShowComponentReport(command, reference);
    });
    // Printed in landscape unless Print Setup chose otherwise.
    for (const unsigned message : {msg::kPrintView, msg::kPrintPreviewView})
        m_messages.on(message, [this, message](quintptr, qintptr) -> qintptr {
            RunPrintJob(
                this, tr("Building Report"), [this](QPrinter& printer) { Print(printer); },
                message == msg::kPrintPreviewView, true);
            return 1;
        });
    // The frame's View menu toggles the bar.
    m_messages.on(msg::kWmCommand, [this](quintptr wParam, qintptr) -> qintptr {
        if (int(wParam) != kCmdReportBar)
            return 0;
        OnCommand(kCmdReportBar);
        return 1;
    });
    // The bar is made hidden here, as the view has no place on the screen yet; the first showEvent
    // positions and shows it.
    CreateReportBar(true);
}

// The bar is normally a child of the frame window, which can outlive the view, so it is deleted
// here. If the window went first, the QPointer is already null and the delete does nothing.
CViewBuildingReport::~CViewBuildingReport() { delete m_bar.data(); }

// An empty path makes opening the stream fail, which is how callers notice that there is no
// scratch folder.
std::string CViewBuildingReport::ReportFile() const
{
    const std::string folder = ReportScratchFolder();
    return folder.empty() ? std::string() : folder + "/" + kScratchFile;
}

bool CViewBuildingReport::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}

QWidget* CViewBuildingReport::Frame() const { return window(); }

void CViewBuildingReport::OnInitialUpdate()
{
    // A second call must not create a second text control.
    if (!m_initialUpdatePending)
        return;
    m_text = new CTXTextControl(this);
    m_text->SetDefaultFont(QStringLiteral("Courier New"), 7);
    m_text->SetPageSize(QSize(kPageWidth, kPageHeight));
    m_text->SetPageMargins(QMargins(kMargin, kMargin, kMargin, kMargin));
    // m_mode already holds this mode, but the pending flag is still set, so SetViewMode passes it
    // to the new control instead of returning early. Clearing the flag before this line would
    // leave the control without its mode.
    SetViewMode(m_mode);
    m_text->SetZoom(m_zoom);
    PlaceTextControl();
    m_text->show();
    if (m_engine) {
        const std::string path = ReportFile();
        std::ofstream out(path, std::ios::trunc);
        // A failure here shows no message; the control just stays without the first page.
        if (out) {
            std::string message;
            m_engine->EvalReportList(kNoInputReport, 0, message, out, this, 0);
            // Closing flushes the buffered text to the file before the control reads it, and the
            // stream's state afterwards tells whether all of it was written.
            out.close();
            if (out)
                m_text->LoadFile(Q(path), txtext::kFormatHtml);
        }
    }
    m_initialUpdatePending = false;
    UpdateCommands();
}

int CViewBuildingReport::ShowComponentReport(int command, int reference)
{
    if (!m_engine || !m_text)
        return 0;
    ReportRequest request;
    // The project is active as the building database's project component
    // with index 0 (the tree's root), never as a BDL component.
    int source = 0;
    int activeCommand = 0, activeReference = 0;
    // The fixed component number is used as long as the global ID is not set to a positive value.
    const int projectID =
        shell::GlobalIDs().corvane.Project > 0 ? shell::GlobalIDs().corvane.Project : workspace::kProjectComponent;
    // All conditions are needed: a BDL component may have the same number as the project, and the
    // arguments may name another object than the active one. In either case projectActive stays
    // false.
    if (GetActiveObject(source, activeCommand, activeReference) && source != kActiveObjectBDL &&
        activeCommand == projectID && activeReference == 0 && command == projectID && reference == 0)
        request.projectActive = true;
    request.command = command;
    request.reference = reference;
    request.module = GetCurrentModule();
    const shell::OpenProject* doc = shell::CurrentProject();
    // Kept in the view as well, because AddHeadersAndFooters prints it in the footer.
    m_projectPath = doc ? doc->GetPathName() : std::string();
    request.projectPath = m_projectPath;
    request.textHeight = GetScreenTextMetrics().textHeight;

    const std::string path = ReportFile();
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        ShowMessageBox("The building report could not be written: the file \"" + path + "\" cannot be created.");
        return 0;
    }
    ZEF2ReportEngine engine(*m_engine);
    ModelReportBuilding building(&TypeName);
    const std::string title = WriteInputReport(engine, building, request, out);
    out.close();
    // The stream keeps any earlier write error, so one test after closing covers the whole report.
    // A file that failed is not loaded.
    if (!out || !m_text->LoadFile(Q(path), txtext::kFormatHtml)) {
        ShowMessageBox(
            "The building report could not be written to \"" + path + "\"; the page shows the report before.");
        return 0;
    }
    // Set only after the load, so that after a failure the title still belongs to the page shown.
    m_title = title;
    AddHeadersAndFooters();
    m_text->viewport()->update();
    return 1;
}

void CViewBuildingReport::AddHeadersAndFooters()
{
    using txtext::HeaderFooterCell;
    m_text->SetHeaderFooterKinds(txtext::kEveryHeaderFooter);
    const QString title = Q(m_title);
    const QString date = Q(Today());
    const QString verdana = QStringLiteral("Verdana");
    m_text->InsertHeaderFooterTable(txtext::kFirstHeader, {{title, 85, verdana, 14, 4}, {date, 15, verdana, 8, 2}});
    m_text->InsertHeaderFooterTable(txtext::kHeader, {{title, 85, verdana, 8, 4}, {date, 15, verdana, 8, 2}});
    std::string version;
    shell::GetProgramVersionText(version, true, false);
    const std::vector<HeaderFooterCell> footer{{Q(version), 17, verdana, 8, 2}, {Q(m_projectPath), 75, verdana, 8, 2},
        {QStringLiteral("Page #"), 8, verdana, 8, 2}};
    // The first page and the following pages get the same footer. The page number field needs the
    // number of the inserted table, so a result of 0 skips it.
    for (int kind : {txtext::kFirstFooter, txtext::kFooter})
        if (const int table = m_text->InsertHeaderFooterTable(kind, footer))
            m_text->InsertPageNumberField(kind, table, 1, 3);
}

// Returns true when the mode is already set, and false for an unknown mode, a missing control or a
// refusal by the control. m_mode changes only on success, so the enabled commands match what is
// shown.
bool CViewBuildingReport::SetViewMode(int mode)
{
    if (mode == m_mode && !m_initialUpdatePending)
        return true;
    if (mode != txtext::kModePageView && mode != txtext::kModeNormalView)
        return false;
    // The area inside the margins: 15840 - 2 x 720 = 14400 twips wide (10 inches) and 12240 - 2 x
    // 720 = 10800 high (7.5 inches). Normal view passes -1 instead of a height.
    const int width = kPageWidth - 2 * kMargin;
    const int height = mode == txtext::kModeNormalView ? -1 : kPageHeight - 2 * kMargin;
    if (!m_text || !m_text->SetViewMode(mode, width, height))
        return false;
    m_mode = mode;
    return true;
}

void CViewBuildingReport::ApplyZoom(int zoom, const char* refusal)
{
    m_zoom = zoom;
    if (!m_text->SetZoom(zoom))
        ShowMessageBox(refusal);
    m_text->viewport()->update();
}

// page chooses the height to fit instead of the width. With remember false, m_zoom keeps the
// layout view's zoom for the way back from normal view.
void CViewBuildingReport::FitZoom(bool page, bool remember)
{
    if (!m_text) {
        ShowMessageBox("Unable to perform a zoom to fit width.");
        return;
    }
    // The control's client area in twips (its layout is at 96 dots per inch).
    const QSize client = m_text->viewport()->size();
    const QSize pageSize = m_text->PageSize();
    // Either size is a divisor below.
    if (pageSize.width() <= 0 || pageSize.height() <= 0)
        return;
    const int twips = (page ? client.height() : client.width()) * txtext::kTwipsPerInch / 96;
    // The factor 95 leaves a twentieth of the window free. A client width of 960 pixels is 14400
    // twips, and 14400 x 95 / 15840 gives 86 percent, which need not be one of the zoom steps.
    const int zoom = twips * 95 / (page ? pageSize.height() : pageSize.width());
    if (m_text->SetZoom(zoom) && remember)
        m_zoom = zoom;
    m_text->viewport()->update();
}

void CViewBuildingReport::OnCommand(int command)
{
    // The bar command is let through because IsCommandEnabled refuses everything when there is no
    // bar; its case below tests the pointer itself.
    if (!IsCommandEnabled(command) && command != kCmdReportBar)
        return;
    switch (command) {
    case kCmdNormalView:
        // The fitted zoom is not remembered, so a refused change of view can put m_zoom back.
        FitZoom(false, false);
        if (!SetViewMode(txtext::kModeNormalView)) {
            ShowMessageBox("Unable to change to Normal View.");
            m_text->SetZoom(m_zoom);
        }
        break;
    case kCmdPrintLayoutView:
        // Brings back the zoom the layout view had. If the change is refused, normal view stays,
        // so the width is fitted again, and this time remembered.
        m_text->SetZoom(m_zoom);
        if (!SetViewMode(txtext::kModePageView)) {
            ShowMessageBox("Unable to change to Print Layout View.");
            FitZoom(false, true);
        }
        break;
    case kCmdZoomIn:
        ApplyZoom(NextZoomStep(m_zoom), "Unable to Zoom in the control.");
        break;
    case kCmdZoomOut:
        ApplyZoom(PreviousZoomStep(m_zoom), "Unable to Zoom out the control.");
        break;
    case kCmdFitWidth:
        FitZoom(false, true);
        break;
    case kCmdFitPage:
        FitZoom(true, true);
        break;
    case kCmdReportBar:
        if (m_bar)
            m_bar->setVisible(!m_bar->isVisible());
        break;
    case kCmdFilePrint:
        // Sends the view its own print message, so the button and the frame's print command run
        // the same handler.
        SendMessage(this, msg::kPrintView, 0, 0);
        break;
    default:
        break;
    }
    UpdateCommands();
}

// Zooming is off in normal view, where the width is fitted. A fitted zoom may lie outside the
// steps: at 60 Zoom Out is off, and Zoom In goes to 75.
bool CViewBuildingReport::IsCommandEnabled(int command) const
{
    if (!m_bar)
        return false;
    const bool normal = m_mode == txtext::kModeNormalView;
    switch (command) {
    case kCmdNormalView:
        return m_mode == txtext::kModePageView;
    case kCmdPrintLayoutView:
        return normal;
    case kCmdZoomIn:
        return m_zoom < kZoomSteps[std::size(kZoomSteps) - 1] && !normal;
    case kCmdZoomOut:
        return m_zoom > kZoomSteps[0] && !normal;
    case kCmdFitWidth:
    case kCmdFitPage:
        return !normal;
    case kCmdReportBar:
    case kCmdFilePrint:
        return true;
    default:
        return false;
    }
}

QAction* CViewBuildingReport::CommandAction(int command) const
{
    if (!m_bar)
        return nullptr;
    // Separators carry no data and read as 0, which is no command of the bar.
    for (QAction* a : m_bar->actions())
        if (a->data().toInt() == command)
            return a;
    return nullptr;
}

void CViewBuildingReport::UpdateCommands()
{
    // What the frame's "Input Report Bar" item shows: 0 no bar, 1 hidden, 2 shown.
    setProperty("inputReportBar", !m_bar ? 0 : m_bar->isVisible() ? 2 : 1);
    if (!m_bar)
        return;
    for (QAction* a : m_bar->actions())
        if (!a->isSeparator())
            a->setEnabled(IsCommandEnabled(a->data().toInt()));
}

// An existing bar is left as it is, neither moved nor shown. A new one stays hidden if noFloat is
// set or no position is known yet.
int CViewBuildingReport::CreateReportBar(bool noFloat)
{
    if (m_bar)
        return 1;
    // When the view is itself the top-level window the bar gets no parent, and the view's
    // destructor is what frees it.
    m_bar = new QToolBar(QStringLiteral("Input Report Bar"), Frame() != this ? Frame() : nullptr);
    m_bar->setObjectName(QStringLiteral("InputReportBar"));
    m_bar->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    m_bar->setFloatable(true);
    m_bar->setMovable(true);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Covers the user closing the bar directly, which does not pass through OnCommand.
    connect(m_bar, &QToolBar::visibilityChanged, this, [this] { UpdateCommands(); });
    const auto add = [this](int command, const QString& text, const QString& tip) {
        QAction* a = m_bar->addAction(text);
        a->setData(command);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    add(kCmdFilePrint, QStringLiteral("Print"), QStringLiteral("Print the report"));
    m_bar->addSeparator();
    add(kCmdNormalView, QStringLiteral("Normal"), QStringLiteral("Normal view"));
    add(kCmdPrintLayoutView, QStringLiteral("Layout"), QStringLiteral("Print layout view"));
    m_bar->addSeparator();
    add(kCmdZoomOut, QStringLiteral("Zoom -"), QStringLiteral("Zoom out"));
    add(kCmdZoomIn, QStringLiteral("Zoom +"), QStringLiteral("Zoom in"));
    m_bar->addSeparator();
    add(kCmdFitWidth, QStringLiteral("Fit Width"), QStringLiteral("Zoom to fit the page width"));
    add(kCmdFitPage, QStringLiteral("Fit Page"), QStringLiteral("Zoom to fit the whole page"));
    m_bar->adjustSize();
    if (!noFloat && m_barPlaced) {
        m_bar->move(m_barPosition);
        m_bar->show();
    }
    UpdateCommands();
    return 1;
}

void CViewBuildingReport::LeaveTab()
{
    if (!m_bar)
        return;
    // The position must be read before the bar is deleted. Deleting it clears the QPointer, so
    // UpdateCommands then publishes 0, and the next CreateReportBar(false) shows a new bar at the
    // same place.
    m_barPosition = m_bar->pos();
    m_barPlaced = true;
    delete m_bar.data();
    UpdateCommands();
}

// The report is built anew on each entry, whether or not the active object has changed.
void CViewBuildingReport::EnterTab()
{
    CreateReportBar(false);
    int source = 0, command = 0, reference = 0;
    if (!GetActiveObject(source, command, reference))
        command = reference = 0;
    ShowComponentReport(command, reference);
}

void CViewBuildingReport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first showing places the bar at the view's top right.
    if (m_bar && !m_barPlaced) {
        const QPoint topRight = mapToGlobal(QPoint(width(), 0));
        // The bar goes 35 pixels in from the right edge and 10 down: with the corner at (1000, 50)
        // and a bar 400 wide, it is placed at (565, 60).
        m_barPosition = QPoint(topRight.x() - m_bar->sizeHint().width() - 35, topRight.y() + 10);
        m_barPlaced = true;
        m_bar->move(m_barPosition);
        m_bar->show();
    }
}

void CViewBuildingReport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceTextControl();
}

void CViewBuildingReport::PlaceTextControl()
{
    // Resize events can arrive before OnInitialUpdate has created the control.
    if (!m_text)
        return;
    const ScreenTextMetrics m = GetScreenTextMetrics();
    // The border grows with the application font: 15 pixels at a character width of 7 and a height
    // of 16, and 15 x 20 / 16 = 18 at a height of 20. Multiplying first keeps the whole-number
    // division from losing the fraction early.
    const int dx = 15 * m.averageCharWidth / 7;
    const int dy = 15 * m.textHeight / 16;
    // At least one pixel is left each way, however small the view gets.
    m_text->setGeometry(dx, dy, std::max(1, width() - 2 * dx), std::max(1, height() - 2 * dy));
}

bool CViewBuildingReport::Print(QPrinter& printer) { return m_text && m_text->Print(printer); }
