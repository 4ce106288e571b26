/*
 * Runs the engine on a worker thread while a local event loop keeps the calling thread's progress
 * window responsive, then joins the worker and returns its answer. The window is published for the
 * progress callback before the worker starts and withdrawn after the join, so the callback cannot
 * meet a window that is gone.
 */
#include "talvane/runs/EngineRunner.h"

#include "Ostrel32.h"
#include "talvane/runs/ProgressWnd.h"

#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <thread>

namespace talvane::runs {

namespace {

std::atomic<bool> g_running{false};

} // namespace

EngineEntry DefaultEngineEntry()
{
    return [](const EngineRun& run, ProgressCallback callback) {
        return Ostrel32_RunSimulation(run.projectDir.c_str(), run.engineDir.c_str(), run.inputFileName.c_str(),
            run.weatherFile.c_str(), run.option, callback);
    };
}

int RunEngineWithProgress(QWidget* parent, const EngineRun& run, const EngineEntry& engine, int* lastPercent)
{
    // An empty engine is refused before the flag is touched; otherwise the flag would stay set and
    // refuse later runs.
    if (!engine || g_running.exchange(true))
        return OSTREL32_FAILED;
    CProgressWnd window(parent, run.caption.c_str(), true, run.firstLine.c_str());
    window.SetRange(0, run.steps, 1);
    PublishProgressWindow(&window);

    std::atomic<int> result{OSTREL32_FAILED};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.store(engine(run, &SimulationProgressCallback));
        } catch (...) {
            result.store(OSTREL32_FAILED);
        }
        // Queued, so a worker that ends before exec starts still stops the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (result.load() == OSTREL32_COMPLETED && window.Position() < run.steps) {
        window.SetPos(run.steps);
        window.repaint();
    }
    if (lastPercent)
        *lastPercent = window.ShownPercent();

    PublishProgressWindow(nullptr);
    window.hide();
    g_running.store(false);
    return result.load();
}

} // namespace talvane::runs
