/*
 * Finds what refers to a component, decides whether it may be deleted, and deletes it once those
 * links and values point elsewhere. AnalyseDeletion gathers the facts, CheckDeletion weighs them
 * against the person's choices, and PerformDeletion starts with that check, then relinks, rewrites
 * values, looks again and deletes. Journal notes each link and value just before it changes, so
 * that a refusal halfway can write the old state back. PerformDeletion works from the analysis it
 * is handed, which must therefore still match the model. Callers speak in absolute references,
 * while the linkage calls want positions within the command.
 */
#include "talvane/components/ComponentLinks.h"

#include "talvane/components/ComponentText.h"
#include "talvane/services/BDLValueOps.h"

#include "modax/Symbols.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>

namespace talvane::components {

namespace {

// Positions count from 0 within the command: with a first reference of 20, reference 23 is
// position 3. A reference below the first gives a negative position, which LinkSource tests for.
int positionOf(int command, int reference) { return reference - BDLExpGetFirstCommandReference(command); }

// The source goes out through like only when at least one linkage is reported. Otherwise the
// caller's variable keeps its value, so it must be set beforehand.
std::vector<int> linkages(int command, int reference, bool candidates, int* like = nullptr)
{
    CBDLSymTypeArray list;
    int direct = 0, source = 0;
    std::vector<int> out;
    if (Modax_GetNumLinkages(command, positionOf(command, reference), direct, source, list, candidates) <= 0)
        return out;
    if (like)
        *like = source;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(static_cast<int>(list.GetAt(i)->GetValue()));
    return out;
}

void evaluate(int command, int reference)
{
    const int symbol = BDLComRefToSymbolIndex(command, reference, 0, -1, -1, -1);
    if (BDLExpSymbolIndexToValue(symbol) > 0)
        BDLExpEvaluateEntireCommand(command, reference, 1, 1, 1, 0);
}

// The group doubles as the mark of a refusal: PerformDeletion looks for a group other than 0, and
// a default DeletionResult has 0.
DeletionResult refusal(int group, int index)
{
    DeletionResult r;
    r.group = group;
    r.index = index;
    r.message = UIText(group, index);
    return r;
}

// The links and values a deletion changed, as they were before.
struct Journal
{
    struct Link
    {
        int command, reference, like;
    };
    struct Value
    {
        ModaxKeywordAssignment at;
        int word;
        int status;
    };
    std::vector<Link> links;
    std::vector<Value> values;

