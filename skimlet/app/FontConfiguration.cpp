#include "skimlet/app/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <mutex>

namespace talvane::skimlet {
namespace {

std::atomic<FontConfigurationReader*> g_reader{nullptr};
std::mutex g_waiting;

} // namespace

FontConfigurationReader::FontConfigurationReader()
{
    FontConfigurationReader* none = nullptr;
    if (!g_reader.compare_exchange_strong(none, this))
        return; // another reader runs: this one does nothing
    try {
        // The default configuration, the one Qt's font database opens.
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself.
        g_reader = nullptr;
    }
}

FontConfigurationReader::~FontConfigurationReader()
{
    wait();
    FontConfigurationReader* self = this;
    g_reader.compare_exchange_strong(self, nullptr);
}

void FontConfigurationReader::wait()
{
    const std::lock_guard lock(g_waiting);
    if (m_thread.joinable())
        m_thread.join();
}

void WaitForFontConfiguration()
{
    if (FontConfigurationReader* reader = g_reader.load())
        reader->wait();
}

} // namespace talvane::skimlet
