// What the main frame does for windows that know nothing of each other:
// shows help topics (local HTML pages), asks before a shell-wizard property
// change drops the custom facets, and runs the quick menu of a data item
// (help, restore default, ranges and user defaults).
#pragma once

#include "talvane/services/FrameMessages.h"

#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QUrl;
class QWidget;

namespace talvane::shell {

// ---- Help ----

// Help commands: a topic, or the contents (the start page).
inline constexpr int kHelpCommandTopic = 1;
inline constexpr int kHelpCommandContents = 11;

// Opens a help page; tests replace it (null: the program's help window).
using HelpPageOpener = std::function<bool(const QUrl&)>;
void SetHelpPageOpener(HelpPageOpener opener);

// Opens a web address (http or https only) in the desktop's browser; beeps
// and returns false when it cannot. Tests replace the opening.
using WebAddressOpener = std::function<bool(const QUrl&)>;
void SetWebAddressOpener(WebAddressOpener opener);
bool OpenWebAddress(const QString& address);

// The help topic of a field (F1): the number a window carries in the
// kHelpTopicProperty property (FrameMessages.h), looked for from the focused
// window up to its top-level window; 0 when none carries one.
unsigned FocusedHelpTopic(const QWidget* focus);

// The wizard help's own numbering: 100065 and 100067 show 100063, 100100
// shows 100090, 100160 shows 100150; the rest stay.
unsigned SubstituteWizardHelpID(unsigned id);

// The help pages beside the program (Help/TopicMap.txt), read at the first
// call. Opens the topic's page (the contents for kHelpCommandContents, and for a
// topic the map does not know). With [preferences] DisplayHelpIDs set, the
// topic number is shown first. A page that cannot be opened is reported in
// a message box. True when a page was opened.
bool ShowHelpTopic(unsigned id, int command, bool secondaryWindow, bool wizardHelp);
// Forgets the topic map read (tests, a changed program folder).
void ResetHelpTopics();

// ---- Shell-wizard property question ----

// Before a property that shapes the shell is changed: 1 to go ahead, 0 when
// the person refuses to lose the custom facets of the shell.
int AskShellWizardPropertyChange(int objectIndex, long databaseId);

// ---- Quick menu of a data item ----

// The record a property control sends with msg::kQuickMenu: FrameMessages.h.

// Quick-menu command IDs.
inline constexpr int kQuickTopicHelp = 32816;
inline constexpr int kQuickItemHelp = 32817;
inline constexpr int kQuickRestoreDefault = 32818;
inline constexpr int kQuickRangeDefault = 32819;
inline constexpr int kQuickUserDefault = 32820;
inline constexpr int kQuickUserDefaultEdit = 32821;

// The menu's state for one record.
struct QuickMenuState
{
    bool topicHelp = false;
    bool itemHelp = false;
    bool restoreDefault = false;
    bool commandParameter = false; // a BDL item of command 28
    int command = 0;
    int reference = 0;
    int dataStatus = 0;
    int interfaceMode = 0;
};
QuickMenuState EvaluateQuickMenu(const QuickMenuRecord& record);

// Other code clears the switch while restoring defaults must not be offered.
void SetRestoreDefaultSwitch(bool on);
bool RestoreDefaultSwitch();

// Fills the menu for the record (an entry per command, its ID as the
// action's data). False for no menu (no record, a negative ID).
bool BuildQuickMenu(const QuickMenuRecord* record, QMenu& menu, QuickMenuState& state);
// Where the menu opens: at the point, or, at the right half of a screen of
// the given width, ending at the record's left-end x.
QPoint QuickMenuPosition(const QuickMenuRecord& record, int screenWidth, int menuWidth);

// Shows the menu at the point and returns the chosen action (null: none);
// tests replace it (null: the menu's own exec).
using PopupMenuRunner = std::function<QAction*(QMenu&, const QPoint&)>;
void SetPopupMenuRunner(PopupMenuRunner runner);

// Builds, shows and carries out the quick menu. Returns 1.
int RunQuickMenu(const QuickMenuRecord* record, QWidget* owner);

} // namespace talvane::shell
