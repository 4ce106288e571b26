// The engine-family class: start-up, the error store and the rule-set hooks.
#include "Andlow.h"

#include "BDLReportDatabase.h"
#include "ReportRules.h"

#include "Ostrel32.h"
#include "modax/Modax32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/pravik32/RuleSet.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <ostream>

namespace {

namespace fs = std::filesystem;

// The processor's exports the program relies on.
constexpr const char* kProcessorExports[] = {"INIT_BDL", "READ_BDL", "IMPORT_BDL", "BDLEXPGLOBAL", "GetBDLStruct"};

} // namespace

// The constructor and destructor are defined here rather than in the header because the unique_ptr
// members point to types the header only forward-declares. Destroying them needs the complete
// types, which this file includes.
CZEF2BaseClass::CZEF2BaseClass() = default;

CZEF2BaseClass::~CZEF2BaseClass()
{
    // The handle is null until a load succeeds and again after a refused one, so only a library
    // that is still open is closed.
    if (processor_)
        dlclose(processor_);
}

std::string CZEF2BaseClass::LinuxLibraryName(const std::string& name)
{
    std::string base = fs::path(name).filename().string();
    // The size test keeps a bare ".dll" from being cut down to an empty name. "Parsek32.dll" has
    // 12 characters, is cut to 8 and ends as "libParsek32.so".
    if (base.size() > 4 && (base.ends_with(".dll") || base.ends_with(".DLL")))
        base.resize(base.size() - 4);
    // A name that already ends in ".so" is taken as a Linux name and gets no "lib" prefix. An
    // empty name passes both tests and comes out as "lib.so", which InitZEF2 uses to detect that
    // no library was given.
    if (base.ends_with(".so"))
        return base;
    return "lib" + base + ".so";
}

void CZEF2BaseClass::addError(
    Z2CE_Module module, std::string message, int code, int noNavigate, long databaseID, long reference)
{
    // The entry's constructor takes the item first and the code later, so the order here differs
    // from this method's parameters. Each entry added here gets severity 7, so a filter on another
    // severity finds none of them.
    errors_.emplace_back(module, databaseID, reference, 7, code, std::move(message), noNavigate);
}

int CZEF2BaseClass::InitZEF2(const char* zef2Path, const char* bdlKeyFile, const char*, const char* processorLibrary,
    const char* engineLibrary, const char*)
{
    // Cleared first so that every early return below leaves the object not ready, even if an
    // earlier call had succeeded.
    ready_ = false;
    zef2Path_ = zef2Path ? zef2Path : "";
    // A repeated call drops the library of the call before, so there is at most one open handle to
    // close.
    if (processor_) {
        dlclose(processor_);
        processor_ = nullptr;
    }
    const std::string processorName = LinuxLibraryName(processorLibrary ? processorLibrary : "");
    if (processorName == "lib.so") {
        addError(Z2CE_ModuleInit, "InitZEF2: no BDL processor library was named.", kErrorLibraryMissing);
        return 0;
    }
    // Looked for beside the running program, then in the folder above the
    // engine folder (where the program's libraries are installed), then on the
    // loader's search path.
    std::vector<std::string> candidates;
    std::error_code ec;
    // The error_code overload does not throw: if the link cannot be read, this candidate is simply
    // left out.
    if (const fs::path self = fs::read_symlink("/proc/self/exe", ec); !ec)
        candidates.push_back((self.parent_path() / processorName).string());
    // The parent of the engine folder is used: "/opt/app/engine" gives "/opt/app/libParsek32.so".
    if (!zef2Path_.empty())
        candidates.push_back((fs::path(zef2Path_).parent_path() / processorName).string());
    candidates.push_back(processorName);
    for (const std::string& candidate : candidates) {
        // Candidates with a folder are tried only if the file exists. The bare name has no file to
        // test, because dlopen itself searches for it.
        if (candidate != processorName && !fs::is_regular_file(candidate, ec))
            continue;
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_GLOBAL
        // offers the library's symbols to libraries loaded after it. A file that exists but fails
        // to load does not end the search; the next candidate is tried.
        processor_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (processor_)
            break;
    }
    if (!processor_) {
        // dlerror describes the most recent failure, which here is the attempt with the bare name,
        // as that candidate comes last.
        const char* why = dlerror();
        addError(Z2CE_ModuleInit,
            "InitZEF2: the BDL processor library " + processorName + " cannot be loaded" +
                (why ? std::string(" (") + why + ")" : std::string()) + ".",
            kErrorLibraryMissing);
        return 0;
    }
    // Checking every export now means an unsuitable library is refused at start-up, with the name
    // of the first missing export. The handle is closed and reset so that the destructor does not
    // close it again.
    for (const char* name : kProcessorExports) {
        if (!dlsym(processor_, name)) {
            addError(Z2CE_ModuleInit,
                "InitZEF2: the BDL processor library " + processorName + " has no export " + name + ".",
                kErrorLibraryIncomplete);
            dlclose(processor_);
            processor_ = nullptr;
            return 0;
        }
    }
    // The simulation engine is built into the simulation driver, which knows
    // it by its library name.
    if (!engineLibrary || Ostrel32_InitByName(engineLibrary) == 0) {
        addError(Z2CE_ModuleInit,
            std::string("InitZEF2: the simulation engine library ") + (engineLibrary ? engineLibrary : "(none)") +
                " is not known.",
            kErrorEngineUnknown);
        return 0;
    }
    // A null or empty key file name skips the check. Otherwise only the file's existence is
    // tested; it is not opened here.
    if (bdlKeyFile && *bdlKeyFile) {
        fs::path key = bdlKeyFile;
        if (key.is_relative())
            key = fs::path(zef2Path_) / key;
        if (!fs::is_regular_file(key)) {
            addError(Z2CE_ModuleInit, "InitZEF2: the keyword table file " + key.string() + " cannot be found.",
                kErrorFileMissing);
            return 0;
        }
    }
    ready_ = true;
    return 1;
}

