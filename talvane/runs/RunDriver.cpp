/*
 * Takes the selected runs of a request one after another through lock, model changes, checks,
 * input files, engine and storing of results. RunHost supplies much of the actual work as
 * callbacks, while this code holds the order, the counting and the messages. A failed run is
 * counted and does not stop the ones after it; an aborted one may end the series if the user
 * agrees. For a parametric request the model in memory changes from run to run, and the project is
 * reopened at the end.
 */
#include "talvane/runs/RunDriver.h"

#include "common/ProjectLock.h"

#include <chrono>
#include <fstream>

namespace talvane::runs {

namespace {

// One flag for the whole process: the engine is set up by the first RunSimulations call and not
// again until ResetEngineInitialised.
bool g_engineInitialised = false;

// How many lines of the run status page the completion text quotes.
constexpr int kStatusLinesQuoted = 6;

void setStatus(const RunHost& host, const std::string& text)
{
    if (host.status)
        host.status(text);
}

std::string trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

} // namespace

bool EngineInitialised() { return g_engineInitialised; }
void ResetEngineInitialised() { g_engineInitialised = false; }

// Texts 45, 46 and 47 belong to completed, failed and aborted in that order. Counts of 0 add
// nothing, so three zeros give an empty string.
std::string CompletionMessage(const RunCounters& counters)
{
    std::string text;
    const int counts[] = {counters.completed, counters.failed, counters.aborted};
    for (int k = 0; k < 3; ++k)
        if (counts[k] > 0)
            text += FormatUIString(10, 45 + k, {std::to_string(counts[k])});
    return text;
}

// Returns up to maxLines non-blank lines that follow the first "RUN STATUS" line. That line itself
// is skipped before the form feed test, so a form feed on it does not end the page. A file that
// cannot be opened gives an empty result.
std::vector<std::string> RunStatusLines(const std::string& listingPath, int maxLines)
{
    std::vector<std::string> lines;
    std::ifstream in(listingPath, std::ios::binary);
    std::string line;
    bool onPage = false;
    while (static_cast<int>(lines.size()) < maxLines && std::getline(in, line)) {
        if (!onPage) {
            onPage = line.find("RUN STATUS") != std::string::npos;
            continue;
        }
        if (line.find('\f') != std::string::npos)
            break; // the next page
        std::string text = trimmed(line);
        if (!text.empty())
            lines.push_back(std::move(text));
    }
    return lines;
}

void RunSimulations(std::string* messages, RunCounters& counters, const RunRequest& request, RunHost& host)
{
    counters = {};
    const bool batch = request.batch;
    const auto report = [&](const std::string& text) { ReportRunMessage(batch, messages, text, host.show); };
    const std::string projectDir = FolderOf(request.projectPath);

    if (!g_engineInitialised) {
        setStatus(host, FormatUIString(10, 32));
        if (host.initEngine)
            host.initEngine(kEngineLibrary);
        g_engineInitialised = true;
        setStatus(host, {});
    }

    const int runCount = static_cast<int>(request.runs.size());
    // Taken from the request, not counted here: it must equal the number of selected runs, or the
    // captions and the remaining count below are off.
    const int total = request.selectedCount;
    int finished = 0;
    bool cancelRemaining = false;
    int previousApplied = -1; // the parametric run the model holds (0-based)
    bool modelChanged = false;
    for (int i = 0; i < runCount && !cancelRemaining; ++i) {
        const PlannedRun& planned = request.runs[static_cast<std::size_t>(i)];
        if (!planned.selected)
            continue;
        std::string runName = planned.name;
        if (i == 0 && runName.empty())
            runName = kBaselineRunName;
        const std::string runInput = RunBase(request.projectPath, runName) + ".inp";
        const std::string inputFileName = FileNameOf(runInput);
        const std::string runFileName = WithoutExtension(inputFileName);
        const std::string runBase = projectDir + runFileName;

        // Everything before the engine: a failure here counts the run failed.
        bool ok = true;
        // The run's files lie beside the project: a name that would put them
        // elsewhere is refused.
        if (runName.find_first_of("/\\") != std::string::npos || runName.find("..") != std::string::npos) {
            report("The run name \"" + runName + "\" cannot name files beside the project.");
            ++counters.failed;
            ++finished;
            continue;
        }
        // The run base is locked for the run: another run of it (another
        // instance's) would write the same result files.
        talvane::common::ProjectLock runLock;
        // The outcome held refuses the run; any other lets it go on. The lock object belongs to
        // this pass of the loop, so it lasts through the engine and the storing of results.
        if (runLock.Take(runBase) == talvane::common::ProjectLock::Outcome::held) {
            report("The run " + runFileName + " is being simulated by another Talvane (" + runLock.Holder().Describe() +
                "), so it was not run.");
            ++counters.failed;
            ++finished;
            continue;
        }
        // Run 0 uses the model as loaded. Run i applies parametric run i - 1: at i = 3 with run 2
        // applied before, the callback gets 3 and previousApplied 1, and previousApplied then
        // becomes 2.
        if (request.parametric && i > 0) {
            std::string why;
            setStatus(host, FormatUIString(10, 33) + runFileName);
            // Set before the attempt, because a failed one may have changed part of the model and
            // the project must still be reopened at the end.
            modelChanged = true;
            if (!host.applyParametricRun || !host.applyParametricRun(i, previousApplied, why)) {
                report("Parametric run " + runFileName + " could not be applied to the building description:\n" +
                    (why.empty() ? std::string("the run cannot be applied.") : why));
                // The model holds part of the run: the next run starts from the project.
                previousApplied = -1;
                ++counters.failed;
                ++finished;
                setStatus(host, {});
                continue;
            }
            previousApplied = i - 1;
        }
        std::string weatherFile;
        {
            const WeatherCheck weather = CheckWeatherFile(batch, messages, host.weather, host.show);
            ok = weather.ok;
            weatherFile = weather.fullPath;
        }
        // A host without reviewInput skips this check, while a missing writeRunInput or
        // writeEngineInput below fails the run.
        if (ok && host.reviewInput) {
            std::string why;
            if (const int errors = host.reviewInput(why); errors > 0) {
                report(FormatUIString(10, 39, {std::to_string(errors)}) + (why.empty() ? "" : "\n" + why));
                ok = false;
            }
        }
        if (ok) {
            setStatus(host, FormatUIString(12, 11));
            std::string why;
            if (!host.writeRunInput || !host.writeRunInput(runInput, why)) {
                report("The BDL input file could not be written:\n   " + runInput + (why.empty() ? "" : "\n" + why));
                ok = false;
            }
        }
        int steps = 0;
        if (ok) {
            setStatus(host, FormatUIString(10, 40));
            std::string why;
            const int error =
                host.writeEngineInput ? host.writeEngineInput(projectDir, request.engineDir, inputFileName, why) : 1;
            if (error != 0) {
                std::string text = FormatUIString(10, 41, {std::to_string(error)});
                if (!why.empty())
                    text += "\n" + why;
                report(text);
                ok = false;
            } else {
                setStatus(host, FormatUIString(10, 42));
                // The run does not depend on the key file here: a failure is reported and ok stays
                // true.
                if (std::string keyWhy;
                    host.writeKeyFile && !host.writeKeyFile(projectDir, request.engineDir, inputFileName, keyWhy))
                    report(keyWhy);
                steps = host.estimateSteps ? host.estimateSteps() : 0;
            }
        }
        setStatus(host, {});
        if (!ok) {
            ++counters.failed;
            ++finished;
            continue;
        }

        EngineRun run;
        run.projectDir = projectDir;
        run.engineDir = request.engineDir;
        run.inputFileName = inputFileName;
        run.weatherFile = weatherFile;
        run.option = request.option;
        run.steps = steps;
        // finished counts refused and failed runs too, so the title gives the run's place among
        // the selected ones: with 2 of 5 finished, this is 3 of 5.
        const std::string title = request.batchIndex > 0 && request.batchTotal > 0
            ? FormatUIString(10, 214,
                  {std::to_string(request.batchIndex), std::to_string(request.batchTotal), std::to_string(finished + 1),
                      std::to_string(total), runFileName})
            : FormatUIString(10, 195, {std::to_string(finished + 1), std::to_string(total), runFileName});
        run.caption = FormatUIString(10, 44);
        run.firstLine = FormatUIString(10, 196, {title, runFileName});
        // 0 means completed, 1 failed and 2 aborted; a host without runEngine fails the run.
        int result = host.runEngine ? host.runEngine(run) : 1;
        const long long time = host.now
            ? host.now()
            : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        // A run counts as completed only when its result files are there.
        if (result == 0 && !RunResultFilesExist(runBase)) {
            report("The simulation of " + runFileName +
                " reported success, but its listing or results are missing.  The run is counted as failed.");
            result = 1;
        }
        // Applies to failed and aborted runs as well. It comes before storeResults, which
        // therefore cannot count on the .SIM file when deletion is asked for.
        if (request.deleteSimOutput)
            DeleteRunFile(batch, messages, runBase + ".SIM", host.show);
        CompletedRun completed{runName, runFileName, runBase, time};
        if (result == 0 && host.storeResults)
            host.storeResults(completed, batch, messages);
        if (result == 0 && host.recordRun)
            host.recordRun(completed);
        // Counted before the remaining runs are worked out: if the third of 5 is aborted,
        // remaining is 2, and a yes adds 2 to the aborted runs and ends the loop. Without a yes
        // the next run starts as usual.
        ++finished;

        if (result == 2) {
            ++counters.aborted;
            const int remaining = total - finished;
            if (remaining > 0 && host.askYesNo && host.askYesNo(FormatUIString(10, 122, {std::to_string(remaining)}))) {
                counters.aborted += remaining;
                cancelRemaining = true;
            }
        } else if (result == 1) {
            ++counters.failed;
        } else {
            ++counters.completed;
        }
    }
    if (request.parametric) {
        // The project's own model is what stays in memory.
        if (modelChanged && host.reopenProject)
            host.reopenProject();
        // A series is stored if at least one run completed and none was aborted; failed runs do
        // not prevent it. Reopening the project comes first.
        if (counters.completed > 0 && counters.aborted == 0 && host.storeSeries)
            host.storeSeries(counters, messages);
    }
    // The life-cycle cost step of a series of runs is not part of the
    // program yet: nothing is built for it.
    setStatus(host, {});
}

} // namespace talvane::runs
