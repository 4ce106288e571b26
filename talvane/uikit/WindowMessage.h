#pragma once
// The program's window messages: numbered messages with two parameters, sent
// (answered at once) or posted (queued) to a QObject. Every window that takes
// messages keeps a MessageMap of handlers and passes its events to it, so the
// numbers stay named constants and are dispatched in this one place.

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace talvane {

// Message parameters and results are Qt's pointer-sized integers: quintptr
// for the first parameter, qintptr for the second and for the result.

// Message numbers: the system's own messages keep their familiar values, private
// ones count up from kWmUser / kWmApp.
namespace msg {
constexpr unsigned kWmCreate = 0x0001;
constexpr unsigned kWmDestroy = 0x0002;
constexpr unsigned kWmNcDestroy = 0x0082;
constexpr unsigned kWmNotify = 0x004E;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kWmDrawItem = 0x002B;
constexpr unsigned kWmMeasureItem = 0x002C;
constexpr unsigned kWmDeleteItem = 0x002D;
constexpr unsigned kWmCompareItem = 0x0039;
constexpr unsigned kWmVKeyToItem = 0x002E;
constexpr unsigned kWmCharToItem = 0x002F;
constexpr unsigned kWmHScroll = 0x0114;
constexpr unsigned kWmVScroll = 0x0115;
constexpr unsigned kWmCtlColorMsgBox = 0x0132;
constexpr unsigned kWmCtlColorStatic = 0x0138;
constexpr unsigned kWmParentNotify = 0x0210;
constexpr unsigned kWmKeyDown = 0x0100;
constexpr unsigned kWmChar = 0x0102;
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned kWmApp = 0x8000;
// Action buttons to their parent (wParam the button's control id): the button
// became active (lit, or pressed or disabled with the focus) / was drawn normal.
constexpr unsigned kActionButtonActive = 32823;
constexpr unsigned kActionButtonNormal = 32824;
// The download worker to its dialog: wParam 0 ended (finished or aborted), 1 failed.
constexpr unsigned kHttpDownloadEnded = kWmApp + 1;
// Redraw of the geometry views, posted to the main frame and passed on to
// the active geometry view.
constexpr unsigned kRedrawGeometryView = 0x802B;
// The property screens and their owners. A bound control answers
// kAskDataStatus with its data status, kAskNotApplicable with its
// not-applicable flag, reloads its value on kReloadValue and commits on
// kCommitControl (an unbound combo box passes kCommitControl to its parent
// with wParam its control id). kRefreshChildren (lParam the database ID that
// changed, or 0) reloads a dialog's children; kFrameAfterCommit tells the main
// frame a value was committed; kParentAfterBDBCommit tells the parent of a
// building-database commit; kBDLDataChanged follows the processing of BDL
// modifications; kHelpContext carries a control's help ID; kPerformOK and
// kPerformCancel close a dialog; kDataItemMenu asks the frame for the
// data-item menu (lParam a DataItemMenuInfo); kRestoreDefault gives a value
// back to its default; kPushButtonCommand carries a push button's command
// (low word) and argument (high word) to the frame; kActiveComponentChanged
// follows a new active component; kShowHelpForId asks for help on an ID;
// kMayCommitSelector asks a parent whether a component selector may commit
// (1 yes); kDeferredOpenProperties runs a recorded open-properties order.
constexpr unsigned kAskDataStatus = 32772; // 0x8004
constexpr unsigned kAskNothing = 32773; // 0x8005, answered 0
constexpr unsigned kReloadValue = 32776; // 0x8008
constexpr unsigned kRefreshChildren = 32777; // 0x8009
constexpr unsigned kCommitControl = 32778; // 0x800A
constexpr unsigned kFrameAfterCommit = 32779; // 0x800B
constexpr unsigned kParentAfterBDBCommit = 32781; // 0x800D
constexpr unsigned kBDLDataChanged = 32783; // 0x800F
constexpr unsigned kHelpContext = 32784; // 0x8010
constexpr unsigned kPerformOK = 32786; // 0x8012
constexpr unsigned kPerformCancel = 32787; // 0x8013
constexpr unsigned kDataItemMenu = 32793; // 0x8019
constexpr unsigned kRestoreDefault = 32794; // 0x801A
constexpr unsigned kPushButtonCommand = 32796; // 0x801C
constexpr unsigned kActiveComponentChanged = 32798; // 0x801E
constexpr unsigned kShowHelpForId = 32801; // 0x8021
constexpr unsigned kAskNotApplicable = 32802; // 0x8022
constexpr unsigned kMayCommitSelector = 32808; // 0x8028
constexpr unsigned kDeferredOpenProperties = 32809; // 0x8029
}

// The header every notification record starts with (sender, its control id, code).
struct NotifyHeader
{
    QObject* sender = nullptr;
    std::uintptr_t idFrom = 0;
    int code = 0;
};

class WindowMessage : public QEvent
{
public:
    WindowMessage(unsigned message, quintptr wParam, qintptr lParam);

    // The QEvent type of every window message (registered once).
    static QEvent::Type eventType();
    // The message an event carries, or null when it is no window message.
    static WindowMessage* from(QEvent* event);

    unsigned message() const { return m_message; }
    quintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    qintptr result() const { return m_result; }
    void setResult(qintptr result) { m_result = result; }

private:
    unsigned m_message;
    quintptr m_wParam;
    qintptr m_lParam;
    qintptr m_result = 0;
};

// The number of a message known by name: the same name gives the same number
// for the whole run, numbers counting up from kFirstRegisteredMessage.
constexpr unsigned kFirstRegisteredMessage = 0xC000;
unsigned RegisterWindowMessage(std::string_view name);

// Control ids: a child window's number within its dialog (0 when none was given).
void SetControlId(QObject* control, int id);
int GetControlId(const QObject* control);
// The child of parent (at any depth) with this control id, or null.
QObject* GetDlgItem(const QObject* parent, int id);

// Delivers the message now and returns the receiver's answer (0 when no
// receiver or no handler took it).
qintptr SendMessage(QObject* receiver, unsigned message, quintptr wParam = 0, qintptr lParam = 0);
// Queues the message for the receiver's thread; false when there is no receiver.
bool PostMessage(QObject* receiver, unsigned message, quintptr wParam = 0, qintptr lParam = 0);

// A window's handlers by message number.
class MessageMap
{
public:
    using Handler = std::function<qintptr(quintptr, qintptr)>;

    void on(unsigned message, Handler handler);
    bool handles(unsigned message) const;
    // Runs the handler of a window message and accepts the event; false (and
    // the event untouched) for other events and for messages without handler.
    bool dispatch(QEvent* event) const;

private:
    std::unordered_map<unsigned, Handler> m_handlers;
};

}
