/*
 * Builds the surroundings a test needs to run the BDL processor and reads back what it left
 * behind. One group of helpers fills a BDLPointerBlock with directories and file names, and readIn
 * then runs readBdl from the test's directory. Another builds table rows in memory, and
 * writeKeyTable writes them to disk with a small default library beside them. The remaining
 * helpers look at the results, either in files and listings or directly in the ParsekContext, so
 * they need a context that a read has already filled.
 */
#include "TestSupport.h"

#include "bdlfile/KeyTableFile.h"
#include "control/ComponentData.h"
#include "control/RunSetup.h"
#include "control/Streams.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <fstream>
#include <sstream>

namespace parsek::test {

namespace fs = std::filesystem;

int RecordingHost::messageBox(std::string_view text, std::string_view caption, unsigned style)
{
    boxes.push_back({std::string(text), std::string(caption), style});
    return answer;
}

// The count stored is in words of four characters, not in characters: "input.bdl" has 9, is padded
// with blanks to 12 and gives a count of 3. An empty text gives 0. Nothing here checks that the
// text fits before the next field of the block.
void setBlockText(BDLPointerBlock& block, int countWord, int firstWord, const std::string& text)
{
    std::string padded = text;
    padded.resize((padded.size() + 3) / 4 * 4, ' ');
    const int words = static_cast<int>(padded.size() / 4);
    packText(padded, WordsOut(block.words + firstWord, static_cast<std::size_t>(words)));
    block.words[countWord] = words;
}

// Copies a flat folder into dir, which must exist. copy_file throws if a file of that name is
// already there, so each folder can be copied only once into the same directory.
void copyTestData(const std::string& folder, const std::filesystem::path& dir)
{
    // Every target compiling this file names the data folder beside it, so the path
    // does not depend on how the compiler was called.
    const std::filesystem::path data = PARSEK_TEST_DATA;
    for (const auto& f : std::filesystem::directory_iterator(data / folder))
        std::filesystem::copy_file(f.path(), dir / f.path().filename());
}

void setRunIn(BDLPointerBlock& block, const std::filesystem::path& dir, const std::string& inputName)
{
    setRunNames(block, std::filesystem::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.string() + "/",
        inputName, (dir / "user.lib").string());
}

std::int32_t readIn(ParsekContext& ctx, const std::filesystem::path& dir)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is changed only around the read
    // and put back for whatever the test does next.
    std::filesystem::current_path(dir);
    const std::int32_t result = readBdl(ctx);
    std::filesystem::current_path(cwd);
    return result;
}

