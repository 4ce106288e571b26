/*
 * Builds one listing window around a CSimOutputView and connects it to the document manager, which
 * knows the other windows. Menu and tool bar actions go to the view, the manager or the printing
 * object made on first use; the view's signals come back and fill the Report and Component lists.
 * Construction puts off what needs fonts until their configuration is read, and the tool bars
 * until the first paint, so the lists live without a parent for a while. The dialogs at the end
 * work through the frame that opened them or through the manager's list of frames.
 */
#include "skimlet/app/SkmvMainFrame.h"

#include "skimlet/app/FontConfiguration.h"
#include "skimlet/app/SimOutputView.h"
#include "skimlet/app/SkimletDocManager.h"
#include "skimlet/app/WindowPrinting.h"

#include "common/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace talvane::skimlet {
namespace {

// Pages a print preview shows, from the current page on.
constexpr std::size_t kPreviewPages = 10;
// The page indicator's refresh interval.
constexpr int kPageIndicatorMs = 200;
// Rows of the backing store written at a time while the fonts are read.
constexpr int kBackingStoreBand = 64;

} // namespace

CSkmvMainFrame::CSkmvMainFrame(CSkimletDocManager* manager, const QString& listing)
    : m_manager(manager), m_view(new CSimOutputView(this))
{
    // A closed window deletes itself, so a pointer to a frame that is kept for later has to be a
    // QPointer, as in RebuildWindowMenu.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("Skimlet");
    setCentralWidget(m_view);
    createLists();
    createMenus();
    updateTitle();
    resize(900, 700);
    create(); // the native window as well
    if (!listing.isEmpty())
        m_view->OpenListing(listing); // a failure is told by loadListing
    // Needs the native window made by create() and the size set by resize(), and is of use only
    // before the wait for the fonts below.
    prepareBackingStore();
    // Nothing above measures text (the font configuration may still be being
    // read): the status bar measures its font as it is made.
    WaitForFontConfiguration();
    m_pagePane = new QLabel;
    m_pagePane->setMinimumWidth(160);
    statusBar()->addPermanentWidget(m_pagePane);
    // The tool bars come after the first paint of the listing (or
    // kFirstPaintWaitMs for a window not painted by then): building them
    // loads the tool bar extension icon, which is none of the first page.
    m_view->viewport()->installEventFilter(this);
    QTimer::singleShot(kFirstPaintWaitMs, this, &CSkmvMainFrame::createBars);

    // The list handlers set m_fillingLists while they work, because a change made by code emits
    // currentIndexChanged just as a click does. Adding items to an empty list, for one, makes row
    // 0 current; without the flag that would reach OnReportSelected as if the user had picked the
    // first report.
    connect(m_view, &CSimOutputView::reportsReset, this, [this] {
        m_fillingLists = true;
        m_reportList->clear();
        m_reportList->setEnabled(false);
        m_componentList->clear();
        m_componentList->setEnabled(false);
        m_fillingLists = false;
    });
    connect(m_view, &CSimOutputView::reportsAdded, this, [this](const QStringList& names) {
        m_fillingLists = true;
        m_reportList->addItems(names);
        m_reportList->setEnabled(m_reportList->count() > 0);
        m_fillingLists = false;
    });
    // Here the view has already chosen the report and the list only follows. A name that is not in
    // the list gives index -1, which leaves no report selected.
    connect(m_view, &CSimOutputView::reportChosen, this, [this](const QString& name) {
        m_fillingLists = true;
        m_reportList->setCurrentIndex(m_reportList->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        m_fillingLists = false;
    });
    // Keeps the chosen component by its text, not its row, so the text is read before the list is
    // cleared. With B chosen, a change from A, B, C to B, D selects row 0, which is B again; if B
    // is gone the first row is taken, and an empty list gets -1. A single component leaves nothing
    // to choose, so the list is enabled from two on.
    connect(m_view, &CSimOutputView::componentsChanged, this, [this](const QStringList& components) {
        m_fillingLists = true;
        const QString current = m_componentList->currentText();
        m_componentList->clear();
        m_componentList->addItems(components);
        m_componentList->setEnabled(components.size() >= 2);
        const int keep = m_componentList->findText(current);
        m_componentList->setCurrentIndex(keep >= 0 ? keep : (components.isEmpty() ? -1 : 0));
        m_fillingLists = false;
    });
    connect(m_view, &CSimOutputView::statusMessage, this,
        [this](const QString& text) { statusBar()->showMessage(text, 10000); });
    // Index -1 means that nothing is selected, as after clear(), and is not passed on.
    connect(m_reportList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_fillingLists && index >= 0)
            m_view->OnReportSelected(m_reportList->itemText(index));
    });
    connect(m_componentList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_fillingLists && index >= 0)
            m_view->GoToComponent(index);
    });
    // The page indicator is polled rather than signalled, so any text put in the pane lasts until
    // the next tick at most.
    auto* pageTimer = new QTimer(this);
    connect(pageTimer, &QTimer::timeout, this, [this] { m_pagePane->setText(m_view->pageIndicator()); });
    pageTimer->start(kPageIndicatorMs);
    connect(m_manager, &CSkimletDocManager::windowsChanged, this, &CSkmvMainFrame::RebuildWindowMenu);
}

