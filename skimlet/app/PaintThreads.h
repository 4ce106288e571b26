// The threads Qt's raster painting hands long runs of spans to.
//
// Filling more than about a hundred spans at once (a gradient down a scroll
// bar, a one-pixel line along one: a pixel a span) is split among the global
// thread pool's threads, and the first window's paint is where the pool first
// starts them: on a busy machine that start costs the first paint several
// milliseconds. Started while the viewer waits for its font configuration,
// they are ready, idle, when the first paint needs them.
#pragma once

namespace talvane::skimlet {

// Starts the global pool's threads (as many as it may run) without waiting
// for them: each thread starts the next, so the caller starts only one.
// Returns at once; the threads are idle once all have started (or after a
// short time, should some never start).
void StartPaintThreads();

} // namespace talvane::skimlet
