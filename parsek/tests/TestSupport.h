// Helpers shared by the processor's tests: a scratch folder, a host that
// records boxes, pointer-block text, the listing's lines and a writer of
// small keyword table files in the installed file's format.
#pragma once

#include "common/testing/TempDir.h"
#include "control/ParsekContext.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace parsek::test {

class ScratchDir : public talvane::testing::TempDir
{
public:
    ScratchDir() : TempDir("parsek-test") { }
    std::string operator/(const std::string& name) const { return file(name); }
};

struct Box
{
    std::string text;
    std::string caption;
    unsigned style;
};

class RecordingHost final : public HostInterface
{
public:
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override;
    void log(std::string_view line) override { logLines.emplace_back(line); }

    std::vector<Box> boxes;
    std::vector<std::string> logLines;
    int answer = kAnswerOk;
};

// Writes text into block words first.. and its word count into countWord.
void setBlockText(BDLPointerBlock& block, int countWord, int firstWord, const std::string& text);

// Fills the block's directories and names as a host does.
void setRunNames(BDLPointerBlock& block, const std::string& keywordDir, const std::string& projectDir,
    const std::string& inputName, const std::string& userLibrary);

// Copies every file of a folder of the tests' data ("office", "macro", ...) into dir.
void copyTestData(const std::string& folder, const std::filesystem::path& dir);
// Points the block at the input inputName in dir, with the build's keyword
// tables and dir's "user.lib".
void setRunIn(BDLPointerBlock& block, const std::filesystem::path& dir, const std::string& inputName);
// READ_BDL with dir as the working folder (include files are named relative
// to the folder the input is read in); its result.
std::int32_t readIn(ParsekContext& ctx, const std::filesystem::path& dir);

std::string readFile(const std::filesystem::path& path);
std::vector<std::string> readLines(const std::filesystem::path& path);
// How often `what` stands in `text`.
int occurrences(const std::string& text, const std::string& what);
int openDescriptorCount();

// A keyword table file: units table, lengths, symbol/keyword/command rows,
// default tables and default expression storage.
struct KeyTableContent
{
    std::int32_t units = 0;
    std::vector<std::vector<Word>> symbols; // 16-word rows 1..N1
    std::int32_t symbolCapacity = 100;
    std::int32_t keywordLower = 0; // rows Lo..U of the keyword records
    std::vector<std::vector<Word>> keywords; // 16-word rows
    std::vector<std::vector<Word>> commands; // 24-word rows
    std::int32_t defaultsFirst = 0; // A
    std::vector<Word> defaults; // IA(A..B)
    std::int32_t end = 0; // E
    std::vector<std::string> metricUnitNames; // names of unit classes 1.. (metric)
    std::vector<std::string> englishUnitNames;
};

std::vector<Word> symbolRow(const std::string& name, std::int32_t kindCode);
std::vector<Word> keywordRow(const std::string& name, std::int32_t unitClass, std::int32_t type);
std::vector<Word> commandRow(const std::string& name, std::int32_t firstKeyword, std::int32_t keywordCount);

// The component of a kind that a name defines (0: none).
std::int32_t namedComponent(ParsekContext& ctx, const std::string& name, int kind);
// The value in force at a keyword position of a component.
Word valueInForce(ParsekContext& ctx, std::int32_t component, int kind, int pos);

// The BDL listing written so far to the file behind stream 6.
std::string listingText(ParsekContext& ctx, const std::filesystem::path& file);
// The lines written so far to the open listing (stream 6), which is written
// under a temporary name until it is closed.
std::vector<std::string> listingLines(ParsekContext& ctx);

// One library entry: the LIBRARY-ENTRY line (name in columns 16-47, command
// from column 48), the keyword text and the closing "..".
std::string libraryEntry(const std::string& name, const std::string& command, const std::string& text);

// A default library of one entry of the command.
std::string smallLibrary(const std::string& units, const std::string& command);

// Writes the file's five records and, when the folder has none, a default
// library of one entry of the first command; returns the records' words.
std::vector<std::vector<Word>> writeKeyTable(const std::filesystem::path& path, const KeyTableContent& table);
// A small table with two commands, three keywords and two code-words.
KeyTableContent smallKeyTable();

} // namespace parsek::test
