/*
 * Carries out the shell's simulation commands: running the project, editing its parametric runs
 * and Ky-Vis settings, and viewing output. PerformSimulation turns the person's choices into a
 * RunRequest, has MakeProgramRunHost fill a RunHost with callbacks into the program, adds the
 * parametric callbacks where needed and passes both to RunSimulations. During the run control
 * comes back through those callbacks, which write input, run the engine and store results. Texts
 * about failed runs gather in one string owned by PerformSimulation, which appends it to the
 * completion message.
 */
#include "talvane/shell/SimulationCommands.h"

#include "Ostrel32.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "platform/andlow/Andlow.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/results/AnalysisResults.h"
#include "talvane/results/RunCsvExports.h"
#include "talvane/runs/EngineRunner.h"
#include "talvane/runs/HourlyModelReader.h"
#include "talvane/runs/HourlyStorage.h"
#include "talvane/runs/HvacSummaryCsv.h"
#include "talvane/runs/ParametricDialogs.h"
#include "talvane/runs/ParametricResults.h"
#include "talvane/runs/ProgressTexts.h"
#include "talvane/runs/ResultsList.h"
#include "talvane/runs/RunDriver.h"
#include "talvane/runs/SimDialogs.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/InputCheck.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/workspace/NUVBDBDialog.h"

#include <QCoreApplication>

#include <chrono>
#include <map>

namespace talvane::shell {

namespace {

using namespace talvane::runs;

// BDL commands the step estimate counts.
constexpr int kDesignDayCommand = 17;
constexpr int kReportBlockCommand = 21;
constexpr int kHourlyReportCommand = 22;
constexpr int kRunPeriodCommand = 24;
// How many run status lines of a failed run the completion text quotes.
constexpr int kStatusLinesShown = 6;
// How many errors of the input check the run's message names.
constexpr std::size_t kInputErrorsShown = 12;
// The numeric keyword type of the value reads.
constexpr int kNumericKeyword = 1;

// Reads into a local string first, so on failure the caller's value keeps whatever default it
// held. An id of zero or less counts as absent and is not looked up.
bool readText(long id, std::string& value, int objectIndex = -1)
{
    std::string read;
    if (id <= 0 || !BDX_SetDataString(id, &read, 1, 0, -1, objectIndex, 0, 0, 0, nullptr))
        return false;
    value = read;
    return true;
}

bool componentExists(short component) { return component > 0 && BDX_GetNumObjects(component, 0, nullptr) > 0; }

// Gives null both when no document is active and when the active one is of another type.
CQV2Doc* documentOf(const CMainFrame& frame) { return dynamic_cast<CQV2Doc*>(frame.GetActiveDocument()); }

// The viewers the program opened close when the program ends.
void closeViewersAtExit()
{
    static bool connected = false;
    // The flag is set after this test, so a call made before the application object exists does
    // nothing and a later call can still connect. Once connected, further calls must not connect
    // again, or the viewers would be closed several times over.
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { CloseSimOutputViewers(); });
}

StepModel readStepModel()
{
    const BDLKeywordIDs& ids = GlobalIDs().bdl;
    StepModel model;
    // Returns the fallback for a missing id, a failed read, a non-zero reserved marker or a
    // reserved value, so such a value never reaches the step estimate as if it were a real number.
    const auto number = [](long id, int index, float fallback) {
        float value = fallback;
        int reserved = 0;
        if (id <= 0 || Modax_RetrieveFloat(id, value, reserved, index, kNumericKeyword) == 0 || reserved != 0 ||
            IsBDLReservedValue(value) != 0)
            return fallback;
        return value;
    };
    // A count of zero or less skips the loop. A date part that cannot be read becomes 0, and the
    // entry is still added, so the list keeps one entry for each run period command.
    for (int k = 0; k < BDLExpGetCommandNumOccurences(kRunPeriodCommand); ++k)
        model.runPeriods.push_back({static_cast<int>(number(ids.dbRunPeriodBeginMonth, k, 0)),
            static_cast<int>(number(ids.dbRunPeriodBeginDay, k, 0)),
            static_cast<int>(number(ids.dbRunPeriodEndMonth, k, 0)),
            static_cast<int>(number(ids.dbRunPeriodEndDay, k, 0))});
    for (int k = 0; k < BDLExpGetCommandNumOccurences(kDesignDayCommand); ++k)
        model.designDayLengths.push_back(number(ids.dbDesignDayNumberOfDays, k, 0));
    // The clamp turns a negative count into 0, which the two loops above get from their own
    // conditions.
    model.reportBlocks = std::max(0, BDLExpGetCommandNumOccurences(kReportBlockCommand));
    model.hourlyReports = std::max(0, BDLExpGetCommandNumOccurences(kHourlyReportCommand));
    return model;
}

} // namespace

