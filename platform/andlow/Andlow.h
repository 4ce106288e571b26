// Andlow stand-in, the engine-family class library: CZEF2BaseClass loads the
// BDL processor and chooses the simulation engine at start-up, keeps the
// errors of its work for the program's error list and offers the editing
// hooks of a compliance rule set.
//
// Rule sets are read and evaluated by the rule processor (Pravik32). Until a
// rule set is read, each editing hook fails with a message saying so (and an
// entry in the error store).
#pragma once

#include "SimResults.h"
#include "common/RuntimeClass.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pravik {
class RuleSet;
}
namespace andlow {
class ReportRules;
class BDLReportDatabase;
} // namespace andlow

// Where an error of the store arose.
enum Z2CE_Module : int {
    Z2CE_ModuleNone = 0,
    Z2CE_ModuleInit = 1, // start-up: libraries, engine, files
    Z2CE_ModuleRules = 2, // rule sets and their lists
};
using Z2CE_Severity = int;
using Z2CE_Code = int;
// The language of the rule set's texts.
using Z2CLanguage = int;

// One entry of the error store: what the error list shows, and the BDL item
// the error concerns (the list navigates to it only when the no-navigate flag
// is 0 and both the database ID and the object index are 1 or more).
class CZEF2BaseError : public CObject
{
public:
    CZEF2BaseError() = default;
    CZEF2BaseError(Z2CE_Module module, long dbid, long objectIdx, Z2CE_Severity severity, Z2CE_Code code,
        std::string message, int noNavigate)
        : m_module(module), m_dbid(dbid), m_objectIdx(objectIdx), m_severity(severity), m_code(code),
          m_message(std::move(message)), m_noNavigate(noNavigate)
    {
    }
    CZEF2BaseError(const CZEF2BaseError&) = default;
    CZEF2BaseError& operator=(const CZEF2BaseError&) = default;
    ~CZEF2BaseError() override = default;

    Z2CE_Module GetModule() const { return m_module; }
    long GetDBID() const { return m_dbid; }
    long GetObjectIdx() const { return m_objectIdx; }
    Z2CE_Severity GetSeverity() const { return m_severity; }
    Z2CE_Code GetErrorCode() const { return m_code; }
    const std::string& GetMessage() const { return m_message; }
    int GetNoNavigate() const { return m_noNavigate; }
    // The item by the names the error list uses.
    long GetDatabaseID() const { return m_dbid; }
    long GetReference() const { return m_objectIdx; }

private:
    Z2CE_Module m_module = Z2CE_ModuleNone;
    long m_dbid = 0;
    [[maybe_unused]] int m_libraryWord = 0; // the library's own
    long m_objectIdx = 0;
    Z2CE_Severity m_severity = 7;
    Z2CE_Code m_code = 0;
    std::string m_message;
    int m_noNavigate = 1;
};

// A field of the error table that the rule-error list reads: empty, an
// integer, a real or a text.
using CZEF2ErrorField = std::variant<std::monostate, long, double, std::string>;

class CZEF2BaseClass
{
public:
    // Error codes of the store.
    static constexpr int kErrorLibraryMissing = 1;
    static constexpr int kErrorLibraryIncomplete = 2;
    static constexpr int kErrorEngineUnknown = 3;
    static constexpr int kErrorFileMissing = 4;
    static constexpr int kErrorNotAvailable = 5;
    static constexpr int kErrorRuleSetRefused = 6;
    static constexpr int kErrorRuleFailed = 7;

    // The fields of a row of GetErrorTable, by position.
    static constexpr int kFieldErrorCode = 0;
    static constexpr int kFieldMessage = 1;
    static constexpr int kFieldNoNavigate = 2;
    static constexpr int kFieldDatabaseID = 3;
    static constexpr int kFieldSeverity = 4;
    static constexpr int kFieldReference = 5;
    static constexpr int kErrorTableFields = 6;

    // The rule lists the editing hooks evaluate; a rule set without one of
    // them passes that hook.
    static constexpr const char* kPostBDLModList = "PostBDLModProcessing";
    static constexpr const char* kDefaultSymbolsList = "DefaultSymbolValues";
    static constexpr const char* kRangeCheckList = "PassesRangeCheck";
    static constexpr const char* kInputList = "EvaluateInputRulelist";
    static constexpr const char* kRetrieveResultsList = "RetrieveSimulationResults";

    CZEF2BaseClass();
    ~CZEF2BaseClass();
    CZEF2BaseClass(const CZEF2BaseClass&) = delete;
    CZEF2BaseClass& operator=(const CZEF2BaseClass&) = delete;

