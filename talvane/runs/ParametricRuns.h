// Parametric runs: named variants of the project's BDL model. Each run lists
// component selections (a component type with every component of the type or
// a list of names) and the keyword values to impose on them; a run may start
// from an earlier run's changes. The list lives beside the project file in
// the parametric run definitions file (".prd"), is edited by the parametric
// runs dialogs and is applied to the model by the run driver just before a
// run's input is written.
//
// The model is reached through Modax32, Tamsel32 and Kevrin32; what belongs
// to the program (re-opening the project, processing the edits, the status
// bar) comes through ParametricHost.
#pragma once

#include "platform/andlow/SimResults.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQVTextFile;
class ParametricRunList;
class CParametricRun;
class CParametricComponent;

namespace talvane::runs {

// The PARAMETER command and its pseudo-keywords.
inline constexpr int kParameterCommand = 28;
inline constexpr int kParameterValueKeyword = 9991;
inline constexpr int kParameterTypeKeyword = 9992;
// The value a numeric keyword holds while it is not set.
inline constexpr float kUnsetValue = -999.0f;
// The parameter types of a PARAMETER keyword, as the file and the dialog
// write them.
inline constexpr const char* kNumericParameter = "Numeric";
inline constexpr const char* kSymbolicParameter = "Symbolic";
// Results of ParametricRunList::Write.
inline constexpr int kParametricWritten = 1;
inline constexpr int kParametricWriteFailed = 0;
inline constexpr int kParametricFileKept = -1;

// What the program lends the runs while they are read or applied.
struct ParametricHost
{
    // Re-opens the project from its saved files: the project's own model;
    // false when it could not be re-opened.
    std::function<bool()> reopenProject;
    // The frame's processing of the queued edits (views, geometry).
    std::function<void()> processModifications;
    // The status bar; empty text: idle.
    std::function<void(const std::string&)> status;
    // The display name of a component type (command); empty: the keyword
    // table's long name.
    std::function<std::string(int command)> typeName;
    // Savings By Design mode: every run is applied to a re-opened project.
    bool savingsByDesign = false;
};

// The names of the components of a command, in reference order (the
// parameters' names for the PARAMETER command).
std::vector<std::string> ComponentNamesOf(int command);
// The keyword table's long name of a command ("" when unknown).
std::string CommandNameOf(int command);

// The definitions file of a project: the path up to the file name's last
// "." plus ".prd", the whole path plus ".prd" when the file name has no ".".
std::string ParametricFilePath(const std::string& projectPath);

// Label order of the runs: the leading decimal number (0 when none) and the
// rest; numbered labels come first by rising number, then the unnumbered
// ones; equal numbers by the rest, byte by byte. Negative when a sorts
// before b, 0 when equal, positive after.
int CompareRunLabels(const std::string& a, const std::string& b);
// Why a run label cannot name the run's files (empty when it can): a label
// becomes part of file names beside the project, so it holds no folder
// separator, no control character and no "..".
std::string RunLabelProblem(const std::string& label);
// The label after the last run's ("1" for the first run): its leading
// number plus 1 when that is at least 1, else the rest with its last
// character increased by one.
std::string NextRunLabel(const std::string& lastLabel);

} // namespace talvane::runs

class CParametricKeyword
{
public:
    virtual ~CParametricKeyword() = default;

    void Init(CParametricComponent* component) { owner = component; }
    // Reads the entry after "PARAMETRIC_KEYWORD"; false when it is rejected
    // (the reason was shown).
    bool Read(CQVTextFile& file, long version);
    void Write(CQVTextFile& file) const;
    bool IsIncomplete() const;
    // The value as the editors show it: the string, the number ("%.4f") or
    // the symbol's text; empty when no value is set.
    std::string GetValueText() const;
    void SetValueText(const std::string& text);
    // Stores the value into one component (absolute reference); true when
    // the model took it.
    bool ApplyToComponent(int reference, std::string* why) const;

    CParametricComponent* owner = nullptr;
    std::string keywordName;
    int element = -1;
    long databaseID = -1;
    int valueKind = 0; // 1 string, 2 numeric, 3 symbolic, 0 none
    float numericValue = talvane::runs::kUnsetValue;
    std::string symbolText;
    int symbolIndex = -999;
    std::string stringValue;
    int gridRow = -1;
};

class CParametricComponent
{
public:
    virtual ~CParametricComponent() = default;

    void Init(CParametricRun* run) { owner = run; }
    // Reads the entry after "PARAMETRIC_COMPONENT" and returns the word that
    // follows it.
    std::string Read(CQVTextFile& file, long version, const talvane::runs::ParametricHost& host);
    void Write(CQVTextFile& file) const;
    bool IsIncomplete() const;
    bool IsParameter() const { return command == talvane::runs::kParameterCommand; }

