// stdcheck FILE.STD [--dump] [--keys BDLKEY.BIN]: decodes a simulation data
// file, prints a summary (with --dump every word of every record by name and
// type), lists every inconsistency and exits 1 when there is any (2 when a
// file cannot be read). With the keyword table, the dump names each keyword
// value by its keyword and flags a value outside its keyword's range.
#include "bdlfile/KeyTableFile.h"
#include "stdfile/StdCheck.h"
#include "stdfile/StdDump.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace stdfile;

namespace {

// The kind pointer is dereferenced unchecked, so a section must have its kind set before it gets
// here. The temporary string made from the name lives until printf returns, which keeps its
// c_str() valid for the call.
void printSection(const std::string& part, const Section& s)
{
    std::printf("  %-8s %-36s records %zu-%zu  N %d  W %d\n", part.c_str(), std::string(s.kind->name).c_str(),
        s.countRecord, s.dataRecord, s.count, s.words);
}

// A record number of 0 means there is no such header, and nothing is printed for it.
void printHeader(const char* name, const Header& h)
{
    if (h.record)
        std::printf("  %-8s header record %zu, %zu words\n", name, h.record, h.view.words().size());
}

void printSummary(const StdFile& f)
{
    for (const Section& s : f.loads.sections)
        printSection("LOADS", s);
    printHeader("LOADS", f.loads.header);
    for (const Section& s : f.systems.sections)
        printSection("SYSTEMS", s);
    printHeader("SYSTEMS", f.systems.header);
    for (const Section& s : f.plant.sections)
        printSection("PLANT", s);
    printHeader("PLANT", f.plant.header);
    for (const Section& s : f.economics.schedules)
        printSection("ECONOMICS", s);
    for (const Section& s : f.economics.blocks)
        printSection("ECONOMICS", s);
    printHeader("ECONOMICS", f.economics.header);
}

int usage()
{
    std::fprintf(stderr, "usage: stdcheck FILE.STD [--dump] [--keys BDLKEY.BIN]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path, keysPath;
    bool dump = false;
    // A trailing --keys with no value fails the i + 1 < argc test, then the path test because of
    // its dash, and so ends in usage(). A second file name ends there too, since path is already
    // filled.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dump")
            dump = true;
        else if (a == "--keys" && i + 1 < argc)
            keysPath = argv[++i];
        else if (path.empty() && !a.starts_with("-"))
            path = a;
        else
            return usage();
    }
    if (path.empty())
        return usage();
    std::optional<KeywordCatalog> keywords;
    // The table is loaded before the data file is opened, so an unreadable table exits with 2
    // before anything reaches stdout.
    if (!keysPath.empty()) {
        try {
            keywords = KeywordCatalog::read(keysPath);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "stdcheck: %s\n", e.what());
            return 2;
        }
    }
    std::string error;
    const auto bytes = readFileBytes(path, error);
    if (!bytes) {
        std::fprintf(stderr, "stdcheck: %s\n", error.c_str());
        return 2;
    }
    const StdFile f = decodeStdFile(*bytes);
    std::printf("%s: %zu bytes, %zu records\n", path.c_str(), bytes->size(), f.records.size());
    // Filled only by the dump; after a plain summary it stays empty and the result rests on
    // checkStdFile alone.
    std::vector<Finding> ranges;
    if (dump)
        dumpStdFile(f, keywords ? &*keywords : nullptr, stdout, ranges);
    else
        printSummary(f);
    if (!f.functions.empty())
        std::printf("  %zu compiled functions\n", f.functions.size());
    std::vector<Finding> findings = checkStdFile(f);
    // Range findings go after the structural ones and count equally towards the exit code: 0 from
    // checkStdFile plus 2 from the dump prints "2 inconsistencies" and returns 1.
    findings.insert(findings.end(), ranges.begin(), ranges.end());
    for (const Finding& x : findings)
        std::printf("%s: %s\n", path.c_str(), formatFinding(x).c_str());
    if (findings.empty()) {
        std::printf("%s: consistent\n", path.c_str());
        return 0;
    }
    std::printf("%s: %zu inconsistencies\n", path.c_str(), findings.size());
    return 1;
}
