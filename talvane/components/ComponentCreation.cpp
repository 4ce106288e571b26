/*
 * Turns a CreateChoice into model components, including new ones for the children and assigned
 * components of a copied or linked source. CreateComponentFamily fills a vector of records, passes
 * it through LinkParentRecords, MarkDuplicateRecords, CreationOrder and AssignDefaultNames, then
 * creates, fills and evaluates the components. Those four must keep that order: duplicates are
 * chosen by depth, and the order and the names both skip duplicates. Records refer to each other
 * by index, so the vector must not be reordered in between. The two name checks are not called on
 * this path; a name has to be checked before it goes into the choice.
 */
#include "talvane/components/ComponentCreation.h"

#include "talvane/components/ComponentText.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "modax/LibraryLinks.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <map>

namespace talvane::components {

// Record 0 is left untouched as the root. Sources 10, 11 owned by 10, and 12 owned by 11 get
// depths 0, 1 and 2; a record whose owner is not found gets no parent and depth 0.
void LinkParentRecords(std::vector<ComponentCreationRecord>& records)
{
    for (std::size_t i = 1; i < records.size(); ++i) {
        auto& r = records[i];
        r.parentRecord = -1;
        r.depth = 0;
        // The condition compares j before lowering it, so for i = 3 the body sees 2, 1 and 0 and
        // the unsigned index never wraps inside it. Earlier records are finished, so their depth
        // can be built on.
        for (std::size_t j = i; j-- > 0;) {
            if (records[j].from.reference == r.from.owner) {
                r.parentRecord = static_cast<int>(j);
                r.depth = records[j].depth + 1;
                break;
            }
        }
    }
}

void MarkDuplicateRecords(std::vector<ComponentCreationRecord>& records)
{
    const std::size_t n = records.size();
    for (std::size_t i = 1; i < n; ++i) {
        if (records[i].duplicateOf >= 0)
            continue;
        std::vector<std::size_t> group{i};
        for (std::size_t j = i + 1; j < n; ++j)
            if (records[j].duplicateOf < 0 && records[j].from.reference == records[i].from.reference)
                group.push_back(j);
        if (group.size() < 2)
            continue;
        // Say records 1, 2 and 3 share a source: 1 is assigned at depth 1, 2 is a child at depth
        // 2, 3 a child at depth 1. Record 2 beats 1, then 3 beats 2, and both losers point to 3.
        // The strict depth comparison lets the earlier record win a tie.
        std::size_t best = group.front();
        for (const std::size_t k : group) {
            const auto& a = records[k];
            const auto& b = records[best];
            if ((a.isChild && !b.isChild) || (a.isChild == b.isChild && a.depth < b.depth))
                best = k;
        }
        // The winner keeps -1, so duplicateOf reaches a record that is created in one step,
        // forward or back.
        for (const std::size_t k : group)
            if (k != best)
                records[k].duplicateOf = static_cast<int>(best);
    }
}

// With records 1 and 2 assigned at depths 1 and 2, and record 3 a child, the order is 2, 1, 0, 3.
// Index 0 is added without a test, so the vector must hold the first record.
std::vector<int> CreationOrder(const std::vector<ComponentCreationRecord>& records)
{
    std::vector<int> order;
    int deepest = 0;
    for (const auto& r : records)
        deepest = std::max(deepest, r.depth);
    for (int depth = deepest; depth >= 0; --depth)
        for (std::size_t i = 1; i < records.size(); ++i)
            if (!records[i].isChild && records[i].duplicateOf < 0 && records[i].depth == depth)
                order.push_back(static_cast<int>(i));
    // Record 0 is made before its children even when it is assigned to a
    // keyword of its parent: its own children need it as their parent.
    order.push_back(0);
    // A parent's record comes before its children's, so plain record order is enough here.
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i].isChild && records[i].duplicateOf < 0)
            order.push_back(static_cast<int>(i));
    return order;
}

NameSource ModelNames()
{
    NameSource names;
    names.typeName = [](int command) {
        const char* name = GetComponentTypeName(command);
        return std::string(name ? name : "");
    };
    names.count = [](int command) { return BDLExpGetCommandNumOccurences(command); };
    // Any answer but 0 counts as taken, so a negative one, a predefined symbol, is skipped as
    // well.
    names.taken = [](const std::string& name) { return BDLExpIsDuplicateUName(name.c_str(), -1) != 0; };
    return names;
}

int AssignDefaultNames(std::vector<ComponentCreationRecord>& records, const NameSource& names)
{
    // The last number used per command, started once from the model's count. With a count of 3,
    // record 0 takes 4 but keeps its own name; the next record of that command tries 5, and if
    // that is in use takes 6, so the one after starts at 7. The model does not know these names
    // yet, so this running number keeps them apart.
    std::map<int, int> counts;
    int toCreate = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto& r = records[i];
        if (r.duplicateOf >= 0)
            continue;
        ++toCreate;
        const int command = r.from.command;
        auto [at, fresh] = counts.try_emplace(command, 0);
        if (fresh)
            at->second = names.count(command);
        int number = ++at->second;
        r.sequence = number;
        if (i == 0)
            continue;
        const std::string base = names.typeName(command);
        for (;; ++number) {
            r.name = base + " " + std::to_string(number);
            if (!names.taken(r.name))
                break;
        }
        // Names in use were skipped: the command's count follows.
        at->second = number;
        r.sequence = number;
    }
    return toCreate;
}

