#include "skimlet/app/SkimletApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return talvane::skimlet::RunViewer(app);
}
