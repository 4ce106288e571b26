// A listing window: the view, a tool bar, the Report and Component lists, a
// status bar with the page indicator, and the menus (File, Edit, View,
// Window with the list of every viewer window, Help).
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPagedPaintDevice;
class QCheckBox;
class QLineEdit;

namespace talvane::skimlet {

class CSimOutputView;
class CSkimletDocManager;
class WindowPrinting;
struct PrintListing;

inline constexpr const char* kAppTitle = "Skimlet";
inline constexpr const char* kAboutText = "Skimlet v1.02";
// Window-list entries in a Window menu before "More windows...".
inline constexpr int kWindowMenuEntries = 9;

class CSkmvMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // With a listing, its file is opened while the window is built (before
    // the fonts it waits for are ready); loadListing then shows it.
    explicit CSkmvMainFrame(CSkimletDocManager* manager, const QString& listing = {});
    ~CSkmvMainFrame() override;

    CSimOutputView* view() const { return m_view; }
    // Loads a listing into this window; false when it cannot be opened.
    bool loadListing(const QString& path, QString* error);
    bool hasListing() const;
    // The title of this window in every window list: the file name, or "Untitled".
    QString windowListTitle() const;

    QComboBox* reportList() const { return m_reportList; }
    QComboBox* componentList() const { return m_componentList; }
    QLabel* pagePane() const { return m_pagePane; }
    QMenu* windowMenu() const { return m_windowMenu; }

    // Restores the window when minimised and brings it to the front.
    void bringToFront();

    // Rebuilds the window list at the end of the Window menu.
    void RebuildWindowMenu();

    // The printing of this window (its printer set-up: Letter, landscape at
    // first), made on first use; null after a box saying why printing is not
    // available.
    WindowPrinting* printing();
    // What this window prints: its listing's pages.
    PrintListing printListing();
    // Every page of the named reports, in the order given, each once.
    std::vector<std::size_t> pagesOfReports(const QStringList& names) const;
    // Prints every page of the named reports, in the order given; returns the sheets.
    int printReports(const QStringList& names, QPagedPaintDevice& printer);

    void OnFind();
    void OnPrint();
    void OnPrintPage();
    void OnPrintPreview();
    void OnPrintSetup();
    void OnPrintReport();
    void OnAbout();

    // Builds the tool bars now (they come by themselves after the first paint).
    void createBars();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus();
    void createLists();
    void prepareBackingStore();
    // The Report bar's labels and lists, in their order on the bar.
    std::array<QWidget*, 4> listWidgets() const;
    void updateTitle();
    void fillRecentFiles(QMenu* menu);
    void showWindowDialog();

    CSkimletDocManager* m_manager;
    CSimOutputView* m_view;
    QLabel* m_reportLabel = nullptr;
    QComboBox* m_reportList = nullptr;
    QLabel* m_componentLabel = nullptr;
    QComboBox* m_componentList = nullptr;
    QMenu* m_viewMenu = nullptr;
    QAction* m_statusToggle = nullptr;
    bool m_barsBuilt = false;
    QLabel* m_pagePane = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    std::unique_ptr<WindowPrinting> m_printing;
    QPointer<QDialog> m_findDialog;
    bool m_fillingLists = false;
};

// "Select Window": every viewer window, this one selected; OK brings the chosen one up.
class CWindowDlg : public QDialog
{
    Q_OBJECT
public:
    CWindowDlg(CSkimletDocManager* manager, CSkmvMainFrame* own);
    QListWidget* list() const { return m_list; }
    void FillWindowList();
    void activateSelected();

private:
    CSkimletDocManager* m_manager;
    CSkmvMainFrame* m_own;
    QListWidget* m_list;
};

// "Print Report": choose reports of the listing and print all their pages.
class CPrintReport : public QDialog
{
    Q_OBJECT
public:
    explicit CPrintReport(CSkmvMainFrame* frame);
    QListWidget* list() const { return m_list; }
    // Prints the selected reports after the print dialog; the dialog stays open.
    void OnPrint();

private:
    CSkmvMainFrame* m_frame;
    QListWidget* m_list;
};

// The find box: text, case, direction.
class CFindDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFindDlg(CSkmvMainFrame* frame);
    QLineEdit* text() const { return m_text; }
    QCheckBox* matchCase() const { return m_matchCase; }
    // Finds the next (or previous) match; a box says when there is none.
    bool findNext(bool forward = true);

private:
    CSkmvMainFrame* m_frame;
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
};

} // namespace talvane::skimlet