CSkmvMainFrame::~CSkmvMainFrame()
{
    // The manager hears of this window's end only after this part of it is
    // gone; it must not call back into it then.
    disconnect(m_manager, nullptr, this, nullptr);
    // Lists still waiting for their bar belong to no widget yet.
    if (!m_barsBuilt) {
        // The view is a child widget and is destroyed later, by the base class. Its signals are
        // cut first, since the handlers above would otherwise use lists that are deleted here.
        // Once the bars are built they own the lists, and deleting them here would be wrong.
        disconnect(m_view, nullptr, this, nullptr);
        for (QWidget* widget : listWidgets())
            delete widget;
    }
}

void CSkmvMainFrame::createLists()
{
    // The lists exist from the start, so that reports found before the tool
    // bars are built are kept; they have no parent (and show nowhere) until
    // their bar takes them.
    m_reportLabel = new QLabel(" Report: ");
    m_reportList = new QComboBox;
    m_reportList->setObjectName("ReportList");
    m_reportList->setMinimumContentsLength(36);
    m_reportList->setEnabled(false);
    m_componentLabel = new QLabel(" Component: ");
    m_componentList = new QComboBox;
    m_componentList->setObjectName("ComponentList");
    m_componentList->setMinimumContentsLength(32);
    m_componentList->setEnabled(false);
}

// Works in bands so that it can stop soon after the fonts are ready, when there is no waiting time
// left to fill. A height of 700 gives ten bands of 64 rows and a last one of 60.
void CSkmvMainFrame::prepareBackingStore()
{
    // The first paint would take every page of the window's backing store
    // fresh from the system. While the font configuration is still being
    // read, the store is sized and written here instead, a band at a time
    // (the first paint draws over all of it before anything is shown).
    QBackingStore* store = backingStore();
    if (!store || FontConfigurationRead())
        return;
    store->resize(size());
    for (int top = 0; top < height() && !FontConfigurationRead(); top += kBackingStoreBand) {
        const QRect band(0, top, width(), std::min(kBackingStoreBand, height() - top));
        store->beginPaint(band);
        // The painter is a temporary, so it ends with this statement, before endPaint() is called
        // on the store.
        QPainter(store->paintDevice()).fillRect(band, Qt::white);
        store->endPaint();
    }
}

// The destructor deletes by this list and createBars places by it, so a widget added to the Report
// bar belongs here to be covered by both.
std::array<QWidget*, 4> CSkmvMainFrame::listWidgets() const
{
    return {m_reportLabel, m_reportList, m_componentLabel, m_componentList};
}

