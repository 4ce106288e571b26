// Fuzzes the listing document with any bytes as a file: indexed whole, and
// indexed while it grows (the first byte picks where the file is cut before
// the rest is appended), both must give the same lines, pages and reports;
// find must agree with a plain search of the bytes.
#include "skimlet/core/SimOutputDoc.h"

#include "common/testing/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using talvane::skimlet::CSimOutputDoc;

namespace {

struct Snapshot
{
    std::vector<std::string> lines;
    std::vector<std::size_t> pageFirstLines;
    std::vector<std::string> reports;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const CSimOutputDoc& doc)
{
    Snapshot result;
    for (std::size_t i = 0; i < doc.lineCount(); ++i) {
        result.lines.push_back(doc.line(i));
        if (result.lines.back().size() > talvane::skimlet::kMaxLineLength)
            std::abort();
    }
    for (std::size_t page = 0; page < doc.pageCount(); ++page)
        result.pageFirstLines.push_back(doc.firstLineOfPage(page));
    result.reports = doc.reportNames();
    for (const auto& name : result.reports) {
        doc.componentsOf(name);
        for (std::size_t page : doc.pagesOfReport(name))
            if (page >= doc.pageCount())
                std::abort();
    }
    return result;
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size, bool append)
{
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static talvane::testing::TempDir dir("skimlet-fuzz");
    const std::string path = dir.file("listing.sim");
    if (size == 0)
        return 0;
    const std::size_t cut = static_cast<std::size_t>(data[0]) * size / 256;

    writeBytes(path, data, size, false);
    CSimOutputDoc whole;
    if (!whole.open(path))
        return 0;
    whole.indexAll();
    const Snapshot expected = snapshot(whole);

    writeBytes(path, data, cut, false);
    CSimOutputDoc growing;
    if (!growing.open(path))
        return 0;
    while (growing.indexMore(1)) { }
    snapshot(growing);
    writeBytes(path, data + cut, size - cut, true);
    growing.refresh();
    growing.indexAll();
    if (!(snapshot(growing) == expected))
        std::abort();

    // Find agrees with a plain search (case kept), forward and backward.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t from = size / 3;
    const std::size_t length = std::min<std::size_t>(1 + data[size - 1] % 8, size - from);
    const std::string needle = bytes.substr(from, length);
    const auto forward = whole.find(needle, 0, {true, true});
    if (!forward || *forward != bytes.find(needle))
        std::abort();
    const auto backward = whole.find(needle, size, {true, false});
    if (!backward || *backward != bytes.rfind(needle))
        std::abort();
    return 0;
}
