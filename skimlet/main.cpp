#include "skimlet/app/FontConfiguration.h"
#include "skimlet/app/SkimletApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Read while Qt starts: the first window needs it.
    talvane::skimlet::FontConfigurationReader fonts;
    QApplication app(argc, argv);
    return talvane::skimlet::RunViewer(app);
}
