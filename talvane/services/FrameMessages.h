// The main frame's private window messages, and the record the quick menu
// of a data item carries. They have their own numbers, apart from the
// command numbers (FrameCommands.h), although some values are the same
// (0x800F is also the number of a module command): commands are actions,
// these go through the frame's message map.
#pragma once

#include "talvane/uikit/WindowMessage.h"

#include <QString>

namespace talvane::msg {
// Taken by the frame.
constexpr unsigned kSetStatusText = 0x8006; // lParam a const char* (null or empty: idle text)
constexpr unsigned kStartWizard = 0x802A; // lParam <= 0 schematic design, 1 design development
constexpr unsigned kEEMRunWizard = 0x802C;
constexpr unsigned kPerformSimulation = 0x802D;
constexpr unsigned kPerformCompliance = 0x802E;
constexpr unsigned kResultsOutputMode = 0x802F;
constexpr unsigned kShowComplianceReport = 0x8030;
constexpr unsigned kShowComplianceReportAlt = 0x8032;
constexpr unsigned kShowHelpTopic = 0x8021; // wParam the topic (2: the overview)
// Sent or posted to the main view (and kBDLDataChanged of WindowMessage.h).
constexpr unsigned kRefreshAfterDataChange = 0x8009;
constexpr unsigned kReactivateMainView = 0x8020;
constexpr unsigned kClearDataForm = 0x8023;
constexpr unsigned kRedrawGeometry = 0x802B;
// Passed on by the tabbed main view to its plan, 3-D and diagram tabs.
constexpr unsigned kPrintView = 0x8025;
constexpr unsigned kPrintPreviewView = 0x8027;
// Taken by the frame from the windows of the features.
constexpr unsigned kShellWizardPropertyChange = 0x8011; // wParam object index, lParam building-database ID
constexpr unsigned kQuickMenu = 0x8019; // lParam a QuickMenuRecord*
constexpr unsigned kRunSelectionChanged = 0x801F;
constexpr unsigned kHelpTopic = 0x8021; // wParam help ID, lParam > 0: secondary window
constexpr unsigned kHelpTopicAlt = 0x83E9;
constexpr unsigned kCarryOutPendingActivation = 0x8029;
} // namespace talvane::msg

namespace talvane::shell {

// What a property control tells the frame about the item under the mouse.
struct QuickMenuRecord
{
    int leftEndX = 0; // screen x where the menu ends when it opens to the left
    int y = 0; // screen point
    int x = 0;
    long topicHelpId = 0; // 0 none
    long itemHelpId = 0; // 0 none
    long databaseId = 0; // negative: no menu
    short element = -1; // -1 none; for a BDL item the component's ordinal in its command
    int canRestore = 0;
    int reserved9 = 0;
    int source = 0; // 1 a BDL item, otherwise a building-database item
    QString label;
    int passOnFirst = 0; // for the range and user-default dialogs
    int reserved13 = 0;
    int passOnLast = 0; // for those dialogs; nonzero forbids the restore
};

} // namespace talvane::shell
namespace talvane {
// The help topic of a field (F1): a window carries its number in this
// property; the frame and the property screens look for it from the focused
// window up.
inline constexpr const char* kHelpTopicProperty = "talvaneHelpTopic";
} // namespace talvane
