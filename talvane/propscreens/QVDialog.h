// The base of the dialogs that edit or act on BDL components beside the
// property screen: an optional layout made at run time from a dialog window
// of the screen definitions (its bound edits, combo boxes and pictures, its
// labels and value texts), the refresh messages, and one way to end that,
// while BDL processing is deferred, first evaluates the component edited.
#pragma once

#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/uikit/WindowMessage.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

struct CSKControl;
struct CSKDlgWin;

class CQVDialog : public QDialog, public talvane::propscreens::PropertyEditHost
{
    Q_OBJECT
public:
    // Result of a dialog closed by the screen itself (no checks run).
    static constexpr int kClosedByScreen = 3;

    // With loadDefinition set the window definition of dialogId is asked
    // for; a missing one is reported and the dialog runs empty.
    CQVDialog(bool loadDefinition, int dialogId, int secondId, QWidget* parent);

    const CSKDlgWin* Definition() const { return m_definition; }
    int DialogId() const { return m_dialogId; }
    void SetCommand(int command) { m_command = command; }
    int Command() const { return m_command; }

    // Makes the controls of the active CASE chain; with place set the window
    // is sized and placed first.
    virtual void CreateControls(bool place);
    // The common ending: reply::kOk, reply::kCancel or kClosedByScreen.
    void EndDialogChecked(int result);
    virtual void OnCloseScreen() { EndDialogChecked(kClosedByScreen); }

    // The bound controls made from the definition.
    const std::vector<QWidget*>& Controls() const { return m_controls; }
    int BuildCount() const { return m_buildCount; }
    // Where the window was placed and sized (screen pixels, client size).
    talvane::propscreens::PixelRect Placement() const { return m_placement; }
    // The work area and caption height the placement used (tests set them).
    static void SetWorkArea(int width, int height, int captionHeight);

    qintptr RefreshChildren(qintptr changedId);
    qintptr OnBDLDataChanged();

    // PropertyEditHost.
    void BDLDataChanged() override { OnBDLDataChanged(); }
    QWidget* EditWindow() override { return this; }
    void NotifyFrameAfterCommit(long databaseId) override;
    void RefreshParent(long databaseId) override;

    // The required-values dialog's ID, and the first ID of its value controls.
    static constexpr int kRequiredDialogId = 32000;
    static constexpr int kRequiredFirstId = 12000;

public slots:
    void accept() override;
    void reject() override;

protected:
    // The component whose required values the dialog gathers (0 none), and
    // what the dialog does as it closes (skipped: the person chose to leave
    // the values missing for now).
    virtual int RequiredReference() const { return 0; }
    virtual void OnClosing(bool skipped) { (void)skipped; }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool CheckRequiredValues(int result, bool& skipped);

    bool m_createPending = true;
    bool m_skipped = false;
    int m_dialogId = 0;
    int m_secondId = 0;
    int m_command = 0;
    const CSKDlgWin* m_definition = nullptr;
    std::vector<long> m_depCommands;
    std::vector<long> m_depKeywords;
    std::vector<QWidget*> m_controls;
    int m_buildCount = 0;
    talvane::propscreens::PixelRect m_placement;
    std::map<const CSKControl*, std::string> m_lastTexts;
    talvane::MessageMap m_messages;
};

// The main frame the property dialogs report to (32779 after a commit,
// 32777 at their end); none before the frame exists.
void SetPropertyDialogFrame(QObject* frame);
QObject* PropertyDialogFrame();

// The area the property dialogs are placed in: the one set with
// CQVDialog::SetWorkArea (at the origin), else the screen's available area.
QRect PropertyDialogWorkArea();
