// The system's font configuration, read on a thread of its own at the start.
//
// A window that shows any text needs the font configuration before it can
// measure or draw a line, and reading it (the configuration files and the
// font caches) is the largest single piece of a start. Started before the
// QApplication is made, the reading runs alongside Qt's own start instead of
// within the first window's construction; the viewer waits for it before it
// makes its first window, so the configuration is never read twice.
#pragma once

#include <thread>

namespace talvane::skimlet {

class FontConfigurationReader
{
public:
    // Starts reading. One reader at a time.
    FontConfigurationReader();
    // Waits for the reading to end.
    ~FontConfigurationReader();

    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

private:
    friend void WaitForFontConfiguration();
    void wait();

    std::thread m_thread;
};

// Waits until the running reader (if any) has read the configuration.
void WaitForFontConfiguration();

} // namespace talvane::skimlet
