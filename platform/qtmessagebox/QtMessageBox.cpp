/*
 * Turns a message-box request into a QMessageBox and the clicked button back into the request's
 * reply code. The flags yield an icon and a button list, and that list serves three times: to add
 * the buttons, to pick the default and to look up the answer. The installed handler does this
 * directly on the GUI thread, or hands it over and waits when called from another one.
 */
#include "platform/qtmessagebox/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <vector>

namespace talvane::qtbox {
namespace {

struct ButtonChoice
{
    QMessageBox::StandardButton button;
    int answer;
};

// The order matters: the default index counts into this list and its front is the last-resort
// answer. Unlisted masks get a lone Ok, so the list is never empty.
std::vector<ButtonChoice> buttonsFor(unsigned flags)
{
    switch (flags & mbox::kButtonsMask) {
    case mbox::kOkCancel:
        return {{QMessageBox::Ok, reply::kOk}, {QMessageBox::Cancel, reply::kCancel}};
    case mbox::kAbortRetryIgnore:
        return {{QMessageBox::Abort, reply::kAbort}, {QMessageBox::Retry, reply::kRetry},
            {QMessageBox::Ignore, reply::kIgnore}};
    case mbox::kYesNoCancel:
        return {{QMessageBox::Yes, reply::kYes}, {QMessageBox::No, reply::kNo}, {QMessageBox::Cancel, reply::kCancel}};
    case mbox::kYesNo:
        return {{QMessageBox::Yes, reply::kYes}, {QMessageBox::No, reply::kNo}};
    case mbox::kRetryCancel:
        return {{QMessageBox::Retry, reply::kRetry}, {QMessageBox::Cancel, reply::kCancel}};
    default:
        return {{QMessageBox::Ok, reply::kOk}};
    }
}

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & mbox::kIconMask) {
    case mbox::kIconError:
        return QMessageBox::Critical;
    case mbox::kIconQuestion:
        return QMessageBox::Question;
    case mbox::kIconWarning:
        return QMessageBox::Warning;
    case mbox::kIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int ShowQtMessageBox(const MessageBoxRequest& request, const std::string& programTitle)
{
    const auto choices = buttonsFor(request.flags);
    QMessageBox box(iconFor(request.flags),
        QString::fromStdString(request.caption.empty() ? programTitle : request.caption),
        QString::fromStdString(request.text), QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto& choice : choices)
        box.addButton(choice.button);
    // The masked bits move down to a plain index: 0x100 gives 1, the second button. An index past
    // the list sets no default here.
    const std::size_t defaultIndex = (request.flags & mbox::kDefaultMask) >> 8;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& choice : choices)
        if (choice.button == clicked)
            return choice.answer;
    // Closed without a button (Escape): the box's cancel answer if it has one.
    for (const auto& choice : choices)
        if (choice.answer == reply::kCancel || choice.answer == reply::kNo)
            return choice.answer;
    return choices.front().answer;
}

void InstallQtMessageBoxHandler(std::string programTitle)
{
    SetMessageBoxHandler([programTitle = std::move(programTitle)](const MessageBoxRequest& request) {
        auto* app = QCoreApplication::instance();
        // A blocking queued call to one's own thread would deadlock, so the box is shown directly
        // there.
        if (!app || QThread::currentThread() == app->thread())
            return ShowQtMessageBox(request, programTitle);
        // Stands as the reply if the call cannot be queued. Capturing by reference works because
        // this thread waits until the lambda has run.
        int answer = reply::kCancel;
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowQtMessageBox(request, programTitle); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

} // namespace talvane::qtbox
