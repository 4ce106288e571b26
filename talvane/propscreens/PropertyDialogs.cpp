/*
 * Turns a request for a property screen, by command or by sheet and page, into a modal dialog.
 * Opening by command settles the screen first, then makes the component active, and only then
 * constructs the dialog, because the dialog works on whatever component is active as it builds
 * itself. The hourly report commands branch off to an opener installed from outside. Refusals end
 * in false, after a message box unless the installed opener or the prerequisite check was the one
 * to refuse.
 */
#include "talvane/propscreens/PropertyDialogs.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/QVTabDialog.h"

namespace talvane::propscreens {

namespace {

std::function<int(CQVTabDialog&)>& runner()
{
    static std::function<int(CQVTabDialog&)> r;
    return r;
}

std::string ui(int group, int index)
{
    const char* t = GetUIString(group, index);
    return t ? t : "";
}

// Builds the dialog's controls and shows it (the test runner in its place
// when one is set); a dialog that cannot be built says so.
bool runDialog(CQVTabDialog& dialog)
{
    // Built ahead of the modal loop, so a failure is told without a window appearing and a test
    // runner gets a finished screen. The show event calls InitDialog again, which then does no
    // second build.
    if (!dialog.InitDialog()) {
        ShowMessageBox(ui(14, 4), ui(14, 1), mbox::kOk | mbox::kIconError);
        return false;
    }
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
    return true;
}

} // namespace

void SetPropertyDialogRunner(std::function<int(CQVTabDialog&)> r) { runner() = std::move(r); }

namespace {

std::function<bool(QWidget*, int, int)>& hourlyReportOpener()
{
    static std::function<bool(QWidget*, int, int)> opener;
    return opener;
}

} // namespace

void SetHourlyReportDialogOpener(std::function<bool(QWidget* parent, int command, int reference)> opener)
{
    hourlyReportOpener() = std::move(opener);
}

bool OpenHourlyReportDialog(QWidget* parent, int command, int reference)
{
    if (!hourlyReportOpener()) {
        ShowMessageBox(ui(14, 2), ui(14, 1), mbox::kOk | mbox::kIconInformation);
        return false;
    }
    // A reference of 0 or below skips the activation, so -1 keeps the command's active component
    // as it is.
    if (reference > 0 && SetActiveBDLReference(reference, 0) == 0) {
        ShowMessageBox(ui(14, 4), ui(14, 1), mbox::kOk | mbox::kIconError);
        return false;
    }
    return hourlyReportOpener()(parent, command, reference);
}

int PropertyScreenOf(int command, int* tab)
{
    int page = 0;
    const int id = Formbook_GetPropertiesDialogID(&page, command);
    if (tab)
        *tab = page;
    return id;
}

bool OpenPropertyDialog(QWidget* parent, int command, int reference)
{
    if (command == kReportBlockCommand || command == kHourlyReportCommand)
        return OpenHourlyReportDialog(parent, command, reference);
    int tab = 0;
    const int id = PropertyScreenOf(command, &tab);
    if (id <= 0 || tab < 0) {
        ShowMessageBox(ui(14, 3), ui(14, 1), mbox::kOk | mbox::kIconInformation);
        return false;
    }
    if (reference > 0 && SetActiveBDLReference(reference, 0) == 0) {
        ShowMessageBox(ui(14, 4), ui(14, 1), mbox::kOk | mbox::kIconError);
        return false;
    }
    CQVTabDialog dialog(id, tab, parent, command, 0, 0);
    return runDialog(dialog);
}

bool OpenPropertyDialogAt(QWidget* parent, int sheetId, int tab, int subTab, int focusControl)
{
    const CSKTabDlgSheet* sheet = nullptr;
    if (!Formbook_GetTabbedDialog(&sheet, sheetId) || !sheet || tab < 0 || tab >= sheet->pages.GetSize()) {
        ShowMessageBox(ui(14, 3), ui(14, 1), mbox::kOk | mbox::kIconInformation);
        return false;
    }
    const int pageCommand = sheet->pages.GetAt(tab).commandIndex;
    // A page with no command of its own takes the sheet's: a page command of 0 on a sheet of
    // command 7 gives 7.
    const int command = pageCommand > 0 ? pageCommand : sheet->commandIndex;
    // The components the page's command needs are offered first; refused,
    // no screen opens.
    if (!CQVTabDialog::PrerequisitesMet(command, parent))
        return false;
    CQVTabDialog dialog(sheetId, tab, parent, command, subTab, 0);
    // Has to come before runDialog, since the focus is given while InitDialog makes the controls.
    if (focusControl != 0)
        dialog.SetFocusControlID(focusControl);
    return runDialog(dialog);
}

} // namespace talvane::propscreens
