// The state of the bound controls of the property screens, kept without a
// window: the edit, the combo box and the buttons bound to one BDL keyword
// value of a component (by database ID), with what they show, what they let
// a person type or choose, and the one way every change is committed to the
// BDL model. The windows (CQVCtrlEdit, CQVCtrlComboBox, CQVCtrlButton) hold
// one of these each and only draw it.
//
// References here are positions within the command (-1: the command's
// active component), as the data-access library takes them.
#pragma once

#include "talvane/uikit/EditFunnel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace talvane::propscreens {

// Binding kinds of a bound control.
inline constexpr int kUnbound = 0;
inline constexpr int kBindBDL = 1;
inline constexpr int kBindBDB = 2;

// Pseudo-keywords a bound control may carry.
inline constexpr int kKeywordComponent = 0; // the component itself (a selector)
inline constexpr int kKeyword9989 = 9989; // read only, never written
inline constexpr int kKeyword9990 = 9990;
inline constexpr int kKeywordNoYes = 9992;
inline constexpr int kKeywordParent = 9998;

// Item data of the special combo box items.
inline constexpr long kItemNone = 9997;
inline constexpr long kItemNew = 9998;
inline constexpr long kItemLibrary = 9999;
// Building-database lists: the item offering a new object of the listed
// class carries this base + the class number.
inline constexpr long kItemNewObjectBase = 999999000L;

// Data status of a component the user may not edit.
inline constexpr int kLockedStatus = 3;

// The shared flag of BDL processing: 1 normally (each commit is processed at
// once), 0 while required values are prompted for with processing deferred.
// It is the edits' EvaluateOnEdit flag (talvane/uikit/EditFunnel.h).
int& ImmediateBDLProcessing();

// Numeric BDL keyword types (typed as numbers, right-aligned, range checked).
bool IsNumericBDLKeywordType(int keywordType);
inline constexpr int kLiteralKeywordType = 4;

// What a commit needs of the program around the property screen: the
// permission tests, the library-link confirmation, the processing of the
// queued modifications and the messages after a commit. The defaults are
// the program's own; tests replace single answers.
class PropertyEditHost
{
public:
    virtual ~PropertyEditHost() = default;
    // The interface mode allows detailed edits.
    virtual bool DetailedEditsAllowed();
    // The component is the user's (not a predefined or library one).
    virtual bool IsUserComponent(int command, int position);
    // Asks whether a component linked to a library entry may be edited (the
    // edit then breaks the link); true to go on.
    virtual bool ConfirmComponentEdit(int command, int reference);
    // Processes the queued modifications through the program's edit funnel
    // (errors, confirmation, required values; the screens hear of the
    // change). False when the processing refuses them: the model then holds
    // what it held before the edit.
    virtual bool ProcessBDLModifications();
    // The window the edit came from (null: the main view).
    virtual QWidget* EditWindow() { return nullptr; }
    // The screen's reaction to processed modifications (rebuild or reload).
    virtual void BDLDataChanged() { }
    // After a successful commit: the frame is told (32779), refreshes its
    // views while processing is immediate, and the dialog reloads (32777).
    virtual void NotifyFrameAfterCommit(long databaseId) { (void)databaseId; }
    virtual void RefreshAfterBDLModifications();
    virtual void RefreshParent(long databaseId) { (void)databaseId; }
    // A component selector asks its parent before a choice (32808); 1 yes.
    virtual int MayCommitSelector() { return 1; }
    // Creates a component of the command (new, or taken from a library) as
    // the person describes it, under parentRef when above 0: the new
    // component's reference, 0 when nothing was created. The default runs
    // the program's component commands (SetComponentCreator).
    virtual int CreateComponent(int command, int parentRef, bool fromLibrary);
    // Creates an object of a building-database class (under the active
    // object of its parent class, when it has one) with the class's next
    // default name: the new object's index, -1 when nothing was created.
    virtual int CreateBuildingObject(int component);
    // Remembers the value before its first commit so that Cancel can give it
    // back (the dialog's journal); the default keeps nothing.
    virtual void BeforeCommit(int command, int keyword, int element, int reference)
    {
        (void)command;
        (void)keyword;
        (void)element;
        (void)reference;
    }
};

