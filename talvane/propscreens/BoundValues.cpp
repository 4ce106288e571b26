/*
 * Carries values between the fields of property screens and two stores, the BDL model and the
 * building database. The edit, combo and button models read a value with its status, then turn a
 * user's change into a write. BDL values go through one shared commit function that tests
 * permission, range and library links before it writes, processes and announces the change through
 * a host; restoring a default has its own shorter path. Building-database values are written
 * directly by the edit and combo models. Combo lists must be classified before they are loaded,
 * since loading uses the flags set there. A journal notes old values so that one step or the whole
 * set can be written back.
 */
#include "talvane/propscreens/BoundValues.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "kitbin/Kitbin32.h"
#include "modax/LibraryLinks.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/uikit/EditFunnel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace talvane::propscreens {

namespace {

// UI strings of the commits.
constexpr int kFrameGroup = 10;
constexpr int kEditsNotAllowed = 97;
constexpr int kEditCaption = 98;
constexpr int kLockedText = 119;
constexpr int kControlGroup = 15;
constexpr int kNotApplicableText = 4;
constexpr int kNotEditableText = 15;
constexpr int kNotEditableCaption = 16;
constexpr int kNoneText = 1;
constexpr int kNewText = 2;
constexpr int kLibraryText = 3;
constexpr int kNoText = 5;
constexpr int kYesText = 6;
constexpr int kNotANumberText = 31;
constexpr int kLinkedQuestion = 32;
constexpr int kBuildingNoneText = 0;
constexpr int kFurtherObjectTypeText = 10; // + the object type (1 or 2)
constexpr int kCreateNewObjectText = 8;
constexpr int kObjectText = 14;

// A string the tables lack becomes an empty one, so callers can search, append and show the result
// without a null test.
std::string ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// Drops the last six digits of the ID: 3000125 gives class 3.
int componentOfBuildingId(long id) { return static_cast<int>(id / 1000000L); }

// A building-database value a field may read and write: a valid ID of a
// class that has objects, whose current object is not of the read-only kind.
bool buildingValueReachable(long id)
{
    // The smallest ID that can pass is 1000001. 1000000 itself is turned away, although it would
    // divide to class 1.
    if (id <= 1000000L || BDX_GetBDDataType(id) < 0)
        return false;
    const int component = componentOfBuildingId(id);
    return BDX_GetCurrentObjectType(component, -1) != 3 && BDX_GetNumObjects(component, 0, nullptr) > 0;
}

void tell(int group, int index, int captionGroup, int captionIndex)
{
    ShowMessageBox(ui(group, index), ui(captionGroup, captionIndex), mbox::kOk | mbox::kIconError);
}

int commandOf(long id) { return Modax_DBIDToCommand(id); }
int keywordOf(long id) { return Modax_DBIDToKeyword(id); }
int elementOf(long id) { return Modax_DBIDToArray(id, 0); }

// The keyword of the component's own keyword set, unless it is one already.
int typeKeyword(int command, int keyword, int absoluteRef, bool keywordByType)
{
    if (keywordByType || keyword == kKeywordComponent || keyword == kKeyword9990 || keyword >= kKeyword9989)
        return keyword;
    if (keyword == BDLExpGetTypeCommandKeywordIdx(command))
        return keyword;
    // absoluteRef is the index Modax_GetReferenceIndex gives, not the position the screens hold;
    // callers must convert before they ask.
    return BDLExpGetCommandTypeOffsetKeywordIndex(command, keyword, absoluteRef);
}

// The year keywords show without thousands separators.
bool isYearKeyword(long id)
{
    std::string name;
    Modax_AppendComKeyString(id, name);
    // The key is taken as command, colon, keyword and an optional index in brackets, so a key
    // ending in ":BEGIN-YEAR[2]" is cut down to BEGIN-YEAR. Without a bracket the second cut keeps
    // the whole keyword.
    const auto colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    std::string keyword = name.substr(colon + 1);
    keyword = keyword.substr(0, keyword.find('['));
    return keyword == "BEGIN-YEAR" || keyword == "END-YEAR";
}

// The kind of a reserved value (1 required, 2 not applicable, 3 no default,
// 4 computed); the data-access library only flags that a value is one.
int reservedKind(long id, int reference, int flag)
{
    // An ordinary value needs no second read.
    if (flag == 0)
        return 0;
    float value = 0;
    int reserved = 0;
    Modax_RetrieveFloat(id, value, reserved, reference, 1);
    // The kind is coded in the number itself, which is why the value is read again as a float,
    // whatever type the field has. If this read does not confirm the flag, the value counts as an
    // ordinary one.
    return reserved ? IsBDLReservedValue(value) : 0;
}

bool isSymbolicType(int keywordType) { return IsSymbolKeywordType(keywordType, true); }

// A number typed in a numeric field, with the library's number settings.
bool parseNumber(const std::string& text, float& value)
{
    // Builds the plain form that from_chars expects: spaces and thousands separators dropped, the
    // decimal separator turned into a point. With a comma for thousands, "1,234.5" becomes
    // "1234.5".
    std::string t;
    const ModaxLocale& loc = Modax_Locale();
    for (char c : text) {
        if (c == ' ' || loc.thousandsSeparator.find(c) != std::string::npos)
            continue;
        if (loc.decimalSeparator.find(c) != std::string::npos)
            c = '.';
        t += c;
    }
    if (t.empty())
        return false;
    const char* begin = t.data();
    // from_chars takes a leading minus but not a leading plus.
    if (*begin == '+')
        ++begin;
    double d = 0;
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), d);
    // The whole text must be used up, so "12abc" is refused because reading stops at the "a". The
    // last test is needed since from_chars also accepts words such as "inf" and "nan".
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(d))
        return false;
    value = static_cast<float>(d);
    return true;
}

} // namespace

