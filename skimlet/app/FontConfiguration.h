// The system's font configuration, read on a thread of its own at the start.
//
// A window that shows any text needs the font configuration before it can
// measure or draw a line, and reading it (the configuration files and the
// font caches) is the largest single piece of a start. Started before the
// QApplication is made, the reading runs alongside Qt's own start instead of
// within the first window's construction. The first window waits for it
// before it measures any text (what comes before that, it builds meanwhile),
// so the configuration is never read twice: a reading not yet begun by then
// (a busy machine) is done by the waiting thread itself.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace talvane::skimlet {

class FontConfigurationReader
{
public:
    // Starts reading. One reader at a time: a second one does nothing.
    FontConfigurationReader();
    // Waits for a reading under way; one not yet begun is dropped.
    ~FontConfigurationReader();

    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

private:
    friend void WaitForFontConfiguration();
    friend bool FontConfigurationRead();
    // Waits for the reading; with readHere, one not yet begun is done here.
    void finish(bool readHere);

    // Taken by whichever reads: the reader's thread or the waiting one.
    std::shared_ptr<std::atomic<bool>> m_taken = std::make_shared<std::atomic<bool>>(false);
    // Set by the reader's thread once it has read the configuration.
    std::shared_ptr<std::atomic<bool>> m_read = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};

// Returns once the font configuration is read, when a reader runs.
void WaitForFontConfiguration();

// True unless a reader is still reading (or has yet to begin): waiting now
// would wait. Never waits itself.
bool FontConfigurationRead();

} // namespace talvane::skimlet