    bool ContainsName(const std::string& name) const;
    int FindName(const std::string& name) const;
    void AddName(const std::string& name) { componentNames.push_back(name); }
    void RemoveNameAt(int index);
    void ClearNames();
    int FindKeyword(const std::string& name) const;
    int RemoveKeywordAt(int index);
    CParametricKeyword& AddKeyword();
    void DeleteContents();
    void SetTitle(const std::string& text) { title = text; }
    void SetCommandName(const std::string& text) { typeName = text; }
    int KeywordCount() const { return static_cast<int>(keywords.size()); }

    // Applies the keywords to every chosen component; true when every value
    // was taken (also when no component takes part).
    bool ApplyToModel(const talvane::runs::ParametricHost& host, std::string* why) const;

    std::vector<std::string> keywordNameList; // the editor's choices, not stored
    CParametricRun* owner = nullptr;
    std::string title;
    int kind = -1; // 1 component type, 0 rule list
    std::string typeName;
    int command = -1;
    std::string ruleListName;
    int allComponents = 1;
    std::vector<std::string> componentNames;
    std::vector<std::unique_ptr<CParametricKeyword>> keywords;
    // Set by Read when the entry names a component type the keyword tables
    // lack: the entry was passed over.
    bool rejected = false;
};

class CParametricRun
{
public:
    virtual ~CParametricRun() = default;

    void Init(ParametricRunList* list);
    // Reads the entry after "PARAMETRIC_RUN" and returns the word that
    // follows it; throws ParametricReadStop after a shown refusal.
    std::string Read(CQVTextFile& file, long version, const talvane::runs::ParametricHost& host);
    void Write(CQVTextFile& file) const;
    bool NameEquals(const std::string& text) const;
    bool SetSelected(bool flag);
    int AddComponent(std::unique_ptr<CParametricComponent> component);
    CParametricComponent& AddComponent();
    void RemoveComponentAt(int index);
    bool IsIncomplete() const { return label.empty() || name.empty(); }
    int ComponentCount() const { return static_cast<int>(components.size()); }
    // True when `run` is this run's base run or lies in its chain of bases.
    bool IsBasedOn(const CParametricRun* run) const;

    // Brings the model to this run: run number n >= 1 and the index of the
    // run applied just before (-1 none). True on success; why says what
    // failed.
    bool ApplyToModel(const talvane::runs::ParametricHost& host, int runNumber, int previousIndex, std::string* why);

    ParametricRunList* owner = nullptr;
    std::string name;
    std::string label;
    std::string note;
    bool selected = true;
    CParametricRun* baseRun = nullptr;
    std::vector<std::unique_ptr<CParametricComponent>> components;
};

// The project's list of parametric runs (the document owns one).
class ParametricRunList
{
public:
    // Reads a definitions file in place of the list: 1 when read to its end
    // marker; 0 when the file is missing or the read stopped (the runs read
    // before the stop stay, and the reason was shown).
    int Read(const std::string& path, const talvane::runs::ParametricHost& host);
    // Writes the list to the definitions file of the project:
    // kParametricWritten when the file was written, or when nothing had to
    // be (no runs, no file); kParametricWriteFailed when it could not be
    // (the reason was shown; the old file stays whole). A list left partial
    // by a failed read replaces the file only when the person agrees (the
    // question names the file); a refusal writes nothing: kParametricFileKept.
    int Write(const std::string& projectPath);
    void Free();

    int FindParametricRun(const std::string& name) const;
    int IndexOf(const CParametricRun* run) const;
    int CountParametricKeywords() const;
    int Count() const { return static_cast<int>(runs.size()); }
    CParametricRun& Run(int index) { return *runs.at(static_cast<std::size_t>(index)); }
    const CParametricRun& Run(int index) const { return *runs.at(static_cast<std::size_t>(index)); }
    CParametricRun& AddRun();
    // Removes a run; the runs based on it take its base run.
    void RemoveRunAt(int index);

    // True after a read that stopped before the end marker or passed over an
    // entry it could not take, until the next full read or a confirmed write.
    bool ReadIncomplete() const { return m_readIncomplete; }
    // A reader passed over an entry (reported with its line).
    void NoteDroppedEntry() { m_dropped = true; }

    std::vector<std::unique_ptr<CParametricRun>> runs;
    // The parametric results record: the table of the last series.
    CZ2RPSimulationResults results;
    int includeBaseRun = 1;
    int baseRunListedTwice = 0;

private:
    bool m_readIncomplete = false;
    bool m_dropped = false;
    std::string m_incompleteFile;
};