bool CSkmvMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first paint counts: the filter takes itself off at once, so later paints do not
    // pass through here. The event is still handed on below, and the paint goes ahead as usual.
    if (event->type() == QEvent::Paint && watched == m_view->viewport() && !m_barsBuilt) {
        m_view->viewport()->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &CSkmvMainFrame::createBars);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CSkmvMainFrame::createBars()
{
    // The paint, the timer started in the constructor and a direct caller can each get here. The
    // first call builds the bars and the others return, so the order in which they come does not
    // matter.
    if (std::exchange(m_barsBuilt, true))
        return;
    // Still installed when the timer or a direct call came before the first paint.
    m_view->viewport()->removeEventFilter(this);
    auto* tools = addToolBar("Standard");
    tools->setObjectName("Standard");
    auto addTool = [&](const QString& text, auto slot) { tools->addAction(text, this, slot); };
    addTool("Open", [this] { m_manager->OnFileOpen(this); });
    addTool("Copy", [this] { m_view->copy(); });
    addTool("Zoom In", [this] { m_view->StepZoom(+1); });
    addTool("Zoom Out", [this] { m_view->StepZoom(-1); });
    addTool("Print", [this] { OnPrint(); });
    addTool("Print Page", [this] { OnPrintPage(); });
    addTool("About", [this] { OnAbout(); });

    auto* lists = addToolBar("Reports");
    lists->setObjectName("Reports");
    // The tool bar becomes the parent of each widget and deletes it from now on; m_barsBuilt tells
    // the destructor so.
    for (QWidget* widget : listWidgets())
        lists->addWidget(widget);

    // Each toggle goes in just before the status bar's entry, so the View menu reads Toolbar,
    // Report Bar, Status Bar.
    for (QToolBar* bar : {tools, lists}) {
        QAction* toggle = bar->toggleViewAction();
        toggle->setText(bar == tools ? "&Toolbar" : "&Report Bar");
        m_viewMenu->insertAction(m_statusToggle, toggle);
    }
}

