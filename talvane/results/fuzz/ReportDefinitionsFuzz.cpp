// The report definition reader on any bytes: a file that is not a report is
// refused with its reason and keeps no half-built page; one that is read
// counts its pages and evaluates its headers and footers on each.
#include "talvane/results/ReportDocument.h"

#include "common/MessageBox.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& folder()
{
    static const fs::path dir = [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
        const fs::path d = fs::temp_directory_path() / ("report-definitions-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path input = folder() / "Report.txt";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    CQV2Report report(720);
    report.folder = folder().string();
    if (!report.ReadDefinitions(input.string())) {
        if (report.loadError.empty() || !report.pages.empty() || !report.dataGroups.empty())
            std::abort();
        return 0;
    }
    const int pages = report.GetPageCount();
    for (int n = 1; n <= pages && n <= 64; ++n) {
        report.SetCurrentPageNumber(n);
        report.UpdateHeadersAndFooters();
    }
    return 0;
}