std::string CZEF2BaseClass::notAvailable(const char* call)
{
    // The text is both stored and returned, so a hook with a message parameter can pass the same
    // words to its caller.
    std::string message = std::string(call) + ": no rule set is loaded; nothing was done.";
    addError(Z2CE_ModuleRules, message, kErrorNotAvailable);
    return message;
}

int CZEF2BaseClass::Z2_RuleProcRead(const char* path, int, int* result)
{
    if (result)
        *result = 0;
    // The file is read into a separate object, and the members change only after Read succeeds. A
    // refused file therefore leaves the active rule set, its variables and the report's failures
    // as they were.
    auto next = std::make_unique<andlow::ReportRules>();
    std::string error;
    if (!path || !*path) {
        addError(Z2CE_ModuleRules, "Z2_RuleProcRead: no rule set file given.", kErrorRuleSetRefused);
        return 0;
    }
    if (!next->Read(path, error)) {
        addError(Z2CE_ModuleRules, "Z2_RuleProcRead: " + error, kErrorRuleSetRefused);
        return 0;
    }
    // The three members are replaced together, so a non-null reportRules_ implies a
    // reportDatabase_; EvalReportList relies on this. Moving the pointer into reportRules_ does
    // not move the object, so anything obtained from Variables() keeps its address.
    ruleSet_ = next->TakeRules();
    reportDatabase_ = std::make_unique<andlow::BDLReportDatabase>(next->Variables());
    reportRules_ = std::move(next);
    // Recorded failures belong to lists of the replaced rule set and must not suppress reports of
    // the new one. The error store is kept.
    ruleFailures_.clear();
    failuresShown_.clear();
    if (result)
        *result = 1;
    return 1;
}

namespace {

// Evaluates a hook's list; a rule set without the list passes.
pravik::EvalResult evaluateHook(const pravik::RuleSet& rules, const char* list, long id = 0, double value = 0)
{
    // The list is looked up first because a missing list counts as a pass for the editing hooks.
    // EvalRuleList has no such test and hands any name to Evaluate.
    if (!rules.HasList(list)) {
        pravik::EvalResult passed;
        passed.ok = true;
        return passed;
    }
    pravik::EvalContext context;
    context.databaseID = id;
    context.value = value;
    // Hooks work on the current building database, whereas report rule lists work on
    // reportDatabase_, which also holds the rule-set variables.
    return rules.Evaluate(list, context, pravik::CurrentDatabase());
}

} // namespace

int CZEF2BaseClass::PostBDLModProcessing(std::string& message, int)
{
    if (!ruleSet_) {
        message = notAvailable("PostBDLModProcessing");
        return 1;
    }
    // Success is 0 here and in EvaluateInputRulelist, the reverse of PassesRangeCheck and
    // EvalRuleList. On failure the caller gets the short reason, and the error store gets the full
    // message.
    const pravik::EvalResult r = evaluateHook(*ruleSet_, kPostBDLModList);
    if (r.ok)
        return 0;
    message = r.reason;
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed);
    return 1;
}

