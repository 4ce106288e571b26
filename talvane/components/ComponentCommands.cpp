/*
 * Runs the commands that create, delete, rename and save components, from their dialogs to the
 * refreshed project windows. InstallComponentCommands wires them into the project tree, the
 * property screens and the sheets, and stores the host callbacks they share. A create command
 * first checks that detailed edits are allowed, then fills a CreateChoice from a dialog or its
 * arguments and hands it to CreateComponentFamily, which changes the model. When that succeeds,
 * finishCreation does the prompts, the geometry update and the tree reload, so these steps are the
 * same whichever way the component was made.
 */
#include "talvane/components/ComponentCommands.h"

#include "talvane/components/ComponentText.h"
#include "talvane/components/DlgCreateComponent.h"
#include "talvane/components/DlgCreateParameter.h"
#include "talvane/components/DlgDeleteComponent.h"
#include "talvane/components/DlgHourlyReportBlock.h"
#include "talvane/components/DlgLibrary.h"
#include "talvane/components/DlgLibrarySave.h"
#include "talvane/components/DlgRenameLink.h"
#include "talvane/components/Funnel.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/services/VersionText.h"
#include "talvane/sheets/QVCtrlSpread.h"
#include "talvane/workspace/TreeViewProject.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "kitbin/Kitbin32.h"
#include "modax/LibraryLinks.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/PropertyDialogs.h"

#include <QApplication>

#include <exception>