    void noteLink(int command, int reference) { links.push_back({command, reference, LinkSource(command, reference)}); }
    // Must run before the value is changed. The word is kept as read, whatever the keyword holds,
    // together with its status, because restore hands both back to BDLSetData.
    void noteValue(const ModaxKeywordAssignment& a)
    {
        int word = 0;
        const int status = BDLRetrieveData(a.command, a.keyword, &word, a.reference, a.element, 0, -1, -1, -1, 0, 2);
        values.push_back({a, word, status});
    }
    bool empty() const { return links.empty() && values.empty(); }
    // Newest first, so that a value changed twice gets its first state.
    void restore()
    {
        for (auto v = values.rbegin(); v != values.rend(); ++v)
            BDLSetData(v->at.command, v->at.keyword, &v->word, v->at.reference, 0, 0, v->at.element, v->status, 0, 0, 0,
                0, 1, 1, 1);
        // Links come after the values, so that evaluating a relinked component already finds the
        // old values in place.
        for (auto l = links.rbegin(); l != links.rend(); ++l) {
            Modax_GetSetLinkage(l->command, l->like, positionOf(l->command, l->reference));
            evaluate(l->command, l->reference);
        }
        // A second pass, because evaluating these owners before every link is back would work on a
        // half restored model.
        for (const auto& v : values)
            evaluate(v.at.command, v.at.reference);
    }
};

} // namespace

std::vector<int> LinkCandidates(int command, int reference) { return linkages(command, reference, true); }
std::vector<int> LinkedComponents(int command, int reference) { return linkages(command, reference, false); }

int LinkSource(int command, int reference)
{
    const int position = positionOf(command, reference);
    // A new link of -1 only reads the present one; SetComponentLink uses the same call with 0 or a
    // reference to change it.
    return position >= 0 ? Modax_GetSetLinkage(command, -1, position) : 0;
}

bool SetComponentLink(int command, int reference, int newLink, const std::function<void(int, int)>& requiredData)
{
    // An unchanged link is a success at once, with no questions and no evaluation.
    if (newLink == LinkSource(command, reference))
        return true;
    // The model answers with the component's own reference when it took the link; another answer
    // counts as a refusal.
    if (Modax_GetSetLinkage(command, newLink, positionOf(command, reference)) != reference)
        return false;
    // Asked before the evaluation, so that it already works with the values entered.
    if (newLink == 0 && requiredData)
        requiredData(command, reference);
    evaluate(command, reference);
    return true;
}

DeletionAnalysis AnalyseDeletion(int command, int reference)
{
    DeletionAnalysis a;
    a.command = command;
    a.reference = reference;
    const int position = positionOf(command, reference);
    a.children = BDLGetNumChildrenAndOrAssignments(command, position, 0, 1, 0, -1, 0);
    // ownLink keeps its 0 when nothing is linked, which is enough, as it is consulted only for
    // linked components.
    a.linked = linkages(command, reference, false, &a.ownLink);
    // The linked ones may go to any other component they could link to.
    if (!a.linked.empty()) {
        // The first linked component speaks for all of them. The one about to be deleted is struck
        // out, as it cannot take over its own links.
        a.linkCandidates = LinkCandidates(command, a.linked.front());
        std::erase(a.linkCandidates, reference);
    }
    int count = 0, required = 0, optional = 0, requiredFixed = 0, optionalFixed = 0;
    std::vector<ModaxKeywordAssignment> records(kMaxAssignments);
    const int scan = Modax_GetNumKeywordAssignments(
        command, position, count, required, optional, requiredFixed, optionalFixed, records.data(), kMaxAssignments);
    a.overflow = scan == 1;
    a.scanFailed = scan == 2;
    // Trims the buffer to the records filled in and keeps the size within it: a count of 130
    // becomes 100, a negative one 0.
    records.resize(static_cast<std::size_t>(std::clamp(count, 0, kMaxAssignments)));
    a.assignments = std::move(records);
    for (const auto& r : a.assignments)
        if (r.required && !r.replaceable)
            ++a.requiredWithoutAlternative;
    // What may be named in its place matters only where something names it.
    for (int i = 0; !a.assignments.empty() && i < BDLExpGetCommandNumOccurences(command); ++i) {
        // Collected as symbols, not references, because CheckDeletion compares choice.replacement
        // with them and PerformDeletion writes that symbol into the values.
        const int ref = BDLExpGetFirstCommandReference(command) + i;
        const char* name = Modax_GetComponentName(command, i);
        if (ref != reference && name && *name && *name != '*')
            a.replacements.push_back(BDLComRefToSymbolIndex(command, ref, 0, -1, -1, -1));
    }
    return a;
}

// The first obstacle found is the one reported. Those that no choice can remove come first, then
// those that depend on the choices made.
DeletionResult CheckDeletion(const DeletionAnalysis& a, const DeletionChoice& choice)
{
    if (a.reference <= 0)
        return refusal(25, 41);
    if (a.children > 0) {
        DeletionResult r = refusal(25, 11);
        r.message = FormatUIText(25, 11, a.children) + "\n\n" + UIText(25, 12) + UIText(25, 13) + UIText(25, 14);
        return r;
    }
    if (a.requiredWithoutAlternative > 0) {
        DeletionResult r = refusal(25, 31);
        r.message = FormatUIText(25, 31, a.requiredWithoutAlternative) + UIText(25, 34) + UIText(25, 35);
        return r;
    }
    if (a.overflow)
        return refusal(25, 48);
    if (a.scanFailed)
        return refusal(25, 49);
    // A choice is tested only if it will be used: with nothing linked, an empty or stale link
    // target is no reason to refuse.
    if (!a.linked.empty() && choice.linkChoice == kLinkToChosen) {
        if (a.linkCandidates.empty())
            return refusal(25, 43);
        if (std::find(a.linkCandidates.begin(), a.linkCandidates.end(), choice.linkTarget) == a.linkCandidates.end())
            return refusal(25, 44);
    }
    if (!a.linked.empty() && choice.linkChoice == kLinkToOwnSource && a.ownLink <= 0)
        return refusal(25, 43);
    if (!a.assignments.empty() && choice.assignChoice == kAssignReplace) {
        if (a.replacements.empty())
            return refusal(25, 46);
        if (std::find(a.replacements.begin(), a.replacements.end(), choice.replacement) == a.replacements.end())
            return refusal(25, 47);
    }
    return {};
}

DeletionResult PerformDeletion(const DeletionAnalysis& a, const DeletionChoice& choice, const DeletionUi& ui)
{
    if (DeletionResult r = CheckDeletion(a, choice); r.group != 0)
        return r;
    Journal journal;
    // From here on a refusal has to go through stop and not refusal alone, or the changes already
    // made would remain.
    auto stop = [&](int group, int index) {
        DeletionResult r = refusal(group, index);
        if (!journal.empty()) {
            journal.restore();
            r.restored = true;
            r.message += "\n\n" + UIText(25, 65);
        }
        return r;
    };

    // The linked components: to this one's source, to none, to the one
    // chosen, or each as the person says.
    const int target = choice.linkChoice == kLinkToOwnSource ? a.ownLink
        : choice.linkChoice == kLinkToChosen                 ? choice.linkTarget
                                                             : 0;
    for (const int linked : a.linked) {
        // Noted before the person is asked as well: chooseLink returns nothing, so this code
        // cannot tell whether it changed the link.
        journal.noteLink(a.command, linked);
        SetActiveBDLReference(linked, 0);
        if (choice.linkChoice == kLinkAskEach) {
            if (ui.chooseLink)
                ui.chooseLink(a.command, linked);
        } else if (!SetComponentLink(a.command, linked, target, ui.requiredData)) {
            return stop(25, 42);
        }
    }
    SetActiveBDLReference(a.reference, 0);
    // Finds the components that the person left linked when asked, since the loop has no answer to
    // test for them.
    if (!a.linked.empty() && !LinkedComponents(a.command, a.reference).empty())
        return stop(25, 42);

    // The values naming it: back to their defaults, the replacement, or each
    // as the person says.
    for (const auto& r : a.assignments) {
        journal.noteValue(r);
        bool set = false;
        // A value neither required nor replaceable is not asked about. It goes to its default in
        // the next branch, even under kAssignReplace.
        if (choice.assignChoice == kAssignAskEach && (r.required || r.replaceable)) {
            if (ui.chooseValue)
                ui.chooseValue(r);
            continue;
        }
        if (choice.assignChoice == kAssignDefault || (!r.required && !r.replaceable)) {
            const float reset = -99999.0f;
            set = BDLSetData(r.command, r.keyword, &reset, r.reference, 0, 0, r.element, 0, 0, 0, 0, 0, 1, 1, 1) != 0;
        } else if (choice.replacement > 0) {
            set = BDLSetData(r.command, r.keyword, &choice.replacement, r.reference, 0, 0, r.element, 5, 0, 0, 0, 0, 1,
                      1, 1) != 0;
        }
        // Also reached with nothing written, when the replacement is 0 or less.
        if (!set)
            return stop(25, 42);
        evaluate(r.command, r.reference);
    }
    // What was changed is looked at again; a component that nothing linked
    // to or named needs no second look.
    if (!a.linked.empty() || !a.assignments.empty() || a.overflow || a.scanFailed) {
        // For values the person was asked about this is the first test, as the loop skips both the
        // check of set and the evaluation for them.
        const DeletionAnalysis after = AnalyseDeletion(a.command, a.reference);
        if (after.overflow)
            return stop(25, 48);
        if (after.scanFailed)
            return stop(25, 49);
        if (!after.assignments.empty())
            return stop(25, 45);
    }

    // The model refuses a deletion whole; it is told by the count.
    const int before = BDLExpGetCommandNumOccurences(a.command);
    Modax_DeleteComponent(a.command, positionOf(a.command, a.reference));
    // With 8 components before, exactly 7 must remain; otherwise the links and values are put
    // back.
    if (BDLExpGetCommandNumOccurences(a.command) != before - 1)
        return stop(25, 50);
    DeletionResult done;
    done.deleted = true;
    // The geometry is brought up to date once by whoever deleted, after the
    // last deletion of its command: a whole-model update per component made
    // a floor's deletion several times slower and changed nothing.
    done.geometryChanged = Modax_CommandHasGeometry(a.command) != 0;
    return done;
}

} // namespace talvane::components