// Runs in the constructor before the fonts are waited for, so nothing here may create the status
// bar or measure text. The actions call the view and the manager only when they are triggered.
void CSkmvMainFrame::createMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", QKeySequence("Ctrl+N"), this, [this] { m_manager->OnFileNew(); });
    file->addAction("&Open...", QKeySequence("Ctrl+O"), this, [this] { m_manager->OnFileOpen(this); });
    file->addAction("&Close", this, [this] { close(); });
    file->addSeparator();
    file->addAction("&Print...", QKeySequence("Ctrl+P"), this, [this] { OnPrint(); });
    file->addAction("Print Pa&ge", this, [this] { OnPrintPage(); });
    file->addAction("Print &Report...", this, [this] { OnPrintReport(); });
    file->addAction("Print Pre&view", this, [this] { OnPrintPreview(); });
    file->addAction("P&rint Setup...", this, [this] { OnPrintSetup(); });
    file->addSeparator();
    QMenu* recent = file->addMenu("Recent &Files");
    // Filled each time it opens, so it shows the manager's list as it is then, including files
    // opened from other windows.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentFiles(recent); });
    file->addSeparator();
    file->addAction("E&xit", this, [this] { m_manager->ExitAll(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction("&Copy", QKeySequence("Ctrl+C"), this, [this] { m_view->copy(); });
    edit->addAction("&Select All", QKeySequence("Ctrl+A"), this, [this] { m_view->selectAll(); });
    edit->addAction("&Find", QKeySequence("Ctrl+F"), this, [this] { OnFind(); });

    QMenu* view = menuBar()->addMenu("&View");
    m_viewMenu = view;
    // The tool bars' toggles go before this one when the bars are built.
    QAction* status = view->addAction("&Status Bar");
    m_statusToggle = status;
    status->setCheckable(true);
    status->setChecked(true);
    // Connected after setChecked(true) on purpose: the toggled signal would call statusBar(),
    // which creates the bar and measures its font before the font configuration is known to be
    // read.
    connect(status, &QAction::toggled, this, [this](bool shown) { statusBar()->setVisible(shown); });
    view->addSeparator();
    view->addAction("Zoom &In", QKeySequence(QKeySequence::ZoomIn), this, [this] { m_view->StepZoom(+1); });
    view->addAction("Zoom &Out", QKeySequence(QKeySequence::ZoomOut), this, [this] { m_view->StepZoom(-1); });

    m_windowMenu = menuBar()->addMenu("&Window");
    m_windowMenu->addAction("&Cascade", m_manager, &CSkimletDocManager::Cascade);
    m_windowMenu->addAction("Tile &Horizontally", m_manager, &CSkimletDocManager::TileHorizontally);
    m_windowMenu->addAction("&Tile Vertically", m_manager, &CSkimletDocManager::TileVertically);
    // The window list follows this separator; RebuildWindowMenu appends its entries at the end and
    // takes away only those it added.
    m_windowMenu->addSeparator();

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About Skimlet...", this, [this] { OnAbout(); });
}

// Entries are numbered from 1, with the number as the keyboard shortcut. The number is put in
// before the path, so a path that itself contains %1 is left as it is.
void CSkmvMainFrame::fillRecentFiles(QMenu* menu)
{
    menu->clear();
    int number = 1;
    for (const QString& path : m_manager->recentFiles())
        menu->addAction(QString("&%1 %2").arg(number++).arg(path), this, [this, path] {
            // Decided when the entry is chosen: a window without a listing takes the file itself,
            // while one that has a listing leaves it to the manager.
            if (!hasListing()) {
                QString error;
                if (!loadListing(path, &error))
                    ShowMessageBox(error.toStdString(), kAppTitle, mbox::kOk | mbox::kIconError);
                return;
            }
            m_manager->OpenDocumentFile(path);
        });
    // The number is still 1 only when the loop added nothing.
    if (number == 1)
        menu->addAction("(none)")->setEnabled(false);
}

// On failure it returns before the recent files, the title and the window lists are touched, and
// the caller shows the error.
bool CSkmvMainFrame::loadListing(const QString& path, QString* error)
{
    if (!m_view->LoadListing(path, error))
        return false;
    m_manager->addRecentFile(path);
    updateTitle();
    // The signal belongs to the manager but is sent from here, because this window's entry in
    // every Window menu has just changed from Untitled, or from another file, to the new name.
    emit m_manager->windowsChanged();
    return true;
}

bool CSkmvMainFrame::hasListing() const { return !m_view->listingPath().isEmpty(); }

QString CSkmvMainFrame::windowListTitle() const
{
    return hasListing() ? QFileInfo(m_view->listingPath()).fileName() : QString("Untitled");
}

// An empty window shows the application title alone, although the window lists call it Untitled.
// With a file run.lst the title is run.lst - Skimlet.
void CSkmvMainFrame::updateTitle()
{
    setWindowTitle(hasListing() ? windowListTitle() + " - " + kAppTitle : QString(kAppTitle));
}

// Runs on each windowsChanged of the manager. The old entries are removed first, and
// m_windowListActions remembers the new ones for the next run.
void CSkmvMainFrame::RebuildWindowMenu()
{
    for (QAction* action : m_windowListActions) {
        m_windowMenu->removeAction(action);
        // Deleted from the event loop, so an entry whose own trigger led to this rebuild stays
        // valid until that has returned.
        action->deleteLater();
    }
    m_windowListActions.clear();
    const auto frames = m_manager->frames();
    int number = 0;
    for (CSkmvMainFrame* frame : frames) {
        // Tested before an entry is added, so nine windows give nine entries and no extra line,
        // while a tenth window turns into the entry that opens the dialog.
        if (number == kWindowMenuEntries) {
            QAction* more = m_windowMenu->addAction("&More windows...", this, [this] { showWindowDialog(); });
            m_windowListActions << more;
            break;
        }
        ++number;
        QAction* action = m_windowMenu->addAction(QString("&%1 %2").arg(number).arg(frame->windowListTitle()));
        action->setCheckable(true);
        action->setChecked(frame == this);
        // The target window may close and delete itself while this entry still exists; the pointer
        // is then null and the click does nothing.
        QPointer<CSkmvMainFrame> target(frame);
        connect(action, &QAction::triggered, this, [target] {
            if (target)
                target->bringToFront();
        });
        m_windowListActions << action;
    }
}

void CSkmvMainFrame::bringToFront()
{
    // showNormal() would also undo a maximised window, so it is used only for a minimised one.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CSkmvMainFrame::showWindowDialog()
{
    // The modal dialog lives on the stack, and its list is still there to be read after exec() has
    // returned.
    CWindowDlg dialog(m_manager, this);
    if (dialog.exec() == QDialog::Accepted)
        dialog.activateSelected();
}

void CSkmvMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // This event comes both when the window gains and when it loses the activation; the file is
    // checked only on gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_view->CheckFileChanged();
}

// A failed attempt leaves m_printing null, so the next call tries again and shows the box again.
// Callers have to test the result.
WindowPrinting* CSkmvMainFrame::printing()
{
    if (!m_printing) {
        QString error;
        m_printing = MakeWindowPrinting(&error);
        if (!m_printing)
            ShowMessageBox(error.toStdString(), kAppTitle, mbox::kOk | mbox::kIconError);
    }
    return m_printing.get();
}

// The page count and current page are fixed at the time of the call, but printPages goes back to
// the view when it is run. It holds this window's pointer, so the result must not outlive the
// window.
PrintListing CSkmvMainFrame::printListing()
{
    PrintListing listing;
    listing.window = this;
    listing.documentName = m_view->listingPath();
    listing.pageCount = m_view->document().pageCount();
    listing.currentPage = m_view->currentPage();
    listing.printPages = [this](QPagedPaintDevice& device, const std::vector<std::size_t>& pages) {
        return m_view->printPages(device, pages);
    };
    return listing;
}

// The set only tells whether a page is already taken; the vector keeps the order. If report A has
// pages 3 and 4 and report B has 4 and 5, asking for B, A gives 4, 5, 3.
std::vector<std::size_t> CSkmvMainFrame::pagesOfReports(const QStringList& names) const
{
    std::vector<std::size_t> pages;
    std::set<std::size_t> taken;
    for (const QString& name : names)
        for (std::size_t page : m_view->document().pagesOfReport(name.toStdString()))
            if (taken.insert(page).second)
                pages.push_back(page);
    return pages;
}

int CSkmvMainFrame::printReports(const QStringList& names, QPagedPaintDevice& target)
{
    return m_view->printPages(target, pagesOfReports(names));
}

void CSkmvMainFrame::OnPrint()
{
    // Without pages it ends before printing() is reached, so no print set-up is made and no error
    // box can appear.
    if (m_view->document().pageCount() == 0)
        return;
    // The method is called through this-> because the new variable has the same name and already
    // hides it in its own initialiser. The other print commands do the same.
    if (WindowPrinting* printing = this->printing())
        printing->print(printListing());
}

void CSkmvMainFrame::OnPrintPage()
{
    if (m_view->document().pageCount() == 0)
        return;
    if (WindowPrinting* printing = this->printing())
        printing->printCurrentPage(printListing());
}

void CSkmvMainFrame::OnPrintPreview()
{
    if (m_view->document().pageCount() == 0)
        return;
    m_pagePane->clear();
    if (WindowPrinting* printing = this->printing())
        printing->preview(printListing(), kPreviewPages);
}

void CSkmvMainFrame::OnPrintSetup()
{
    // Unlike the other print commands this one needs no pages, so the printer can be set up in an
    // empty window.
    if (WindowPrinting* printing = this->printing())
        printing->setup(this);
}

void CSkmvMainFrame::OnPrintReport()
{
    CPrintReport dialog(this);
    dialog.exec();
}

void CSkmvMainFrame::OnAbout() { ShowMessageBox(kAboutText, "About Skimlet", mbox::kOk | mbox::kIconInformation); }

// The box is made once, and its Close button only hides it, so the search text and the case
// setting are still there next time. Raising and activating matter when it is already open behind
// another window.
void CSkmvMainFrame::OnFind()
{
    if (!m_findDialog)
        m_findDialog = new CFindDlg(this);
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

CWindowDlg::CWindowDlg(CSkimletDocManager* manager, CSkmvMainFrame* own)
    : QDialog(own), m_manager(manager), m_own(own), m_list(new QListWidget)
{
    setWindowTitle("Select Window");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The rows must match the manager's frames, since activateSelected uses the row as an index
    // into them. A window opened or closed while the dialog is up therefore refills the list.
    connect(m_manager, &CSkimletDocManager::windowsChanged, this, &CWindowDlg::FillWindowList);
    FillWindowList();
}

void CWindowDlg::FillWindowList()
{
    m_list->clear();
    for (CSkmvMainFrame* frame : m_manager->frames()) {
        m_list->addItem(frame->windowListTitle());
        // The row just added is the last one, count minus one. A refill selects the dialog's own
        // window again, whatever was chosen before.
        if (frame == m_own)
            m_list->setCurrentRow(m_list->count() - 1);
    }
    m_list->setFocus();
}

// Relies on FillWindowList having added the frames in the manager's order. No selection gives row
// -1, and a row past the end is ignored as well.
void CWindowDlg::activateSelected()
{
    const auto frames = m_manager->frames();
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(frames.size()))
        return;
    frames[static_cast<std::size_t>(row)]->bringToFront();
}

CPrintReport::CPrintReport(CSkmvMainFrame* frame) : QDialog(frame), m_frame(frame), m_list(new QListWidget)
{
    setWindowTitle("Print Report");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Reports"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox;
    // The action role has no accept or reject behind it, so a click on Print leaves the dialog
    // open.
    QPushButton* print = buttons->addButton("&Print", QDialogButtonBox::ActionRole);
    QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(print, &QPushButton::clicked, this, &CPrintReport::OnPrint);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Copied once, so reports found while the dialog is open do not appear in it.
    for (int i = 0; i < frame->reportList()->count(); ++i)
        m_list->addItem(frame->reportList()->itemText(i));
}

void CPrintReport::OnPrint()
{
    QStringList names;
    // Walks the rows from the top, so reports are printed in list order, not in the order they
    // were clicked.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            names << m_list->item(i)->text();
    if (names.isEmpty())
        return;
    if (WindowPrinting* printing = m_frame->printing())
        printing->printAfterDialog(m_frame->printListing(), this, m_frame->pagesOfReports(names));
}

CFindDlg::CFindDlg(CSkmvMainFrame* frame)
    : QDialog(frame), m_frame(frame), m_text(new QLineEdit), m_matchCase(new QCheckBox("Match &case"))
{
    setWindowTitle("Find");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Fi&nd what:"));
    row->addWidget(m_text);
    layout->addLayout(row);
    layout->addWidget(m_matchCase);
    auto* buttons = new QDialogButtonBox;
    QPushButton* next = buttons->addButton("Find &Next", QDialogButtonBox::ActionRole);
    QPushButton* previous = buttons->addButton("Find &Previous", QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    // Makes the Enter key in the text field search forward.
    next->setDefault(true);
    layout->addWidget(buttons);
    connect(next, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

// False has two cases: an empty text, which is passed over silently, and a text without a match,
// which is told in a box.
bool CFindDlg::findNext(bool forward)
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return false;
    if (m_frame->view()->findText(text, m_matchCase->isChecked(), forward))
        return true;
    ShowMessageBox(
        QString("Cannot find \"%1\".").arg(text).toStdString(), kAppTitle, mbox::kOk | mbox::kIconInformation);
    return false;
}

} // namespace talvane::skimlet
