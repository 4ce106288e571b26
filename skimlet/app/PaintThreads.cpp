#include "skimlet/app/PaintThreads.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace talvane::skimlet {
namespace {

// How long a started thread waits for the others: a thread that ended its
// task at once would be handed the next one, and no further thread started.
constexpr auto kGatherWait = std::chrono::milliseconds(10);

struct Gathering
{
    std::mutex mutex;
    std::condition_variable allThere;
    int arrived = 0;
    int wanted = 0;
};

void startThread(const std::shared_ptr<Gathering>& gathering, int index)
{
    QThreadPool::globalInstance()->start([gathering, index] {
        if (index + 1 < gathering->wanted)
            startThread(gathering, index + 1);
        std::unique_lock lock(gathering->mutex);
        if (++gathering->arrived == gathering->wanted)
            gathering->allThere.notify_all();
        gathering->allThere.wait_for(lock, kGatherWait, [&] { return gathering->arrived >= gathering->wanted; });
    });
}

} // namespace

void StartPaintThreads()
{
    auto gathering = std::make_shared<Gathering>();
    gathering->wanted = QThreadPool::globalInstance()->maxThreadCount();
    if (gathering->wanted > 0)
        startThread(gathering, 0);
}

} // namespace talvane::skimlet