// The host without dialog: the program's answers, nothing refreshed.
PropertyEditHost& DefaultEditHost();

// The program's component commands, as the combo boxes' "new" and "from
// library" items run them: true when a component was created (it is then its
// command's active one). Without them nothing is created.
using ComponentCreator = std::function<bool(int command, int parentRef, bool fromLibrary)>;
void SetComponentCreator(ComponentCreator creator);

// A value to commit to one BDL keyword value.
struct BDLCommitRequest
{
    long databaseId = 0;
    int keywordType = 0;
    int decimals = 0;
    int reference = -1; // position, -1 the active component
    bool keywordByType = false; // the keyword is already the component type's own
    bool alwaysEditable = false; // commits even when detailed edits are refused
    // The value: a text (numbers are read from it for numeric keywords), or
    // a number / symbol value when hasNumber is set.
    std::string text;
    bool hasNumber = false;
    float number = 0.0f;
};

struct CommitResult
{
    bool committed = false; // the model holds the value
    // Refused by the range check or the library-link confirmation (the two
    // refusals that give the edit's commit result 0).
    bool refusedValue = false;
    int status = 0; // the new data status when committed
    std::string message; // what the person was told, "" when nothing
};

// Commits one value, always in this order: the allowed-edit test, the locked
// test, the library-link confirmation, the value check, the write to the
// model, the processing of the queued modifications, the new data status,
// then the frame (32779), its refresh (while processing is immediate) and
// the dialog (32777). Every refusal is shown in a message box, and the
// caller shows the stored value again.
CommitResult CommitBDLValue(const BDLCommitRequest& request, PropertyEditHost& host);

// Gives a value back to its default through the same road (allowed-edit
// test, journal, processing, the frame and the dialog told): true when the
// model holds the default.
bool RestoreBDLDefault(long databaseId, int reference, bool keywordByType, PropertyEditHost& host);

// The text of the model's latest error records, one line each ("" none).
std::string LatestBDLErrorText();

// ---- Edit -----------------------------------------------------------------

enum class CharVerdict {
    Accept, // the character goes into the text
    Refuse, // beep, the character is dropped
    Drop, // dropped without a sound
    Commit, // Enter: commit, the character is dropped
};

class BoundEditModel
{
public:
    int bindingKind = kBindBDL;
    long databaseId = 0;
    int keywordType = 0;
    int decimals = 0; // numbers: digits after the point; literal text: the maximum length
    int reference = -1;
    bool keywordByType = false;
    bool alwaysEditable = false;
    bool editable = true;
    bool fileNameSafe = false;
    bool noPath = false;

    // Shown state.
    std::string text; // the text shown
    bool modified = false; // typed and not committed yet
    int status = 0;
    int reserved = 0;
    bool notApplicable = false;
    bool locked = false;

    bool IsNumeric() const { return bindingKind == kBindBDL && IsNumericBDLKeywordType(keywordType); }
    // Reads the value from the model; a modified text is never overwritten.
    void Read(PropertyEditHost& host);
    // Reads again even over typed text (after a refused commit).
    void Reload(PropertyEditHost& host);
    // Whether a typed character goes in; a refusal of a control that is not
    // editable is shown in a message box.
    CharVerdict FilterChar(char ch, int selectionLength) const;
    // Whether a pasted text goes in (replacing selectionLength characters).
    bool FilterPaste(const std::string& pasted, int selectionLength) const;
    // Types text as a person would: each accepted character replaces the
    // selection (all of the text when selectAll) or is appended.
    void SetTyped(const std::string& typed)
    {
        text = typed;
        modified = true;
    }
    // Commits the text when modified: 0 when the range check or the library
    // link refused it, else 1. A refused value shows the stored one again.
    int Commit(PropertyEditHost& host);

private:
    int CommitBuildingDatabase(PropertyEditHost& host);
};

// ---- Combo box --------------------------------------------------------------

struct ComboItem
{
    std::string text;
    long data = 0;
};

