// The main frame's private window messages. They have their own numbers,
// apart from the command numbers (FrameCommands.h), although some values are
// the same (0x800F is also the number of a module command): commands are
// actions, these go through the frame's message map.
#pragma once

#include "talvane/uikit/WindowMessage.h"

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
} // namespace talvane::msg

namespace talvane {
// The help topic of a field (F1): a window carries its number in this
// property; the frame and the property screens look for it from the focused
// window up.
inline constexpr const char* kHelpTopicProperty = "talvaneHelpTopic";
} // namespace talvane
