// The reporting rule set reader on any text: a text that is not a rule set is
// refused with a "file:line:column: reason" message and leaves the rules read
// before as they were; one that is read holds only report fields whose
// formats are safe to hand to the formatting of numbers.
#include "platform/andlow/ReportRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Every field's format holds one floating-point conversion and nothing else
// a printf-family call would read.
void checkFormats(const andlow::ReportRules& rules)
{
    for (const std::string& name : rules.ReportListNames()) {
        const andlow::ReportList* list = rules.FindReportList(name);
        if (!list)
            std::abort();
        const auto check = [](const std::vector<andlow::ReportPiece>& pieces) {
            for (const auto& piece : pieces) {
                if (!piece.isField || piece.field.format.empty())
                    continue;
                if (!andlow::IsNumberFormat(piece.field.format))
                    std::abort();
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, piece.field.format.c_str(), 1234.5);
            }
        };
        for (const auto& line : list->lines)
            check(line);
        check(list->onError);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static andlow::ReportRules rules = [] {
        andlow::ReportRules r;
        std::string error;
        if (!r.Parse("VARIABLE kept\nLIST Keep\n  SET REPORT:kept = 1\nEND\nREPORT Kept\nHTML \"k\"\nENDREPORT\n",
                "seed.txt", error))
            std::abort();
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    andlow::ReportRules candidate;
    if (!candidate.Parse(text, "fuzz.txt", error)) {
        if (error.rfind("fuzz.txt:", 0) != 0)
            std::abort();
        // A refused text changes nothing of what was read before.
        if (rules.Parse(text, "fuzz.txt", error) || rules.Variables() != std::vector<std::string>{"kept"} ||
            !rules.HasReportList("Kept"))
            std::abort();
        return 0;
    }
    checkFormats(candidate);
    return 0;
}