namespace {

NameRefusal refuse(int group, int index, std::string text) { return NameRefusal{group, index, std::move(text)}; }

// The limit itself is allowed: 32 passes and 33 does not. For a name of 35 the message is given an
// excess of 3.
bool tooLong(std::string_view name) { return name.size() > static_cast<std::size_t>(kMaxComponentName); }

} // namespace

NameRefusal CheckNewComponentName(std::string_view name)
{
    const std::string text(name);
    if (text.empty())
        return refuse(19, 25, UIText(19, 25));
    if (tooLong(text))
        return refuse(
            19, 41, FormatUIText(19, 41, kMaxComponentName, static_cast<int>(text.size()) - kMaxComponentName));
    // Only a positive answer refuses; a negative one is a predefined symbol, which this check
    // accepts.
    if (BDLExpIsDuplicateUName(text.c_str(), -1) > 0)
        return refuse(19, 27, UIText(19, 27));
    if (!HasAlphaNumericChar(text))
        return refuse(19, 30, UIText(19, 30));
    if (BDLExpIsCommandName(text.c_str()) > 0)
        return refuse(19, 26, UIText(19, 26));
    return {};
}

// Unlike the dialog's check, this one looks for a name in use last, so a BDL command name is
// reported as such even when a component has it too.
NameRefusal CheckLibraryComponentName(std::string_view name)
{
    const std::string text(name);
    if (text.empty())
        return refuse(18, 19, UIText(18, 19));
    // The model holds names of at most 32 characters: a longer one would be
    // cut and could then name another component.
    if (tooLong(text))
        return refuse(
            19, 41, FormatUIText(19, 41, kMaxComponentName, static_cast<int>(text.size()) - kMaxComponentName));
    if (!HasAlphaNumericChar(text))
        return refuse(18, 23, UIText(18, 23));
    if (BDLExpIsCommandName(text.c_str()) > 0)
        return refuse(18, 20, UIText(18, 20));
    if (BDLExpIsDuplicateUName(text.c_str(), -1) != 0)
        return refuse(18, 21, UIText(18, 21));
    return {};
}

