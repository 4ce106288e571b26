#include "platform/tamsel32/Tamsel32.h"

#include "parsek/Parsek32.h"
#include "platform/tamsel32/ModelTables.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

struct ModelState
{
    std::string projectDir;
    std::string engineDir;
    std::string inputFile;
    bool valid = false;
};

ModelState& model()
{
    static ModelState s;
    return s;
}

tamsel::Tables tables() { return model().valid ? tamsel::Tables(GetBDLStruct()) : tamsel::Tables(); }

std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Packs a text into block words first..; the count word gets the word count.
// A directory is padded with separators: the processor reads every character.
bool setBlockText(BDLPointerBlock& block, int countWord, int firstWord, int maxWords, std::string text, char pad)
{
    text.resize((text.size() + 3) / 4 * 4, pad);
    const int words = static_cast<int>(text.size() / 4);
    if (words > maxWords)
        return false;
    std::memcpy(block.words + firstWord, text.data(), text.size());
    block.words[countWord] = words;
    return true;
}

// Runs the reader in the project folder (include files are named relative to
// it) and goes back to the caller's folder afterwards.
int readInFolder(const std::string& folder)
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    fs::current_path(folder, ec);
    if (ec)
        return -1;
    const int result = READ_BDL();
    fs::current_path(cwd, ec);
    return result;
}

} // namespace

extern "C" {

void TamselInitFileDirInfo(const char* projectDir, const char* engineDir, const char* inputFile, int)
{
    auto& m = model();
    m.projectDir = withSlash(projectDir ? projectDir : "");
    m.engineDir = withSlash(engineDir ? engineDir : "");
    m.inputFile = inputFile ? inputFile : "";
}

int ReadParsekInputFile(int, int noFile, int, int, int, TamselMessageCallback)
{
    auto& m = model();
    m.valid = false;
    if (noFile || m.inputFile.empty() || !fs::is_regular_file(fs::path(m.projectDir) / m.inputFile))
        return -1;
    BDLPointerBlock* block = GetBDLStruct();
    if (!block)
        block = INIT_BDL();
    if (!block)
        return -1;
    block->words[0] = 1; // the reader's boxes stay quiet: its errors are counted
    // The user library sits in the project folder.
    if (!setBlockText(*block, 1, 4, 64, m.engineDir, '/') || !setBlockText(*block, 2, 68, 64, m.projectDir, '/') ||
        !setBlockText(*block, 3, 132, 64, m.inputFile, ' ') ||
        !setBlockText(*block, 285, 286, 32, m.projectDir + "user.lib", ' '))
        return -1;
    const int result = readInFolder(m.projectDir);
    m.valid = result >= 0;
    return result;
}

int BDLDataValid() { return model().valid && GetBDLStruct() ? 1 : 0; }

int TamselGetReferenceIndex(int command, int reference, int) { return tables().reference(command, reference); }

// An absolute reference of the command's, or the active one for -1; 0 for none.
static int checkedReference(int command, int reference)
{
    if (reference < 0)
        return tables().reference(command, -1);
    const int first = tables().reference(command, 0);
    return first > 0 && reference >= first && reference < first + BDLExpGetCommandNumOccurences(command) ? reference
                                                                                                         : 0;
}

int GetActiveBDLReference(int command) { return tables().reference(command, -1); }

int SetActiveBDLReference(int, int)
{
    // The active component is the processor's most recent one; choosing
    // another needs the component server and is not available yet.
    return 0;
}

int BDLExpGetCommandNumOccurences(int command)
{
    const auto t = tables();
    const auto rec = t.command(t.storageCommand(command));
    return rec.valid() ? std::max(0, static_cast<int>(rec.componentCount())) : 0;
}

int BDLExpGetFirstCommandReference(int command) { return tables().reference(command, 0); }

int BDLComRefToSymbolIndex(int command, int reference, int, int, int, int)
{
    const auto rec = tables().component(checkedReference(command, reference));
    return rec.valid() ? rec.nameSymbol() : 0;
}

const char* BDLExpSymbolIndexToName(int symbol)
{
    static thread_local std::string name;
    name = tables().symbolName(symbol);
    return name.c_str();
}

int TamselRetrieveData(int command, int keyword, void* buffer, int reference, int element, int, int, int, int, int, int)
{
    const auto t = tables();
    const int ref = checkedReference(command, reference);
    tamsel::Word value = 0;
    const int status = t.read(command, keyword, ref, element < 0 ? 0 : element, value);
    if (status != 0 && buffer)
        std::memcpy(buffer, &value, sizeof value);
    return status;
}

int TamselSetData(int, int, const void*, int, int, int, int, int, int, int, int, int, int, int, int)
{
    // Storing goes through the expression engine's set-value request, which
    // checks the range and queues the change; until it is part of the
    // processor every store fails and the model keeps its values.
    return 0;
}

} // extern "C"
