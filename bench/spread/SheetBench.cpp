// The BDL spreadsheet of the generated 1,000-space building: loading the
// SPACE sheet of the workspace (every space's values read through the
// data-access library), sorting it by a number column, and pasting a column
// of 1,000 values (each committed, processed once at the end, then the sheet
// loaded again). Runs on the offscreen platform.
#include "talvane/sheets/QVCtrlSpread.h"
#include "talvane/sheets/ViewMainGrid.h"

#include "GeneratedBuilding.h"
#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "formbook/Formbook.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Global so that the scratch folder outlives ReadBuilding and stays in place while the benchmarks
// use the model.
std::unique_ptr<talvane::testing::TempDir> g_dir;

// The program's answers, with detailed edits allowed (no project document
// holds the interface mode here).
struct EditingHost : talvane::propscreens::PropertyEditHost
{
    bool DetailedEditsAllowed() override { return true; }
} g_host;
// Owns the window, and through Qt's parent link also the combo box and the sheet; g_sheet is a
// plain pointer that must not be deleted separately.
std::unique_ptr<QWidget> g_owner;
CQVCtrlSpread* g_sheet = nullptr;

// Prepares the model once for all benchmarks. The flag is set only after the last step, so a
// failed attempt is repeated from the start by the next benchmark, and a successful one returns at
// once.
bool ReadBuilding()
{
    static bool read = false;
    if (read)
        return true;
    // Answers each message box with OK, since nobody is there to press a button during a run.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
    if (LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1 ||
        RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
        return false;
    g_dir = std::make_unique<talvane::testing::TempDir>("sheetbench");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reader opens it.
    std::ofstream(g_dir->path() / "big.inp") << parsek::bench::generatedBuilding(1000, true);
    TamselInitFileDirInfo(g_dir->path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    if (ReadParsekInputFile(0, 0, 0, 1, 0, nullptr) < 0)
        return false;
    Modax_SetBlockSource(&GetBDLStruct);
    if (Modax32_Init(TALVANE_SOURCE_DIR "/data/Modax32.INI") != 1)
        return false;
    const std::string cache = (g_dir->path() / "BDLDialogs.bin").string();
    if (Formbook_ReadDialogDefinitions(
            nullptr, TALVANE_BDLKEY_FILE, TALVANE_SOURCE_DIR "/data/Screens/BDLDialogs.txt", cache.c_str(), 1, 1) != 1)
        return false;
    read = true;
    return read;
}

// The workspace's sheet, showing the SPACE configuration.
CQVCtrlSpread* Sheet()
{
    // One sheet serves all benchmarks, so the row order and values left by one are what the next
    // starts from. The model must have been read before the first call.
    if (g_sheet)
        return g_sheet;
    g_owner = std::make_unique<QWidget>();
    g_owner->resize(1200, 800);
    auto* combo = new QComboBox(g_owner.get());
    talvane::SetControlId(combo, talvane::sheets::kChoiceBoxId);
    const CSKQVMainSpreadEntryArray* entry = nullptr;
    // The combo item carries the first value of the SPACE entry, or 1 when no entry comes back.
    // The item and the control id are in place before Create, which receives the same id.
    Formbook_GetMainSpreadArrays(RDKEYGetBDLCommandIndex("SPACE", 0), -1, &entry);
    combo->addItem("Spaces", entry ? entry->values.front() : 1);
    combo->setCurrentIndex(0);
    g_sheet = new CQVCtrlSpread(g_owner.get());
    g_sheet->SetEditHost(&g_host);
    g_sheet->Create(QRect(0, 0, 1180, 780), g_owner.get(), talvane::sheets::kSheetId, talvane::sheets::kChoiceBoxId,
        talvane::sheets::kWorkspaceSpreadKey, 1, 19);
    return g_sheet;
}

// Gives the 1-based number of the first column whose header starts with the title, or 1 when none
// does. It reads g_sheet directly, so Sheet() has to be called first.
int ColumnTitled(const QString& title)
{
    for (int c = 1; c <= g_sheet->GetMaxCols(); ++c)
        if (g_sheet->GetColHeaderText(c).startsWith(title))
            return c;
    return 1;
}

void BM_LoadSpaceSheet(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    CQVCtrlSpread* sheet = Sheet();
    for (auto _ : state)
        sheet->LoadSpread(g_owner.get(), -1);
    state.counters["rows"] = sheet->GetMaxRows();
}
BENCHMARK(BM_LoadSpaceSheet)->Unit(benchmark::kMillisecond);

void BM_SortSpaceSheet(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    CQVCtrlSpread* sheet = Sheet();
    const int line = ColumnTitled("Lighting") - 1;
    for (auto _ : state)
        sheet->SortByLine(line);
}
BENCHMARK(BM_SortSpaceSheet)->Unit(benchmark::kMillisecond);

void BM_PasteSpaceColumn(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    CQVCtrlSpread* sheet = Sheet();
    const int col = ColumnTitled("Lighting");
    // Selects a single cell, the first of the column, and copies it to get a valid serialized
    // record to use as a template.
    sheet->SetMultiSelBlocks({{col, 1, col, 1}});
    sheet->SetActiveCell(col, 1);
    sheet->CopyCells();
    // A column of 1,000 values on the clipboard.
    talvane::gridclip::CellBlock block;
    block.rows = sheet->GetMaxRows();
    block.cols = 1;
    // The copied cell's record, with other values.
    const auto copied = CQVCtrlSpread::GetCellsFromClipboard();
    auto source = copied ? talvane::sheets::CQVBDLSpreadCellData::Deserialize(copied->cells.front().data) : nullptr;
    if (!source) {
        state.SkipWithError("the copied cell could not be read back");
        return;
    }
    // Works on a copy of the record, with the expression cleared so that the copied cell's own is
    // not carried into the pasted ones.
    talvane::sheets::CQVBDLSpreadCellData cell = *source;
    cell.dataStatus = 5;
    cell.expression.clear();
    int i = 0;
    for (auto _ : state) {
        // Filling the clipboard and moving the active cell are left out of the time; only
        // PasteCells is measured.
        state.PauseTiming();
        block.cells.clear();
        // Runs through "1.25" to "5.25" and back to "1.25" on the sixth pass, so neighbouring
        // passes paste different values. Quarters are exact in a float, which lets the check after
        // the loop compare with plain inequality.
        cell.text = std::to_string(1 + (i++ % 5)) + ".25";
        cell.value = float(std::stod(cell.text));
        for (int r = 0; r < block.rows; ++r)
            block.cells.push_back({cell.text, cell.Serialize()});
        CQVCtrlSpread::PutCellsOnClipboard(block);
        // PasteCells takes no target, so the active cell is put back to the top row before each
        // pass.
        sheet->SetActiveCell(col, 1);
        state.ResumeTiming();
        sheet->PasteCells();
    }
    state.counters["cells"] = block.rows;
    double last = 0;
    sheet->GetFloat(col, sheet->GetMaxRows(), &last);
    // Looks at the last row alone, against the last pass's value. If the cell cannot be read, last
    // stays 0, which none of the pasted values equals.
    if (float(last) != cell.value)
        state.SkipWithError("the pasted values were not stored");
    // With SHEET_BENCH_OUT naming a folder, what the paste left behind: the
    // first value word and data status of every keyword of every component,
    // and every cell of the sheet.
    if (const char* out = std::getenv("SHEET_BENCH_OUT")) {
        // Written after the loop, so the dump adds nothing to the measured time.
        const std::filesystem::path dir(out);
        std::filesystem::create_directories(dir);
        std::ofstream values(dir / "values.txt");
        const int commands = RDKEYGetNumCommands();
        const int keywords = Modax_GetTotalNumKeywords();
        for (int c = 1; c <= commands; ++c) {
            const int first = Modax_GetFirstKeywordIndex(c);
            // A command's keywords run up to the next command's first one, and the last command's
            // up to the total. With first indexes 1 and 30, command 1 covers 1 to 29; with 100
            // keywords, a last command starting at 90 covers 90 to 100.
            const int next = c < commands ? Modax_GetFirstKeywordIndex(c + 1) : keywords + 1;
            const int base = BDLExpGetFirstCommandReference(c);
            for (int p = 0; p < BDLExpGetCommandNumOccurences(c); ++p)
                for (int k = first; first > 0 && k < next; ++k) {
                    // Zeroed anew for each keyword, so a short value is not followed by bytes of
                    // the previous one.
                    std::vector<char> buffer(8192, '\0');
                    std::int32_t word = 0;
                    if (BDLRetrieveData(c, k, buffer.data(), base + p, 0, 0, -1, -1, -1, 0, 1) == 0)
                        continue;
                    // Copies the raw four bytes whatever the keyword's type, so a float shows up
                    // as the integer with the same bits.
                    std::memcpy(&word, buffer.data(), sizeof word);
                    values << c << ' ' << p << ' ' << k << ' ' << word << ' ' << BDLExpGetBDLDataType(c, k, 0, base + p)
                           << '\n';
                }
        }
        std::ofstream cells(dir / "sheet.txt");
        for (int r = 1; r <= sheet->GetMaxRows(); ++r) {
            for (int c = 1; c <= sheet->GetMaxCols(); ++c)
                cells << sheet->GetText(c, r).toStdString() << '\t';
            cells << '\n';
        }
    }
}
// The fixed count makes the last pass paste "3.25" however fast the machine is, so dumps from
// different runs can be compared.
BENCHMARK(BM_PasteSpaceColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_owner.reset(); // the sheet goes before the application
    return 0;
}