int CZEF2BaseClass::DefaultSymbolValues(long id, int)
{
    if (!ruleSet_) {
        // There is no message parameter, so the returned text is dropped and the error store alone
        // tells this 0 from a list that wrote nothing.
        notAvailable("DefaultSymbolValues");
        return 0;
    }
    const pravik::EvalResult r = evaluateHook(*ruleSet_, kDefaultSymbolsList, id);
    if (r.ok)
        return r.writes;
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed);
    return 0;
}

int CZEF2BaseClass::PassesRangeCheck(long id, float value, std::string& message, int reference)
{
    if (!ruleSet_) {
        message = notAvailable("PassesRangeCheck");
        return 0;
    }
    const pravik::EvalResult r = evaluateHook(*ruleSet_, kRangeCheckList, id, value);
    if (r.ok)
        return 1;
    message = r.reason;
    // The no-navigate flag is 0 here, unlike the default of 1, so the error list can go to the
    // item when both the ID and the reference are 1 or more.
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed, 0, id, reference);
    return 0;
}

int CZEF2BaseClass::EvaluateInputRulelist(std::string& message)
{
    if (!ruleSet_) {
        message = notAvailable("EvaluateInputRulelist");
        return 1;
    }
    const pravik::EvalResult r = evaluateHook(*ruleSet_, kInputList);
    if (r.ok)
        return 0;
    message = r.reason;
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed);
    return 1;
}

int CZEF2BaseClass::RetrieveSimulationResults(const std::string& runBase, std::string& message)
{
    message.clear();
    // With nothing to evaluate the call succeeds without looking for the file, and the stored
    // result path stays unchanged.
    if (!ruleSet_ || !ruleSet_->HasList(kRetrieveResultsList))
        return 1;
    const std::string path = runBase + ".srp";
    std::error_code ec;
    // The test for an empty base is needed because the path would then be just ".srp", which could
    // name a real file in the working folder.
    if (runBase.empty() || !fs::is_regular_file(path, ec)) {
        simulationResultPath_.clear();
        message = std::string(kRetrieveResultsList) + ": the run left no result file " + path +
            "; the list was not evaluated.";
        addError(Z2CE_ModuleRules, message, kErrorFileMissing);
        return 0;
    }
    // The path is set before the list is evaluated and stays set even if the list then fails.
    simulationResultPath_ = path;
    const pravik::EvalResult r = evaluateHook(*ruleSet_, kRetrieveResultsList);
    if (r.ok)
        return 1;
    message = r.message;
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed);
    return 0;
}

std::vector<std::vector<CZEF2ErrorField>> CZEF2BaseClass::GetErrorTable(int severity) const
{
    std::vector<std::vector<CZEF2ErrorField>> rows;
    for (const auto& e : errors_) {
        // Any negative severity means no filter; GetErrorCount applies the same rule, so its count
        // equals the number of rows.
        if (severity >= 0 && e.GetSeverity() != severity)
            continue;
        std::vector<CZEF2ErrorField> row(kErrorTableFields);
        // The explicit long selects the variant's integer alternative for values that are held as
        // int.
        row[kFieldErrorCode] = long{e.GetErrorCode()};
        row[kFieldMessage] = e.GetMessage();
        row[kFieldNoNavigate] = long{e.GetNoNavigate()};
        row[kFieldDatabaseID] = e.GetDBID();
        row[kFieldSeverity] = long{e.GetSeverity()};
        row[kFieldReference] = e.GetObjectIdx();
        rows.push_back(std::move(row));
    }
    return rows;
}

int CZEF2BaseClass::ReadResults()
{
    // The record is emptied before the path is checked, so old results never remain after a failed
    // call. It is emptied again below because a failed read may have added part of the data.
    simulationResults_.RemoveAll();
    if (resultsRecordPath_.empty())
        return 0;
    std::string error;
    if (!simulationResults_.ReadRulesetVariables(resultsRecordPath_, &error)) {
        simulationResults_.RemoveAll();
        return 0;
    }
    return 1;
}

int CZEF2BaseClass::GetErrorCount(int severity) const
{
    int n = 0;
    for (const auto& e : errors_)
        n += severity < 0 || e.GetSeverity() == severity ? 1 : 0;
    return n;
}

