// Changes to the model: stores through the processor's set-value request,
// creation, copies and library entries, the modification queue and the error
// records.
#include "platform/tamsel32/Tamsel32.h"

#include "bdl/BDLKeys.h"
#include "parsek/Parsek32.h"
#include "parsek/ParsekProtocol.h"
#include "platform/tamsel32/TamselState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsel {

// A record is three integer words followed by a fixed-width message. The message is padded with
// blanks and has no terminating null, so readers must go by kErrorMessageBytes. Longer messages
// are cut at that length without notice.
ErrorRecord makeError(int keyword, int element, int component, std::string_view message)
{
    ErrorRecord r{};
    r[0] = keyword;
    r[1] = element;
    r[2] = component;
    char text[kErrorMessageBytes];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, message.data(), std::min<std::size_t>(message.size(), sizeof text));
    std::memcpy(r.data() + 3, text, sizeof text);
    return r;
}

// Assigns the list instead of adding to it, so records left by an earlier call are lost and this
// one message stands alone.
void notAvailable(std::string_view call, std::string_view needs)
{
    model().errors = {makeError(0, 0, 0, std::string(call) + ": " + std::string(needs) + " not available yet")};
}

} // namespace tamsel

namespace {

using tamsel::loadedBlock;
using tamsel::model;
using tamsel::requestBlockOf;
using tamsel::tables;

// The processor's expression error record and the ErrorRecord built here must have the same size,
// counted in 4-byte words. A change to either layout stops the build here.
static_assert(sizeof(parsek::ExprErrorRecord) == tamsel::kErrorWords * 4);

// Strips blanks only, not tabs, and reads a null pointer as an empty name. For a string of blanks
// the first erase already removes everything, and the second then works from npos + 1, which is 0,
// on an empty string.
std::string trimmedName(const char* name)
{
    std::string s = name ? name : "";
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Every creation goes through this one function: the processor's find or
// create by name (server mode 5) after the checks a new component must pass.
int createComponent(int command, int parentReference, const char* name)
{
    auto& m = model();
    m.errors.clear();
    const auto fail = [&](std::string_view why) {
        m.errors.push_back(tamsel::makeError(0, 0, 0, why));
        return 0;
    };
    BDLPointerBlock* block = loadedBlock();
    if (!block)
        return fail("No model is loaded.");
    // The kind is looked up through the storage command. It stays 0 for an invalid command, so the
    // tables are not indexed before the range check below. From here on kind 0 means a command
    // whose components carry no name: the name checks are skipped and the reference is found
    // another way.
    const int kind = tables().validCommand(command) ? tables().command(tables().storageCommand(command)).kindCode() : 0;
    if (command < 1 || command > block->words[parsek::kBlockCommandCountWord])
        return fail("No such command.");
    if (BDLExpCanCreateAnother(command) <= 0)
        return fail("No more components of this command can be created.");
    // A parent reference of 0 means that no parent was given and passes. Any other value must
    // belong to some command.
    if (parentReference != 0 && tables().commandOfReference(parentReference) <= 0)
        return fail("The parent component does not exist.");
    const std::string text = trimmedName(name);
    if (kind != 0) {
        if (text.empty())
            return fail("A component of this command needs a name.");
        if (text.size() > 4 * parsek::kNameWords)
            return fail("The name is longer than 32 characters.");
        // The server would find a component of that name and give it back:
        // a new one never takes a name in use.
        if (BDLExpIsDuplicateUName(text.c_str(), -1) != 0)
            return fail("The name " + text + " is already in use.");
    }
    // Counted before the request because find-or-create also succeeds when it merely finds
    // something. A named component counts as created only if the count rises by exactly one, say
    // from 4 to 5; if it is still 4, the call fails.
    const int before = BDLExpGetCommandNumOccurences(command);
    const bool served =
        tamsel::serveRequest(static_cast<int>(parsek::ServerMode::FindOrCreate), 0, command, parentReference, text)
            .result == 0;
    // For a named component the server leaves the reference in a word of the block. For kind 0 it
    // is taken from the command's own entry in the tables, and the count is not compared.
    const int created = kind != 0 ? block->words[parsek::kServerComponentWord] : tables().reference(command, 0);
    if (!served || created <= 0 || (kind != 0 && BDLExpGetCommandNumOccurences(command) != before + 1))
        return fail("The processor could not create the component (see Parsek.out in the project folder).");
    return created;
}

// Runs the set-value request for one value; the request's result (0 refused,
// 2 or 3 stored) and its error records in the stand-in's list.
int setValue(int command, int keyword, const void* value, int reference, int element, int status, int textLength)
{
    auto& m = model();
    m.errors.clear();
    parsek::BDLRequestBlock* request = requestBlockOf(loadedBlock());
    if (!request || !value) {
        m.errors.push_back(tamsel::makeError(keyword, element + 1, reference, "No model is loaded."));
        return 0;
    }
    auto& rb = *request;
    const auto key = tables().keyword(keyword);
    // Value type 4 marks a keyword that holds text. An invalid keyword counts as not text, so its
    // value would go out as one raw word.
    const bool text = key.valid() && key.valueType() == 4;
    rb.requestCode = static_cast<std::int32_t>(parsek::Request::SetValue);
    rb.arg1 = command;
    rb.arg2 = keyword;
    rb.arg3 = element;
    rb.arg4 = reference;
    // An expression's text (its length given) is compiled by the processor.
    const int expression =
        textLength > 0 ? static_cast<int>(strnlen(static_cast<const char*>(value), std::size_t(textLength))) : 0;
    // One byte is kept back so that the text in exprText still ends in a null after the buffer is
    // cleared and filled.
    rb.arg5 = std::min<int>(expression, sizeof rb.exprText - 1);
    rb.arg6 = status;
    rb.arg7 = text || expression > 0 ? 0 : 1; // one raw word, or a text
    rb.arg8 = 1; // checked before it is stored
    rb.arg9 = 0;
    rb.result = 1;
    std::memset(rb.exprText, 0, sizeof rb.exprText);
    // An expression takes precedence over the keyword's own type, so a text keyword given a
    // positive textLength is sent with its length in arg5. Ordinary text is copied up to its null,
    // and anything else as exactly four bytes, whether integer or float.
    if (expression > 0)
        std::memcpy(rb.exprText, value, std::size_t(rb.arg5));
    else if (text)
        std::memcpy(rb.exprText, value, strnlen(static_cast<const char*>(value), sizeof rb.exprText - 1));
    else
        std::memcpy(rb.exprText, value, 4);
    // There are two levels of failure. A negative outcome means that the request itself broke down
    // and is recorded under the call's name; otherwise rb.result tells whether the value was
    // accepted. The request's error records are taken over before either is looked at, so they are
    // kept in both cases.
    const tamsel::RequestOutcome outcome = tamsel::expressionRequest();
    tamsel::takeRequestErrors();
    if (outcome.result < 0) {
        tamsel::recordOutcome("TamselSetData", outcome);
        return 0;
    }
    return rb.result;
}

// A component's new name (the name pseudo-keyword 0): 1 to 32 characters,
// no other component's or predefined symbol's name and no command's, written
// into its name symbol's row. The processor's name index is rebuilt at its
// next call, as after every change from outside.
int renameComponent(int command, int ref, const char* name)
{
    auto& m = model();
    m.errors.clear();
    const auto fail = [&](std::string_view why) {
        m.errors.push_back(tamsel::makeError(0, 1, ref, why));
        return 0;
    };
    const auto comp = tables().component(ref);
    const int symbol = comp.valid() ? comp.nameSymbol() : 0;
    if (symbol <= 0)
        return fail("The component has no name to change.");
    const std::string text = trimmedName(name);
    if (text.empty())
        return fail("A component of this command needs a name.");
    if (text.size() > 4 * parsek::kNameWords)
        return fail("The name is longer than 32 characters.");
    // An unchanged name is a success and ends here. This must come before the duplicate check,
    // which could otherwise refuse the component its own name. The callback is not called, since
    // nothing is written.
    if (text == tables().symbolName(symbol))
        return 1;
    if (BDLExpIsDuplicateUName(text.c_str(), -1) != 0)
        return fail("The name " + text + " is already in use.");
    if (BDLExpIsCommandName(text.c_str()) > 0)
        return fail("The name " + text + " is the name of a command.");
    const auto row = tamsel::editor().symbol(symbol);
    if (!row.valid())
        return fail("The component has no name to change.");
    // Called after the last check and before the first write, so the callback still finds the old
    // name and does not hear of a rename that was refused.
    if (m.beforeStore)
        m.beforeStore(command, 0, 0, ref);
    std::string padded = text;
    // The name is widened with blanks to the full row, so a shorter name leaves no letters of the
    // old one behind.
    padded.resize(row.name().size() * 4, ' ');
    for (std::size_t i = 0; i < row.name().size(); ++i) {
        std::uint32_t w = 0;
        // Four characters go into a word with the first in the lowest byte: "ABCD" becomes
        // 0x44434241. The cast through unsigned char keeps characters above 127 from spreading
        // their sign into the other bytes.
        for (std::size_t b = 0; b < 4; ++b)
            w |= static_cast<std::uint32_t>(static_cast<unsigned char>(padded[4 * i + b])) << (8 * b);
        row.name()[i] = static_cast<tamsel::Word>(w);
    }
    return 1;
}

std::string commandName(int command) { return tamsel::unpackName(tables().command(command).name()); }

// A component's new parent (the parent pseudo-keyword 9998), given as the
// parent's name symbol: a component of a command whose children this
// command's components may be (a door never goes under an interior wall).
// The component keeps its place among its command's components; the input
// is written grouped by parent.
int reparentComponent(int command, int ref, int symbol)
{
    auto& m = model();
    m.errors.clear();
    const auto fail = [&](std::string_view why) {
        m.errors.push_back(tamsel::makeError(kTamselParentKeyword, 1, ref, why));
        return 0;
    };
    const auto t = tables();
    const auto cmd = t.command(command);
    if (!cmd.valid() || cmd.parentLink() == 0)
        return fail("A component of this command has no parent.");
    const auto sym = t.symbol(symbol);
    int parent = 0;
    // A name symbol does not say which command its component belongs to, so each command that may
    // be a parent is tried: its own link must equal this command's parent link and its kind must
    // equal the symbol's. Aliases and the command itself are passed over. The search stops at the
    // first command that knows the symbol. An invalid symbol never enters the loop, leaves parent
    // at 0 and is refused below.
    for (int c = 1; c <= t.commandCount() && parent == 0 && sym.valid() && sym.kindCode() > 0; ++c) {
        const auto candidate = t.command(c);
        if (c == command || candidate.aliasOf() != 0 || candidate.ownLink() != cmd.parentLink() ||
            candidate.kindCode() != sym.kindCode() ||
            (commandName(command) == "DOOR" && commandName(c) == "INTERIOR-WALL"))
            continue;
        parent = BDLExpGetRefFromComAndSym(c, symbol);
    }
    if (parent <= 0)
        return fail("The new parent is not a component this component can belong to.");
    auto row = tamsel::editor().component(ref);
    if (!row.valid())
        return fail("No such component.");
    // The stored parent may carry a negative sign, so only its size is compared. If it matches,
    // the row is left as it is, sign included; a real change below stores the positive reference.
    if (std::abs(static_cast<int>(row.parent())) == parent)
        return 1;
    if (m.beforeStore)
        m.beforeStore(command, kTamselParentKeyword, 0, ref);
    row.parent() = parent;
    return 1;
}

} // namespace

extern "C" {

// Sorts a store into one of four paths: parameter value, name, parent or ordinary keyword. Each
// returns 1 when stored and 0 when refused, with the reason in the error list. The last three add
// to the modification queue, and only after the store has succeeded.
int TamselSetData(int command, int keyword, const void* value, int reference, int, int, int element, int status, int,
    int, int textLength, int, int, int, int)
{
    // For a parameter the reference is a row number in the parameter table, not a component, so
    // this path must leave before the reference is checked.
    if (command == kTamselParameterCommand && keyword == kTamselParameterValueKeyword)
        return TamselSetParameterValue(reference, static_cast<const char*>(value));
    const int ref = tamsel::checkedReference(command, reference);
    // The name and parent pseudo-keywords branch off before the test that the keyword belongs to
    // the command. Both are queued with element 0.
    if (ref > 0 && keyword == kTamselNameKeyword && value) {
        if (renameComponent(command, ref, static_cast<const char*>(value)) == 0)
            return 0;
        BDLExpAddBDLMod(ref, keyword, command, 0, status, 0, 1);
        return 1;
    }
    if (ref > 0 && keyword == kTamselParentKeyword && value) {
        // The value is the name symbol of the new parent, not its reference. Copying the bytes
        // avoids any demand on the pointer's alignment.
        int symbol = 0;
        std::memcpy(&symbol, value, sizeof symbol);
        if (reparentComponent(command, ref, symbol) == 0)
            return 0;
        BDLExpAddBDLMod(ref, keyword, command, 0, status, 0, 1);
        return 1;
    }
    if (ref <= 0 || tables().commandOfKeyword(keyword) != command) {
        model().errors = {tamsel::makeError(keyword, element + 1, ref, "No such component or keyword.")};
        return 0;
    }
    // Unlike in a rename or a change of parent, the callback runs here before the processor has
    // judged the value, so it may be called for a store that is then refused.
    if (model().beforeStore)
        model().beforeStore(command, keyword, element, ref);
    if (setValue(command, keyword, value, ref, element, status, textLength) == 0)
        return 0;
    // A value stored here is the component's own from now on, no longer the
    // copy of a referenced component's.
    if (const int sc = tables().storageCommand(command);
        sc == bdl::Cmd::SPACE || sc == bdl::Cmd::SYSTEM || sc == bdl::Cmd::ZONE)
        if (tamsel::Word* word = tamsel::editor().word(tables().statusPosition(command, keyword, ref, element)))
            *word &= ~tamsel::kSuppliedByReference;
    BDLExpAddBDLMod(ref, keyword, command, element, status, 0, 1);
    return 1;
}

// There is one callback at a time: a new one replaces the old, and null turns the calls off.
void TamselSetBeforeStoreCallback(TamselBeforeStoreCallback callback) { model().beforeStore = callback; }

int TamselCreateObject(int command, int parentReference, const char* name)
{
    return createComponent(command, parentReference, name);
}

// Copies every keyword value of the source into the target through the
// processor's copy request (expressions are duplicated, not shared). 0 when
// done; otherwise the request's failure kind (1-7), or 1 when nothing could be
// asked.
int BDLExpCopyComponent(int command, int source, int target)
{
    auto& m = model();
    m.errors.clear();
    BDLPointerBlock* block = loadedBlock();
    // Without a model both references become 0, so the single test below covers a missing model, a
    // bad source and a bad target.
    const int from = block ? tamsel::checkedReference(command, source) : 0;
    const int to = block ? tamsel::checkedReference(command, target) : 0;
    parsek::BDLRequestBlock* request = requestBlockOf(block);
    if (from <= 0 || to <= 0 || !request) {
        m.errors.push_back(tamsel::makeError(0, 0, to, "No such component to copy from or to."));
        return 1;
    }
    auto& rb = *request;
    parsek::CopyArgs{command, from, to}.writeTo(rb);
    // The result starts as a failure and is set back to one if the request breaks down, so 0 can
    // be returned only when the request went through and left 0 there.
    rb.result = 1;
    if (tamsel::expressionRequest().result < 0)
        rb.result = 1;
    if (rb.result != 0)
        m.errors.push_back(tamsel::makeError(
            0, 0, to, "The processor could not copy the component (failure " + std::to_string(rb.result) + ")."));
    return rb.result;
}

// Library entries count from 1. The server reports success as 0, while this function returns 1 for
// success and 0 for failure.
int TamselLoadLibraryEntry(int command, int reference, int entry)
{
    auto& m = model();
    m.errors.clear();
    BDLPointerBlock* block = loadedBlock();
    const int ref = block ? tamsel::checkedReference(command, reference) : 0;
    if (ref <= 0 || entry < 1) {
        m.errors.push_back(tamsel::makeError(0, 0, ref, "No such component or library entry."));
        return 0;
    }
    if (tamsel::serveRequest(static_cast<int>(parsek::ServerMode::LibraryFill), entry, command, ref).result != 0) {
        m.errors.push_back(tamsel::makeError(
            0, 0, ref, "The library entry could not be loaded (see Parsek.out in the project folder)."));
        return 0;
    }
    return 1;
}

int TamselInitLibFileIfNew(const char*)
{
    // The processor reads the user library named at the read; no other file
    // can be registered.
    return 0;
}

// The queue is one flat array: word 0 holds the number of records, and the records follow,
// kModWords words each. The array must therefore never be empty, since the count is read without a
// test.
void BDLExpAddBDLMod(int reference, int keyword, int command, int element, int status, int selector, int flag)
{
    // A change of a single value is in the processor's log already (its
    // set-value request put it there); a change of the command is not.
    if (reference == 0 && command > 0)
        tamsel::logCommandChange(command, keyword, status, flag);
    auto& mods = model().mods;
    const int record[tamsel::kModWords] = {selector, command, keyword, element, reference, status, flag};
    for (int i = 0; i < mods[0]; ++i) {
        int* r = mods.data() + 1 + i * tamsel::kModWords;
        // Command, keyword, element and reference identify a change. Setting the same value twice
        // keeps one record in its first position, with the selector, status and flag of the later
        // call.
        if (r[1] == command && r[2] == keyword && r[3] == element && r[4] == reference) {
            std::copy(std::begin(record), std::end(record), r);
            return;
        }
    }
    // Growing the array may move it, so a pointer obtained earlier from BDLExpGetBDLMods must not
    // be used after a change is added.
    mods.insert(mods.end(), std::begin(record), std::end(record));
    ++mods[0];
}

// Returns null for an empty queue, not a pointer to a zero count. Otherwise the first word is the
// count, and the array still belongs to the model.
const int* BDLExpGetBDLMods() { return model().mods[0] > 0 ? model().mods.data() : nullptr; }

// Leaves a single word of 0, the empty queue with its count still in place.
void BDLExpResetModStruct() { model().mods.assign(1, 0); }

int BDLExpGetNumBDLMods()
{
    const int* mods = BDLExpGetBDLMods();
    return mods ? mods[0] : 0;
}

int BDLExpInstallValues(const int*) { return 1; }

int BDLExpGetNumBDLErrors() { return static_cast<int>(model().errors.size()); }

// The index counts from 0, and one outside the list gives null. The pointer leads into the model's
// own list, so it holds only until the list is next changed or cleared.
const int* BDLExpGetBDLErrorStruct(int i)
{
    const auto& errors = model().errors;
    return i >= 0 && i < static_cast<int>(errors.size()) ? errors[i].data() : nullptr;
}

void BDLExpClearBDLErrors() { model().errors.clear(); }

} // extern "C"

namespace {

// The components tagged for evaluation since the last evaluation of them.
std::vector<std::pair<int, int>>& taggedComponents()
{
    static std::vector<std::pair<int, int>> tagged;
    return tagged;
}

} // namespace

// Returns 1 if the component is tagged, whether now or by an earlier call, and 0 if it does not
// exist or no model is loaded. A component is held once however often it is tagged, so it is
// evaluated once per round.
int BDLExpTagCompForReEval(int command, int reference, int)
{
    const int ref = loadedBlock() ? tamsel::checkedReference(command, reference) : 0;
    if (ref <= 0)
        return 0;
    auto& tagged = taggedComponents();
    if (std::find(tagged.begin(), tagged.end(), std::pair{command, ref}) == tagged.end())
        tagged.emplace_back(command, ref);
    return 1;
}

// Evaluates the tagged components one by one and then all dependencies, the latter even when
// nothing was tagged. Returns how many tagged components were evaluated, or -1 at the first
// failure.
int BDLExpEvalTaggedDependencies(int, int)
{
    // The list is emptied before the work starts, so a tag set during evaluation waits for the
    // next round and does not disturb this loop. After a failure the remaining tags are gone. The
    // explicit clear is needed because a moved-from vector has no guaranteed content.
    auto tagged = std::move(taggedComponents());
    taggedComponents().clear();
    int evaluated = 0;
    for (const auto& [command, ref] : tagged) {
        // A tagged component deleted since is passed over.
        if (tamsel::checkedReference(command, ref) != ref)
            continue;
        if (BDLExpEvaluateEntireCommand(command, ref, 0, 0, 1, 0) < 0)
            return -1;
        ++evaluated;
    }
    if (BDLExpEvalAllDependencies(0, 0, 0, 0) < 0)
        return -1;
    return evaluated;
}

// ---- Parameters ----

namespace {

// Words 0 to 7 of a row hold the name, word 8 is 1 for a numeric parameter and 0 for a symbol, and
// the value starts at word 9. A number fills word 9 alone, a symbol words 9 to 16, which makes 8 +
// 1 + 8 = 17.
constexpr int kParameterRowWords = 17;
constexpr int kParameterNameWords = 8;

// Fills exactly count words, with blanks after the text and anything beyond 4 * count characters
// dropped. "HEAT5" in two words gives 0x54414548 and 0x20202035.
void packText(std::int32_t* words, int count, std::string_view text)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t w = 0;
        for (int b = 0; b < 4; ++b) {
            const std::size_t at = static_cast<std::size_t>(4 * i + b);
            const unsigned char ch = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
            w |= static_cast<std::uint32_t>(ch) << (8 * b);
        }
        words[i] = static_cast<std::int32_t>(w);
    }
}

