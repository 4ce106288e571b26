#include "common/MessageBox.h"

#include "common/Context.h"

#include <cstdio>

namespace talvane::common {

int DefaultMessageBoxAnswer(unsigned flags)
{
    static constexpr int kButtons[][3] = {
        {IDOK, IDOK, IDOK}, // MB_OK
        {IDOK, IDCANCEL, IDCANCEL}, // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL}, // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO}, // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    const unsigned type = flags & MB_TYPEMASK;
    if (type >= std::size(kButtons))
        return IDOK;
    unsigned button = (flags & MB_DEFMASK) >> 8;
    if (button > 2)
        button = 0;
    return kButtons[type][button];
}

namespace {

int answerOnStderr(const MessageBoxRequest& request)
{
    const char* kind = "Message";
    switch (request.flags & MB_ICONMASK) {
    case MB_ICONERROR:
        kind = "Error";
        break;
    case MB_ICONWARNING:
        kind = "Warning";
        break;
    case MB_ICONQUESTION:
        kind = "Question";
        break;
    case MB_ICONINFORMATION:
        kind = "Information";
        break;
    default:
        break;
    }
    std::string text = request.text;
    std::erase(text, '\r');
    std::fprintf(
        stderr, "[%s] %s%s%s\n", kind, request.caption.c_str(), request.caption.empty() ? "" : ": ", text.c_str());
    return DefaultMessageBoxAnswer(request.flags);
}

} // namespace
} // namespace talvane::common

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags)
{
    auto& ctx = talvane::common::detail::context();
    MessageBoxHandler handler;
    {
        std::lock_guard lock(ctx.mutex);
        handler = ctx.messageBoxHandler;
    }
    MessageBoxRequest request{std::string(text), std::string(caption), flags};
    if (!handler)
        return talvane::common::answerOnStderr(request);
    return handler(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    auto& ctx = talvane::common::detail::context();
    std::lock_guard lock(ctx.mutex);
    std::swap(ctx.messageBoxHandler, handler);
    return handler;
}