namespace {

void fail(CreateResult& result, int group, int index)
{
    // The model's own messages are added before the text is shown, so the box and the caller's
    // result say the same.
    result.error = UIText(group, index);
    AppendBDLErrorMessages(result.error);
    ShowMessageBox(result.error, kProgramCaption, mbox::kOk | mbox::kIconError);
}

bool loadLibraryEntry(const CreateChoice& choice, int reference)
{
    // The choice counts entries from 0 and the call gets one more: entry 0 is passed as 1.
    if (TamselLoadLibraryEntry(choice.command, reference, choice.entry + 1) == 0) {
        ShowMessageBox(UIText(10, 20), kProgramCaption, mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

} // namespace

CreateResult CreateComponentFamily(const CreateChoice& choice, const CreationUi& ui)
{
    CreateResult result;
    auto& records = result.records;
    const bool predefined = choice.libraryChosen() && choice.nameCheck < 0;

    // Record 0, then the collected children and assigned components.
    ComponentCreationRecord first;
    first.isChild = choice.parentReference > 0 ? 1 : 0;
    first.from = {choice.command, choice.sourceReference, 0, 0, choice.parentReference, 1};
    first.newReference = predefined ? choice.resultingReference : 0;
    first.name = choice.name;
    records.push_back(first);
    // Only a copy or link with a source has further records. They are read by position from the
    // recreation list, which must still be loaded from the dialog.
    const bool family = !choice.libraryChosen() && choice.mode != kCreateNew && choice.sourceReference > 0;
    const int more = family ? choice.children + choice.assignments : 0;
    for (int i = 0; i < more; ++i) {
        ComponentCreationRecord r;
        if (BDLGetChildAndOrAssignmentRecreationInfo(i, r.isChild, r.from) == 0) {
            result.error = "The components to re-create could not be read.";
            ShowMessageBox(result.error, kProgramCaption, mbox::kOk | mbox::kIconError);
            return result;
        }
        records.push_back(r);
    }
    LinkParentRecords(records);
    MarkDuplicateRecords(records);
    result.order = CreationOrder(records);
    const int toCreate = AssignDefaultNames(records, ModelNames());
    // The count includes record 0. A cancel leaves here before any component has been created.
    if (toCreate >= 2 && ui.nameComponents && !ui.nameComponents(toCreate, records))
        return result;

    // Create them bottom-up; each child takes its new parent.
    if (!predefined) {
        for (const int i : result.order) {
            auto& r = records[i];
            const int parent = r.isChild ? r.from.owner : 0;
            const int ref = TamselCreateObject(r.from.command, parent, r.name.c_str());
            if (ref <= 0) {
                fail(result, 19, 35);
                return result;
            }
            r.newReference = ref;
            r.symbol = BDLComRefToSymbolIndex(r.from.command, ref, 0, -1, -1, -1);
            // Up to here a child's owner is the source's parent. It becomes the new parent's
            // reference before the child's turn, which is what the parent argument above reads.
            // LinkParentRecords matched on the old owner, so it cannot run after this.
            for (auto& child : records)
                if (child.parentRecord == i && child.isChild)
                    child.from.owner = ref;
        }
    } else {
        records[0].symbol = BDLComRefToSymbolIndex(choice.command, records[0].newReference, 0, -1, -1, -1);
    }
    // Duplicates are not created but take the symbol of the one that was, so their owners'
    // keywords can name it below.
    for (auto& r : records)
        if (r.duplicateOf >= 0)
            r.symbol = records[r.duplicateOf].symbol;
    result.reference = records[0].newReference;
    if (result.reference <= 0)
        return result;
    SetActiveBDLReference(result.reference, 0);

    BDLExpResetModStruct();
    if (choice.libraryChosen()) {
        bool loaded = predefined;
        if (!predefined)
            loaded = loadLibraryEntry(choice, result.reference);
        // The link stores the entry's own name, even when the component was renamed. If the entry
        // did not load, no link is stored, but the component remains and the creation goes on.
        if (loaded && Modax_StoreLibLinkData(choice.command, -1, choice.entryName.c_str(), choice.library != 0, 0) <= 0)
            ShowMessageBox(UIText(10, 21), kProgramCaption, mbox::kOk | mbox::kIconError);
    } else if (!family) {
        if (choice.typeKeyword > 0 && choice.typeValue != 0) {
            const int flag = GetBDLRefErrorFlag(result.reference);
            BDLSetData(choice.command, choice.typeKeyword, &choice.typeValue, result.reference, 0, 0, -1, 5, 0, 0, 0, 0,
                1, 1, 1);
            if (GetBDLRefErrorFlag(result.reference) != flag)
                BDLRefErrorFlagReset(result.reference, flag);
        }
    } else {
        for (std::size_t i = 0; i < records.size(); ++i) {
            auto& r = records[i];
            if (r.newReference > 0) {
                if (choice.mode == kCreateLinked) {
                    // The link is given the new component's offset from its command's first
                    // reference: 103 with a first reference of 100 gives 3.
                    Modax_GetSetLinkage(r.from.command, r.from.reference,
                        r.newReference - BDLExpGetFirstCommandReference(r.from.command));
                } else if (BDLExpCopyComponent(r.from.command, r.from.reference, r.newReference) != 0) {
                    fail(result, 10, 57);
                    return result;
                }
            }
            // Duplicates pass through here too, since each stands for a keyword of its own owner
            // that has to name the shared component.
            if (i > 0 && !r.isChild && r.parentRecord >= 0) {
                const auto& owner = records[r.parentRecord];
                // An owner that is itself a duplicate has no reference, so the one created for it
                // is used. The max keeps -1 from becoming an index.
                const int ownerRef =
                    owner.newReference > 0 ? owner.newReference : records[std::max(owner.duplicateOf, 0)].newReference;
                if (ownerRef > 0)
                    BDLSetData(owner.from.command, r.from.keyword, &r.symbol, ownerRef, 0, 0, r.from.element, 5, 0, 0,
                        0, 0, 1, 1, 1);
            }
        }
    }

    // Evaluate what was made and ask for what it still needs.
    for (const int i : result.order)
        if (records[i].newReference > 0)
            BDLExpTagCompForReEval(records[i].from.command, records[i].newReference, 1);
    if (predefined)
        BDLExpTagCompForReEval(choice.command, result.reference, 1);
    // Evaluated once, after all the new components are tagged.
    BDLExpEvalTaggedDependencies(0, 0);
    for (const int i : result.order) {
        const auto& r = records[i];
        if (r.newReference <= 0 || BDLExpSymbolIndexToValue(r.symbol) <= 0)
            continue;
        if (Modax_CommandHasGeometry(r.from.command))
            result.hasGeometry = true;
        if (ui.requiredData)
            ui.requiredData(r.from.command, i == 0 && !family ? choice.typeValue : 0, r.newReference);
    }
    if (BDLExpSymbolIndexToValue(records[0].symbol) > 0) {
        Modax_RecalcGeometryObject(choice.command, result.reference, 0);
        // Made active again, because the evaluation and the requiredData callback have run since
        // the first time.
        SetActiveBDLReference(result.reference, 0);
    }
    // Set only at the end, so every earlier return tells the caller that the creation was not
    // completed.
    result.created = true;
    return result;
}

} // namespace talvane::components
