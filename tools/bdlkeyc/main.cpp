// bdlkeyc: compiles the BDL language definition (data/bdl/*.bdl) into the
// keyword table files BDLKEY.BIN and BDLKEYm.BIN and the constants header.
//
//   bdlkeyc --out-dir <engine dir> --header <path of BDLKeys.h> <source files...>
#include "tools/bdlkeyc/BdlSource.h"
#include "tools/bdlkeyc/Compiler.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <system_error>

namespace {

// Turns the command line into one compile run: main gathers an output directory, a header path and
// source files, parses each source into one shared Source and compiles that once. Writing starts
// only after compile has returned, so an error in the source leaves the existing outputs as they
// were. The header goes through writeTextAtomic, which fills a .tmp file beside the target and
// renames it into place.
void writeTextAtomic(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            throw std::runtime_error(temp.string() + ": cannot write the file");
    }
    // The inner block has closed the stream by now; Windows can refuse to rename a file that is
    // still open.
    std::filesystem::rename(temp, path);
}

int usage()
{
    std::cerr << "usage: bdlkeyc --out-dir <dir> --header <file> <source.bdl>...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path outDir, header;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its value, fails this test and ends in the usage message.
        if (a == "--out-dir" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--header" && i + 1 < argc)
            header = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            inputs.emplace_back(a);
    }
    if (outDir.empty() || header.empty() || inputs.empty())
        return usage();
    // Sorting makes the parse order, and so which of two clashing blocks is reported, independent
    // of argument order.
    std::sort(inputs.begin(), inputs.end());
    try {
        bdlkeyc::Source source;
        for (const auto& p : inputs)
            bdlkeyc::parseFile(p, source);
        const bdlkeyc::Compiled out = bdlkeyc::compile(source);
        std::filesystem::create_directories(outDir);
        std::filesystem::create_directories(header.parent_path());
        bdlkey::writeKeyTableFile(outDir / "BDLKEY.BIN", out.english);
        bdlkey::writeKeyTableFile(outDir / "BDLKEYm.BIN", out.metric);
        writeTextAtomic(header, out.header);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
