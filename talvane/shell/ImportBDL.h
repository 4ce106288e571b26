#pragma once
// Importing a BDL input file into the open project: directly, where the
// component model reads the whole file, or pre-processed, where only the
// statements the project can take are first copied into a file of their own
// with a log of what was written, skipped or refused. An import that is
// aborted or refused gives the model back as it was: the components it added
// are deleted again, newest first.

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CQV2Doc;
class QWidget;

namespace talvane::shell {

// The import command: asks for the file and how to import it.
void OnImportFile();
// Whether the import command is enabled.
bool ImportFileEnabled();

// Imports the file directly; true when the user asked to end the program.
bool ImportBDLInputFile(const std::string& file, const std::string& projectDir, QWidget* parent, CQV2Doc* document);
// Pre-processes the file, then imports what it kept through
// ImportBDLInputFile; the same result.
bool ImportPreprocessedBuildingFile(
    const std::string& file, const std::string& projectDir, QWidget* parent, CQV2Doc* document);

// The direct import's log: the project folder, the file's name without its
// last 4 characters, " BDL Import.log".
std::string ImportLogPath(const std::string& projectDir, const std::string& file);
// The suffix of the n-th try of the pre-processing files' names: none for 0,
// then "a" to "z", "za" to "zz", "zza" ...
std::string ImportFileSuffix(int n);
// The pre-processing files' path without extension: "ImportFile %y-%m-%d"
// in the folder (which ends in a separator) with the first suffix for which
// neither the ".imp" nor the ".log" file exists.
std::string ChooseImportFileBase(const std::string& folder, const std::tm& date);

// What a pre-processing run counted.
struct ImportPreprocessCounts
{
    int written = 0;
    int duplicates = 0;
    int skipped = 0;
    int errors = 0;
    bool aborted = false;
};
// Writes a status line; answers non-zero when the user aborted. The steps
// advance the progress by input lines.
using ImportLogFunction = std::function<int(const std::string& text, int steps)>;
// Copies the statements of the input that the model can take into the
// output file, logging each statement. A text-file error ends the pass and
// counts as an error (its message names file, line and column); a file that
// cannot be opened throws CQVIOException. lineCount gets the input's line
// count before the statements are read.
ImportPreprocessCounts PreprocessImportFile(const std::string& input, const std::string& output,
    const ImportLogFunction& log, const std::function<void(int lineCount)>& lineCount = {});
// The summary of a run, line by line as it is logged and shown.
std::vector<std::string> ImportSummaryLines(const ImportPreprocessCounts& counts);

// The components an import adds, noted from the reader's callback so that
// they can be given back.
class ImportedComponents
{
public:
    // Starts noting: the counts of every command are kept to check the
    // give-back against.
    void Begin();
    // The reader's callback while noting: notes components, passes every
    // message on to the read window when one is current.
    static int Callback(int type, int line, int value1, int value2);
    // The callback of a read without a window (nothing is shown).
    static int QuietCallback(int type, int line, int value1, int value2);
    // Deletes the noted components, newest first: true when every command
    // holds again the components it held at Begin.
    bool GiveBack();
    // Stops noting.
    void End();

    const std::vector<std::pair<int, int>>& Components() const { return m_components; }
    static ImportedComponents* Current();

private:
    void Note(int command, int symbol);

    std::vector<std::pair<int, int>> m_components; // command, reference
    std::vector<int> m_countsBefore;
};

} // namespace talvane::shell
