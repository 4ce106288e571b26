// The stand-in's own state shared by its sources: the file names of the next
// read, the model's validity, the modification queue, the error records and
// the reference list; and the one way requests reach the processor.
#pragma once

#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdint>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace parsek {
struct BDLRequestBlock;
}

namespace tamsel {

inline constexpr int kModWords = 7;
inline constexpr int kErrorWords = 35;
inline constexpr int kErrorMessageBytes = 128;
inline constexpr int kReferenceListCapacity = 5000;
inline constexpr std::size_t kExpressionTextBytes = 4096;

using ErrorRecord = std::array<int, kErrorWords>;

struct ModelState
{
    std::string projectDir;
    std::string engineDir;
    std::string inputFile;
    bool valid = false;
    int loads = 0; // runs of the reader so far: the tables' views are made again after each
    int maxDependencies = 0; // expression dependencies a list keeps; 0: tracking off
    std::vector<int> mods{0}; // count, then kModWords per modification
    std::vector<ErrorRecord> errors;
    std::vector<int> referenceList;

    // The host's error callback and the highest class it hears.
    TamselErrorCallback errorCallback = nullptr;
    // Told before every store (TamselSetBeforeStoreCallback).
    TamselBeforeStoreCallback beforeStore = nullptr;
    int maxErrorStatus = 2;
    // The last diagnostic the processor reported (BDLExpGetErrorStruct).
    BDLExpErrorStruct current{};
    bool hasCurrent = false;
    // The callback of the read or import under way, and whether it (or the
    // error callback) asked to stop.
    TamselMessageCallback readCallback = nullptr;
    bool aborted = false;
    // The mirror-polygon name suffixes the host gave (empty: the processor's own).
    std::string mirrorLong, mirrorShort;
    // Every component waits for the next evaluation of dependencies
    // (Tamsel32_TagAllComponentsForReEval).
    bool allTagged = false;
};

ModelState& model();
// Views of the model in force (invalid when none is loaded).
Tables tables();
TablesEditor editor();

// An error record with the keyword, element + 1, component and message.
ErrorRecord makeError(int keyword, int element, int component, std::string_view message);
// Records that a call's work needs a part not built yet (the error records
// then hold that one).
void notAvailable(std::string_view call, std::string_view needs);
// An absolute reference of the command's, or the active one for -1; 0 for none.
int checkedReference(int command, int reference);

// Fills the block's file names for a run on `input` in `folder`, and the
// callbacks through which the processor reports to the model.
// Why the processor cannot take the engine folder, a folder or an input name
// (longer than its words hold), or empty when it can.
std::string fileNamesTooLong(const std::string& folder, const std::string& input);
bool setFileNames(BDLPointerBlock& block, const std::string& folder, const std::string& input);
// Runs a processor export in a folder (include files are named relative to
// it) and goes back to the caller's folder afterwards; -1 when the folder
// cannot be entered.
int runInFolder(const std::string& folder, std::int32_t (*run)());

// ---- Requests to the processor ----
// The processor's pointer block while a model is loaded; null otherwise.
BDLPointerBlock* loadedBlock();
// The request block the pointer block holds; null when either is missing.
parsek::BDLRequestBlock* requestBlockOf(BDLPointerBlock* block);
// The outcome of an export run for a request: its result (the abort-level
// diagnostics it raised, -1 when it could not start) and the processor's
// notes of work it did not do, from what it added to the project's listing.
struct RequestOutcome
{
    int result = -1;
    std::vector<std::string> notes;
    bool clean() const { return result == 0 && notes.empty(); }
};
// One request of the component server (QV_Parsek) on the project's files,
// with the request area filled from the arguments.
RequestOutcome serveRequest(int mode, int selector, int command, int component, std::string_view name = {});
// The expression engine's request that the request block holds
// (BDLEXPGLOBAL), on the project's files.
RequestOutcome expressionRequest();
// Adds an error record for every way the outcome is not clean, each message
// starting with the call's name.
void recordOutcome(std::string_view call, const RequestOutcome& outcome);
// Appends the request block's error records to the model's.
void takeRequestErrors();
// Empties the request block's error records before a request that does not.
void clearRequestErrors();
// The processor's change log emptied: the changes it held are dealt with.
void clearChangeLog();
// A change of a command as a whole (a component deleted) in the processor's
// change log, so that what depends on the command is evaluated again.
void logCommandChange(int command, int keyword, int status, int flag);
// The mirror-polygon name suffixes the host gave, to the processor (nothing
// when it gave none).
void sendMirrorSuffixes();
// Dependency tracking for the model just read: on with the lists of every
// expression rebuilt when a read asked for dependencies, off otherwise.
void startDependencyTracking();

} // namespace tamsel
