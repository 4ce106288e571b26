// bdldefaults: writes the BDL defaults file from the BDL language definition.
//
//   bdldefaults --out <BDLDefaults.txt> --overrides <file> <source.bdl>...
#include "common/AtomicFile.h"
#include "common/QVTextFile.h"
#include "tools/bdldefaults/DefaultsWriter.h"
#include "tools/bdlkeyc/BdlSource.h"
#include "tools/bdlkeyc/Compiler.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

// Parses the BDL sources, sorted by path, into one shared Source, so the order of the arguments
// does not change the order of parsing. One compile then covers them together, and the entries
// from its English tables take the hand-written lines before they are formatted and written.
int main(int argc, char** argv)
{
    std::filesystem::path out, overrides;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--overrides" && i + 1 < argc)
            overrides = argv[++i];
        else if (!a.empty() && a[0] == '-')
            out.clear(), inputs.clear(), i = argc;
        else
            inputs.emplace_back(a);
    }
    // An unknown option, or --out or --overrides with no value after it, clears out and inputs and
    // ends the loop, so it also arrives here and exits with 2.
    if (out.empty() || overrides.empty() || inputs.empty()) {
        std::cerr << "usage: bdldefaults --out <file> --overrides <file> <source.bdl>...\n";
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    try {
        bdlkeyc::Source source;
        for (const auto& p : inputs)
            bdlkeyc::parseFile(p, source);
        const bdlkeyc::Compiled compiled = bdlkeyc::compile(source);
        std::vector<bdldefaults::Entry> entries = bdldefaults::generateEntries(compiled.english);
        bdldefaults::applyOverrides(entries, overrides.string());
        std::filesystem::create_directories(out.parent_path());
        // An error in a source or an override line throws before this point, so the run ends with
        // 1 before the output object exists.
        talvane::common::AtomicFile file(out);
        file.Write(bdldefaults::formatFile(entries));
        file.Commit();
    } catch (const CQVFileException& e) {
        std::cerr << e.GetReportMessage() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
