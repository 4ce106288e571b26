/*
 * Lets a paint draw into a kept bitmap, then copies the wanted part to the target. Each paint asks
 * the buffer for a bitmap of its bounds and opens its own painter on it, so the buffer must
 * outlive the paint and keep that bitmap meanwhile. The replaceable allocator and clock are shared
 * by all buffers and paints.
 */
#include "talvane/planview/BufferMemDC.h"

#include "common/MessageBox.h"

#include <chrono>

namespace talvane::planview {

namespace {
CBufferMemDC::Allocator& allocator()
{
    static CBufferMemDC::Allocator a;
    return a;
}
CVMemDC::TickSource& tickSource()
{
    static CVMemDC::TickSource t;
    return t;
}
std::uint32_t ticks()
{
    if (tickSource())
        return tickSource()();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}

CBufferMemDC::Allocator CBufferMemDC::SetAllocator(Allocator a)
{
    std::swap(allocator(), a);
    return a;
}

bool CBufferMemDC::GetBitmap(const QRect& rect)
{
    if (bitmap_ && rect_.size() != rect.size())
        Discard();
    if (bitmap_) {
        // Same size, perhaps another place: only the rectangle changes, and the bitmap still holds
        // the pixels of the previous paint.
        rect_ = rect;
        return true;
    }
    if (off_ || rect.isEmpty())
        return false;
    QPixmap pixmap = allocator() ? allocator()(rect.size()) : QPixmap(rect.size());
    if (pixmap.isNull()) {
        ShowMessageBox("Cannot allocate background bitmap for screen buffering. Perhaps your system has not much "
                       "memory. Screen buffering will be turned off",
            {}, mbox::kOk);
        // Discard leaves this set, so later calls return false without a second message.
        off_ = true;
        return false;
    }
    rect_ = rect;
    bitmap_ = std::make_unique<QPixmap>(std::move(pixmap));
    ++made_;
    return true;
}

void CBufferMemDC::Discard()
{
    bitmap_.reset();
    rect_ = QRect();
}

CVMemDC::TickSource CVMemDC::SetTickSource(TickSource source)
{
    std::swap(tickSource(), source);
    return source;
}

CVMemDC::CVMemDC(QPainter* target, const QRect& bounds, const QRect& copyRect, CBufferMemDC* buffer, bool printing)
    : target_(target), buffer_(buffer), bounds_(bounds),
      copyRect_(copyRect.width() == 0 || copyRect.height() == 0 ? bounds : copyRect), lastCopy_(ticks())
{
    if (printing || !buffer_ || !buffer_->GetBitmap(bounds_)) {
        copyRect_ = QRect();
        return;
    }
    buffered_ = memory_.begin(buffer_->Bitmap());
    if (!buffered_)
        return;
    // Drawing in the view's coordinates lands in the bitmap.
    memory_.translate(-bounds_.topLeft());
    // The clip is in view coordinates, so it must come after the translation.
    memory_.setClipRect(copyRect_);
}

CVMemDC::~CVMemDC()
{
    if (memory_.isActive())
        memory_.end();
}

int CVMemDC::CopyToTarget(unsigned minInterval)
{
    if (!buffered_ || !target_)
        return 0;
    const std::uint32_t now = ticks();
    if (minInterval != 0) {
        const std::uint32_t elapsed = now >= lastCopy_ ? now - lastCopy_ : now - lastCopy_ - 1;
        // With an interval of 50, a copy 50 ms after the last is skipped and one after 51 ms goes
        // ahead.
        if (elapsed <= minInterval)
            return 0;
    }
    // The painter lets go of the bitmap before it is read as the source. Beginning again resets
    // the painter, so translation and clip are set anew, and a pen or font chosen earlier is lost.
    memory_.end();
    const QRect source = copyRect_.translated(-bounds_.topLeft());
    target_->drawPixmap(copyRect_.topLeft(), *buffer_->Bitmap(), source);
    memory_.begin(buffer_->Bitmap());
    memory_.translate(-bounds_.topLeft());
    memory_.setClipRect(copyRect_);
    lastCopy_ = now;
    return 1;
}

}