    void PutLanguage(int language) { language_ = language; }
    int GetLanguage() const { return language_; }
    // The language field itself, for callers that fill it in place.
    Z2CLanguage* GetLanguagePtr() { return &language_; }

    // Set-up of the rule set and of the code versions it offers.
    void SetRuleSetID(const std::string& id) { ruleSetID_ = id; }
    void SetRuleSetVersion(const std::string& version) { ruleSetVersion_ = version; }
    void SetScreensFile(const std::string& file) { screensFile_ = file; }
    void SetToolTipsFile(const std::string& file) { toolTipsFile_ = file; }
    void SetCodeVersionRVName(const std::string& name) { codeVersionRVName_ = name; }
    void SetCodeVersionBDLKey(const std::string& key) { codeVersionBDLKey_ = key; }
    void AddCodeVersionLabel(const std::string& label) { codeVersionLabels_.push_back(label); }
    void AddCodeVersionValue(std::uint16_t value) { codeVersionValues_.push_back(value); }
    void AddCodeVersionDisplayFlag(std::uint16_t flag) { codeVersionDisplayFlags_.push_back(flag); }
    const std::string& GetRuleSetID() const { return ruleSetID_; }
    const std::string& GetRuleSetVersion() const { return ruleSetVersion_; }
    const std::string& GetScreensFile() const { return screensFile_; }
    const std::string& GetToolTipsFile() const { return toolTipsFile_; }
    const std::string& GetCodeVersionRVName() const { return codeVersionRVName_; }
    const std::string& GetCodeVersionBDLKey() const { return codeVersionBDLKey_; }
    const std::vector<std::string>& GetCodeVersionLabels() const { return codeVersionLabels_; }
    const std::vector<std::uint16_t>& GetCodeVersionValues() const { return codeVersionValues_; }
    const std::vector<std::uint16_t>& GetCodeVersionDisplayFlags() const { return codeVersionDisplayFlags_; }

    // Loads the BDL processor (a Windows library name such as "Parsek32.dll"
    // is looked for as "libParsek32.so") and chooses the simulation engine by
    // name; checks that the keyword table file exists (a relative name is
    // taken in zef2Path). 1 when ready; 0 with the reason in the error store.
    int InitZEF2(const char* zef2Path, const char* bdlKeyFile, const char* rdKeyFile, const char* processorLibrary,
        const char* engineLibrary, const char* settingsFile);
    bool IsReady() const { return ready_; }
    const std::string& GetZEF2Path() const { return zef2Path_; }

    // Reads a rule set (the rule processor's format). 1 and *result 1 when
    // read; 0 and *result 0 with the reason (file, line, column) in the error
    // store, the rule set read before staying active.
    int Z2_RuleProcRead(const char* path, int flag, int* result);
    bool HasRuleSet() const { return ruleSet_ != nullptr; }
    // Where the reports of the rule set find their graphics.
    void SetReportGraphicsPath(const std::string& path) { reportGraphicsPath_ = path; }
    const std::string& GetReportGraphicsPath() const { return reportGraphicsPath_; }

    // Editing hooks: each evaluates its rule list (k...List above) of the
    // active rule set on the building database. With no rule set read each
    // fails as its callers expect and says why. A failing list puts its
    // reason into the error store.
    // Nonzero with a message to show.
    int PostBDLModProcessing(std::string& message, int option);
    // The number of values the list defaulted (0: none, or a failure).
    int DefaultSymbolValues(long id, int reference);
    // 1 when the value passes; 0 (refused) with the message, the FAIL text of
    // the list (which sees the value as VALUE and the ID as DBID). The error
    // row names the item (database ID and reference) so the list can go there.
    int PassesRangeCheck(long id, float value, std::string& message, int reference);
    // Nonzero with a message to show.
    int EvaluateInputRulelist(std::string& message);

