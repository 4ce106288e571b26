// The property screen of a BDL component: a dialog made at run time from a
// tabbed sheet of the screen definitions, with an optional header band, a row
// of tabs (one per shown page) and, inside a page, an optional row of
// sub-tabs. The bound controls of the sheet, the selected page and sub-page
// are made from their CASE groups in force; the texts are painted; a change
// of a value that a CASE condition reads builds the page again.
//
// Every commit of a control goes through the dialog (it is their host): the
// dialog keeps each value as it was before its first commit, so that Cancel
// gives them all back with their data status.
#pragma once

#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/uikit/WindowMessage.h"

#include <QDialog>
#include <QTabBar>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class CQVCtrlEdit;
struct CSKCase;
struct CSKControl;
struct CSKTabDlgPage;
struct CSKTabDlgSheet;
struct CSKSubTabDlgPage;

// The row of tabs of a property screen (both rows).
class CQVTabCtrl : public QTabBar
{
    Q_OBJECT
public:
    explicit CQVTabCtrl(QWidget* parent = nullptr) : QTabBar(parent) { }
    // The page (or sub-page) a tab shows: its index in the definition's list.
    int PageOfTab(int position) const;
    // The tab that shows a page; -1 when none does.
    int TabOfPage(int pageIndex) const;
};

class CQVTabDialog : public QDialog, public talvane::propscreens::PropertyEditHost
{
    Q_OBJECT
public:
    // Control IDs of the two rows of tabs.
    static constexpr int kMainTabId = 1026;
    static constexpr int kSubTabId = 1027;

    // tabIndex and subTabIndex are page indexes as the definition lookups
    // give them; the tabs that show them are selected.
    CQVTabDialog(int sheetId, int tabIndex, QWidget* parent, int command, int subTabIndex = 0, int centre = 0);
    ~CQVTabDialog() override;

    // The number of property screens open now.
    static int OpenCount();
    // Where the screens report to: the main frame (32779, 32777 at the end)
    // and what runs when the last one closes (the spreadsheet view reloads).
    static void SetFrame(QObject* frame);
    static void SetLastClosedHook(std::function<void()> hook);
    // The frame's offer to create the components a page's command needs
    // before its page is shown on a tab change: true when nothing is
    // missing or all of it was made. Without a check nothing is vetted.
    using PrerequisiteCheck = std::function<bool(int command, QWidget* parent)>;
    static void SetPrerequisiteCheck(PrerequisiteCheck check);
    // Asks that check for a command about to be shown: true when there is no
    // check or it passed.
    static bool PrerequisitesMet(int command, QWidget* parent);
    // Set when the last property screen closed; whoever reloads clears it.
    static bool& PropertyDialogsClosed();

    void SetFocusControlID(int id) { m_focusControlId = id; }

    // Builds the screen (done before it is first shown); true when built.
    bool InitDialog();
    // Builds the controls of levels: 0 everything, 2 a new page, 3 a new
    // sub-page. 0 when nothing could be built.
    int BuildPage(int type, int subTabIndex);
    // Destroys the bound controls of levels: 0 all, 1 the sheet's, 2 the
    // page's and sub-page's, 3 the sub-page's.
    void DestroyPageControls(int type);

    const CSKTabDlgSheet* Sheet() const { return m_sheet; }
    const CSKTabDlgPage* Page() const { return m_page; }
    const CSKSubTabDlgPage* SubPage() const { return m_subPage; }
    int PageIndex() const { return m_pageIndex; }
    int SubPageIndex() const { return m_subPageIndex; }
    int Command() const { return m_command; }
    bool HasTabs() const { return m_hasTabs; }
    CQVTabCtrl* TabCtrl() const { return m_tabs; }
    CQVTabCtrl* SubTabCtrl() const { return m_subTabs; }
    QPushButton* CloseButton() const { return m_close; }
    // The field beside Close that shows and takes the component's name
    // (null on a screen of no BDL component).
    CQVCtrlEdit* NameEdit() const { return m_nameEdit; }
    const talvane::propscreens::TabSheetGeometry& Geometry() const { return m_geometry; }
    // The bound controls made now, with the level each belongs to.
    std::vector<QWidget*> BoundControls(int level = -1) const;
    // How often the levels were built (a rebuild of one level counts once).
    int BuildCount(int level) const { return m_buildCounts[level]; }
    // The text each STATIC item showed when last painted.
    const std::map<const CSKControl*, std::string>& LastStaticTexts() const { return m_lastTexts; }
    talvane::propscreens::CommitJournal& Journal() { return m_journal; }
    // Edit > Undo on the screen (Ctrl+Z, Alt+Backspace): the focused field's
    // own typing first; else the value the screen committed last goes back,
    // with its data status. False when there was nothing to undo.
    bool Undo();
    // F1 on the screen: asks the frame for the focused field's help topic
    // (else the screen's); the topic asked for, 0 for the contents.
    unsigned ShowFieldHelp();

    // The messages a property screen answers.
    qintptr RefreshChildren(qintptr changedId);
    qintptr OnBDLDataChanged();

    // PropertyEditHost.
    void BDLDataChanged() override;
    QWidget* EditWindow() override { return this; }
    void NotifyFrameAfterCommit(long databaseId) override;
    void RefreshParent(long databaseId) override;
    void BeforeCommit(int command, int keyword, int element, int reference) override;

public slots:
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTabChanged(int position);
    void onSubTabChanged(int position);
    void createLevelControls(int level, const CSKCase& root, QPoint origin, int defaultTopic);
    QPoint levelOrigin(int level) const;
    void updateCaption();
    void selectPageTab(int pageIndex);
    // The component of the command: its missing required values asked for;
    // false (and closing) when it is gone.
    bool checkActiveComponent();
    // The name field on the Close button's row.
    void createNameField(int margin);

    int m_sheetId = 0;
    int m_tabIndex = 0;
    int m_subTabIndex = 0;
    int m_previousTab = -1; // the tab selected before a change, while it is vetted
    int m_shownTab = -1; // the tab whose page is built
    int m_centre = 0;
    int m_command = 0;
    int m_focusControlId = -1;
    bool m_initialised = false;
    bool m_closing = false;
    bool m_hasTabs = false;
    bool m_building = false;
    int m_subTabTop = 0; // top of the sub-tab row within the page
    const CSKTabDlgSheet* m_sheet = nullptr;
    const CSKTabDlgPage* m_page = nullptr;
    const CSKSubTabDlgPage* m_subPage = nullptr;
    int m_pageIndex = -1;
    int m_subPageIndex = -1;
    CQVTabCtrl* m_tabs = nullptr;
    CQVTabCtrl* m_subTabs = nullptr;
    QPushButton* m_close = nullptr;
    CQVCtrlEdit* m_nameEdit = nullptr;
    std::unique_ptr<CSKControl> m_nameDefinition;
    talvane::propscreens::TabSheetGeometry m_geometry;
    std::vector<long> m_depCommands;
    std::vector<long> m_depKeywords;
    std::map<QWidget*, int> m_levels;
    int m_buildCounts[3] = {0, 0, 0};
    std::map<const CSKControl*, std::string> m_lastTexts;
    talvane::propscreens::CommitJournal m_journal;
    talvane::MessageMap m_messages;
};
