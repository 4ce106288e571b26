// Runs every QtTest class of the control kit's second half in one program on
// the offscreen platform; each class is run by the function its file exports.
#include <QApplication>

#include <functional>
#include <vector>

int RunImageFileTest(int argc, char** argv);
int RunButtonActionTest(int argc, char** argv);
int RunResizableDialogTest(int argc, char** argv);
int RunSubclassWndTest(int argc, char** argv);
int RunHttpDownloadTest(int argc, char** argv);
int RunComboWidthTest(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::vector<std::function<int(int, char**)>> suites = {
        RunImageFileTest,
        RunButtonActionTest,
        RunResizableDialogTest,
        RunSubclassWndTest,
        RunHttpDownloadTest,
        RunComboWidthTest,
    };
    int failures = 0;
    for (const auto& run : suites)
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
