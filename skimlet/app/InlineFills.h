// The viewer's fills on its own thread. Qt's raster painting hands a fill of
// many spans (a long one-pixel line along a scroll bar is one span a pixel)
// to Qt's thread pool, in parallel pieces, and waits for them: the first
// paint of the scroll bars started the pool's threads, and the start waited
// for them to be scheduled. While the fills run inline, such a fill is done by
// the painting thread itself, piece after piece: the same code over the same
// spans, so the same pixels, and no thread is started.
#pragma once

#include <cstddef>

namespace talvane::skimlet {

// Whether Qt's painting work for the thread pool runs inline on the GUI thread (off unless set).
void SetFillsRunInline(bool inlined);
bool FillsRunInline();
// How many pieces of that work ran inline so far.
std::size_t FillsRunInlineCount();

} // namespace talvane::skimlet
