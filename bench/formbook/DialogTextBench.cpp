// Parsing a generated dialog-definition text of 100 windows with 3,000
// controls (30 each: edits, combo boxes and check boxes bound to SPACE
// keywords, in the root case and two CASE groups, with a label each), as at
// the program's start without a current cache.
#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "formbook/DialogDefinitions.h"
#include "platform/kevrin32/Kevrin32.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Generates a definition text, writes it to a temporary file once and times only its parsing.
// Control makes the line of one control, choosing its kind by n % 3 and its keyword by n % 5, and
// GeneratedText sets these lines into windows and groups. The benchmark loads the keyword table
// first, then parses into a new root on each pass and counts the controls that arrived.
std::string Control(int id, int n)
{
    const char* keywords[] = {"AREA", "VOLUME", "HEIGHT", "FLOOR-WEIGHT", "ZONE-TYPE"};
    const std::string keyword = keywords[n % 5];
    // Odd and even controls form two columns, 14 units further down each time: n = 3 gives 210,
    // 52.
    const std::string position = std::to_string(10 + (n % 2) * 200) + ", " + std::to_string(10 + n * 14);
    // Check boxes have a branch of their own because their line carries fewer fields than the
    // other two kinds.
    if (n % 3 == 2)
        return "CHECKBOX " + std::to_string(id) + ", 0, 0, 0, SPACE, 1, " + keyword + ", 0, STD, " + position +
            ", 12, 120, 3, \"Keyword label " + std::to_string(n) + "\", RIGHT, \"Tool tip " + std::to_string(n) +
            "\"\n";
    return std::string(n % 3 == 0 ? "COMBO " : "EDIT ") + std::to_string(id) + ", 0, 0, 0, SPACE, 1, " + keyword +
        ", 0, STD, " + position + ", 12, 120, 2, 3, \"Keyword label " + std::to_string(n) +
        "\", LEFT, 0, 0, 1, LEFT, 0, 0, \"Tool tip of keyword " + std::to_string(n) + "\"\n";
}

std::string GeneratedText()
{
    std::string text = "FILE_STRUCT_VERSION 2\n";
    for (int w = 0; w < 100; ++w) {
        text += "MODDLG " + std::to_string(100 + w) + ", 0, 0, -1, -1, 500, 700, 0, SPACE, \"Window " +
            std::to_string(w) + "\", SPACE, 1, AREA, 0, 0, 1, \"Area\", NONE, 0, NONE, 0\n";
        for (int group = 0; group < 3; ++group) {
            // Group 0 opens no CASE, so its lines belong to the window's root case; groups 1 and 2
            // compare with 2 and 3.
            if (group > 0)
                text += "CASE SPACE, 1, ZONE-TYPE, 0, =, 2, 1, " + std::to_string(group + 1) + "\n";
            for (int n = group * 10; n < group * 10 + 10; ++n) {
                // Thirty ids are set aside for each window, so none repeats: window 2 with n = 5
                // gets 1065.
                text += Control(1000 + w * 30 + n, n);
                text += "LABEL \"Label " + std::to_string(n) + "\", STD, LEFT, 10, " + std::to_string(n * 14) +
                    ", 0, 0, 0, 0, 0, 3\n";
            }
            if (group > 0)
                text += "ENDCASE\n";
        }
    }
    return text + "END\n";
}

void BM_ParseDialogText(benchmark::State& state)
{
    if (!RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE)) {
        state.SkipWithError(RDKEY_GetLastError());
        return;
    }
    // Prints the text of a message to stderr and answers OK, so a complaint from the parser is
    // seen without stopping the run.
    talvane::common::ScopedMessageBoxHandler quiet([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "%s\n", r.text.c_str());
        return reply::kOk;
    });
    talvane::testing::TempDir dir{"dialogtext-bench"};
    const std::string path = dir.write("BDLDialogs.txt", GeneratedText());
    int controls = 0;
    for (auto _ : state) {
        CScrnKeyData root;
        if (!ParseDialogDefinitions(root, path, 1)) {
            state.SkipWithError("the text was not parsed");
            return;
        }
        // Set back on each pass, so the counter shows one parse and not the sum of all.
        controls = 0;
        for (const CSKDlgWin& win : root.dlgWins) {
            controls += win.rootCase.controls.GetSize();
            // Looking one level below the root case is enough, as the generated text does not nest
            // a CASE in another.
            for (const CSKCase& group : win.rootCase.nestedCases)
                controls += group.controls.GetSize();
        }
        benchmark::DoNotOptimize(root);
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_ParseDialogText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
