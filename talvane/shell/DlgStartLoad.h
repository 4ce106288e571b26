// "Startup Options": how to begin when the program starts without a file —
// open a recent project, browse for a project, start a blank-slate project,
// view the overview help, or exit. The dialog only records the choice; the
// application carries it out (RunStartupOptions).
//
// The wizard and measure-analysis options stay disabled until the building
// wizards exist; the blank slate is selected in their place.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class CMainFrame;
class CQV2App;
class QComboBox;
class QLabel;
class QRadioButton;

class CDlgStartLoad : public QDialog
{
    Q_OBJECT
public:
    // Choice codes: 0 and above the recent-file index.
    static constexpr int kSelectExisting = -1;
    static constexpr int kWizard = -2;
    static constexpr int kBlankSlate = -3;
    static constexpr int kMeasureAnalysis = -4;
    static constexpr int kExit = -10;

    // Control ids.
    static constexpr int kIdOk = 1;
    static constexpr int kIdExit = 2;
    static constexpr int kIdRecent = 1005;
    static constexpr int kIdWizard = 1006;
    static constexpr int kIdSelectExisting = 1007;
    static constexpr int kIdBlankSlate = 1008;
    static constexpr int kIdRecentList = 1009;
    static constexpr int kIdMeasureAnalysis = 1010;
    static constexpr int kIdViewOverview = 1037;
    static constexpr int kIdVersion = 1304;

    // The longest name the recent-project list shows.
    static constexpr int kRecentNameLength = 55;

    // recentFiles: the recent-file list, newest first; names of files inside
    // baseFolder are shown relative to it.
    CDlgStartLoad(QWidget* parent, const QStringList& recentFiles, const QString& baseFolder);

    // Shows the dialog modally (through the modal handler when one is
    // installed): reply::kOk or reply::kCancel.
    int DoModal();
    int Choice() const { return m_choice; }
    int WizardChoice() const { return m_wizardChoice; }

    // Tests answer the dialog through this function instead of showing it;
    // returns the handler it replaces (empty: the real dialog).
    using ModalHandler = std::function<int(CDlgStartLoad&)>;
    static ModalHandler SetModalHandler(ModalHandler handler);

    // The controls' actions (also for tests).
    void SelectOption(int id);
    void SelectRecent(int comboIndex);
    // OK: false when the dialog stays open.
    bool Confirm();
    void OnExit();
    void OnViewOverview();

    QComboBox* RecentList() const { return m_recent; }
    QRadioButton* Option(int id) const;
    QLabel* VersionLine() const { return m_version; }

    // The name the list shows for a recent file.
    static QString DisplayName(const QString& path, const QString& baseFolder);

protected:
    void accept() override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowVersionLine();

    QComboBox* m_recent = nullptr;
    QLabel* m_version = nullptr;
    int m_choice = 0;
    int m_wizardChoice = -1;
    bool m_firstPaint = false;
};

namespace talvane::shell {
// What the main frame does once it is first shown: without a file on the
// command line, opens [files] OpenFileAndExit and ends the program when that
// file exists, and otherwise asks the start-up options and carries out the
// choice.
void RunStartupOptions(CQV2App& app, CMainFrame* frame);
} // namespace talvane::shell
