// The open project as the feature windows see it: its file, its library, the
// errors of its last BDL read and the marks its views leave for each other.
// The project document implements it and makes itself the current project;
// the windows read it through CurrentProject() and never reach the document.
#pragma once

#include <string>
#include <vector>

struct BDLExpErrorStruct;

namespace talvane::shell {

// One error the BDL reader reported during the last read.
struct BDLErrorStore
{
    int type = 0; // the reader's message type (4 error)
    int line = 0; // input line, 0 when none
    int value1 = 0;
    int value2 = 0;
    std::string message;
    std::string text1;
    std::string text2;
    // Found by the check before a run (Check Building Description), not by
    // a read: the next check replaces it.
    bool fromCheck = false;
};

// An error the processor reports through its error callback (type 4), its
// texts trimmed.
BDLErrorStore ErrorStoreFrom(const BDLExpErrorStruct& record);

// The processor numbers what it finds after the input's end (while it
// builds the simulation data) from 1,000,000 on: such an error has no line.
inline constexpr int kFirstLineAfterInput = 1000000;
inline bool IsLineAfterInput(int line) { return line >= kFirstLineAfterInput; }
// Where an error was found, as a person reads it: "line 12", "after the
// input", or empty when the error has no place at all.
inline std::string ErrorPlace(int line)
{
    if (IsLineAfterInput(line))
        return "after the input";
    return line > 0 ? "line " + std::to_string(line) : std::string();
}

class OpenProject
{
public:
    virtual ~OpenProject() = default;
    // The project file's absolute path.
    virtual std::string GetPathName() const = 0;
    // Full path and file name of the project's library; false (and both
    // empty) when the project names none or it does not exist.
    virtual bool GetProjectLibraryPath(std::string& path, std::string& fileName) const = 0;
    // The index of the project's library among the BDL processor's libraries
    // (0 when none is registered).
    virtual int UserLibraryIndex() const = 0;
    // The errors of the last BDL read, as the error manager edits them.
    virtual std::vector<BDLErrorStore>& BDLErrors() = 0;
    // The water-side diagram is rebuilt on its next paint while set.
    virtual bool WaterSideDiagramRebuild() const = 0;
    virtual void SetWaterSideDiagramRebuild(bool on) = 0;
};

// The project open now (null when none).
OpenProject* CurrentProject();
void SetCurrentProject(OpenProject* project);

} // namespace talvane::shell