// Strips tabs as well as blanks. The early return matters: substr with a start of npos would throw
// for a text made up of blanks.
std::string trimmedText(const char* text)
{
    std::string s = text ? text : "";
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

// Returns the row counted from 1, so 0 can mean not found, no model or an empty name. The
// comparison is exact, including upper and lower case.
int BDLExpParameterNameToIndex(const char* name)
{
    const BDLPointerBlock* block = loadedBlock();
    const std::string wanted = trimmedText(name);
    if (!block || !block->paramTable || wanted.empty())
        return 0;
    const std::int32_t* table = block->paramTable;
    // Word 0 of the table is the number of rows in use, word 1 the number there is room for, and
    // the rows start at word 2; row index 1 thus begins at word 19. The clamp keeps a count
    // outside that range from leading the loop past the table.
    for (int i = 0; i < std::clamp(table[0], 0, table[1]); ++i) {
        const std::int32_t* row = table + 2 + static_cast<std::size_t>(i) * kParameterRowWords;
        if (tamsel::unpackName(std::span<const std::int32_t>(row, kParameterNameWords)) == wanted)
            return i + 1;
    }
    return 0;
}

// Returns the new parameter's row counted from 1, or 0 with an error record. The row is put
// together in a local buffer and copied only after the last check, so a refused call leaves the
// table unchanged.
int TamselCreateParameter(const char* name, int numeric, const char* valueText)
{
    auto& m = model();
    m.errors.clear();
    BDLPointerBlock* block = loadedBlock();
    const std::string text = trimmedText(name);
    const std::string value = trimmedText(valueText);
    auto refuse = [&](const std::string& why) {
        m.errors.push_back(tamsel::makeError(0, 0, 0, why));
        return 0;
    };
    if (!block || !block->paramTable)
        return refuse("No model is loaded.");
    if (text.empty() || text.size() > 4 * kParameterNameWords)
        return refuse("A parameter name has 1 to 32 characters.");
    if (BDLExpParameterNameToIndex(text.c_str()) > 0)
        return refuse("A parameter of this name exists.");
    std::int32_t* table = block->paramTable;
    if (table[0] < 0 || table[0] >= table[1])
        return refuse("The parameter table is full.");
    std::int32_t* row = table + 2 + static_cast<std::size_t>(table[0]) * kParameterRowWords;
    std::int32_t words[kParameterRowWords] = {};
    packText(words, kParameterNameWords, text);
    if (numeric) {
        char* end = nullptr;
        const float number = std::strtof(value.c_str(), &end);
        // The whole text must be a number: for "12.5 ft" strtof stops after four characters and
        // the value is refused. The empty text needs its own test, because there the end pointer
        // equals the end of the string.
        if (value.empty() || end != value.c_str() + value.size())
            return refuse("The parameter's value is not a number.");
        words[8] = 1;
        std::memcpy(&words[9], &number, sizeof number);
    } else {
        if (value.empty() || value.size() > 4 * kParameterNameWords)
            return refuse("A parameter's symbol has 1 to 32 characters.");
        words[8] = 0;
        packText(words + 9, kParameterNameWords, value);
    }
    std::copy(std::begin(words), std::end(words), row);
    // The count goes up only once the row is filled. With three parameters present, the new row
    // starts at word 2 + 3 * 17 = 53 and the call returns 4.
    return ++table[0];
}

int TamselGetNumParameters()
{
    const BDLPointerBlock* block = loadedBlock();
    if (!block || !block->paramTable)
        return 0;
    return std::clamp(block->paramTable[0], 0, block->paramTable[1]);
}

// The text lives in a buffer of the calling thread and is overwritten by that thread's next call,
// so callers must copy it to keep it. A row out of range gives an empty string, not null.
const char* TamselGetParameterName(int row)
{
    static thread_local std::string name;
    name.clear();
    const BDLPointerBlock* block = loadedBlock();
    // The row test also guards the block: without a model or table the number of parameters is 0,
    // no row passes, and the block is not touched.
    if (row >= 1 && row <= TamselGetNumParameters()) {
        const std::int32_t* words = block->paramTable + 2 + static_cast<std::size_t>(row - 1) * kParameterRowWords;
        name = tamsel::unpackName(std::span<const std::int32_t>(words, kParameterNameWords));
    }
    return name.c_str();
}

// The row decides how the text is read: a numeric parameter stays numeric and a symbol stays a
// symbol. A refused value leaves the old one in place.
int TamselSetParameterValue(int row, const char* valueText)
{
    auto& m = model();
    m.errors.clear();
    auto refuse = [&](const std::string& why) {
        m.errors.push_back(tamsel::makeError(0, 0, 0, why));
        return 0;
    };
    if (row < 1 || row > TamselGetNumParameters())
        return refuse("No such parameter.");
    std::int32_t* words = loadedBlock()->paramTable + 2 + static_cast<std::size_t>(row - 1) * kParameterRowWords;
    const std::string value = trimmedText(valueText);
    if (words[8] == 1) {
        char* end = nullptr;
        const float number = std::strtof(value.c_str(), &end);
        if (value.empty() || end != value.c_str() + value.size())
            return refuse("The value of the numeric parameter " + std::string(TamselGetParameterName(row)) +
                " is not a number: " + value);
        std::memcpy(&words[9], &number, sizeof number);
        return 1;
    }
    if (value.empty() || value.size() > 4 * kParameterNameWords)
        return refuse("A parameter's symbol has 1 to 32 characters.");
    // All eight value words are rewritten, so a shorter symbol leaves nothing of a longer one
    // behind.
    packText(words + 9, kParameterNameWords, value);
    return 1;
}