// Fills the host's callbacks. They keep the frame and failures pointers, so both objects must
// outlive the host's use; either pointer may be null, in which case status and failure texts are
// dropped. The project path and ids are copied. PerformSimulation sets the parametric callbacks on
// top of these.
void MakeProgramRunHost(RunHost& host, CMainFrame* frame, const std::string& projectPath, std::string* failures)
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    host.show = [](const std::string& text) { ShowMessageBox(text, kProgramTitle, mbox::kOk); };
    host.status = [frame](const std::string& text) {
        // An empty text is passed on as null, the same value PerformSimulation uses to reset the
        // status line when it finishes.
        if (frame)
            frame->SetStatusText(text.empty() ? nullptr : text.c_str());
    };
    host.askYesNo = [](const std::string& question) {
        // The second button is the default, so pressing Enter answers No.
        return ShowMessageBox(question, kProgramTitle, mbox::kYesNo | mbox::kIconQuestion | mbox::kDefaultButton2) ==
            reply::kYes;
    };
    host.weather.weatherFileName = [id = ids.Project_WeatherFile](std::string& name) { return readText(id, name); };
    host.weather.weatherMissing = [frame, id = ids.Project_WeatherFile](const std::string& fullPath) {
        std::string name;
        // If this read fails the name stays empty and the dialog still gets the full path.
        readText(id, name);
        CDlgWeatherMissing dialog(fullPath, name, frame);
        return dialog.DoModal() == reply::kOk;
    };
    // The processor's checks on the input the run would write: what it
    // refuses fails the run before anything is written, each error named
    // with its component and kept for Check Building Description.
    host.reviewInput = [projectPath](std::string& why) {
        // The return value is the full number of errors, while the text is limited by
        // kInputErrorsShown: with 15 errors found, the callback returns 15 but asks for 12 to be
        // described.
        const std::vector<BDLErrorStore> found = CheckRunInput(projectPath);
        if (CQV2Doc* document = CQV2Doc::Current())
            KeepCheckErrors(document->BDLErrors(), found);
        why = DescribeInputErrors(found, kInputErrorsShown);
        return static_cast<int>(found.size());
    };
    host.writeRunInput = [](const std::string& runInput, std::string& why) {
        CQV2Doc* document = CQV2Doc::Current();
        const int result = WriteBDLToFile(runInput.c_str(), document ? document->UserLibraryIndex() : 0, 0);
        // This one result counts as failure; other results let the run go on. If no problem text
        // is available, why is left as it was.
        if (result == kModaxWriteFailed) {
            if (const char* problems = Modax_GetBDLWriteProblems())
                why = problems;
            return false;
        }
        return true;
    };
    host.writeEngineInput = [projectPath](const std::string& projectDir, const std::string& engineDir,
                                const std::string& inputFileName, std::string& why) {
        // Points the file layer at the run's folders and input file before the standard file is
        // written, since WriteBDLStdFile takes no path of its own.
        TamselInitFileDirInfo(projectDir.c_str(), engineDir.c_str(), inputFileName.c_str(), 0);
        const int errors = WriteBDLStdFile();
        if (errors != 0)
            AppendBDLErrorMessages(why);
        // Later reads and saves work on the project's own files again.
        if (CQV2Doc* document = CQV2Doc::Current()) {
            // Runs after a failed write too, because the errors are returned only afterwards; an
            // early return above would leave the file layer on the run's input.
            std::string folder, engine, file;
            document->GetBDLFilePaths(folder, engine, file, projectPath.c_str(), true);
            TamselInitFileDirInfo(folder.c_str(), engine.c_str(), file.c_str(), 0);
        }
        return errors;
    };
    host.writeKeyFile = [](const std::string& projectDir, const std::string& engineDir,
                            const std::string& inputFileName, std::string& why) {
        // Success is non-zero here, the opposite of WriteBDLStdFile above, where 0 means no
        // errors.
        if (TamselWriteNHKFile(projectDir.c_str(), engineDir.c_str(), inputFileName.c_str()) != 0)
            return true;
        why = "The key file of " + WithoutExtension(inputFileName) +
            " was not written: its results name only systems and utility rates.";
        AppendBDLErrorMessages(why);
        return false;
    };
    host.estimateSteps = [] { return EstimateSimulationSteps(readStepModel()); };
    host.initEngine = [](const char* engine) { return Ostrel32_InitByName(engine); };
    host.runEngine = [frame, failures](const EngineRun& run) {
        const int result = RunEngineWithProgress(frame, run);
        if (result == OSTREL32_FAILED && failures) {
            // The folder and file name are joined without a separator, so projectDir must already
            // end in one.
            const std::string base = run.projectDir + WithoutExtension(run.inputFileName);
            *failures += "\n" + WithoutExtension(run.inputFileName) + ":\n";
            // Quotes at most six status lines from the run's listing under the run's name, each
            // indented. When none are found a fixed sentence stands in, so a failed run is never
            // listed without a text.
            const std::vector<std::string> lines = RunStatusLines(base + ".SIM", kStatusLinesShown);
            if (lines.empty())
                *failures += "   The simulation failed; its listing says no more.\n";
            for (const std::string& line : lines)
                *failures += "   " + line + "\n";
        }
        if (frame) {
            // update() merely schedules painting, while repaint() paints at once, so the window is
            // refreshed before the next run can occupy the thread again.
            frame->update();
            frame->repaint();
        }
        return result;
    };
    // After a completed run: the monthly end-use CSV (when the preference
    // asks for it) and the post-run analysis file. Their failures are
    // reported and never change the run's count.
    host.storeResults = [](const CompletedRun& run, bool batch, std::string* messages) {
        // The store is filled completely before StoreAfterRun is called: paths, version text and
        // preferences first, then the two functions for the HVAC summary and the hourly results.
        // Those functions copy the run and strings they need, so they do not refer to this
        // callback's locals.
        talvane::results::AfterRunStore store;
        store.catalogueFolder = talvane::common::GetProgramDirectory();
        GetProgramVersionText(store.versionText, true, false);
        if (const char* namePart = GetUIString(44, 1))
            store.earNamePart = namePart;
        // The defaults differ: without a setting the monthly CSV is written and the HVAC summary
        // is not.
        store.monthlyEndUseCsv = GetINIInt("preferences", "StoreResults_EG_MoEU_ED", 1) != 0;
        store.hvacSummaryCsv = GetINIInt("preferences", "StoreResults_HVAC_Summary", 0) != 0;
        const auto reportStorage = [batch, messages](const std::string& text) {
            ReportRunMessage(
                batch, messages, text, [](const std::string& t) { ShowMessageBox(t, kProgramTitle, mbox::kOk); });
        };
        store.hvacSummary = [run, reportStorage, folder = store.catalogueFolder, version = store.versionText] {
            talvane::runs::WriteHVACSummaryCsv(
                folder, run.runBase, run.time, version,
                [](int command) {
                    const char* name = GetComponentTypeName(command);
                    // A command without a type name still gets a readable label: number 99 would
                    // become "(command 99)".
                    return name ? std::string(name) : "(command " + std::to_string(command) + ")";
                },
                reportStorage);
        };
        store.hourlyStorage = [run, reportStorage, folder = store.catalogueFolder] {
            int flags = 0;
            // A substring search, so the setting may hold other words besides this one and still
            // switch the export on.
            if (GetINIString("preferences", "HourlyResultsStorage", "", false).find("EnergyShapeCSV") !=
                std::string::npos)
                flags |= talvane::runs::kHourlyEnergyShapeCsv;
            // The Ky-Vis site tags come from the project's Ky_Vis settings;
            // without them the export is not written.
            std::map<std::string, std::string> kyVis;
            if (GetINIInt("preferences", "ExportKyVisFile", 0) != 0) {
                std::vector<std::pair<std::string, std::string>> settings;
                // A failure here is reported but leaves the other flag alone, so the EnergyShape
                // export still takes place.
                if (std::string why; ReadKyVisSettings(settings, true, why)) {
                    flags |= talvane::runs::kHourlyKyVis;
                    kyVis.insert(settings.begin(), settings.end());
                } else {
                    reportStorage(why);
                }
            }
            // With no flag set, the model data is not read and no hourly result source is built.
            if (flags != 0)
                talvane::runs::StoreHourlyResults(flags, run.runBase, talvane::runs::ReadHourlyModelData(kyVis),
                    talvane::runs::TallexHourlyResults(folder, run.runBase), reportStorage);
        };
        // Outside a batch the message list is passed as null, even if the caller supplied one.
        talvane::results::StoreAfterRun(store, ReadAnalysisBilling(), run.runBase, run.time, batch ? messages : nullptr,
            [batch, messages](const std::string& text) {
                ReportRunMessage(batch, messages, text,
                    [](const std::string& t) { ShowMessageBox(t, kProgramTitle, mbox::kOk | mbox::kIconWarning); });
            });
        // The rule set's own list on the run's results.
        if (CZEF2BaseClass* engine = GetQV2App() ? GetQV2App()->Engine() : nullptr) {
            std::string why;
            if (!engine->RetrieveSimulationResults(run.runBase, why))
                ReportRunMessage(batch, messages, why,
                    [](const std::string& t) { ShowMessageBox(t, kProgramTitle, mbox::kOk | mbox::kIconWarning); });
        }
    };
    host.recordRun = [projectPath, ids](const CompletedRun& run) {
        std::string projectName;
        // A failed read leaves the project name empty, and the run is recorded all the same.
        readText(ids.Project_Name, projectName);
        AddRunToResultsList(
            projectPath, projectName, run.runName, run.runFileName, static_cast<std::int32_t>(run.time));
        int time = static_cast<int>(run.time);
        // The setter takes the address of the value, hence the local int; the same time also goes
        // into the results list.
        if (ids.Project_RunDate > 0)
            BDX_SetBDData(ids.Project_RunDate, 0, &time, 0, -1, 7, 0, 1, nullptr);
    };
    host.now = [] {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

// Goes through fixed stages: choose the runs, save the project, build the request, run, report.
// Choosing and saving can both be cancelled, and nothing has been simulated by then.
void PerformSimulation(CMainFrame& frame)
{
    CQV2Doc* document = documentOf(frame);
    if (!document) {
        frame.SetStatusText("No project is open to simulate.");
        return;
    }
    closeViewersAtExit();
    const CorvaneIDs& ids = GlobalIDs().corvane;
    frame.EnableActionButton(kActionButtonSimulate, false);
    // Each return after the button is disabled must call this first, otherwise the button stays
    // disabled and the status text remains.
    const auto finish = [&frame] {
        frame.EnableActionButton(kActionButtonSimulate, true);
        frame.SetStatusText(nullptr);
    };
    // EEM runs are not part of the program yet: the building is simulated
    // as it stands, and the completion text says so.
    const std::string note = componentExists(ids.Measure)
        ? "\nThe project's EEM runs cannot be simulated yet: the building was simulated as it stands.\n"
        : std::string();
    // With parametric runs defined the person chooses the runs to simulate;
    // ticking only the baseline (or nothing) simulates the project as it is.
    ParametricRunList& parametric = document->ParametricRuns();
    int parametricSelected = 0;
    if (parametric.Count() > 0) {
        CDlgRunSim selection(parametric, &frame);
        if (selection.DoModal() != reply::kOk) {
            finish();
            return;
        }
        parametricSelected = selection.SelectedCount();
    }
    if (!document->SaveModifiedPrompt(true)) {
        finish();
        return;
    }
    // Read after the save prompt, so that a path changed by saving is the one the run uses.
    const std::string projectPath = document->GetPathName();

    RunRequest request;
    request.projectPath = projectPath;
    request.engineDir = EngineFolder();
    PlannedRun baseline;
    if (componentExists(ids.MainWiz))
        readText(ids.MainWiz_BaselineEEMName, baseline.name);
    // The baseline is entry 0 whatever is selected, so parametric run i of the document sits at
    // entry i + 1. The callbacks below depend on this numbering.
    request.runs = {baseline};
    request.selectedCount = 1;
    request.deleteSimOutput = GetINIInt("preferences", "DeleteSIMOutput", 0) != 0;

    // The project's parametric runs: the baseline (when included) and each
    // selected run, named by its label.
    request.parametric = parametricSelected > 0;
    if (request.parametric) {
        // An excluded baseline stays in the list as unselected instead of being removed. With the
        // baseline excluded and two of three runs ticked, the request holds four entries and
        // selectedCount is 2.
        request.runs[0].selected = parametric.includeBaseRun != 0;
        request.selectedCount = request.runs[0].selected ? 1 : 0;
        for (int i = 0; i < parametric.Count(); ++i) {
            const CParametricRun& run = parametric.Run(i);
            request.runs.push_back(PlannedRun{run.label, run.selected});
            request.selectedCount += run.selected ? 1 : 0;
        }
        // Prepares the result storage before the simulation starts; storeSeries fills the same
        // object later.
        PrepareParametricRunData(parametric.results);
    }

    RunHost host;
    // Must live until RunSimulations returns: the engine callback holds its address and
    // storeSeries a reference to it.
    std::string failures;
    MakeProgramRunHost(host, &frame, projectPath, &failures);
    if (request.parametric) {
        const std::string baseName = baseline.name.empty() ? std::string(kBaselineRunName) : baseline.name;
        host.applyParametricRun = [document](int runNumber, int previous, std::string& why) {
            ParametricRunList& runs = document->ParametricRuns();
            // Run numbers start at 1, since 0 is the baseline, so number 1 is Run(0) in the
            // document's list. Numbers outside the list are refused before indexing.
            if (runNumber < 1 || runNumber > runs.Count())
                return false;
            return runs.Run(runNumber - 1).ApplyToModel(document->MakeParametricHost(), runNumber, previous, &why);
        };
        host.reopenProject = [document] { document->MakeParametricHost().reopenProject(); };
        // Writes the comparison of the series in two independent steps: the CSV files and the
        // results kept with the runs. A failure of the first is added to the failure text and the
        // second is still tried.
        host.storeSeries = [document, projectPath, baseName, &failures](const RunCounters&, std::string*) {
            ParametricRunList& runs = document->ParametricRuns();
            const std::vector<SeriesCase> series = ParametricSeries(runs);
            const std::string projectBase = WithoutExtension(projectPath);
            const RunResultSource source = CatalogueResultSource(talvane::common::GetProgramDirectory());
            bool listExists = false;
            // Also sets listExists, which is why the flag is declared before the call and passed
            // on with the times.
            const auto times = ResultsListTimes(projectPath, listExists);
            std::string why;
            if (!WriteParametricCSVResults(series, projectBase, baseName, source, times, listExists, &why))
                failures += "\n" + why + "\n";
            if (!StoreParametricResults(runs.results, series, projectBase, baseName, source, &why))
                failures += "\n" + why + "\n";
        };
    }
    RunCounters counters;
    RunSimulations(nullptr, counters, request, host);

    // The text is built in order: the result counts, then the failures with their listings, then
    // the note on EEM runs, which is empty when there are none.
    std::string message = CompletionMessage(counters);
    if (!failures.empty())
        message += failures;
    message += note;
    CDlgSimComplete dialog(
        QString::fromStdString(message), projectPath, counters.completed, request.deleteSimOutput, &frame);
    // Only an OK answer changes the interface mode. finish() comes after the dialog, so the
    // simulate button stays disabled while the dialog is open.
    if (dialog.DoModal() == reply::kOk)
        frame.SetInterfaceMode(1, -1, true);
    finish();
}

void EditParametricRuns(CMainFrame& frame)
{
    CQV2Doc* document = documentOf(frame);
    if (!document)
        return;
    ParametricRunList& runs = document->ParametricRuns();
    // Remembered before the dialog opens, so deleting the last run still marks the document as
    // modified. A list that is empty both before and after leaves the flag alone; the dialog's
    // answer plays no part.
    const bool hadRuns = runs.Count() > 0;
    CDlgParametricRuns dialog(runs, &frame);
    dialog.exec();
    if (hadRuns || runs.Count() > 0)
        document->SetModifiedFlag(true);
}

// Collects the Ky-Vis properties that have a value. Without defaults it just reads, and a missing
// component gives true with an empty list; with defaults it first creates the component if needed
// and runs the defaulting rules. On false, why holds the reason.
bool ReadKyVisSettings(std::vector<std::pair<std::string, std::string>>& settings, bool withDefaults, std::string& why)
{
    settings.clear();
    const CorvaneIDs& ids = GlobalIDs().corvane;
    if (ids.Ky_Vis <= 0) {
        why = "The building database has no Ky_Vis component.";
        return false;
    }
    const short component = static_cast<short>(ids.Ky_Vis);
    if (withDefaults) {
        // The rules work on an existing object, so one is created before they are evaluated.
        if (!componentExists(component) && !BDX_CreateObject(component, nullptr, nullptr, 0, 0, 0, 0, 0, 0)) {
            why = "Error creating Ky_Vis component.";
            return false;
        }
        if (RuleProcEvalList("Ky_VisExportDefaulting", 0, component, 0, nullptr, nullptr) != 1) {
            why = "Error evaluating 'Ky_VisExportDefaulting' rulelist.";
            if (!pravik::LastError().empty())
                why += "\n" + pravik::LastError();
            return false;
        }
    }
    if (!componentExists(component))
        return true;
    for (const auto& [property, tag] : talvane::runs::KyVisSiteTags()) {
        const long id = BDX_GetDatabaseID(property, component, 0, 0);
        std::string text;
        int status = 0;
        // A property is kept when its id resolves, the read succeeds, its status is above 0 and
        // its text is not empty; others are left out without an error.
        if (id > 0 && BDX_SetDataStringAndStatus(id, text, status, 0, -1, 0, 0, 0, 0, 0, 0) && status > 0 &&
            !text.empty())
            settings.emplace_back(property, text);
    }
    return true;
}

void EditKyVisSettings(CMainFrame& frame)
{
    CQV2Doc* document = documentOf(frame);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    if (!document || ids.Ky_Vis <= 0)
        return;
    const short component = static_cast<short>(ids.Ky_Vis);
    // The settings as the export would tag them, so that the person sees the
    // defaults the run would give.
    std::vector<std::pair<std::string, std::string>> settings;
    // Reading with defaults also makes sure that the component exists, so the dialog below has an
    // object to edit.
    if (std::string why; !ReadKyVisSettings(settings, true, why)) {
        ShowMessageBox(why, kProgramTitle, mbox::kOk | mbox::kIconError);
        return;
    }
    std::vector<long> properties;
    for (const auto& [property, tag] : talvane::runs::KyVisSiteTags())
        if (const long id = BDX_GetDatabaseID(property, component, 0, 0); id > 0)
            properties.push_back(id);
    CNUVBDBDialog dialog(component, 0, &frame, 1, "KyVisSettings", properties);
    dialog.setWindowTitle(QObject::tr("Ky-Vis Export Settings"));
    // Cancelling leaves the document's modified flag as it was.
    if (dialog.exec() == QDialog::Accepted)
        document->SetModifiedFlag(true);
}

void ViewSimulationOutput(CMainFrame& frame)
{
    CQV2Doc* document = documentOf(frame);
    if (!document)
        return;
    // Connected here as well, because viewers can be opened from this dialog in a session that
    // never ran a simulation.
    closeViewersAtExit();
    CDlgOpenSimFiles dialog(document->GetPathName(), &frame);
    dialog.DoModal();
}

} // namespace talvane::shell
