/*
 * Passes each message box to the handler kept in the shared context, or prints it to stderr and
 * answers with the default button when there is none. The context's mutex guards the stored
 * handler but is not held while a handler runs.
 */
#include "common/MessageBox.h"

#include "common/Context.h"

#include <cstdio>

namespace talvane::common {

int DefaultMessageBoxAnswer(unsigned flags)
{
    // The button type is the row index, so the rows must stay in the order of the mbox values 0 to
    // 5. Boxes with fewer than three buttons repeat their last one.
    static constexpr int kButtons[][3] = {
        {reply::kOk, reply::kOk, reply::kOk}, // mbox::kOk
        {reply::kOk, reply::kCancel, reply::kCancel}, // mbox::kOkCancel
        {reply::kAbort, reply::kRetry, reply::kIgnore}, // mbox::kAbortRetryIgnore
        {reply::kYes, reply::kNo, reply::kCancel}, // mbox::kYesNoCancel
        {reply::kYes, reply::kNo, reply::kNo}, // mbox::kYesNo
        {reply::kRetry, reply::kCancel, reply::kCancel}, // mbox::kRetryCancel
    };
    const unsigned type = flags & mbox::kButtonsMask;
    if (type >= std::size(kButtons))
        return reply::kOk;
    // kYesNo with kDefaultButton2 is 0x104: type 4, button 1, answer kNo.
    unsigned button = (flags & mbox::kDefaultMask) >> 8;
    if (button > 2)
        button = 0;
    return kButtons[type][button];
}

namespace {

int answerOnStderr(const MessageBoxRequest& request)
{
    const char* kind = "Message";
    switch (request.flags & mbox::kIconMask) {
    case mbox::kIconError:
        kind = "Error";
        break;
    case mbox::kIconWarning:
        kind = "Warning";
        break;
    case mbox::kIconQuestion:
        kind = "Question";
        break;
    case mbox::kIconInformation:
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
        // The handler is copied under the lock and called after it is released, so a box waiting
        // for its user does not hold up other users of the context.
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