    // ---- The reporting engine: the rule set's rule lists and report lists
    // evaluated on the building (ReportRules.h gives the format) ----
    //
    // Starts a report: the project's path is what the reports name, and
    // every rule-set variable and rule-list failure of the report before is
    // forgotten.
    void SetProjectPath(const std::string& path);
    const std::string& GetProjectPath() const { return projectPath_; }
    // Evaluates a rule list for a component (an absolute reference; 0 for
    // none). 1 when it ran to its end; 0 with the reason in message (and the
    // error store), the component's report lists then writing the reason in
    // their place. The other arguments are accepted as callers pass them.
    int EvalRuleList(const char* list, int option, std::string& message, void* progress, int a, int b, const char* text,
        int reference);
    // Writes a report list for a component (0: the project) into the open
    // file. A list whose component (or a parent of it) had a rule list fail
    // in this report writes, once, the reason in place of its output (its
    // ONERROR text), and nothing after that; a list marked ALWAYS writes
    // regardless. A value that cannot be read does the same for that list.
    // A list is written whole or not at all. 1 when the list's own output
    // was written; 0 otherwise, with the reason in message.
    int EvalReportList(
        const char* list, int option, std::string& message, std::ostream& out, void* view, int reference);
    // Sets a rule-set variable of a component (command 0: of the whole
    // report) from *value. 1 when set; 0 for a variable the rule set does not
    // declare or no rule set.
    int SetRulesetVariable(int command, int reference, const char* name, int a, int b, const float* value);
    // Reads a variable back (the same keys); false when not set.
    bool GetRulesetVariable(int command, int reference, const std::string& name, double& value) const;
    bool HasReportList(const std::string& name) const;

    // After a completed run: the run's result path (runBase + ".srp") becomes
    // the one GetSimulationResultPath gives, and the rule set's list
    // RetrieveSimulationResults is evaluated on the building database (no
    // rule set, or a rule set without the list: nothing to do, 1). 0 with the
    // reason in message (and the error store) when the run left no result
    // file (the list is then not evaluated) or the list fails.
    int RetrieveSimulationResults(const std::string& runBase, std::string& message);
    const std::string& GetSimulationResultPath() const { return simulationResultPath_; }

    // The reporting object's results record: ResetSimulationResults empties
    // it; ReadResults reads it again from the record file of the current run
    // (SetResultsRecordPath). 1 when read; 0 when there is no file to read or
    // it does not read whole, the record then being empty.
    void SetResultsRecordPath(const std::string& path) { resultsRecordPath_ = path; }
    const std::string& GetResultsRecordPath() const { return resultsRecordPath_; }
    void ResetSimulationResults() { simulationResults_.RemoveAll(); }
    int ReadResults();
    CZ2RPSimulationResults& GetSimulationResults() { return simulationResults_; }
    const CZ2RPSimulationResults& GetSimulationResults() const { return simulationResults_; }

    // The daylit areas of a space (an absolute reference) for the plan:
    // three parallel lists (x, y, and a code per vertex: a code >= 0 starts
    // a polygon and gives its kind, a negative code continues it) and the
    // daylit floor area; negative on failure (-1: the space has no computed
    // geometry). This stand-in gives the space's whole polygon as one area
    // of kind 0 and its area. The other arguments (options, prompt flag)
    // are accepted as the program passes them.
    float CalcDaylighting(int reference, int option1, int option2, int option3, int option4, int promptFlag,
        int option5, int option6, std::vector<float>* x, std::vector<float>* y, std::vector<int>* codes);

    // The number of stored errors of a severity (-1: every severity).
    int GetErrorCount(int severity) const;
    // Every stored error (message, code and the item it concerns), oldest first.
    std::vector<CZEF2BaseError> GetErrorData() const { return errors_; }
    // The stored errors of a severity (-1: every one) as the rule-error list
    // reads them: one row each, kErrorTableFields fields in kField... order.
    std::vector<std::vector<CZEF2ErrorField>> GetErrorTable(int severity) const;
    void ClearErrors() { errors_.clear(); }

    // The Linux file name of a library given by its Windows name.
    static std::string LinuxLibraryName(const std::string& name);

private:
    void addError(
        Z2CE_Module module, std::string message, int code, int noNavigate = 1, long databaseID = 0, long reference = 0);
    std::string notAvailable(const char* call);

    Z2CLanguage language_ = 0;
    std::string ruleSetID_;
    std::string ruleSetVersion_;
    std::string screensFile_;
    std::string toolTipsFile_;
    std::vector<std::string> codeVersionLabels_;
    std::vector<std::uint16_t> codeVersionValues_;
    std::vector<std::uint16_t> codeVersionDisplayFlags_;
    std::string codeVersionRVName_;
    std::string codeVersionBDLKey_;
    bool ready_ = false;
    void* processor_ = nullptr;
    std::string zef2Path_;
    std::string reportGraphicsPath_;
    std::vector<CZEF2BaseError> errors_;
    std::unique_ptr<pravik::RuleSet> ruleSet_;
    std::unique_ptr<andlow::ReportRules> reportRules_;
    std::unique_ptr<andlow::BDLReportDatabase> reportDatabase_;
    std::string projectPath_;
    std::map<int, std::string> ruleFailures_; // by reference, this report's
    std::set<int> failuresShown_;
    std::string resultsRecordPath_;
    std::string simulationResultPath_;
    CZ2RPSimulationResults simulationResults_;
};
