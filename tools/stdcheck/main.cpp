// stdcheck FILE.STD [--dump]: decodes a simulation data file, prints a
// summary (with --dump every named field), lists every inconsistency and
// exits 1 when there is any (2 when the file cannot be read).
#include "stdfile/StdCheck.h"

#include <cstdio>
#include <string>

using namespace stdfile;

namespace {

void printField(const WordView& v, const Field& f, const char* indent)
{
    if (!v.has(f))
        return;
    std::printf("%s%s:", indent, std::string(f.name).c_str());
    if (storage(f) == WordKind::Text) {
        std::printf(" \"%s\"\n", v.text(f).c_str());
        return;
    }
    for (int k = 0; k < f.count; ++k) {
        if (storage(f) == WordKind::Real)
            std::printf(" %g", static_cast<double>(v.r(f, k)));
        else
            std::printf(" %d", v.i(f, k));
    }
    std::printf("\n");
}

void printFields(const WordView& v, std::span<const Field> fields, const char* indent)
{
    for (const Field& f : fields)
        printField(v, f, indent);
}

void printSection(const std::string& part, const Section& s, bool dump)
{
    std::printf("  %-8s %-36s records %zu-%zu  N %d  W %d\n", part.c_str(), std::string(s.kind->name).c_str(),
        s.countRecord, s.dataRecord, s.count, s.words);
    if (!dump || !s.walked)
        return;
    if (s.kind->rule == ItemRule::Schedules) {
        const ScheduleData d = splitSchedules(s);
        for (std::size_t i = 0; i < d.headers.size(); ++i) {
            std::printf("    SCHEDULE %zu\n", i + 1);
            printFields(d.headers[i], scheduleheader::kAll, "      ");
        }
        for (std::size_t i = 0; i < d.ranges.size(); ++i) {
            std::printf("    range %zu\n", i + 1);
            printFields(d.ranges[i], schedulerange::kAll, "      ");
        }
        return;
    }
    if (s.kind == &loadsSectionKind(kGeometry)) {
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            std::printf("    polygon %zu (word %zu):", i + 1, s.items[i].offset + 1);
            for (const Vertex& v : polygonVertices(s.item(i)))
                std::printf(" (%g, %g, %g)", double(v.x), double(v.y), double(v.z));
            std::printf("\n");
        }
        return;
    }
    if (s.kind->fields.empty())
        return;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        std::printf("    item %zu (word %zu, %zu words)\n", i + 1, s.items[i].offset + 1, s.items[i].length);
        printFields(s.item(i), s.kind->fields, "      ");
    }
}

void printHeader(const char* name, const Header& h, std::span<const Field> fields, bool dump)
{
    if (!h.record)
        return;
    std::printf("  %-8s header record %zu, %zu words\n", name, h.record, h.view.words().size());
    if (dump)
        printFields(h.view, fields, "    ");
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dump")
            dump = true;
        else if (path.empty() && !a.starts_with("-"))
            path = a;
        else {
            std::fprintf(stderr, "usage: stdcheck FILE.STD [--dump]\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: stdcheck FILE.STD [--dump]\n");
        return 2;
    }
    std::string error;
    const auto bytes = readFileBytes(path, error);
    if (!bytes) {
        std::fprintf(stderr, "stdcheck: %s\n", error.c_str());
        return 2;
    }
    const StdFile f = decodeStdFile(*bytes);
    std::printf("%s: %zu bytes, %zu records\n", path.c_str(), bytes->size(), f.records.size());
    for (const Section& s : f.loads.sections)
        printSection("LOADS", s, dump);
    printHeader("LOADS", f.loads.header, loadsheader::kAll, dump);
    for (const Section& s : f.systems.sections)
        printSection("SYSTEMS", s, dump);
    printHeader("SYSTEMS", f.systems.header, systemsheader::kAll, dump);
    for (const Section& s : f.plant.sections)
        printSection("PLANT", s, dump);
    printHeader("PLANT", f.plant.header, plantheader::kAll, dump);
    for (const Section& s : f.economics.schedules)
        printSection("ECONOMICS", s, dump);
    for (const Section& s : f.economics.blocks)
        printSection("ECONOMICS", s, dump);
    printHeader("ECONOMICS", f.economics.header, economicsheader::kAll, dump);
    if (!f.functions.empty())
        std::printf("  %zu compiled functions\n", f.functions.size());
    const std::vector<Finding> findings = checkStdFile(f);
    for (const Finding& x : findings)
        std::printf("%s: %s\n", path.c_str(), formatFinding(x).c_str());
    if (findings.empty()) {
        std::printf("%s: consistent\n", path.c_str());
        return 0;
    }
    std::printf("%s: %zu inconsistencies\n", path.c_str(), findings.size());
    return 1;
}