namespace talvane::components {

namespace {

// One host for the program, made on first use with its callbacks unset. It is returned by
// reference so that InstallComponentCommands can replace it.
ComponentCommandHost& host()
{
    static ComponentCommandHost h;
    return h;
}

QWidget* frame() { return host().window ? host().window() : nullptr; }

// Shows the refusal itself, so a caller only has to return. The commands ask before opening a
// dialog, so that nobody fills one in for nothing.
bool detailedEditsAllowed()
{
    if (::DetailedEditsAllowed())
        return true;
    ShowMessageBox(UIText(10, 97), UIText(10, 98), mbox::kOk | mbox::kIconError);
    return false;
}

void setModified()
{
    if (host().setModified)
        host().setModified();
}

void reloadTree(int command, bool keepSelection)
{
    if (host().reloadTree)
        host().reloadTree(command, keepSelection);
}

// A std::string must not be built from a null pointer, so a missing type name becomes an empty
// one; the default and named create commands test for that and fall back to the command's name.
std::string typeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

// Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it on
// every way out of the scope, exceptions included.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The components a create command made: evaluated, asked for their required
// values, their geometry brought up to date, and the tree refilled.
void finishCreation(const CreateResult& result, int command, QWidget* parent, bool open)
{
    setModified();
    // The order holds indexes into records, not references, and leaves out duplicates, so a
    // component named by several records is prompted for once.
    for (const int i : result.order) {
        const int ref = result.records[i].newReference;
        if (ref > 0 && BDLExpGetCommandFromReference(ref) > 0)
            promptRequired(parent, ref, false);
    }
    processModifications(parent, false);
    refreshAfterModifications(result.hasGeometry, true);
    // With open the tree goes to the new component's command; without it, command 0 and
    // keepSelection leave the person's place as it was.
    reloadTree(open ? command : 0, !open);
    // The prompts and the processing have run in between, so the reference must still belong to
    // this command before a dialog opens on it.
    if (open && result.reference > 0 && BDLExpGetCommandFromReference(result.reference) == command) {
        if (command == kFirstHourlyReportCommand || command == kSecondHourlyReportCommand) {
            ShowHourlyReportBlockDialog(command == kSecondHourlyReportCommand, parent);
        } else {
            int tab = -1;
            if (talvane::propscreens::PropertyScreenOf(command, &tab) > 0)
                talvane::propscreens::OpenPropertyDialog(parent, command, -1);
        }
    }
}

} // namespace

bool CreateComponent(int command, QWidget* parent, bool open, int parentRef, int mode)
{
    if (!detailedEditsAllowed())
        return false;
    // With no space left outside a zone the command ends here, before its dialog.
    if (command == kZoneCommand && CountSpacesWithoutZone() == 0) {
        ShowMessageBox(UIText(10, 173), kProgramCaption, mbox::kOk | mbox::kIconError);
        return false;
    }
    if (!parent)
        parent = frame();
    if (command == kParameterCommand) {
        // The dialog creates the parameter itself; the command reports no
        // component.
        CDlgCreateParameter dialog(parent);
        if (dialog.exec() == QDialog::Accepted) {
            setModified();
            reloadTree(open ? command : 0, !open);
            int tab = -1;
            if (open && talvane::propscreens::PropertyScreenOf(command, &tab) > 0)
                talvane::propscreens::OpenPropertyDialog(parent, command, -1);
        }
        return false;
    }
    CDlgCreateComponent dialog(command, mode, parent, parentRef);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // requiredData stays unset, so CreateComponentFamily asks for no values; the prompts come from
    // finishCreation.
    CreationUi ui;
    ui.nameComponents = [parent](int count, std::vector<ComponentCreationRecord>& records) {
        CDlgMultCreateName names(count, records, parent);
        return names.exec() == QDialog::Accepted;
    };
    // The lambda is called on the spot to limit the cursor's life: it is restored before
    // finishCreation opens its prompts.
    const CreateResult result = [&] {
        WaitCursor wait;
        return CreateComponentFamily(dialog.Choice(), ui);
    }();
    // A cancelled names dialog ends here too, with no error text in the result.
    if (!result.created)
        return false;
    finishCreation(result, command, parent, open);
    return true;
}

bool CreateComponentFromLibrary(int command, QWidget* parent, bool open, int parentRef)
{
    if (!detailedEditsAllowed())
        return false;
    if (!parent)
        parent = frame();
    CDlgLibrary library(command, 1, parent, parentRef);
    if (library.exec() != QDialog::Accepted)
        return false;
    // The mode stays kCreateNew and both child counts stay 0, so one record is made and the names
    // dialog never applies; that is why an empty CreationUi is enough below.
    CreateChoice choice;
    choice.command = command;
    choice.name = library.EntryName();
    choice.parentReference = library.ParentReference();
    choice.nameCheck = library.NameCheck();
    choice.library = library.LibraryIndex();
    choice.entryKey = library.EntryKey();
    choice.entry = library.EntryIndex();
    choice.category = library.CategoryIndex();
    choice.entryName = library.EntryName();
    if (choice.nameCheck > 0) {
        // Only name takes the new text. entryName keeps the entry's own name, which
        // CreateComponentFamily stores in the library link.
        CDlgRenameLink rename(4, command, parent, choice.name.c_str());
        if (rename.exec() != QDialog::Accepted)
            return false;
        choice.name = rename.ResultName();
        choice.nameCheck = 0;
    } else if (choice.nameCheck < 0) {
        // A negative check identifies a predefined symbol, whose component is looked up here.
        // nameCheck stays negative, which makes CreateComponentFamily take that reference instead
        // of creating an object.
        ActivatePredefinedSymbol(choice.nameCheck);
        choice.resultingReference =
            BDLExpGetRefFromComAndSym(command, BDLExpNegatePreDefinedSymbolTableIndex(choice.nameCheck));
    }
    const CreateResult result = CreateComponentFamily(choice, {});
    if (!result.created)
        return false;
    finishCreation(result, command, parent, open);
    return true;
}

bool CreateDefaultComponent(int command, QWidget* parent)
{
    if (!detailedEditsAllowed())
        return false;
    // The sign test comes first, so the model is not asked about a command of 0 or less.
    if (command <= 0 || BDLExpCanCreateAnother(command) <= 0)
        return false;
    std::string name = typeName(command);
    if (name.empty()) {
        char text[64] = {};
        RDKEYGetCommandName(command, text, 0);
        name = UIText(10, 141) + text;
    }
    CreateChoice choice;
    choice.command = command;
    choice.name = name;
    if (BDLExpIsDuplicateUName(name.c_str(), -1) != 0)
        MakeDefaultComponentName(choice.name, command, -1);
    const CreateResult result = CreateComponentFamily(choice, {});
    if (!result.created)
        return false;
    finishCreation(result, command, parent, false);
    return true;
}

bool CreateNamedComponent(int command, QWidget* parent, std::string& name, int type, const int* keywords,
    const void* const* values, const int* elements, const int* flags)
{
    static_cast<void>(type); // the TYPE comes with the keywords, when given
    if (!detailedEditsAllowed())
        return false;
    if (command <= 0 || BDLExpCanCreateAnother(command) <= 0)
        return false;
    // An empty name, or one in use, becomes the type's name, numbered on from
    // the command's count while that is in use too.
    if (name.empty() || BDLExpIsDuplicateUName(name.c_str(), -1) != 0) {
        std::string base = typeName(command);
        if (base.empty()) {
            char text[64] = {};
            RDKEYGetCommandName(command - 1, text, 1);
            base = text;
        }
        name = base;
        // The plain name is tested before any number is added. With 3 components of the command
        // and the plain name in use, "<base> 4" is tried next, then "<base> 5". The caller's
        // string already holds the result if the creation then fails.
        for (int n = BDLExpGetCommandNumOccurences(command) + 1; BDLExpIsDuplicateUName(name.c_str(), -1) != 0; ++n)
            name = base + " " + std::to_string(n);
    }
    CreateChoice choice;
    choice.command = command;
    choice.name = name;
    const CreateResult result = CreateComponentFamily(choice, {});
    if (!result.created)
        return false;
    // Done before finishCreation, so its prompts find these values in place. The arrays run
    // parallel: keywords {5, 9, 0} use values[0] and values[1], and the 0 only ends the list.
    if (keywords && values) {
        WaitCursor wait;
        // Setting data can change the component's error flag, so the earlier one is kept and put
        // back after the loop.
        const int flag = GetBDLRefErrorFlag(result.reference);
        for (int i = 0; keywords[i] != 0; ++i)
            BDLSetData(command, keywords[i], values[i], result.reference, 0, 0, elements ? elements[i] : 0, 5, 0,
                flags ? flags[i] : 0, 0, 0, 1, 1, 1);
        if (GetBDLRefErrorFlag(result.reference) != flag)
            BDLRefErrorFlagReset(result.reference, flag);
    }
    finishCreation(result, command, parent, false);
    return true;
}

bool CreateMissingPrerequisites(int command, QWidget* parent)
{
    // The sign of an entry chooses how it is made: -7 creates a command 7 component by default,
    // without the create dialog, while 7 opens that dialog. A 0 ends the list.
    const int* list = GetPrerequisiteCommands(command);
    if (!list || !*list)
        return true;
    std::string missing;
    for (const int* p = list; *p; ++p) {
        const int c = *p < 0 ? -*p : *p;
        if (BDLExpGetCommandNumOccurences(c) > 0)
            continue;
        missing += (missing.empty() ? "" : ", ") + typeName(c);
    }
    if (missing.empty())
        return true;
    const std::string text = UIText(10, 109) + missing + UIText(10, 110);
    if (ShowMessageBox(text, std::string(talvane::shell::GetProgramTitle()) + UIText(10, 111),
            mbox::kOkCancel | mbox::kIconQuestion) != reply::kOk)
        return false;
    bool created = true;
    for (const int* p = list; *p && created; ++p) {
        const int c = *p < 0 ? -*p : *p;
        // Counted again because an earlier pass may have made one by now, for instance when the
        // list names a command twice.
        if (BDLExpGetCommandNumOccurences(c) > 0)
            continue;
        // The first false ends the loop, and what was created before it stays in the model.
        created = *p < 0 ? CreateDefaultComponent(c, parent) : CreateComponent(c, parent, false, 0, 0);
    }
    return created;
}

bool DeleteComponent(int command, int reference)
{
    if (!detailedEditsAllowed())
        return false;
    if (command == kParameterCommand) {
        ShowMessageBox(UIText(10, 190), UIText(10, 191), mbox::kOk | mbox::kIconError);
        return false;
    }
    CDlgDeleteComponent dialog(command, reference, frame());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setModified();
    refreshAfterModifications(dialog.GeometryChanged(), true);
    // The selection is not kept, since the deleted component may be the selected one.
    reloadTree(0, false);
    return true;
}

bool RenameComponent(int command, int reference)
{
    if (!detailedEditsAllowed())
        return false;
    // The dialog is given a command but no reference, so the component to rename has to be the
    // active one. A reference of 0 or less means the one already active.
    if (reference > 0 && reference != GetActiveBDLReference(command))
        SetActiveBDLReference(reference, 0);
    // A component that cannot be linked is still renamed: the dialog then
    // asks for the name alone.
    CDlgRenameLink dialog(1, command, frame(), nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setModified();
    reloadTree(0, false);
    return true;
}

int SaveComponentToLibrary(int command, int reference)
{
    const talvane::shell::OpenProject* document = talvane::shell::CurrentProject();
    if (!document)
        return 1;
    std::string path, fileName;
    if (!document->GetProjectLibraryPath(path, fileName) || path.empty())
        return 1;
    const std::string folder = talvane::shell::EngineFolder();
    CZAZUvirary* library = nullptr;
    // A library found by its file name may have index 0; the project's own user library index is
    // the fallback and counts only above 0.
    int index = Kitbin_GetLibraryByFilename(library, path.c_str(), folder.c_str());
    if (index < 0)
        index = document->UserLibraryIndex() > 0 ? document->UserLibraryIndex() : -1;
    if (index < 0)
        return 1;
    if (reference == -1)
        reference = GetActiveBDLReference(command);
    QWidget* parent = frame();
    CDlgLibrarySaveOptions options(parent, command, reference);
    if (options.exec() != QDialog::Accepted)
        return 1;
    LibrarySaveUi ui;
    // Capturing locals by reference works because the save runs to its end inside this function.
    ui.askEntry = [&](int c, int ref) {
        CDlgLibrarySaveComponent entry(parent, c, ref, index, path.c_str());
        entry.exec();
        return entry.Answer();
    };
    ui.write = ModelLibraryWriter(index, path);
    LibrarySave save(options.Options(), ui);
    const long result = save.Save(command, reference);
    if (result < 0)
        ShowMessageBox("The component could not be written into the library file " + path + ".", kProgramCaption,
            mbox::kOk | mbox::kIconError);
    // Reached after a failed save as well. An exception becomes a message here instead of passing
    // out through the tree's callback, and the result is still 1.
    try {
        Kitbin_SaveLibraryBinFile(1, folder.c_str());
    } catch (const std::exception& e) {
        ShowMessageBox(std::string("The library cache could not be written: ") + e.what(), kProgramCaption,
            mbox::kOk | mbox::kIconError);
    }
    return 1;
}

void ShowHourlyReportBlockDialog(bool startWithReport, QWidget* parent)
{
    CDlgHourlyReportBlock dialog(startWithReport, parent ? parent : frame(), true);
    dialog.exec();
    // Reloaded whichever way the dialog was closed, as its result is not looked at.
    reloadTree(0, true);
}

void InstallComponentCommands(ComponentCommandHost commandHost)
{
    // The callbacks below capture nothing and reach the host through host(), so a second call
    // changes the host for all of them.
    host() = std::move(commandHost);
    auto& tree = talvane::workspace::TreeServices();
    tree.createComponent = [](int command, QWidget* parent, int parentReference) {
        CreateComponent(command, parent, true, parentReference, kCreateNew);
    };
    // The tree passes only a command, so the active reference is looked up when the entry is used,
    // not when it is installed.
    tree.deleteComponent = [](int command) { DeleteComponent(command, GetActiveBDLReference(command)); };
    tree.renameComponent = [](int command) { RenameComponent(command, GetActiveBDLReference(command)); };
    tree.saveComponentToLibrary = [](int command) { SaveComponentToLibrary(command, -1); };
    tree.showHourlyReportBlock = [](int mode, QWidget* parent) {
        ShowHourlyReportBlockDialog(mode == 1, parent);
        return true;
    };
    talvane::propscreens::SetHourlyReportDialogOpener([](QWidget* parent, int command, int) {
        ShowHourlyReportBlockDialog(command == talvane::propscreens::kHourlyReportCommand, parent);
        return true;
    });
    // Sheets pass open as false: no property dialog follows and the tree keeps its selection,
    // unlike creation from the tree.
    talvane::sheets::SheetCreateComponent() = [](int command, QWidget* parent, bool fromLibrary) {
        return fromLibrary ? CreateComponentFromLibrary(command, parent, false, 0)
                           : CreateComponent(command, parent, false, 0, kCreateNew);
    };
}

} // namespace talvane::components
