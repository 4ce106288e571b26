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

std::vector<ButtonChoice> buttonsFor(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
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
    const std::size_t defaultIndex = (request.flags & MB_DEFMASK) >> 8;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& choice : choices)
        if (choice.button == clicked)
            return choice.answer;
    // Closed without a button (Escape): the box's cancel answer if it has one.
    for (const auto& choice : choices)
        if (choice.answer == IDCANCEL || choice.answer == IDNO)
            return choice.answer;
    return choices.front().answer;
}

void InstallQtMessageBoxHandler(std::string programTitle)
{
    SetMessageBoxHandler([programTitle = std::move(programTitle)](const MessageBoxRequest& request) {
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            return ShowQtMessageBox(request, programTitle);
        int answer = IDCANCEL;
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowQtMessageBox(request, programTitle); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}

} // namespace talvane::qtbox
