// One engine run with its progress window. The engine runs on a worker
// thread: it reads only the run's simulation data file and the weather file,
// so the model and the windows stay with the window thread, which keeps
// handling events (painting, Abort, Esc) while the run lasts.
#pragma once

#include "talvane/runs/RunDriver.h"

#include <functional>

class QWidget;

namespace talvane::runs {

using ProgressCallback = int (*)(int phase, int dayKind, int month, int day, int year);
// The engine's entry (the program's: Ostrel32_RunSimulation).
using EngineEntry = std::function<int(const EngineRun& run, ProgressCallback callback)>;
EngineEntry DefaultEngineEntry();

// Shows the progress window (caption, first line, range 0 .. steps), runs the
// engine on a worker thread and returns its answer (0 completed, 1 failed,
// 2 aborted). One run at a time: a second call while one runs fails it. A
// completed run ends with the bar full, whatever the estimate was; the
// caption's last percentage goes to *lastPercent when given.
int RunEngineWithProgress(QWidget* parent, const EngineRun& run, const EngineEntry& engine = DefaultEngineEntry(),
    int* lastPercent = nullptr);

} // namespace talvane::runs
