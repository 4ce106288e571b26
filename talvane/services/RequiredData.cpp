/*
 * Holds the replaceable functions that open dialogs, and the lists of components that the
 * collection of required values works with. Other code installs a runner with a Set function, and
 * callers fetch and run it, so this code needs no dialog class itself. The gathering list lives in
 * the shared edit state, while the skip list is kept here until it is cleared. All of this is
 * shared by the whole program and has no locking.
 */
#include "talvane/services/RequiredData.h"

#include "common/MessageBox.h"
#include "talvane/services/EditState.h"

#include <algorithm>

namespace talvane::shell {

namespace {

RequiredDataDialogRunner& runner()
{
    // Built on the first call, so it is ready even when used while other statics are being
    // initialized. It starts out empty.
    static RequiredDataDialogRunner r;
    return r;
}

BDLErrorManagerRunner& errorManager()
{
    static BDLErrorManagerRunner r;
    return r;
}

std::vector<long>& skipList()
{
    static std::vector<long> list;
    return list;
}

} // namespace

RequiredDataDialogRunner SetRequiredDataDialogRunner(RequiredDataDialogRunner r)
{
    // The swap leaves the former runner in r, so the caller gets it back and can restore it later.
    std::swap(runner(), r);
    return r;
}

const RequiredDataDialogRunner& GetRequiredDataDialogRunner() { return runner(); }

BDLErrorManagerRunner SetBDLErrorManagerRunner(BDLErrorManagerRunner r)
{
    std::swap(errorManager(), r);
    return r;
}

RangeDefaultDialogRunner& rangeDefaultRunner()
{
    static RangeDefaultDialogRunner r;
    return r;
}

RangeDefaultDialogRunner SetRangeDefaultDialogRunner(RangeDefaultDialogRunner r)
{
    std::swap(rangeDefaultRunner(), r);
    return r;
}

const RangeDefaultDialogRunner& GetRangeDefaultDialogRunner() { return rangeDefaultRunner(); }

UserDefaultDialogRunner& userDefaultRunner()
{
    static UserDefaultDialogRunner r;
    return r;
}

UserDefaultDialogRunner SetUserDefaultDialogRunner(UserDefaultDialogRunner r)
{
    std::swap(userDefaultRunner(), r);
    return r;
}

const UserDefaultDialogRunner& GetUserDefaultDialogRunner() { return userDefaultRunner(); }

void RunBDLErrorManager(QWidget* parent)
{
    // Calling an empty std::function would throw, so the message below stands in when no runner is
    // set.
    if (errorManager()) {
        errorManager()(parent);
        return;
    }
    ShowMessageBox("The BDL error manager is not available in this program, so the building description cannot be "
                   "checked here.",
        {}, mbox::kOk | mbox::kIconInformation);
}

int& RequiredDialogDepth()
{
    // Returned by reference: callers change the count directly and must balance what they add.
    static int depth = 0;
    return depth;
}

} // namespace talvane::shell

using talvane::shell::editState;

void AddRefToCurrentlyGatheringReqKeyValueList(int reference, QWidget* owner)
{
    auto& list = editState().gatheringReferences;
    // A reference is listed once, so a single removal is enough to end its gathering. A repeat
    // changes nothing and is reported only when an owner is given.
    if (std::find(list.begin(), list.end(), reference) == list.end()) {
        list.push_back(reference);
        return;
    }
    if (owner)
        ShowMessageBox("Component already being checked for dynamic required values.",
            "AddRefToCurrentlyGatheringReqKeyValueList()", mbox::kOk | mbox::kIconError);
}

int IsRefCurrentlyGatheringReqKeyValues(int reference)
{
    const auto& list = editState().gatheringReferences;
    // A reference of 0 or less gives 0 even if it is in the list.
    return !list.empty() && reference > 0 && std::find(list.begin(), list.end(), reference) != list.end() ? 1 : 0;
}

int RemoveRefFromCurrentlyGatheringReqKeyValueList(int reference)
{
    auto& list = editState().gatheringReferences;
    const auto it = std::find(list.begin(), list.end(), reference);
    if (it == list.end())
        return 0;
    list.erase(it);
    return 1;
}

void AddRefToSkipRequiredKeywordProcessingList(int reference, QWidget* owner)
{
    auto& list = talvane::shell::skipList();
    // Entries stay unique here too, and remain until ClearSkipRequiredKeywordProcessingList is
    // called.
    if (std::find(list.begin(), list.end(), reference) == list.end()) {
        list.push_back(reference);
        return;
    }
    if (owner)
        ShowMessageBox("Component already being skipped in terms of dynamic required value collection.",
            "AddRefToSkipRequiredKeywordProcessingList()", mbox::kOk | mbox::kIconError);
}

void ClearSkipRequiredKeywordProcessingList() { talvane::shell::skipList().clear(); }

int RemoveSkippedRefs(std::vector<long>& references)
{
    const auto& skip = talvane::shell::skipList();
    if (skip.empty())
        return 0;
    const auto before = references.size();
    // Values of 0 or less are kept, and the order of the rest does not change: with 5 to be
    // skipped, {5, 0, 7} becomes {0, 7} and 1 is returned.
    std::erase_if(references, [&](long r) { return r > 0 && std::find(skip.begin(), skip.end(), r) != skip.end(); });
    return static_cast<int>(before - references.size());
}

const std::vector<long>& SkipRequiredKeywordProcessingList() { return talvane::shell::skipList(); }