float CZEF2BaseClass::CalcDaylighting(int reference, int, int, int, int, int, int, int, std::vector<float>* x,
    std::vector<float>* y, std::vector<int>* codes)
{
    constexpr int kSpaceGeometry = 1;
    std::vector<unsigned> refs, slots;
    // The two lists run in parallel: slots[i] belongs to refs[i]. The loop ends at the first
    // matching entry that yields a block.
    Modax_GetGeometryRefsAndOffsets(kSpaceGeometry, &refs, &slots);
    const int* block = nullptr;
    for (size_t i = 0; i < refs.size() && i < slots.size() && !block; ++i)
        if (static_cast<int>(refs[i]) == reference)
            block = Modax_GetGeometryByRefIdx(kSpaceGeometry, reference, static_cast<int>(slots[i]));
    // The first word of the block is its vertex count, and fewer than 3 vertices enclose no area.
    // The caller's lists are untouched on this return.
    if (!block || block[0] < 3 || !x || !y || !codes)
        return -1;
    x->clear();
    y->clear();
    codes->clear();
    double twiceArea = 0;
    const int n = block[0];
    for (int k = 0; k < n; ++k) {
        float p[3], q[3];
        // Each vertex is three floats stored in int words after the count, so vertex k starts at
        // word 1 + 3k. Copying the bytes reads them as floats without breaking the aliasing rules.
        // The modulo joins the last vertex to the first.
        std::memcpy(p, block + 1 + 3 * k, sizeof p);
        std::memcpy(q, block + 1 + 3 * ((k + 1) % n), sizeof q);
        x->push_back(p[0]);
        y->push_back(p[1]);
        // Only the first vertex starts a polygon, so four corners give the codes 0, -1, -1, -1.
        codes->push_back(k == 0 ? 0 : -1);
        // This is the shoelace sum over x and y; the third coordinate is not used. The rectangle
        // (0,0), (4,0), (4,3), (0,3) adds 0 + 12 + 12 + 0 = 24, hence an area of 12. The absolute
        // value below makes the direction of the vertices irrelevant.
        twiceArea += double{p[0]} * q[1] - double{q[0]} * p[1];
    }
    return static_cast<float>(std::abs(twiceArea) / 2);
}

// ---------------------------------------------------------------- reports

namespace {

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
std::string escapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string numberText(double v, const std::string& format)
{
    char buf[64];
    // An empty format gives up to six significant digits, so 1234567 prints as 1.23457e+06. Text
    // longer than 63 characters is cut to fit the buffer.
    std::snprintf(buf, sizeof buf, format.empty() ? "%.6g" : format.c_str(), v);
    return buf;
}

// True when the failure at reference f concerns the component r: r itself,
// or a component below f (a system's failure takes its zones along); every
// failure concerns the project (0).
bool concerns(int f, int r)
{
    if (r == 0)
        return true;
    // Walks from r up through its parents, looking at no more than 16 components so that a loop in
    // the parent links cannot hang it. If zone 12 has parent 5, a failure at 5 concerns 12, but
    // one at 12 does not concern 5. A failure at 0 concerns only the project, because the walk
    // stops before reaching 0.
    for (int depth = 0; r > 0 && depth < 16; ++depth, r = BDLExpGetParentReference(r))
        if (f == r)
            return true;
    return false;
}

} // namespace

void CZEF2BaseClass::SetProjectPath(const std::string& path)
{
    projectPath_ = path;
    ruleFailures_.clear();
    failuresShown_.clear();
    // The database exists only once a rule set has been read.
    if (reportDatabase_)
        reportDatabase_->StartReport();
}

bool CZEF2BaseClass::HasReportList(const std::string& name) const
{
    return reportRules_ && reportRules_->HasReportList(name);
}

int CZEF2BaseClass::SetRulesetVariable(int command, int reference, const char* name, int, int, const float* value)
{
    if (!reportDatabase_ || !name || !value)
        return 0;
    return reportDatabase_->SetVariable(command, reference, name, *value) ? 1 : 0;
}

bool CZEF2BaseClass::GetRulesetVariable(int command, int reference, const std::string& name, double& value) const
{
    // Without a rule set the caller's value is left untouched.
    return reportDatabase_ && reportDatabase_->GetVariable(command, reference, name, value);
}