// Returns a reference to the shared setting, so an assignment through it changes the setting
// itself. At 1 a commit also refreshes the screens; at 0 BDL combo boxes offer no items that
// create components.
int& ImmediateBDLProcessing() { return talvane::EvaluateOnEdit(); }

bool IsNumericBDLKeywordType(int keywordType) { return IsNumericKeywordType(keywordType, true); }

// The leading :: reaches the global function; without it the method would call itself.
bool PropertyEditHost::DetailedEditsAllowed() { return ::DetailedEditsAllowed(); }

// False means locked: CommitBDLValue and RestoreBDLDefault then refuse to change the component.
bool PropertyEditHost::IsUserComponent(int command, int position)
{
    return Modax_IsBDLUserSymbol(command, position, 0, -1, -1, -1) != 0;
}

// Puts the component's name in place of the first %s of the question. Only a yes lets the edit go
// on; a question without the placeholder is shown as it stands.
bool PropertyEditHost::ConfirmComponentEdit(int command, int reference)
{
    std::string text = ui(kControlGroup, kLinkedQuestion);
    const auto at = text.find("%s");
    const char* name = Modax_GetComponentName(command, reference);
    if (at != std::string::npos)
        text.replace(at, 2, name ? name : "");
    return ShowMessageBox(text, ui(kFrameGroup, kEditCaption), mbox::kYesNo | mbox::kIconQuestion) == reply::kYes;
}

bool PropertyEditHost::ProcessBDLModifications()
{
    // With the main frame the screens hear of the change from its refresh;
    // without one the screen itself reacts while the queue still names the
    // change.
    if (!talvane::EditFunnel().installed()) {
        // The dependent values are evaluated before the change is announced, so a screen that
        // rereads on the announcement finds them up to date.
        BDLExpEvalAllDependencies(0, 0, 0, 0);
        BDLDataChanged();
    }
    return talvane::EditFunnel().process(EditWindow(), true);
}

void PropertyEditHost::RefreshAfterBDLModifications() { talvane::EditFunnel().refreshAfter(false, false); }

namespace {

// The static is built on first use, so a creator can be registered during start-up without
// depending on the order in which globals are initialized.
ComponentCreator& creator()
{
    static ComponentCreator c;
    return c;
}

} // namespace

// There is one creator for the whole program, and a new one replaces the last. Setting an empty
// one turns creation off, as CreateComponent then returns 0.
void SetComponentCreator(ComponentCreator c) { creator() = std::move(c); }

// Returns the reference of the new component, or 0. The number of components is compared before
// and after, so a creator that reports success without adding one counts as failed. The reference
// is then read from the active component, so the creator must leave the new one active.
int PropertyEditHost::CreateComponent(int command, int parentRef, bool fromLibrary)
{
    if (!creator())
        return 0;
    const int before = BDLExpGetCommandNumOccurences(command);
    if (!creator()(command, parentRef, fromLibrary) || BDLExpGetCommandNumOccurences(command) <= before)
        return 0;
    return static_cast<int>(GetActiveBDLReference(command));
}

// Returns the index of the new object, or -1 on failure. Index 0 is a real object, so callers must
// test for a negative result, unlike with CreateComponent, where 0 is the failure.
int PropertyEditHost::CreateBuildingObject(int component)
{
    if (BDX_CanCreateAnotherUserObject(component, 1, 0) <= 0)
        return -1;
    const BDObject* object = BDX_CreateObject(component, nullptr, nullptr, 0, 1, 1, 0, 0, 0);
    return object ? BDX_GetObjectIndex(component, object, 0) : -1;
}

PropertyEditHost& DefaultEditHost()
{
    static PropertyEditHost host;
    return host;
}

// Joins the recorded error texts with line breaks, skipping missing records and blank texts. An
// empty result means there is nothing to show, and callers then open no message box.
std::string LatestBDLErrorText()
{
    std::string text;
    for (int i = 0; i < BDLExpGetNumBDLErrors(); ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record)
            continue;
        // The text follows three ints at the head of the record and has a fixed length of 128
        // characters, filled up with blanks.
        std::string line(reinterpret_cast<const char*>(record + 3), 128);
        // For a text of blanks alone the search gives npos, and npos + 1 wraps round to 0, so the
        // whole line is erased and then skipped.
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.empty())
            continue;
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

