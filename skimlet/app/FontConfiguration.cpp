#include "skimlet/app/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace talvane::skimlet {
namespace {

// The running reader; only the program's main thread starts, waits for and
// ends readers.
FontConfigurationReader* g_reader = nullptr;

// The default configuration, the one Qt's font database opens.
void readConfiguration(std::atomic<bool>& taken, std::atomic<bool>& read)
{
    if (!taken.exchange(true))
        FcInit();
    read = true;
}

} // namespace

FontConfigurationReader::FontConfigurationReader()
{
    if (g_reader)
        return;
    try {
        m_thread = std::thread([taken = m_taken, read = m_read] { readConfiguration(*taken, *read); });
        g_reader = this;
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration when it needs it.
    }
}

FontConfigurationReader::~FontConfigurationReader()
{
    finish(false);
    if (g_reader == this)
        g_reader = nullptr;
}

void FontConfigurationReader::finish(bool readHere)
{
    if (!m_thread.joinable())
        return;
    if (m_taken->exchange(true)) {
        m_thread.join(); // under way, or done
        return;
    }
    // The thread has not begun: it finds the reading taken and ends at once.
    m_thread.detach();
    if (readHere)
        FcInit();
}

void WaitForFontConfiguration()
{
    if (g_reader)
        g_reader->finish(true);
}

bool FontConfigurationRead() { return !g_reader || !g_reader->m_thread.joinable() || *g_reader->m_read; }

} // namespace talvane::skimlet
