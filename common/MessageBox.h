// The one function through which every message box of the system is shown.
//
// Libraries and programs never open a box themselves: they call ShowMessageBox,
// which hands the request to a replaceable handler. The program installs a
// handler that shows a real dialog; tests install one that answers at once;
// without a handler the message goes to stderr and the box's default button is
// the answer, so a batch run never blocks on a box nobody can see.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The flags of a box: its buttons (the low four bits), its icon and its
// default button.
namespace mbox {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kAbortRetryIgnore = 0x2;
inline constexpr unsigned kYesNoCancel = 0x3;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kRetryCancel = 0x5;
inline constexpr unsigned kButtonsMask = 0xF;

inline constexpr unsigned kIconError = 0x10;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconWarning = 0x30;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kIconMask = 0xF0;

// The first button is the default when none is given.
inline constexpr unsigned kDefaultButton1 = 0x000;
inline constexpr unsigned kDefaultButton2 = 0x100;
inline constexpr unsigned kDefaultButton3 = 0x200;
inline constexpr unsigned kDefaultMask = 0xF00;
} // namespace mbox

// The button that ended a box or a modal dialog.
namespace reply {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
} // namespace reply

struct MessageBoxRequest
{
    std::string text;
    std::string caption; // empty: the program's title
    unsigned flags = mbox::kOk;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a message box and returns the button chosen (reply::kOk, reply::kYes, ...).
// Safe to call from any thread; the handler decides how to reach the user.
int ShowMessageBox(std::string_view text, std::string_view caption = {}, unsigned flags = mbox::kOk);

// Installs the handler every box goes through and returns the one it replaces.
// An empty handler restores the default (stderr, default answer).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

namespace talvane::common {

// The answer of the default button of a box with these flags.
int DefaultMessageBoxAnswer(unsigned flags);

// Installs a handler for the lifetime of the object and restores the previous
// one afterwards; tests use it to answer boxes and record what was shown.
class ScopedMessageBoxHandler
{
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler) : m_previous(SetMessageBoxHandler(std::move(handler)))
    {
    }
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(m_previous)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

} // namespace talvane::common
