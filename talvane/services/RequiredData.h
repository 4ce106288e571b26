// The program-wide lists of the required-values prompting and the way the
// main frame runs the required-values dialog. The dialog itself lives with
// the property screens; the program installs it here at start-up, and tests
// install their own runner.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace talvane::shell {

// What the frame asks the required-values dialog for.
struct RequiredDataRequest
{
    int command = 0;
    int reference = -1; // absolute; -1 the command's active component
    int typeSymbol = 0; // TYPE symbol index, 0 none
    bool byValue = false; // the values still holding the required marker
    int count = 0; // how many values to ask for
    QWidget* parent = nullptr;
    bool typeOnly = false; // the TYPE alone
};

// Runs the dialog modally: the button that ended it (reply::kOk or reply::kCancel).
using RequiredDataDialogRunner = std::function<int(const RequiredDataRequest&)>;
// Installs the runner and returns the one it replaces. Without one, the
// frame says that the required-values dialog is not available and shows
// nothing.
RequiredDataDialogRunner SetRequiredDataDialogRunner(RequiredDataDialogRunner runner);
const RequiredDataDialogRunner& GetRequiredDataDialogRunner();

// Runs the BDL error manager over the project's stored errors, modally.
// Like the required-values dialog it lives with the property screens and is
// installed at start-up; without one the frame says that it is not there.
using BDLErrorManagerRunner = std::function<void(QWidget* parent)>;
BDLErrorManagerRunner SetBDLErrorManagerRunner(BDLErrorManagerRunner runner);
void RunBDLErrorManager(QWidget* parent);

// Runs "Range and Default" for a BDL data item (its database ID, the
// component's reference and the item's text) modally; installed at start-up
// like the dialogs above. Without one the data-item menu offers it disabled.
using RangeDefaultDialogRunner =
    std::function<void(long databaseId, int reference, const std::string& itemText, QWidget* parent)>;
RangeDefaultDialogRunner SetRangeDefaultDialogRunner(RangeDefaultDialogRunner runner);
const RangeDefaultDialogRunner& GetRangeDefaultDialogRunner();

// Runs "User Default" (mode 0) or the value's own expression (mode 1) for a
// BDL data item: its database ID, the component's reference, the decimals and
// the keyword-by-type flag the item passes on. Installed at start-up; without
// one the data-item menu offers both disabled.
using UserDefaultDialogRunner =
    std::function<void(long databaseId, int reference, int mode, int decimals, QWidget* parent, int flag)>;
UserDefaultDialogRunner SetUserDefaultDialogRunner(UserDefaultDialogRunner runner);
const UserDefaultDialogRunner& GetUserDefaultDialogRunner();

// The number of required-values dialogs running now (property controls
// read it).
int& RequiredDialogDepth();

} // namespace talvane::shell

// The components whose required-values dialog is open (the gathering list)
// and those the person chose to skip in the current pass of prompting.
// An owner window makes a second addition of a listed reference say so in a
// message box; the list is unchanged.
void AddRefToCurrentlyGatheringReqKeyValueList(int reference, QWidget* owner);
int IsRefCurrentlyGatheringReqKeyValues(int reference);
int RemoveRefFromCurrentlyGatheringReqKeyValueList(int reference);
void AddRefToSkipRequiredKeywordProcessingList(int reference, QWidget* owner);
void ClearSkipRequiredKeywordProcessingList();
// Removes from references every reference above 0 that the skip list holds:
// the number removed.
int RemoveSkippedRefs(std::vector<long>& references);
const std::vector<long>& SkipRequiredKeywordProcessingList();
