// The main frame: the program's top-level window. It starts with the blank
// view; menus, toolbars, docking bars and the modules join it as they are built.
#pragma once

#include <QMainWindow>
#include <QWidget>

// The view shown while no module view is active.
class CViewBlank : public QWidget
{
    Q_OBJECT
public:
    explicit CViewBlank(QWidget* parent = nullptr);
};

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame();

    // Builds the frame's bars and, at the first creation in the process,
    // loads the definition sets the windows need. 0 on success, -1 when the
    // window or one of its essential bars cannot be made.
    int OnCreate();
};
