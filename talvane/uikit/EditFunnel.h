// The one road every edit of the BDL model takes, for the libraries below
// the main frame (property screens, workspace views, sheets) that cannot
// reach it directly. An edit queues its modifications in the component model
// (every BDLSetData does) and then calls
//
//     talvane::EditFunnel().process(window, confirm)   // the edit stands?
//     talvane::EditFunnel().refreshAfter(false, false)  // once the batch is done
//
// process() shows the processor's errors, may ask the person to confirm a
// change of several values, prompts for required values the edit left
// undefined and marks the project modified; when it returns false the edit
// was refused and the model holds what it held before the edit (the values
// and data statuses read before each value's first change since the queue
// was last emptied are written back). refreshAfter() brings the project
// tree, the geometry and every open view and property dialog up to date and
// empties the queue. promptRequired(parent, reference, refreshTree) asks for
// the required values of one component (reference > 0) or of every
// component the queue left with one undefined (-1).
//
// The main frame installs the three hooks when it is created and removes
// them when it goes. Without them (tests of a library, tools without a
// frame) the funnel is still sound: process() re-evaluates what the queued
// changes reach and empties the queue, then returns true; refreshAfter()
// empties the queue; promptRequired() returns false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace talvane {

class EditFunnelHooks
{
public:
    using ProcessHook = std::function<bool(QWidget* window, bool confirm)>;
    using RefreshHook = std::function<void(bool forceGeometry, bool forceTree)>;
    using PromptHook = std::function<bool(QWidget* parent, int reference, bool refreshTree)>;

    // True when the edit stands (see above).
    bool process(QWidget* window, bool confirm) const;
    void refreshAfter(bool forceGeometry, bool forceTree) const;
    bool promptRequired(QWidget* parent, int reference, bool refreshTree) const;

    void install(ProcessHook process, RefreshHook refresh, PromptHook prompt);
    void uninstall();
    bool installed() const { return static_cast<bool>(m_process); }

private:
    ProcessHook m_process;
    RefreshHook m_refresh;
    PromptHook m_prompt;
};

// The program's one funnel.
EditFunnelHooks& EditFunnel();

// Program-wide flags of the edits. EvaluateOnEdit (initially 1): while 0,
// edits are applied without evaluating what they reach and without the
// confirmation of a change of several values (required-value prompting
// clears it for its duration). PromptingRequiredData: set while the
// required values of a component are being asked for; processing then only
// reports the processor's errors.
int& EvaluateOnEdit();
int& PromptingRequiredData();

// Values of the component model as they were before they changed: each kept
// once (the first time), written back newest first with its data status. A
// component's name (keyword kTamselNameKeyword) is kept and given back too.
class NotedBDLValues
{
public:
    // Reads and keeps the value unless it is kept already.
    void Note(int command, int keyword, int element, int reference);
    // Writes every kept value back (newest first) and forgets them: the
    // number written back. What they reach is not evaluated here.
    int WriteBack();
    bool Empty() const { return m_values.empty(); }
    int Count() const { return static_cast<int>(m_values.size()); }
    void Clear() { m_values.clear(); }

private:
    struct Value
    {
        int command = 0;
        int keyword = 0;
        int element = 0;
        int reference = 0; // absolute
        int status = 0;
        bool isText = false;
        bool isName = false; // the component's name (the name pseudo-keyword)
        std::string text;
        std::int32_t word = 0;
    };
    std::vector<Value> m_values;
};

// The values an edit changed, as they were before their first change since
// the queue was last emptied. The funnel notes them as they are stored (the
// component model tells it before each store) and writes them back, newest
// first, when an edit is refused.
class EditSnapshot
{
public:
    // Starts noting (idempotent); the funnel does it when first used.
    static void Attach();
    // Notes one value unless noted already; a store into an empty queue
    // first forgets what was noted for the queue before it.
    static void Note(int command, int keyword, int element, int reference);
    // Writes every noted value back with its data status, re-evaluates what
    // they reach, empties the queue and forgets them: the number written back.
    static int Restore();
    static void Forget();
    static int Count();
};

} // namespace talvane