void setRunNames(BDLPointerBlock& block, const std::string& keywordDir, const std::string& projectDir,
    const std::string& inputName, const std::string& userLibrary)
{
    // The processor uses all 4 x count characters of a directory; a host pads
    // it with separators, which a path may repeat.
    const auto padded = [](std::string d) {
        // A directory "/tmp/a/" of 7 characters becomes "/tmp/a//". With the length already a
        // multiple of 4, setBlockText adds no blanks, which would become part of the path.
        d.resize((d.size() + 3) / 4 * 4, '/');
        return d;
    };
    // The two directories start 64 words apart, so one longer than 256 characters would run into
    // the words of the next name.
    setBlockText(block, 1, 4, padded(keywordDir));
    setBlockText(block, 2, 68, padded(projectDir));
    setBlockText(block, 3, 132, inputName);
    setBlockText(block, 285, 286, userLibrary);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Overlapping matches count, since the search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The iterator's own descriptor is counted too, so the number is useful for comparing two calls,
// not as an absolute figure.
int openDescriptorCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::vector<Word> symbolRow(const std::string& name, std::int32_t kindCode)
{
    std::vector<Word> row(SymbolRow::kWords, 0);
    const SymbolRow view(row);
    packText(name, view.name());
    view.kindCode() = kindCode;
    view.definedLine() = 1;
    view.referencedLine() = 1;
    return row;
}

std::vector<Word> keywordRow(const std::string& name, std::int32_t unitClass, std::int32_t type)
{
    std::vector<Word> row(KeywordRow::kWords, 0);
    const KeywordRow view(row);
    packText(name, view.name());
    // The abbreviation is the first 8 characters, or the whole name if it is shorter.
    packText(name.substr(0, std::min<std::size_t>(name.size(), 8)), view.abbreviation());
    view.unitClass() = unitClass;
    view.valueType() = type;
    view.valueCount() = 1;
    return row;
}

std::vector<Word> commandRow(const std::string& name, std::int32_t firstKeyword, std::int32_t keywordCount)
{
    std::vector<Word> row(CommandRec::kWords, 0);
    const bdlkey::CommandRow<Word> view(row);
    packText(name, view.name());
    packText(name.substr(0, std::min<std::size_t>(name.size(), 8)), view.abbreviation());
    view.firstKeywordRow() = firstKeyword;
    view.keywordsPerSet() = keywordCount;
    return row;
}

// Returns the records in the order units, lengths, tables, defaults, expressions, so a test can
// compare them with what is read back.
std::vector<std::vector<Word>> writeKeyTable(const fs::path& path, const KeyTableContent& table)
{
    bdlkey::KeyTableImage image;
    image.units.assign(bdlkey::kUnitTableWords, kBlankWord);
    for (int k = 0; k < bdlkey::kUnitClasses; ++k) {
        Word* unit = image.units.data() + bdlkey::kUnitWordsPerClass * k;
        // Gives each unit class a different number, 1.0 for k = 0 and 1.2 for k = 2, so that
        // classes cannot be confused unnoticed.
        unit[0] = realWord(1.0f + static_cast<float>(k) / 10.0f);
        const auto name = [](const std::vector<std::string>& v, int i) {
            return i < static_cast<int>(v.size()) ? v[i] : "";
        };
        packText(name(table.metricUnitNames, k), WordsOut(unit + 1, 4));
        packText(name(table.englishUnitNames, k), WordsOut(unit + 5, 4));
    }
    bdlkey::Lengths& lengths = image.lengths;
    lengths.units = table.units;
    lengths.symbolRows = static_cast<std::int32_t>(table.symbols.size());
    lengths.symbolCapacity = table.symbolCapacity;
    lengths.keywordLower = table.keywordLower;
    // Upper bounds are inclusive: three keywords from row 3 end at row 5. An empty list gives an
    // upper bound one below the lower.
    lengths.keywordUpper = table.keywordLower + static_cast<std::int32_t>(table.keywords.size()) - 1;
    lengths.commands = static_cast<std::int32_t>(table.commands.size());
    lengths.defaultsFirst = table.defaultsFirst;
    lengths.defaultsLast = table.defaultsFirst + static_cast<std::int32_t>(table.defaults.size()) - 1;
    lengths.lastFilled = table.end;
    for (const auto& rows : {table.symbols, table.keywords, table.commands})
        for (const auto& row : rows)
            image.tables.insert(image.tables.end(), row.begin(), row.end());
    image.defaults = table.defaults;
    bdlkey::writeKeyTableFile(path, image);
    const auto lengthsRecord = lengths.words();
    std::vector<std::vector<Word>> records = {
        image.units, {lengthsRecord.begin(), lengthsRecord.end()}, image.tables, image.defaults, image.expressions};
    // The processor needs a default library beside its tables: one entry of
    // the table's first command, unless the test wrote its own.
    if (!table.commands.empty()) {
        const std::string command = unpackTrimmed(WordsIn(table.commands.front()).subspan(0, 4));
        const bool metric = path.filename().string().find("m.") != std::string::npos;
        const fs::path library = path.parent_path() / (metric ? "ZAZUVIm.DAT" : "ZAZUVI.DAT");
        // An existing library is kept, so a second table of the same units in this directory
        // shares the first one's library.
        if (!fs::exists(library))
            std::ofstream(library) << smallLibrary(metric ? "METRIC" : "ENGLISH", command);
    }
    return records;
}

std::string listingText(ParsekContext& ctx, const fs::path& file)
{
    // An open listing is written under a temporary name until it is closed.
    if (StreamFile* listing = ctx.reader.streams.get(kStreamListing)) {
        // Buffered text must reach the disk first, because the file is read through a separate
        // stream.
        listing->flush();
        if (listing->path() == file)
            return readFile(listing->currentPath());
    }
    return readFile(file);
}

// Returns 0 for an unknown name. Ordinals count from 1 within a command, so a first component of
// 40 and an ordinal of 3 give 42. The caller must pass the kind the name belongs to, as it is not
// checked here.
std::int32_t namedComponent(ParsekContext& ctx, const std::string& name, int kind)
{
    std::array<Word, kNameWords> words{};
    packText(name, words);
    const std::int32_t symbol = SYMFIND(ctx, words);
    if (symbol == 0)
        return 0;
    return ctx.command(kind).firstComponent() + symbolRec(ctx, symbol).ordinal() - 1;
}

Word valueInForce(ParsekContext& ctx, std::int32_t component, int kind, int pos)
{
    // Skips the header and two runs of valueLength words to reach the third. With a header of 5
    // and a length of 10, pos 2 lies 27 words into the block.
    const std::int32_t base = componentBlock(ctx, component, kind) + ctx.command(kind).headerWords();
    return ctx.ia[base + 2 * ctx.command(kind).valueLength() + pos];
}

std::vector<std::string> listingLines(ParsekContext& ctx)
{
    StreamFile* listing = ctx.reader.streams.get(kStreamListing);
    if (!listing)
        return {};
    listing->flush();
    return readLines(listing->currentPath());
}

std::string libraryEntry(const std::string& name, const std::string& command, const std::string& text)
{
    std::string line = "$LIBRARY-ENTRY " + name;
    // The command must start in column 48. The prefix takes 15 characters, which leaves 32 for the
    // name, and a longer name is cut.
    line.resize(47, ' ');
    return line + command + "\n" + (text.empty() ? "" : text + "\n") + "   ..\n";
}

std::string smallLibrary(const std::string& units, const std::string& command)
{
    return "$LIBRARY-NAME Test Library\n$UNITS " + units + "\n" + libraryEntry("Test Entry", command, "");
}

KeyTableContent smallKeyTable()
{
    KeyTableContent table;
    table.symbols = {symbolRow("YES", 100), symbolRow("NO", 100)};
    table.symbolCapacity = 2; // the keyword rows follow the symbol table
    table.keywordLower = 3;
    table.keywords = {keywordRow("AREA", 2, 1), keywordRow("HEIGHT", 3, 1), keywordRow("TYPE", 0, 2)};
    // Keyword rows are numbered on from the two symbols: SPACE owns rows 3 and 4, SYSTEM row 5.
    // Adding a symbol or keyword shifts these numbers.
    table.commands = {commandRow("SPACE", 3, 2), commandRow("SYSTEM", 5, 1)};
    table.defaultsFirst = 101;
    table.defaults = {realWord(10.0f), kMarkRequired, realWord(2.5f), kMarkNoDefault};
    table.end = 200;
    // Unit classes count from 1 but these lists from 0: AREA has class 2, and its M2 and FT2 stand
    // at index 1.
    table.metricUnitNames = {"", "M2", "M"};
    table.englishUnitNames = {"", "FT2", "FT"};
    return table;
}

} // namespace parsek::test
