#include "skimlet/app/InlineFills.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>

#include <dlfcn.h>
#include <link.h>

namespace talvane::skimlet {
namespace {

std::atomic<bool> g_inline{false};
std::atomic<std::size_t> g_inlineCount{0};

// Work from Qt's GUI library (its raster fills, image scaling and
// conversion: each handed out in pieces and waited for at once) on the GUI
// thread; any other caller's work goes to the pool as it asked.
struct CodeRange
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Where Qt's GUI library is loaded (its segments' span), found once.
CodeRange guiLibrary()
{
    static const CodeRange range = [] {
        CodeRange found;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6Gui.so"))
                    return 0;
                auto* range = static_cast<CodeRange*>(data);
                range->begin = UINTPTR_MAX;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD)
                        continue;
                    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                    range->begin = std::min(range->begin, start);
                    range->end = std::max(range->end, start + segment.p_memsz);
                }
                return 1;
            },
            &found);
        return found;
    }();
    return range;
}

bool isPaintingWork(const void* caller)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const CodeRange gui = guiLibrary();
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= gui.begin && address < gui.end;
}

} // namespace

void SetFillsRunInline(bool inlined) { g_inline = inlined; }
bool FillsRunInline() { return g_inline; }
std::size_t FillsRunInlineCount() { return g_inlineCount; }

} // namespace talvane::skimlet

// This program's definition comes before Qt's in the dynamic linker's search,
// so Qt's GUI library calls it (the function form of QThreadPool::start is
// the one its painting uses): that work runs inline while asked for, and
// everything else goes on to Qt's own definition.
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using namespace talvane::skimlet;
    if (g_inline && isPaintingWork(__builtin_return_address(0))) {
        ++g_inlineCount;
        functionToRun();
        return;
    }
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const auto qtStart = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    if (!qtStart) { // not found: the work is still done, here
        functionToRun();
        return;
    }
    qtStart(this, std::move(functionToRun), priority);
}
