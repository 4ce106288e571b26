// Tamsel32 stand-in, the component model: it runs Parsek32's reader on a
// project's input file, answers reads of the model from the processor's
// tables, stores values through the expression engine's set-value request
// and keeps the queue of modifications the program has made since it last
// processed them. Components are named by command index and absolute
// reference (the component's row, from TamselGetReferenceIndex); a reference
// of -1 is the command's active one.
//
// A call whose work the processor does not do (it could not start, found
// errors, or noted on its listing that a step is not built) returns the
// failure its callers expect and adds error records saying so
// (BDLExpGetNumBDLErrors / BDLExpGetBDLErrorStruct), where the program shows
// the model's errors.
#pragma once

#include <cstdint>

#define TAMSEL32_API __attribute__((visibility("default")))

extern "C" {

// Message callback of a read or an import: (type, line, value1, value2); a
// nonzero return aborts the read. Types, in the order they come:
//   1 initialising: the read starts (line, values 0);
//   2 one component processed: line = its input line, value1 = its command,
//     value2 = the symbol index of its name (0 when unnamed);
//   4 an error, 5 a warning: line = the input line (1,000,000 or more for
//     what is found after the input's end), value1 = the command, value2 =
//     the symbol of the component's name; the text is the current error
//     record (BDLExpGetErrorStruct) during the call. Tamsel32 sends these
//     itself only while no error callback is installed
//     (BDLExpSetErrorStructInfo); an installed error callback gets each
//     error and warning instead and passes on to the read window what it
//     wants shown (severity + 3), so that nothing is counted twice;
//   3 final processing: the processor's checks after the last component.
// A read that cannot start reports why as one error on line 0 (type 4, or
// the error callback's severity 1) and nothing else; the error records say
// why too.
using TamselMessageCallback = int (*)(int, int, int, int);

inline constexpr int kTamselMessageInit = 1;
inline constexpr int kTamselMessageComponent = 2;
inline constexpr int kTamselMessageFinal = 3;
inline constexpr int kTamselMessageError = 4;
inline constexpr int kTamselMessageWarning = 5;

// The result of a read or an import that the callback (or the error
// callback) aborted: never a count of errors, so never a clean result.
inline constexpr int kTamselReadAborted = -2;

// ---- Model life ----
// Remembers the project folder, the engine folder (keyword table file) and
// the input file name for the next read.
TAMSEL32_API void TamselInitFileDirInfo(const char* projectDir, const char* engineDir, const char* inputFile, int flag);
// Reads the input file and replaces the model: the number of errors, or -1
// when the read could not start (no file names, missing file or keyword
// tables); a read that cannot start leaves the model in force as it was.
// A read the callback aborts returns kTamselReadAborted: when it aborts at
// the initialising message the model in force is kept as it was; later, what
// was read up to the abort is not used as the input and no model is loaded
// (BDLDataValid 0). The error records say where it stopped.
// After a read the libraries that read the tables are started when the host
// has loaded them: Modax32 (Modax_SetBlockSource, Modax32_Init,
// Modax32_LoadSymbolData) and Kitbin32 (Kitbin32_Init), with the engine folder.
// With maxExpDependencies above 0 every value given by an expression keeps a
// list of up to that many values it read, for BDLExpEvalAllDependencies.
TAMSEL32_API int ReadParsekInputFile(
    int unitsType, int noFile, int maxExpDependencies, int readerOption, int flag, TamselMessageCallback callback);
// Reads the components of another input file (a path, or a name in the
// project folder) into the model in force: the number of errors, -1 when it
// could not start (no model, missing file), kTamselReadAborted when the
// callback aborted it (at the initialising message nothing is imported;
// later the components imported before the abort stay in the model).
// Later requests work on the project's files again.
TAMSEL32_API int ImportParsekInputFile(const char* file, int flag, TamselMessageCallback callback);
// Nonzero when a model is loaded.
TAMSEL32_API int BDLDataValid();
TAMSEL32_API int BDLExpGetInputUnitsType();
TAMSEL32_API int BDLExpGetOutputUnitsType();

// ---- Commands and references ----
// The absolute reference of a command's component: reference >= 0 is its
// position among the command's components, -1 the active one; <= 0 for none.
TAMSEL32_API int TamselGetReferenceIndex(int command, int reference, int selector);
TAMSEL32_API int GetActiveBDLReference(int command);
// Makes a component its command's active one; 0 when the reference names none.
TAMSEL32_API int SetActiveBDLReference(int reference, int selector);
// After a deletion of (command, reference): the active component follows the
// renumbering; the deleted one's place goes to the one before it.
TAMSEL32_API void ResetActiveBDLReferenceFollowingDeletion(int command, int reference);
// The number of components of a command, its first absolute reference, its
// capacity and whether another component fits (> 0).
TAMSEL32_API int BDLExpGetCommandNumOccurences(int command);
TAMSEL32_API int BDLExpGetFirstCommandReference(int command);
TAMSEL32_API int BDLExpGetCommandMaxOccurences(int command);
TAMSEL32_API int BDLExpCanCreateAnother(int command);
// The command whose components an absolute reference belongs to (0 for none).
TAMSEL32_API int BDLExpGetCommandFromReference(int reference);
TAMSEL32_API int BDLComRefToSymbolIndex(int command, int reference, int a, int b, int c, int d);
// The reference of the component of a command named by a symbol (0 for none).
TAMSEL32_API int BDLExpGetRefFromComAndSym(int command, int symbol);
// The symbol type (kind code) of a command's components, and the command of a
// symbol type (0 for none).
TAMSEL32_API int BDLExpGetSymbolTypeOfCommand(int command);
TAMSEL32_API int BDLExpGetCommandFromSymbolType(int symbolType);
// The symbol of a component's name (absolute reference, -1 not allowed); 0
// for none.
TAMSEL32_API int BDLExpGetSymbolIndexOfReference(int reference);
// The symbol type (kind code) of a symbol; 0 for none.
TAMSEL32_API int BDLExpSymbolIndexToType(int symbol);
// The TYPE ordinal (1-based) of the component, 0 without a TYPE.
TAMSEL32_API int TamselGetComponentType(int command, int reference, int a, int b);
// The component type (TYPE ordinal + 1) whose keyword set holds the keyword;
// 0 for a command without TYPE or a keyword outside its sets.
TAMSEL32_API int TamselGetComponentTypeFromKeywordIndex(int command, int keyword, int flag);
// The "created with undefined required data" mark of a component (0-3).
TAMSEL32_API int GetBDLRefErrorFlag(int reference);
TAMSEL32_API int BDLRefErrorFlagReset(int reference, int flag);

// The reference list: a scratch list of references the program fills.
TAMSEL32_API void Tamsel_ClearReferenceList();
// The position of the added reference; negative when the list is full.
TAMSEL32_API int Tamsel_AddToReferenceList(int reference);
// Reference i of the list, 0 outside it.
TAMSEL32_API int Tamsel_GetReferenceInList(int i);
TAMSEL32_API int Tamsel_GetReferenceListCount();

// ---- Symbols ----
// The name of a symbol (empty for none); the text stays until the next call.
TAMSEL32_API const char* BDLExpSymbolIndexToName(int symbol);
// The ordinal of the component a symbol names (<= 0: no such component).
TAMSEL32_API int BDLExpSymbolIndexToValue(int symbol);
// The symbol of a name (trailing blanks ignored) of a symbol type, -1 any type; 0 none.
TAMSEL32_API int BDLExpSymbolNameToIndex(const char* name, int symbolType, int flag);
// > 0 when a component already has the name, < 0 when it is a predefined
// symbol of the keyword tables, 0 when the name is free.
TAMSEL32_API int BDLExpIsDuplicateUName(const char* name, int flag);
// The command (> 0) whose keyword-table name the text is (case and
// trailing blanks ignored); 0 when it names no command.
TAMSEL32_API int BDLExpIsCommandName(const char* name);
// The keyword-table name of a command (such as "SPACE"); empty for none. The
// text stays until the next call.
TAMSEL32_API const char* TamselGetCommandName(int command);
// Takes the negative index a predefined symbol is known by (as
// BDLExpIsDuplicateUName gives it) and returns its symbol index, under which
// the project uses it; 0 when the index names no predefined symbol.
TAMSEL32_API int BDLExpNegatePreDefinedSymbolTableIndex(int negativeIndex);

// ---- Keywords ----
TAMSEL32_API int BDLExpGetFirstKeyword(int command);
TAMSEL32_API int BDLExpGetCommandFromKeyword(int keyword);
// A command whose keyword rows repeat per TYPE holds one keyword set per
// TYPE, each with the same keywords in the same order. Translates a keyword
// of any of its sets into the same keyword of the set of the component's
// TYPE (reference: absolute, -1 the active one). The keyword comes back as
// given for a command with one keyword set, a keyword of another command, or
// a reference that names no component of the command.
TAMSEL32_API int BDLExpGetCommandTypeOffsetKeywordIndex(int command, int keyword, int reference);
TAMSEL32_API float BDLExpGetKeywordMinValue(int keyword);
TAMSEL32_API float BDLExpGetKeywordMaxValue(int keyword);
// Nonzero when a symbolic keyword's components may come from a library: a
// name the input does not define is looked up among the library entries.
TAMSEL32_API int BDLExpCanLoadFromLibrary(int keyword);

// Marker kind of a value: 1 required (-99999), 2 not applicable, 3 no
// default, 4 computed by the simulation; 0 for an ordinary value.
TAMSEL32_API int IsBDLReservedValue(float value);
// Nonzero for symbolic keyword types whose values are always symbols.
TAMSEL32_API int BDLExpKeyTypeNonAltSymbolic(int type);
// The TYPE values (code-word symbols) a reference keyword accepts, up to
// three into values; their number (0: any TYPE).
TAMSEL32_API int BDLGetSubtypeValues(int keyword, int* values);
// mode 0: an array's or list's defined elements, else its size; position
// nonzero: the position of a list's value word.
TAMSEL32_API int BDLArrayOrListMaxOrNumDefined(
    int command, int keyword, int reference, int mode, int d, int b, int position);
// Nonzero when one more element fits into a list keyword's block as it is
// (absolute reference, -1 the active one): it has a block, fewer elements in
// use than allocated and fewer than the keyword's largest count. 0 otherwise
// (the block must be moved to a larger place first, or the list is full).
TAMSEL32_API int BDLOKToAddListElement(int command, int keyword, int reference);
// 1: the component model is this build's stand-in (no engine version).
TAMSEL32_API int Tamsel32_GetZEF2Version();
// Every command's active component becomes its last one.
TAMSEL32_API void Tamsel32_InitializeActiveRefs();

// ---- Values ----
// Reads keyword `keyword` (global index), element (-1 = the whole keyword,
// read as element 0) of a component into buffer (one 32-bit word: a float, a
// symbol index or four characters of a text); returns the data status, 0
// when nothing was read.
TAMSEL32_API int TamselRetrieveData(int command, int keyword, void* buffer, int reference, int element, int s1, int s2,
    int s3, int s4, int s5, int mode);
// The default of a component's keyword for its TYPE into buffer; its data
// status (1 built-in, 7 user default), 0 when there is none.
TAMSEL32_API int TamselRetrieveDefault(
    int command, int keyword, void* buffer, int reference, int element, int s1, int s2);
// The pseudo-keyword of a component's name.
inline constexpr int kTamselNameKeyword = 0;
// The parent pseudo-keyword: the value is the new parent's name symbol.
inline constexpr int kTamselParentKeyword = 9998;
// Stores a value through the processor's set-value request (range, month
// length, symbol assignment and TYPE checks first) and queues the
// modification. The name pseudo-keyword takes a NUL-terminated text: the
// component's new name (1 to 32 characters, trailing blanks cut, no other
// component's, predefined symbol's or command's name). The parent
// pseudo-keyword takes the new parent's name symbol (a component of a command
// that may hold this one's components). The value is one 32-bit word (a float, or a symbol index),
// a NUL-terminated text for a text keyword; -99999 with data status 0 gives
// the value back to its default. With a text length (f3) above 0 the value
// is an expression's text, compiled by the processor: data status 6 the
// value's own expression, 8 the user default expression of the component's
// TYPE. Status 7 sets the user default value (-99999 clears it). Nonzero on success; on a refusal the value
// is kept, nothing is queued and the error records say why.
TAMSEL32_API int TamselSetData(int command, int keyword, const void* value, int reference, int s1, int s2, int element,
    int status, int f1, int f2, int f3, int f4, int f5, int f6, int f7);
// Told before every store of a value (TamselSetData), with the value's
// command, keyword, element (-1 the whole keyword) and absolute reference,
// while the model still holds the old value; null removes it. The host that
// may have to give an edit back keeps what it needs here.
using TamselBeforeStoreCallback = void (*)(int command, int keyword, int element, int reference);
TAMSEL32_API void TamselSetBeforeStoreCallback(TamselBeforeStoreCallback callback);
TAMSEL32_API int BDLExpGetBDLDataType(int command, int keyword, int element, int reference);
// Rewrites a value's data status (0-15); 0 when the value cannot be addressed.
TAMSEL32_API int BDLExpSetBDLDataType(int command, int keyword, int element, int reference, int status);
// The expression text of a value into a buffer of 4096 bytes (cut to fit,
// NUL-terminated): its length, > 0 when the value has one.
TAMSEL32_API int TamselGetExpressionText(int command, int keyword, int element, int reference, char* buffer);
// The expression text at one level of a value: -1 the component's own (as
// above), 8 the user default of the component's TYPE, 2 the program's
// default of it. Its length, > 0 when that level is an expression.
TAMSEL32_API int TamselGetExpressionTextAt(
    int command, int keyword, int element, int reference, char* buffer, int level);

// ---- Creation, copying and libraries ----
// Through the processor's component server and copy request; a refusal or
// failure (<= 0, nonzero for the copy) adds error records saying why.
TAMSEL32_API int TamselCreateObject(int command, int parentReference, const char* name);
TAMSEL32_API int BDLExpCopyComponent(int command, int source, int target);
TAMSEL32_API int TamselLoadLibraryEntry(int command, int reference, int entry);
// Adds a PARAMETER: a name of 1 to 32 characters that no parameter has, and
// a number (numeric nonzero) or a symbol's name of at most 32 characters.
// Its 1-based row; 0 when refused (the error records say why).
TAMSEL32_API int TamselCreateParameter(const char* name, int numeric, const char* valueText);
// The 1-based row of the parameter of that name (trailing blanks ignored); 0 none.
TAMSEL32_API int BDLExpParameterNameToIndex(const char* name);
// The PARAMETER command and the pseudo-keyword of a parameter's value: a
// store of that keyword goes to the parameter row given as the reference.
inline constexpr int kTamselParameterCommand = 28;
inline constexpr int kTamselParameterValueKeyword = 9991;
// The number of parameters and the name of one (1-based row; empty for none).
TAMSEL32_API int TamselGetNumParameters();
TAMSEL32_API const char* TamselGetParameterName(int row);
// Gives a parameter (1-based row) a new value: a number for a numeric
// parameter, a symbol's name (1 to 32 characters) for a symbolic one.
// Nonzero when taken; 0 when refused (the error records say why).
TAMSEL32_API int TamselSetParameterValue(int row, const char* valueText);
// Registers a library file; nonzero when it is newly registered.
TAMSEL32_API int TamselInitLibFileIfNew(const char* path);

// ---- The modification queue and evaluation ----
// Queues a modification (reference, keyword, command, element, data status,
// selector, flag); a second one of the same value replaces the first.
TAMSEL32_API void BDLExpAddBDLMod(
    int reference, int keyword, int command, int element, int status, int selector, int flag);
// The queue: a count, then seven integers per modification (0: the selector,
// 1: command, 2: keyword, 3: element, 4: reference, 5: data status, 6: flag);
// null when nothing is queued. Valid until the queue next changes.
TAMSEL32_API const int* BDLExpGetBDLMods();
TAMSEL32_API void BDLExpResetModStruct();
// The number of queued modifications (the first word of the queue).
TAMSEL32_API int BDLExpGetNumBDLMods();
// Values are stored when they are set: nothing is left to install; returns 1.
TAMSEL32_API int BDLExpInstallValues(const int* mods);
// Re-evaluation through the processor's expression engine. A read that asks
// for expression dependencies (maxExpDependencies > 0) keeps a dependency
// list for every value given by an expression; the processor logs every
// value changed since. BDLExpEvalAllDependencies(start symbol, owner symbol
// or 0, compare own values, evaluation mode) tags what the logged changes
// (and the start symbol) reach and evaluates it again command by command:
// the number of lists tagged, -1 when it could not run; the log is then
// empty. BDLExpEvaluateEntireCommand(command, reference, clear the log,
// clear the errors, from the start, new lists) processes one component
// through the processor again (defaulted, its expressions evaluated, and
// with "from the start" whatever depends on it): the processor's result, -1
// when it could not run. Errors of either are in the error records.
TAMSEL32_API int BDLExpEvalAllDependencies(int start, int owner, int compareOwn, int flag);
// Tags a component (reference: absolute, -1 the active one) for the next
// BDLExpEvalTaggedDependencies: 1 when tagged, 0 when it names none. That
// call sends each tagged component that still exists through the processor
// again with what depends on it, then evaluates the logged changes: the
// number evaluated, -1 when the processor could not do it.
TAMSEL32_API int BDLExpTagCompForReEval(int command, int reference, int flag);
TAMSEL32_API int BDLExpEvalTaggedDependencies(int a, int b);
TAMSEL32_API int BDLExpEvaluateEntireCommand(
    int command, int reference, int clearLog, int clearErrors, int fromStart, int forceNew);
// 0: the processor defaults a component whole in one pass.
TAMSEL32_API int BDLExpCommandRequiresPhase2Default(int command);
// Sends the component through its type module: phase 1 defaults it, 2
// checks it again, 0 checks it as when input is read. 1 when done, 0 when
// the processor found errors, -1 when it was not done (the records say why).
TAMSEL32_API int BDLExpDefaultFillObject(int command, int reference, int phase);
// Checks a component (command, reference) as when input is read: its
// values against their ranges and its type module's checks, through the
// processor's component server. 1 when it passed, 0 when the processor
// reported errors (in the error records, and to the error callback), -1 when
// the check could not run.
TAMSEL32_API int BDLRangeCheckComponent(int command, int reference);
TAMSEL32_API int BDLExpStoreOrCompareBDLDefaultValues(int command, int reference, int store, int flag);
// Frees the dependency lists that a symbol's component owns: their number.
TAMSEL32_API int BDLExpRemoveDepListBySymbol(int symbol);
// The processor's geometry update of the whole model, or of one component
// (command, reference) with its children: 1 when done, -1 when not (the
// error records hold what the processor said).
TAMSEL32_API int BDLRecalcGeometry();
TAMSEL32_API int BDLRecalcGeometryObject(int command, int reference, int flag);

// ---- Errors ----
// The error records of the latest store or call (35 words: keyword, element
// + 1, component (> 1000: a component error), then 128 characters of message
// blank-padded without a terminator).
TAMSEL32_API int BDLExpGetNumBDLErrors();
TAMSEL32_API const int* BDLExpGetBDLErrorStruct(int i);
TAMSEL32_API void BDLExpClearBDLErrors();

// The current error record: the last error, warning or note the processor
// reported during a read, an import or a request. The five numbers after
// severity and number are what a host keeps of it (line first).
struct BDLExpErrorStruct
{
    int severity; // the message's class: 1 error, 2 warning, 3 caution, 4-10 notes
    int number; // the processor's message number (above 1000: its second catalogue)
    int line; // input line; 1,000,000 or more: found after the input's end
    int command; // command of the component being read, 0 none
    int type; // TYPE code of that component
    int symbol; // symbol of the component's name, 0 none
    int keyword; // keyword (global index) being read, 0 none
    char message[1025]; // the text, NUL-terminated, at most 1024 characters
    char inputLine[101]; // the input line it was found on (at most 100 characters)
    char underline[101]; // the marker line under the part of it in error
};
// Null before anything was reported since the model was read; valid until
// the next report.
TAMSEL32_API const BDLExpErrorStruct* BDLExpGetErrorStruct();

// Error callback: called with the severity (the class) of every error and
// warning reported up to the highest status given to BDLExpSetErrorStructInfo
// (2 a warning, every other class an error), the current error record
// holding it; a nonzero return aborts the read.
using TamselErrorCallback = int (*)(int severity);
// Installs the error callback (null removes it) and the highest class
// reported to it; classes above it are only counted and listed. Without a
// call the highest class is 2 (errors and warnings). It stays installed
// for every later read and import.
TAMSEL32_API void BDLExpSetErrorStructInfo(TamselErrorCallback callback, int maxErrorStatus);
// The error callback installed now (null when none) and, when asked, the
// highest class reported to it: what a caller that installs its own for a
// while puts back.
TAMSEL32_API TamselErrorCallback BDLExpGetErrorStructInfo(int* maxErrorStatus);

// ---- Developer services ----
// The processor's expression trace: trace nonzero turns it on at that trace
// level, written to file (a name without a folder goes into the project
// folder; a null or empty name is "qvexp.tmp" there); errors nonzero adds
// the detail of the expression errors; startEmpty nonzero empties the file
// first. trace 0 turns it off. Nonzero when the processor took the setting.
TAMSEL32_API int BDLExpSetErrFileFlags(int trace, int errors, int append, const char* file);
// Writes the dependency statistics of the model's expressions (every list,
// its owner and the values it reads) into "qvexpdep.tmp" in the project
// folder: 1 when written, -1 when nothing was written (no model, or the file
// could not be made; the error records say why).
TAMSEL32_API int BDLExpDumpExpDepList();
// Tags every component of the model, so that the next
// BDLExpEvalAllDependencies(..., flag) first sends every component through
// the processor again (defaulted, checked, its expressions evaluated and its
// dependency lists renewed) and then evaluates what depends on them: the
// number of components tagged, -1 without a model. The evaluation returns -1
// (the error records say why) when the processor could not do it.
TAMSEL32_API int Tamsel32_TagAllComponentsForReEval(int flag);
// The texts the expression engine appends to a polygon's name for the name
// of its mirror image: the long one (e.g. " - Mirror") and the short one
// used when the long one does not fit. Nonzero when taken; 0 when refused
// (a text empty, or longer than 15 and 7 characters).
TAMSEL32_API int BDLExpSetMirrorPolyStrings(const char* longSuffix, const char* shortSuffix);
// Developer timing (debug builds): mode 1 reads the project's input again
// through the processor, mode 0 evaluates the component (command, reference)
// and what depends on it again; returns the processor's result. Release
// builds do nothing and return -1 (the error records say why).
TAMSEL32_API int Tamsel_TestSpeed(int command, int reference, int mode);

// ---- Parents ----
// The absolute reference of a component's parent (a window's wall, a wall's
// space, a space's floor), 0 when it has none or the reference names no
// component.
TAMSEL32_API int BDLExpGetParentReference(int reference);

// ---- Polygons ----
// The number of vertex keywords V1, V2, ... of a POLYGON (absolute
// reference) that are set one after another, up to the first unset one; 0
// for a reference that names no POLYGON.
TAMSEL32_API int BDLExpGetNumPolygonVertices(int polygonReference);
// Sends every component the queued modifications touched through its type
// module's defaulting again (BDLExpDefaultFillObject phase 1), so that the
// components linked to an edited one take its new values: the number
// defaulted, -1 when one could not be (the error records say why).
TAMSEL32_API int BDLExpDefaultFillLinkedComponents();

// ---- Output ----
// The simulation data file (<input prefix>STD in the project folder, the
// names of the latest TamselInitFileDirInfo) built by the processor from the
// model in force: 0 when it was written; otherwise the number of errors
// (at least 1), the error records saying what the processor reported.
TAMSEL32_API int WriteBDLStdFile();
// The key-object file of a run (project folder + the input name without its
// extension + ".NHK"): the model's components of every key type the results
// name (spaces, zones, systems, pumps, loops, chillers, boilers, towers,
// meters, utility rates), each with its key id (a system's TYPE, a rate's
// fuel). Written whole or not at all: 1 when written, 0 otherwise (no
// model, no file name, the file cannot be written: the error records say
// why).
TAMSEL32_API int TamselWriteNHKFile(const char* projectDir, const char* engineDir, const char* inputFile);
}