// Nothing is written until every test has passed. The result tells three endings apart: committed;
// refusedValue, when the number or the link question stopped it; and neither, when editing is not
// allowed or the library failed. Each test shows its own message, so callers need not report
// again.
CommitResult CommitBDLValue(const BDLCommitRequest& request, PropertyEditHost& host)
{
    CommitResult result;
    const int command = commandOf(request.databaseId);
    const int element = elementOf(request.databaseId);

    // The allowed-edit test.
    if (!request.alwaysEditable && !host.DetailedEditsAllowed()) {
        tell(kFrameGroup, kEditsNotAllowed, kFrameGroup, kEditCaption);
        result.message = ui(kFrameGroup, kEditsNotAllowed);
        return result;
    }
    // alwaysEditable lifts only the test above; a locked component is refused even then.
    if (!host.IsUserComponent(command, request.reference)) {
        tell(kFrameGroup, kLockedText, kFrameGroup, kEditCaption);
        result.message = ui(kFrameGroup, kLockedText);
        return result;
    }
    // Two numbers for the same component are in use from here on: request.reference for the status
    // and for testing or breaking the link, component for the write and the host's BeforeCommit.
    // They must not be swapped.
    const int component = Modax_GetReferenceIndex(command, request.reference);
    const int keyword = typeKeyword(command, keywordOf(request.databaseId), component, request.keywordByType);

    // The library-link confirmation.
    const bool linked = component > 0 &&
        (Modax_GetLibLinkIndex(command, component) > 0 ||
            Modax_CheckForOrBreakLibLink(command, 1, request.reference) != 0);
    // The link was only tested so far, with 1 as the second argument; it is broken near the end. A
    // no counts as a refused value, so an edit field returns 0 and shows the stored value again.
    if (linked && !host.ConfirmComponentEdit(command, request.reference)) {
        result.refusedValue = true;
        return result;
    }

    // The value check.
    float number = request.number;
    const bool numeric = IsNumericBDLKeywordType(request.keywordType);
    if (numeric && !request.hasNumber) {
        // An empty text fails as well, so clearing a numeric field does not store a zero.
        if (!parseNumber(request.text, number)) {
            std::string text = ui(kControlGroup, kNotANumberText);
            if (const auto at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, request.text);
            ShowMessageBox(text, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
            result.message = text;
            result.refusedValue = true;
            return result;
        }
    }
    if (numeric) {
        std::string message;
        // The message alone does not tell the outcome: a result of 0 refuses the value, while any
        // other result may still bring a text.
        if (CheckBDLValueRange(command, keyword, number, request.decimals, message, element) == 0) {
            if (!message.empty())
                ShowMessageBox(message, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
            result.message = message;
            result.refusedValue = true;
            return result;
        }
        // A caution: the value is kept, the user is told once.
        if (!message.empty()) {
            ShowMessageBox(message, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconWarning);
            result.message = message;
        }
    }

    // The write.
    host.BeforeCommit(command, keyword, element, component);
    int stored = 0;
    if (numeric || request.hasNumber) {
        // The library gets a pointer to a 32-bit word whose meaning depends on the type. Symbolic
        // types need a whole number, so a combo box's symbol 3 arrives as 3.0f and is stored as
        // the integer 3. In the other cases the word carries the bits of the float unchanged.
        std::int32_t word = 0;
        if (numeric || !isSymbolicType(request.keywordType))
            std::memcpy(&word, &number, sizeof word);
        else
            word = static_cast<std::int32_t>(std::lround(number));
        stored = BDLSetData(command, keyword, &word, component, 0, ImmediateBDLProcessing(), element, 5, 0,
            numeric ? 1 : 0, 0, 0, 1, 1, 1);
    } else {
        stored = BDLSetData(command, keyword, request.text.c_str(), component, 0, ImmediateBDLProcessing(), element, 5,
            0, 0, 0, 0, 1, 1, 1);
    }
    if (stored == 0) {
        // refusedValue stays false for a failed write, so an edit field returns 1 here and simply
        // shows the stored value again.
        result.message = LatestBDLErrorText();
        if (!result.message.empty())
            ShowMessageBox(result.message, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
        return result;
    }

    // The processing, the new status, the link broken.
    if (!host.ProcessBDLModifications()) {
        // The value has already been written at this point, but the commit is not reported: the
        // link stays unbroken and the frame and the parent hear nothing.
        result.message = LatestBDLErrorText();
        if (!result.message.empty())
            ShowMessageBox(result.message, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
        return result;
    }
    // The ID is rebuilt from the translated keyword, because typeKeyword may have chosen another
    // one than the request's ID names.
    result.status = Modax_GetDataStatus(Modax_ComKeyArrToDBID(command, keyword, element), request.reference);
    // The link is broken only after the write and the processing succeeded, so a failed edit
    // leaves the component linked.
    if (linked)
        Modax_CheckForOrBreakLibLink(command, 0, request.reference);
    result.committed = true;

    host.NotifyFrameAfterCommit(request.databaseId);
    if (ImmediateBDLProcessing() == 1)
        host.RefreshAfterBDLModifications();
    host.RefreshParent(request.databaseId);
    return result;
}

// ---- Edit -----------------------------------------------------------------

void BoundEditModel::Read(PropertyEditHost& host)
{
    // Text typed but not yet committed survives a refresh of the screen. Reload is the way to
    // overwrite it.
    if (modified)
        return;
    Reload(host);
}

void BoundEditModel::Reload(PropertyEditHost& host)
{
    // A field bound to neither store, or to a building value that can't be reached, keeps its text
    // and status and only loses its modified mark.
    notApplicable = false;
    if (bindingKind == kBindBDL) {
        locked = !host.IsUserComponent(commandOf(databaseId), reference);
        // Digits are grouped only when a number of decimals is set, and not for years, which would
        // otherwise read 2,024 instead of 2024.
        const bool group = decimals >= 0 && !isYearKeyword(databaseId);
        std::string value;
        int readStatus = 0;
        reserved = 0;
        const int read = Modax_RetrieveStringAndStatus(
            databaseId, value, readStatus, reserved, keywordType, group, decimals, -1, reference, true, nullptr);
        // Replaces the library's bare flag with the kind from 1 to 4; the test for 2 below depends
        // on it.
        reserved = reservedKind(databaseId, reference, reserved);
        if (read == 0 || value.empty()) {
            value.clear();
            // The text shown here is not a value: notApplicable makes FilterChar and FilterPaste
            // refuse changes to it.
            if (!keywordByType && reserved == 2) {
                value = ui(kControlGroup, kNotApplicableText);
                notApplicable = true;
            }
            status = 0;
        } else {
            // The locked status is given only to a field that shows a value; an empty one keeps
            // status 0 even when it is locked.
            status = locked ? kLockedStatus : readStatus;
        }
        text = value;
    } else if (bindingKind == kBindBDB && buildingValueReachable(databaseId)) {
        locked = false;
        reserved = 0;
        std::string value;
        int readStatus = 0;
        BDX_SetDataStringAndStatus(databaseId, value, readStatus, decimals >= 0 ? 1 : 0, decimals,
            BDX_GetBDDataType(databaseId), -1, 0, 0, 0, 0);
        text = value;
        // Statuses of the building database are moved up by 20 to keep them apart from BDL ones: 1
        // becomes 21. The combo box does the same.
        status = readStatus + 20;
    }
    modified = false;
}

// The order of the tests matters. A field that can't be edited stops paste, cut and backspace too,
// since those keys are accepted only afterwards. Backspace in turn is accepted before the type
// tests, as a text field filled to its limit would otherwise refuse it.
CharVerdict BoundEditModel::FilterChar(char ch, int selectionLength) const
{
    // Tab and Escape are dropped first, so they don't bring up the message for a field that is not
    // editable.
    if (ch == '\t' || ch == 27)
        return CharVerdict::Drop;
    if (!editable) {
        ShowMessageBox(
            ui(kControlGroup, kNotEditableText), ui(kControlGroup, kNotEditableCaption), mbox::kOk | mbox::kIconError);
        return CharVerdict::Refuse;
    }
    if (notApplicable)
        return CharVerdict::Refuse;
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as these control characters. Judging the pasted text itself
    // is the work of FilterPaste.
    if (ch == 3 || ch == 22 || ch == 24)
        return CharVerdict::Accept;
    if (fileNameSafe && std::strchr("\"*/:<>?|", ch))
        return CharVerdict::Refuse;
    if (noPath && (ch == '\\' || ch == '.'))
        return CharVerdict::Refuse;
    if (ch == 8)
        return CharVerdict::Accept;
    if (ch == '\r' || ch == '\n')
        return CharVerdict::Commit;
    if (bindingKind == kBindBDL) {
        if (IsNumeric())
            return Modax_IsNumericChar(ch, decimals) ? CharVerdict::Accept : CharVerdict::Refuse;
        if (keywordType == kLiteralKeywordType) {
            if (ch == '"' || ch == '*')
                return CharVerdict::Refuse;
            // For text, decimals holds the greatest length, with 0 or less for no limit. At a
            // limit of 8 a ninth character is refused, unless a selection is there for it to
            // replace.
            if (decimals <= 0 || static_cast<int>(text.size()) < decimals || selectionLength > 0)
                return CharVerdict::Accept;
            return CharVerdict::Refuse;
        }
        return CharVerdict::Refuse;
    }
    if (bindingKind == kBindBDB) {
        const int type = BDX_GetBDDataType(databaseId);
        if (type == 0 || type == 1)
            return Modax_IsNumericChar(ch, type == 1 ? 2 : 0) ? CharVerdict::Accept : CharVerdict::Refuse;
        if (type == 3) {
            // A positive decimals is the limit itself, exactly -1 stands for 260, and other values
            // set no limit.
            const int maximum = decimals > 0 ? decimals : (decimals == -1 ? 260 : 0);
            return maximum <= 0 || static_cast<int>(text.size()) < maximum || selectionLength > 0 ? CharVerdict::Accept
                                                                                                  : CharVerdict::Refuse;
        }
        return CharVerdict::Refuse;
    }
    return CharVerdict::Drop;
}

// Judges the pasted text as a whole: one unfit character refuses all of it, and nothing is cut to
// fit.
bool BoundEditModel::FilterPaste(const std::string& pasted, int selectionLength) const
{
    if (pasted.empty() || !editable || notApplicable)
        return false;
    if (fileNameSafe && pasted.find_first_of("\"*/:<>?|") != std::string::npos)
        return false;
    if (bindingKind != kBindBDL)
        return true;
    if (IsNumeric())
        return std::all_of(pasted.begin(), pasted.end(), [&](char c) { return Modax_IsNumericChar(c, decimals) != 0; });
    if (keywordType == kLiteralKeywordType) {
        if (pasted.find_first_of("*\"") != std::string::npos)
            return false;
        // Compares the length after the paste. With a limit of 10, a text of 8, a selection of 3
        // and 5 pasted characters, 5 + 8 - 3 = 10 just fits.
        return decimals <= 0 || static_cast<int>(pasted.size() + text.size()) - selectionLength <= decimals;
    }
    return false;
}

// Returns 0 when the value was refused, the link question was answered with no, or the building
// range check failed. An edit that is not allowed or a failed write still returns 1.
int BoundEditModel::Commit(PropertyEditHost& host)
{
    if (!modified)
        return 1;
    if (bindingKind == kBindBDB)
        return CommitBuildingDatabase(host);
    if (bindingKind != kBindBDL) {
        modified = false;
        return 1;
    }
    BDLCommitRequest request;
    request.databaseId = databaseId;
    request.keywordType = keywordType;
    request.decimals = decimals;
    request.reference = reference;
    request.keywordByType = keywordByType;
    request.alwaysEditable = alwaysEditable;
    request.text = text;
    // Cleared before the commit, which shows message boxes and calls the host: a nested call of
    // Commit then returns at once instead of committing a second time.
    modified = false;
    const CommitResult result = CommitBDLValue(request, host);
    if (result.committed)
        status = result.status;
    // The stored value is shown: the committed one as the model formats it,
    // or the one kept after a refusal.
    Reload(host);
    return result.refusedValue ? 0 : 1;
}

int BoundEditModel::CommitBuildingDatabase(PropertyEditHost& host)
{
    modified = false;
    // Writing asks for more than reading. A read is barred only for an object of type 3, while a
    // write needs type 0, so values of types 1 and 2 are shown but not changed.
    if (!buildingValueReachable(databaseId) || BDX_GetCurrentObjectType(componentOfBuildingId(databaseId), -1) != 0)
        return 1;
    const int type = BDX_GetBDDataType(databaseId);
    const double number = Modax_StringToFloat(text.c_str());
    if (type == 0 || type == 1) {
        std::string message;
        if (BDX_PerformRangeCheck(databaseId, number, 0, 0, -1, 1, &message) == 1) {
            Reload(host);
            return 0;
        }
    }
    // Starts as a failure, so the host hears only of a real write. The pointer passed below must
    // match the type number beside it: an int for 0, a float for 1, a std::string for 3.
    int stored = -1;
    if (type == 0) {
        const int value = static_cast<int>(Modax_StringToLong(text.c_str()));
        stored = BDX_SetBDData(databaseId, 0, &value, 0, -1, corvane::kStatusUser, 0, 1, nullptr);
    } else if (type == 1) {
        const float value = static_cast<float>(number);
        stored = BDX_SetBDData(databaseId, 1, &value, 0, -1, corvane::kStatusUser, 0, 1, nullptr);
    } else {
        const std::string value = text;
        stored = BDX_SetBDData(databaseId, 3, &value, 0, -1, corvane::kStatusUser, 0, 1, nullptr);
    }
    if (stored >= 0) {
        host.NotifyFrameAfterCommit(databaseId);
        host.RefreshParent(databaseId);
    }
    Reload(host);
    return 1;
}

// ---- Combo box --------------------------------------------------------------

int BoundComboModel::Command() const { return commandOf(databaseId); }
int BoundComboModel::Keyword() const { return keywordOf(databaseId); }

// With duplicate data the first item wins. The -1 for no match is also what the models use for an
// empty selection.
int BoundComboModel::IndexOfData(long data) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data)
            return static_cast<int>(i);
    return -1;
}

// Decides which list the box shows and which extra items it offers. The offers are cleared first,
// so a model bound anew keeps none from before. A listKind of 0 is a choice of the active item, 1
// a parent, 2 a value naming another component or object, and 3 the rest.
void BoundComboModel::Classify()
{
    addNone = false;
    createCommand = 0;
    libraryCommand = 0;
    listComponent = 0;
    offerNewObject = false;
    buildingSymbols = false;
    if (bindingKind == kBindBDB)
        ClassifyBuildingDatabase();
    if (bindingKind != kBindBDL)
        return;
    const int command = Command();
    const int keyword = Keyword();
    if (keyword == kKeywordParent) {
        listKind = 1;
    } else if (keyword == kKeywordComponent) {
        listKind = 0;
        if (BDLExpCanCreateAnother(command) > 0)
            createCommand = command;
    } else {
        // Looked up only when no symbol type is set yet, so one given in advance is kept.
        if (symbolType <= 0)
            symbolType = GetBDLSymbolType(0, keyword);
        ModaxRequiredQuery query{command, keyword, elementOf(databaseId), -1, 0, 0};
        // Choosing none restores the default, so the item is offered only where the default is
        // something other than "required".
        addNone = !keywordByType && Modax_DefaultEqualsRequired(query) == 0;
        // Only symbol types up to 99 can stand for a command whose components are listed; higher
        // ones are code-words, which Load fetches another way.
        const int symbolCommand = symbolType <= 99 ? BDLExpGetCommandFromSymbolType(symbolType) : 0;
        if (symbolCommand > 0) {
            listKind = 2;
            if (BDLExpCanCreateAnother(symbolCommand) > 0)
                createCommand = symbolCommand;
            // The library item needs more than library categories: another component must also
            // still be possible, which createCommand shows.
            if (createCommand > 0 && Kitbin_GetNumLibCategories(symbolCommand) > 0)
                libraryCommand = symbolCommand;
        } else {
            listKind = 3;
        }
    }
    // Comes last so that it overrides every offer made above.
    if (ImmediateBDLProcessing() == 0) {
        createCommand = 0;
        libraryCommand = 0;
    }
}

// The order of the items matters: none, new and library come before the names, and Read expects
// the none item in front.
void BoundComboModel::Load()
{
    items.clear();
    if (bindingKind == kBindBDB)
        LoadBuildingDatabase();
    if (bindingKind != kBindBDL)
        return;
    const int command = Command();
    const int keyword = Keyword();
    // These keywords get just two items carrying the stored numbers 0 and 1, without none or new,
    // whatever Classify found.
    if (keyword == kKeywordNoYes) {
        items.push_back({ui(kControlGroup, kNoText), 0});
        items.push_back({ui(kControlGroup, kYesText), 1});
        return;
    }
    if (addNone)
        items.push_back({ui(kControlGroup, kNoneText), kItemNone});
    if (createCommand > 0)
        items.push_back({ui(kControlGroup, kNewText), kItemNew});
    if (libraryCommand > 0)
        items.push_back({ui(kControlGroup, kLibraryText), kItemLibrary});
    if (keyword == kKeywordComponent) {
        const int count = BDLExpGetCommandNumOccurences(command);
        for (int i = 0; i < count; ++i) {
            const char* name = Modax_GetComponentName(command, i);
            // The data must be the reference index, because Read looks up the active reference
            // among it. Components without a name are left out, so positions in the box can't
            // stand in for it.
            if (name && *name)
                items.push_back({name, Modax_GetReferenceIndex(command, i)});
        }
        return;
    }
    CBDLSymTypeArray list;
    if (symbolType <= 0)
        symbolType = GetBDLSymbolType(0, keyword);
    if (symbolType <= 99) {
        const int reference = Modax_GetReferenceIndex(command, this->reference);
        BDLLoadSymbolList(&list, symbolType, false, keyword, command, reference, 0, 0, true, false);
    } else {
        // Code-words: the processor's symbols of the list, by symbol index
        // (the value the keyword holds).
        Modax32_LoadBDLSymbolTypeArray(list, symbolType, false);
    }
    for (int i = 0; i < list.GetSize(); ++i) {
        const CBDLSymbol* s = list.GetAt(i);
        // Empty names and names that begin with an asterisk are left out. Positions in the box and
        // in the symbol list then differ, which is why the symbol's value is kept as the data.
        if (s && !s->GetName().empty() && s->GetName()[0] != '*')
            items.push_back({s->GetName(), s->GetValue()});
    }
}

void BoundComboModel::Read(PropertyEditHost& host)
{
    if (bindingKind == kBindBDB)
        ReadBuildingDatabase();
    if (bindingKind != kBindBDL)
        return;
    const int command = Command();
    const int keyword = Keyword();
    notApplicable = false;
    // For these three keywords locked keeps the value it had. Commit in turn lets the component
    // keyword pass without looking at it.
    if (keyword != kKeywordComponent && keyword != kKeyword9989 && keyword != kKeyword9990)
        locked = !host.IsUserComponent(command, reference);
    Classify();
    Load();
    long value = 0;
    reserved = 0;
    if (keyword == kKeywordComponent) {
        value = GetActiveBDLReference(command);
        // The selector has no stored value to ask about, so its status is set here; a value of 1
        // or more counts as present below.
        status = value > 0 ? 5 : 0;
    } else {
        status = Modax_RetrieveLong(databaseId, value, reserved, reference, keywordType, 1);
        reserved = reservedKind(databaseId, reference, reserved);
    }
    // The text becomes an extra item at the end, selected but not a real choice, since Commit
    // refuses while notApplicable is set.
    if (!keywordByType && reserved == 2) {
        notApplicable = true;
        items.push_back({ui(kControlGroup, kNotApplicableText), -1});
        selected = static_cast<int>(items.size()) - 1;
        status = 0;
        return;
    }
    // A value that is missing or reserved shows as none. The front item is tested as well, because
    // a no/yes list has no none item even when addNone is set.
    if ((status < 1 || reserved > 0) && addNone && !items.empty() && items.front().data == kItemNone) {
        selected = 0;
        return;
    }
    if (status < 1) {
        selected = -1;
        return;
    }
    if (locked)
        status = kLockedStatus;
    selected = IndexOfData(value);
}

// Returns 1 when the choice took effect and 0 otherwise. A refusal reads the value again, so the
// box falls back from the user's pick to what is stored.
int BoundComboModel::Commit(int position, PropertyEditHost& host)
{
    if (bindingKind == kBindBDB)
        return CommitBuildingDatabase(position, host);
    if (bindingKind != kBindBDL)
        return 1;
    auto refuse = [&] {
        Read(host);
        return 0;
    };
    if (notApplicable || !editable)
        return refuse();
    if (position < 0 || position >= static_cast<int>(items.size()))
        return refuse();
    const int command = Command();
    const int keyword = Keyword();
    if (keyword != kKeywordComponent && locked) {
        tell(kFrameGroup, kLockedText, kFrameGroup, kEditCaption);
        return refuse();
    }
    if (keyword == kKeywordComponent && host.MayCommitSelector() == 0)
        return refuse();
    // Copied out now, since Read clears and rebuilds the items.
    const long data = items[static_cast<std::size_t>(position)].data;
    if (keyword == kKeyword9989)
        return refuse();
    if (keyword == kKeywordComponent) {
        long chosen = data;
        if (data == kItemNew || data == kItemLibrary) {
            chosen = createFromItem(data, 0, host);
            if (chosen <= 0)
                return refuse();
        }
        // Picking a component changes no stored value. It only makes that component the active
        // one, so CommitBDLValue and its tests are not involved.
        SetActiveObject(kActiveObjectBDL, command, static_cast<int>(chosen));
        selected = position;
        Read(host);
        return 1;
    }
    BDLCommitRequest request;
    request.databaseId = databaseId;
    request.keywordType = keywordType;
    request.reference = reference;
    request.keywordByType = keywordByType;
    // None is not a value that could be stored: it takes the keyword back to its default.
    if (data == kItemNone) {
        if (!RestoreBDLDefault(databaseId, reference, keywordByType, host))
            return refuse();
        Read(host);
        return 1;
    }
    long value = data;
    if (data == kItemNew || data == kItemLibrary) {
        // The new component is what the keyword then names.
        const int parentRef = keywordType == 10 ? static_cast<int>(GetActiveBDLReference(command)) : 0;
        const int created = createFromItem(data, parentRef, host);
        if (created <= 0)
            return refuse();
        // The keyword holds a symbol index, not a component reference, so the reference of the new
        // component has to be translated before it is stored.
        value = BDLComRefToSymbolIndex(BDLExpGetCommandFromReference(created), created, 0, 0, 0, 0);
        if (value <= 0)
            return refuse();
    }
    // The index travels as a float and is rounded back for symbolic types. Whole numbers up to
    // 16777216 pass through a float exactly.
    request.hasNumber = true;
    request.number = static_cast<float>(value);
    const CommitResult result = CommitBDLValue(request, host);
    Read(host);
    return result.committed ? 1 : 0;
}

// Keeps the order of CommitBDLValue: permission, lock, BeforeCommit, change, processing, then the
// notices. There is no value to check here. False can also mean that the processing failed after
// the default was put back.
bool RestoreBDLDefault(long databaseId, int reference, bool keywordByType, PropertyEditHost& host)
{
    if (!host.DetailedEditsAllowed()) {
        tell(kFrameGroup, kEditsNotAllowed, kFrameGroup, kEditCaption);
        return false;
    }
    const int command = commandOf(databaseId);
    if (!host.IsUserComponent(command, reference)) {
        tell(kFrameGroup, kLockedText, kFrameGroup, kEditCaption);
        return false;
    }
    const int component = Modax_GetReferenceIndex(command, reference);
    host.BeforeCommit(command, typeKeyword(command, keywordOf(databaseId), component, keywordByType),
        elementOf(databaseId), component);
    if (Modax_RestoreDefault(databaseId, 0, reference) == 0 || !host.ProcessBDLModifications())
        return false;
    host.NotifyFrameAfterCommit(databaseId);
    if (ImmediateBDLProcessing() == 1)
        host.RefreshAfterBDLModifications();
    host.RefreshParent(databaseId);
    return true;
}

// Returns the new reference, or 0. Whether another component is possible is asked again, because
// the item may have been listed before the last free place was taken.
int BoundComboModel::createFromItem(long data, int parentRef, PropertyEditHost& host)
{
    const int command = data == kItemNew ? createCommand : libraryCommand;
    if (command <= 0 || BDLExpCanCreateAnother(command) <= 0)
        return 0;
    return host.CreateComponent(command, parentRef, data == kItemLibrary);
}

// ---- Building-database lists ---------------------------------------------------

void BoundComboModel::ClassifyBuildingDatabase()
{
    // Below this limit the flags stay as Classify cleared them, and the list comes out empty.
    if (databaseId <= 1000000L)
        return;
    const corvane::IDParts parts = corvane::SplitDatabaseID(databaseId);
    if (parts.property == 0) {
        // The class's own items: 1 and 2 choose its active object, 5 with
        // a none item; 3 and 4 list the objects of the parent class, the
        // active object's parent chosen (4 only shows it).
        if (parts.element == 1 || parts.element == 2 || parts.element == 5) {
            listKind = 0;
            listComponent = parts.component;
            addNone = parts.element == 5;
        } else if (parts.element == 3 || parts.element == 4) {
            listKind = 1;
            listComponent = BDX_GetParentComponentID(parts.component);
            addNone = true;
        }
        // Of the class's own items only 1 and 3 can offer a new object, and only while the field
        // is editable and the listed class has room for one more.
        offerNewObject = editable && listComponent > 0 && (parts.element == 1 || parts.element == 3) &&
            BDX_CanCreateAnotherUserObject(listComponent, 1, 0) > 0;
        return;
    }
    short found = 0;
    const BDPropertyType* property = BDX_GetPropertyTypeFromDBID(databaseId, &found);
    // Data type 4 refers to an object of another class and type 2 to a symbol. A property of any
    // other type ends with neither, so nothing is loaded for it.
    if (property && property->dataType == 4) {
        listKind = 2;
        listComponent = property->refComponent;
        addNone = true;
        offerNewObject = editable && BDX_CanCreateAnotherUserObject(listComponent, 1, 0) > 0;
    } else {
        listKind = 3;
        buildingSymbols = property && property->dataType == 2;
    }
}

void BoundComboModel::LoadBuildingDatabase()
{
    if (buildingSymbols) {
        // The symbols in force for the object shown (its other values
        // choose among dependent lists).
        std::vector<std::pair<long, std::string>> symbols;
        BDX_GetSymbolEntries(databaseId, -1, symbols);
        for (const auto& [value, text] : symbols)
            items.push_back({text, value});
        return;
    }
    if (listComponent <= 0)
        return;
    if (addNone)
        items.push_back({ui(kControlGroup, kBuildingNoneText), kItemNone});
    // The item's data is the base number plus the class, and the commit compares with the same
    // sum. A class without a name falls back to a general word in the text.
    if (offerNewObject) {
        const char* className = BDX_GetClass(listComponent);
        items.push_back({"- " + ui(kControlGroup, kCreateNewObjectText) +
                (className && *className ? className : ui(kControlGroup, kObjectText)) + " -",
            kItemNewObjectBase + listComponent});
    }
    const int count = BDX_GetNumObjects(listComponent, 0, nullptr);
    for (int i = 0; i < count; ++i) {
        int status = 0;
        const BDObject* object = BDX_GetObject(listComponent, &status, i, 0, 0);
        // A missing object is skipped without shifting the others, since each item carries the
        // index i and not its place in the box.
        if (!object)
            continue;
        // Objects of the further kinds are told apart by a suffix of their
        // text only: the item data stays the object's index.
        std::string text = object->GetName();
        // Type 1 takes text 10 + 1 = 11 and type 2 takes text 12.
        if (object->GetObjectType() == 1 || object->GetObjectType() == 2)
            text += ui(kControlGroup, kFurtherObjectTypeText + object->GetObjectType());
        items.push_back({text, i});
    }
}

void BoundComboModel::ReadBuildingDatabase()
{
    Classify();
    Load();
    notApplicable = false;
    locked = false;
    reserved = 0;
    selected = -1;
    status = 0;
    // With nothing to list, the box is left without a selection and with status 0, without the
    // shift by 20 that other statuses get.
    if (listComponent <= 0 && !buildingSymbols)
        return;
    status = BDX_GetBDDataStatus(databaseId, -1, 0, nullptr);
    if (listKind == 0) {
        // The active object is a state of the library, not a stored value, so it is asked for
        // directly and no record is read.
        selected = IndexOfData(BDX_GetActiveObjectIndex(listComponent, 0));
    } else if (status >= 1 && status <= 8) {
        BDDataRecord record;
        int empty = 0;
        int readStatus = 0;
        if (BDX_GetBDData(databaseId, &record, &empty, &readStatus, -1, 0, 0, 0) >= 0 && empty == 0)
            selected = IndexOfData(record.integer);
    }
    // An empty value, or one that names nothing in the list, shows as none, which is the first
    // item whenever addNone is set.
    if (selected < 0 && addNone)
        selected = 0;
    status += 20;
}

// A new object is created first and then handled like any picked one. Every way out but the last
// refuses and reads the stored choice again; the last one reads too, which also brings a new
// object into the list.
int BoundComboModel::CommitBuildingDatabase(int position, PropertyEditHost& host)
{
    auto refuse = [&] {
        ReadBuildingDatabase();
        return 0;
    };
    if (!editable) {
        tell(kControlGroup, kNotEditableText, kControlGroup, kNotEditableCaption);
        return refuse();
    }
    if ((listComponent <= 0 && !buildingSymbols) || position < 0 || position >= static_cast<int>(items.size()))
        return refuse();
    const corvane::IDParts parts = corvane::SplitDatabaseID(databaseId);
    if (parts.property == 0 && (parts.element == 4 || parts.element == 5))
        return refuse(); // shown only
    long data = items[static_cast<std::size_t>(position)].data;
    if (data == kItemNewObjectBase + listComponent && offerNewObject) {
        // A new object of the listed class, then chosen as any other.
        data = host.CreateBuildingObject(listComponent);
        // Only a negative index is a failure, as a new object may well have index 0.
        if (data < 0)
            return refuse();
    }
    if (buildingSymbols) {
        // The symbol's value, as the item carries it.
        const int value = static_cast<int>(data);
        // Here only a negative result is a failure, while the calls in the two branches below must
        // return more than 0.
        if (BDX_SetBDData(databaseId, 2, &value, 0, -1, corvane::kStatusUser, 0, 1, nullptr) < 0)
            return refuse();
        host.NotifyFrameAfterCommit(databaseId);
    } else if (listKind == 0) {
        // None can't be the active object. The frame is not told of a commit in this branch, since
        // only the object shown changes and no value is written.
        if (data == kItemNone || BDX_SetActiveObjectIndex(listComponent, static_cast<int>(data), 0, 0) <= 0)
            return refuse();
    } else {
        // The object itself, found by the item's data: never by its text,
        // which may carry a suffix or be any length.
        BDObject* object = nullptr;
        // For none the pointer stays null and is passed on as such. An index that finds no object
        // must therefore be refused, or it would be written as none.
        if (data != kItemNone) {
            int status = 0;
            object = BDX_GetObject(listComponent, &status, static_cast<int>(data), 0, 0);
            if (!object)
                return refuse();
        }
        if (BDX_SetBDDataObject(databaseId, object, -1, corvane::kStatusUser) <= 0)
            return refuse();
        host.NotifyFrameAfterCommit(databaseId);
    }
    host.RefreshParent(databaseId);
    ReadBuildingDatabase();
    return 1;
}

// ---- Buttons ----------------------------------------------------------------

bool CheckBoxChecked(float value) { return value >= 0.5f || value <= -0.5f; }

bool RadioChecked(float value, int radioValue) { return std::fabs(value - static_cast<float>(radioValue)) < 0.5f; }

bool BoundButtonModel::IsPushButton() const { return kind == 17; }

// A push button holds no value, so there is nothing to read for it. For the others a missing value
// shows as unchecked; so does a reserved one, unless keywordByType is set.
void BoundButtonModel::Read(PropertyEditHost& host)
{
    notApplicable = false;
    if (IsPushButton())
        return;
    locked = !host.IsUserComponent(commandOf(databaseId), reference);
    float value = 0;
    reserved = 0;
    status = Modax_RetrieveFloat(databaseId, value, reserved, reference, keywordType);
    reserved = reservedKind(databaseId, reference, reserved);
    if (!keywordByType && reserved != 0) {
        notApplicable = reserved == 2;
        status = 0;
        checked = false;
        return;
    }
    if (status < 1) {
        checked = false;
        return;
    }
    // Kind 20 is a check box; what remains is treated as a radio button with its own number.
    checked = kind == 20 ? CheckBoxChecked(value) : RadioChecked(value, radioValue);
}

int BoundButtonModel::Commit(PropertyEditHost& host)
{
    if (IsPushButton())
        return 1;
    if (notApplicable || !editable)
        return 0;
    if (!host.IsUserComponent(commandOf(databaseId), reference)) {
        tell(kFrameGroup, kLockedText, kFrameGroup, kEditCaption);
        return 0;
    }
    BDLCommitRequest request;
    request.databaseId = databaseId;
    request.keywordType = 1; // written as a number
    request.reference = reference;
    request.keywordByType = keywordByType;
    request.hasNumber = true;
    // checked still holds the state before the click, so a checked box writes 0 and an unchecked
    // one 1. A radio button writes its own number in either state. The Read below then sets
    // checked from what was really stored.
    request.number = kind == 20 ? (checked ? 0.0f : 1.0f) : static_cast<float>(radioValue);
    const CommitResult result = CommitBDLValue(request, host);
    Read(host);
    return result.committed ? 1 : 0;
}

// Packs the command into the low 16 bits and the argument into the high 16, the layout of a
// WM_COMMAND wParam: command 5 with argument 2 gives 0x00020005. The masks keep a negative number
// from spilling into the other half.
unsigned long BoundButtonModel::CommandWParam() const
{
    return (static_cast<unsigned long>(command) & 0xFFFFu) | ((static_cast<unsigned long>(argument) & 0xFFFFu) << 16);
}

// ---- Cancel -----------------------------------------------------------------

void CommitJournal::Remember(int command, int keyword, int element, int reference)
{
    // Note is told only where the value lies, so this must run before the value is changed. Each
    // value goes into the whole set for Restore and into a step of its own for UndoLast.
    m_values.Note(command, keyword, element, reference);
    m_steps.emplace_back().Note(command, keyword, element, reference);
}

// Takes back the newest step only. The whole set is left alone, so Restore can still go back to
// everything noted there.
bool CommitJournal::UndoLast()
{
    if (m_steps.empty())
        return false;
    talvane::NotedBDLValues step = std::move(m_steps.back());
    // The step is removed before it is written back, so one that restores nothing is not tried
    // again and the next call goes on to the step before it.
    m_steps.pop_back();
    const int restored = step.WriteBack();
    BDLExpEvalAllDependencies(0, 0, 0, 0);
    return restored > 0;
}

// Writes back the whole set and returns how many values were restored. The single steps are
// dropped, as their changes are undone along with it.
int CommitJournal::Restore()
{
    m_steps.clear();
    // Asked before the write-back, so the answer does not depend on what that leaves in the set.
    const bool any = !m_values.Empty();
    const int restored = m_values.WriteBack();
    if (any) {
        // Dependent values are worked out from the restored ones first, and only then is the
        // record of modifications reset. With nothing noted both steps are skipped.
        BDLExpEvalAllDependencies(0, 0, 0, 0);
        BDLExpResetModStruct();
    }
    return restored;
}

} // namespace talvane::propscreens
