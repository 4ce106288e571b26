#include "talvane/shell/MainFrame.h"

#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/QV2App.h"

#include <QPalette>

#ifndef NDEBUG
#include "platform/corvane32/Corvane32.h"

#include <QAction>
#endif

namespace {

#ifndef NDEBUG
// The developer crash tests: commands of debug builds only, routed to the
// frame but offered by no menu. Each asks the building database to raise its
// signal, so that the crash report can be tried without a real fault.
struct CrashTestCommand
{
    int id;
    const char* label;
    const char* prompt;
    int kind; // BDX_CrashTestFunction's argument
};
constexpr CrashTestCommand kCrashTestCommands[] = {
    {33044, "Illegal &Write", "Write to NULL pointer", 0},
    {33045, "Illegal &Read", "Read from NULL pointer", 1},
    {33046, "Illegal &CRT Read", "Read from NULL pointer via strcpy()", 2},
    {33047, "Illegal &Instruction Read", "Call function located at NULL pointer", 3},
    {33048, "Divide by &Zero", "Divide by zero", 4},
};

void addCrashTestCommands(QWidget& frame)
{
    for (const CrashTestCommand& c : kCrashTestCommands) {
        auto* action = new QAction(QString::fromLatin1(c.label), &frame);
        action->setStatusTip(QString::fromLatin1(c.prompt));
        action->setData(c.id);
        QObject::connect(action, &QAction::triggered, [kind = c.kind] { BDX_CrashTestFunction(kind); });
        frame.addAction(action);
    }
}
#endif

} // namespace

CViewBlank::CViewBlank(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

CMainFrame::CMainFrame()
{
    setWindowTitle(talvane::shell::kProgramTitle);
    setCentralWidget(new CViewBlank(this));
    resize(1024, 768);
#ifndef NDEBUG
    addCrashTestCommands(*this);
#endif
}

int CMainFrame::OnCreate()
{
    // The definition sets, at the first creation in the process.
    talvane::shell::LoadFrameDefinitions(this);
    return 0;
}