int CZEF2BaseClass::EvalRuleList(
    const char* list, int, std::string& message, void*, int, int, const char*, int reference)
{
    const std::string name = list ? list : "";
    if (!ruleSet_ || !reportDatabase_) {
        message = notAvailable("EvalRuleList");
        // emplace keeps an existing entry, so the first failure of a component in a report is the
        // one its report lists show.
        ruleFailures_.emplace(reference, message);
        return 0;
    }
    pravik::EvalContext context;
    context.component = andlow::BDLReportDatabase::CommandOf(reference);
    // The index counts from the first component of the same command: if that is 40, reference 42
    // has index 2. It is -1 when the reference belongs to no command.
    context.objectIndex = context.component > 0 ? reference - BDLExpGetFirstCommandReference(context.component) : -1;
    reportDatabase_->SetFocus(reference);
    const pravik::EvalResult r = ruleSet_->Evaluate(name, context, *reportDatabase_);
    if (r.ok)
        return 1;
    message = r.message;
    addError(Z2CE_ModuleRules, r.message, kErrorRuleFailed);
    ruleFailures_.emplace(reference, r.message);
    return 0;
}

int CZEF2BaseClass::EvalReportList(const char* list, int, std::string& message, std::ostream& out, void*, int reference)
{
    const std::string name = list ? list : "";
    const andlow::ReportList* report = reportRules_ ? reportRules_->FindReportList(name) : nullptr;
    // Writes the failure text and returns 0, so callers can return its result directly. The
    // message keeps the plain reason, while the file gets it escaped.
    const auto writeError = [&](const std::string& reason, const andlow::ReportList* own) {
        message = reason;
        std::string text;
        if (own && own->hasOnError) {
            // A field piece in the ONERROR text marks the place where the reason is inserted.
            for (const andlow::ReportPiece& p : own->onError)
                text += p.isField ? escapeHtml(reason) : p.text;
        } else {
            text = "<p class=\"error\">" + escapeHtml(reason) + "</p>";
        }
        out << text << "\n";
        return 0;
    };
    if (!report) {
        const std::string reason = reportRules_ ? "The report list \"" + name + "\" is not in the reporting rule set."
                                                : "No reporting rule set is loaded.";
        addError(Z2CE_ModuleRules, reason, kErrorRuleFailed);
        return writeError(reason, nullptr);
    }
    if (!report->always) {
        // Failures are visited in rising order of reference, and the first that concerns this
        // component decides. If it has been shown already, the list writes nothing and only
        // returns the reason. Shown failures are remembered by the failed component, so a system's
        // failure reported by one zone is not repeated by the next.
        for (const auto& [failed, reason] : ruleFailures_) {
            if (!concerns(failed, reference))
                continue;
            if (failuresShown_.count(failed)) {
                message = reason;
                return 0;
            }
            failuresShown_.insert(failed);
            return writeError(reason, report);
        }
    }
    reportDatabase_->SetFocus(reference);
    // Output is collected here and written only after the last field has been read, so a failure
    // midway leaves no partial list in the file.
    std::string html;
    for (const auto& line : report->lines) {
        for (const andlow::ReportPiece& p : line) {
            if (!p.isField) {
                html += p.text;
                continue;
            }
            const andlow::ReportField& f = p.field;
            pravik::Value v;
            std::string error;
            const bool read = reportDatabase_->ReadForReport(f.component, f.property, f.element, v, error);
            // An unset rule-set variable counts as an error even when the read gave no error text.
            // Any other value that is merely absent prints as "-" further down.
            if (!error.empty() || (!read && reportDatabase_->IsVariable(f.property))) {
                if (error.empty())
                    error = f.component + ":" + f.property + " has not been set";
                const std::string reason = reportRules_->Rules().FileName() + ":" + std::to_string(report->line) +
                    ": report list '" + name + "': " + error;
                // This failure goes to the error store but not into ruleFailures_, so other report
                // lists of the same component are still written.
                addError(Z2CE_ModuleRules, reason, kErrorRuleFailed);
                return writeError(reason, report);
            }
            if (!read) {
                html += "-";
            } else if (v.isText) {
                html += escapeHtml(v.text);
            } else {
                // The offset is added before formatting: a value of 2 with offset 1 prints as 3.
                // The result is escaped too, since the format may contain literal text.
                html += escapeHtml(numberText(v.number + f.offset, f.format));
            }
        }
        html += "\n";
    }
    out << html;
    message.clear();
    return 1;
}