class BoundComboModel
{
public:
    int bindingKind = kBindBDL;
    long databaseId = 0;
    int keywordType = 0;
    int symbolType = 0;
    int reference = -1;
    bool keywordByType = false;
    bool editable = true;
    bool deferredOpen = false;

    // Classified list.
    int listKind = 3; // 0 components, 1 the parent list, 2 components of a symbol's command, 3 symbols
    bool addNone = false;
    int createCommand = 0;
    int libraryCommand = 0;
    int listComponent = 0; // building database: the class whose objects are listed
    bool offerNewObject = false; // building database: the list offers a new object of its class
    bool buildingSymbols = false; // building database: a symbol property's list

    std::vector<ComboItem> items;
    int selected = -1;
    int status = 0;
    int reserved = 0;
    bool notApplicable = false;
    bool locked = false;

    int Command() const;
    int Keyword() const;
    // Decides the list kind and the special items of the binding.
    void Classify();
    // Fills the list from the model (the special items first).
    void Load();
    // Reads the value and selects its item.
    void Read(PropertyEditHost& host);
    // Commits the item at a position (as chosen by a person): 1 when the
    // model holds the choice, 0 when refused (the stored value is shown again).
    int Commit(int position, PropertyEditHost& host);
    int IndexOfData(long data) const;

private:
    // Runs the "new" or "from library" item: the created component's
    // reference, 0 when none was made.
    int createFromItem(long data, int parentRef, PropertyEditHost& host);
    // Building-database bindings: the objects of a class, each item carrying
    // its object's index, which is what a choice commits; or the symbols a
    // symbol property offers, each carrying its value.
    void ClassifyBuildingDatabase();
    void LoadBuildingDatabase();
    void ReadBuildingDatabase();
    int CommitBuildingDatabase(int position, PropertyEditHost& host);
};

// ---- Buttons ----------------------------------------------------------------

class BoundButtonModel
{
public:
    int kind = 0; // SKControlType: BUTTON, CHECKBOX, RADIOFIRST, RADIONEXT
    long databaseId = 0;
    int keywordType = 0;
    int reference = -1;
    bool keywordByType = false;
    bool editable = true;
    int radioValue = 0; // radio buttons: the value the button stands for
    int command = 0; // push buttons: the command posted to the frame
    int argument = 0; // push buttons: the word sent with it

    bool checked = false;
    int status = 0;
    int reserved = 0;
    bool notApplicable = false;
    bool locked = false;

    bool IsPushButton() const;
    // Reads the check state from the model.
    void Read(PropertyEditHost& host);
    // A click on a check box or radio button (before it toggles): writes the
    // new value; 1 when the model holds it. Push buttons return 1.
    int Commit(PropertyEditHost& host);
    // The wParam of a push button's command message: command in the low
    // word, argument in the high word.
    unsigned long CommandWParam() const;
};

// The check state a value gives: a check box is checked at 0.5 and above or
// -0.5 and below; a radio button when the value lies strictly within 0.5 of
// its radio value.
bool CheckBoxChecked(float value);
bool RadioChecked(float value, int radioValue);

// ---- Cancel -----------------------------------------------------------------

// The values a dialog committed, as they were before the first commit of
// each, so that Cancel gives them back with their old data status.
class CommitJournal
{
public:
    // Reads and keeps the value unless it is kept already.
    void Remember(int command, int keyword, int element, int reference);
    // Writes every kept value back (newest first), processes the model and
    // empties the journal; the number given back.
    int Restore();
    bool Empty() const { return m_values.Empty(); }
    void Clear()
    {
        m_values.Clear();
        m_steps.clear();
    }
    // Undo: writes back the value the newest commit replaced, with its data
    // status, and evaluates what it reaches; the modification stays queued
    // for the edit funnel's refresh. False when nothing is left to undo.
    bool UndoLast();
    bool CanUndo() const { return !m_steps.empty(); }

private:
    talvane::NotedBDLValues m_values;
    // The value each commit replaced, oldest first.
    std::vector<talvane::NotedBDLValues> m_steps;
};

} // namespace talvane::propscreens
