/*
 * Passes edits through replaceable hooks and keeps the old values needed to take an edit back.
 * Once Attach has registered beforeStore, the model reports its stores to EditSnapshot::Note,
 * which fills one static list of NotedBDLValues. The paths without a frame end in Forget, while
 * Restore writes the list back into the model. The list and its flags are shared without locking,
 * so edits and restores belong on one thread.
 */
#include "talvane/uikit/EditFunnel.h"

#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <string>
#include <vector>

namespace talvane {

namespace {

constexpr int kLiteralKeywordType = 4;
constexpr int kTextBytes = 4096;

struct SnapshotState
{
    NotedBDLValues values;
    bool attached = false;
    // Set while Restore writes back. The stores made there call beforeStore again, and noting them
    // would change the list being iterated.
    bool restoring = false;
};

// Function-local static, so the state exists on first use, whatever the order of static
// initialisation elsewhere.
SnapshotState& snapshot()
{
    static SnapshotState s;
    return s;
}

void beforeStore(int command, int keyword, int element, int reference)
{
    EditSnapshot::Note(command, keyword, element, reference);
}

// Turns an absolute reference into the occurrence index within one command, which the Modax calls
// take, by linear search. Gives -1 when no occurrence matches.
int positionOf(int command, int reference)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (TamselGetReferenceIndex(command, i, 0) == reference)
            return i;
    return -1;
}

} // namespace

bool EditFunnelHooks::process(QWidget* window, bool confirm) const
{
    EditSnapshot::Attach();
    if (m_process)
        return m_process(window, confirm);
    // No frame: what the queued changes reach is evaluated again and the
    // queue emptied; the edit stands.
    BDLExpEvalAllDependencies(0, 0, 0, 0);
    BDLExpResetModStruct();
    EditSnapshot::Forget();
    return true;
}

void EditFunnelHooks::refreshAfter(bool forceGeometry, bool forceTree) const
{
    if (m_refresh) {
        m_refresh(forceGeometry, forceTree);
        return;
    }
    BDLExpResetModStruct();
    EditSnapshot::Forget();
}

bool EditFunnelHooks::promptRequired(QWidget* parent, int reference, bool refreshTree) const
{
    return m_prompt ? m_prompt(parent, reference, refreshTree) : false;
}

void EditFunnelHooks::install(ProcessHook process, RefreshHook refresh, PromptHook prompt)
{
    EditSnapshot::Attach();
    m_process = std::move(process);
    m_refresh = std::move(refresh);
    m_prompt = std::move(prompt);
}

// Removes the hooks but leaves the store callback attached, so values go on being noted
// afterwards.
void EditFunnelHooks::uninstall()
{
    m_process = nullptr;
    m_refresh = nullptr;
    m_prompt = nullptr;
}

EditFunnelHooks& EditFunnel()
{
    static EditFunnelHooks funnel;
    EditSnapshot::Attach();
    return funnel;
}

int& EvaluateOnEdit()
{
    static int flag = 1;
    return flag;
}

int& PromptingRequiredData()
{
    static int flag = 0;
    return flag;
}

void EditSnapshot::Attach()
{
    if (snapshot().attached)
        return;
    TamselSetBeforeStoreCallback(&beforeStore);
    snapshot().attached = true;
}

// Command, keyword, element and reference together form the key. If a value goes from 5 to 7 to 9,
// the first call keeps 5 and the call before the second store finds the key and returns, so
// WriteBack gives back 5.
void NotedBDLValues::Note(int command, int keyword, int element, int reference)
{
    for (const Value& v : m_values)
        if (v.command == command && v.keyword == keyword && v.element == element && v.reference == reference)
            return;
    Value v;
    v.command = command;
    v.keyword = keyword;
    v.element = element;
    v.reference = reference;
    if (keyword == kTamselNameKeyword) {
        const char* name = Modax_GetComponentName(command, positionOf(command, reference));
        v.isName = true;
        v.text = name ? name : "";
        m_values.push_back(std::move(v));
        return;
    }
    v.status = BDLExpGetBDLDataType(command, keyword, element, reference);
    v.isText = BDLExpGetKeywordType(keyword) == kLiteralKeywordType;
    if (v.isText) {
        char buffer[kTextBytes] = {};
        int reserved = 0;
        Modax_RetrieveLiteral(Modax_ComKeyArrToDBID(command, keyword, element < 0 ? 0 : element), buffer, reserved,
            positionOf(command, reference), kLiteralKeywordType);
        v.text = buffer;
    } else {
        TamselRetrieveData(command, keyword, &v.word, reference, element, 0, 0, 0, 0, 0, 0);
    }
    m_values.push_back(std::move(v));
}

// Counts only the stores that report success but forgets every value, so a second call has nothing
// to retry.
int NotedBDLValues::WriteBack()
{
    int written = 0;
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
        const Value& v = *it;
        int ok = 0;
        if (v.isName) {
            if (BDLSetData(v.command, v.keyword, v.text.c_str(), v.reference, 0, 1, 0, 5, 0, 0, 0, 0, 1, 1, 1))
                ++written;
            continue;
        }
        // A value without a positive status is restored by storing the reserved marker with status
        // 0, and its data type is not set afterwards.
        if (v.status <= 0) {
            const float marker = kModaxReservedValue;
            ok = BDLSetData(v.command, v.keyword, &marker, v.reference, 0, 1, v.element, 0, 0, 0, 0, 0, 0, 0, 0);
        } else if (v.isText) {
            ok = BDLSetData(
                v.command, v.keyword, v.text.c_str(), v.reference, 0, 1, v.element, v.status, 0, 0, 0, 0, 1, 1, 1);
        } else {
            ok = BDLSetData(v.command, v.keyword, &v.word, v.reference, 0, 1, v.element, v.status, 0, 0, 0, 0, 1, 1, 1);
        }
        if (ok) {
            if (v.status > 0)
                BDLExpSetBDLDataType(v.command, v.keyword, v.element, v.reference, v.status);
            ++written;
        }
    }
    m_values.clear();
    return written;
}

void EditSnapshot::Note(int command, int keyword, int element, int reference)
{
    auto& s = snapshot();
    if (s.restoring)
        return;
    // A store into an empty queue starts a new edit: what was noted for the
    // queue before it no longer applies.
    if (BDLExpGetNumBDLMods() == 0)
        s.values.Clear();
    s.values.Note(command, keyword, element, reference);
}

// The order matters: emptiness is read before WriteBack clears the list, evaluation needs the
// restored values, and the reset comes last to drop the modifications that the write-back itself
// queued.
int EditSnapshot::Restore()
{
    auto& s = snapshot();
    s.restoring = true;
    const bool any = !s.values.Empty();
    const int restored = s.values.WriteBack();
    if (any)
        BDLExpEvalAllDependencies(0, 0, 0, 0);
    BDLExpResetModStruct();
    s.restoring = false;
    return restored;
}

void EditSnapshot::Forget() { snapshot().values.Clear(); }

int EditSnapshot::Count() { return snapshot().values.Count(); }

} // namespace talvane
