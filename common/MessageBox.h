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

// Buttons (the low four bits of the flags).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;

// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// Default button (first button when none is given).
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest
{
    std::string text;
    std::string caption; // empty: the program's title
    unsigned flags = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a message box and returns the button chosen (IDOK, IDYES, ...).
// Safe to call from any thread; the handler decides how to reach the user.
int ShowMessageBox(std::string_view text, std::string_view caption = {}, unsigned flags = MB_OK);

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
