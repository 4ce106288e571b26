#include "talvane/shell/MainFrame.h"

#include "talvane/shell/QV2App.h"

#include <QPalette>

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
}
