// Off-screen drawing for the plan view: CBufferMemDC keeps a bitmap between
// paints while the area to repaint keeps its size; CVMemDC is what one paint
// draws into, the bitmap or, when buffering is not possible or the target is
// a printer, the target itself, and copies the bitmap to the target in one
// step so that large plans repaint without flicker.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>

namespace talvane::planview {

class CBufferMemDC
{
public:
    // Makes a bitmap of a size; a null pixmap means it could not be made.
    using Allocator = std::function<QPixmap(QSize)>;

    // True when a usable bitmap for the rectangle exists or was made; a
    // bitmap of another rectangle is discarded first. A failed creation says
    // so once and turns buffering off for this buffer.
    bool GetBitmap(const QRect& rect);
    void Discard();
    QPixmap* Bitmap() { return bitmap_.get(); }
    const QRect& Rect() const { return rect_; }
    bool BufferingOff() const { return off_; }
    // The number of bitmaps made so far.
    int BitmapsMade() const { return made_; }

    // Replaces how every buffer makes its bitmaps (tests); empty: QPixmap.
    static Allocator SetAllocator(Allocator allocator);

private:
    std::unique_ptr<QPixmap> bitmap_;
    QRect rect_;
    bool off_ = false;
    int made_ = 0;
};

class CVMemDC
{
public:
    // Milliseconds of a clock that may wrap (tests replace it).
    using TickSource = std::function<std::uint32_t()>;

    // Draws into the buffer's bitmap for bounds, or straight into target
    // when printing or when no bitmap can be had. An empty copy rectangle
    // means the bounds.
    CVMemDC(QPainter* target, const QRect& bounds, const QRect& copyRect, CBufferMemDC* buffer, bool printing);
    ~CVMemDC();
    CVMemDC(const CVMemDC&) = delete;
    CVMemDC& operator=(const CVMemDC&) = delete;

    bool IsBuffered() const { return buffered_; }
    // The painter to draw into: the bitmap's when buffered, else the target.
    QPainter* GetDrawDC() { return buffered_ ? &memory_ : target_; }
    // Copies the copy rectangle to the target: 0 without copying when not
    // buffered, or when minInterval is not 0 and no more than minInterval
    // milliseconds passed since the last copy; else 1.
    int CopyToTarget(unsigned minInterval);

    static TickSource SetTickSource(TickSource source);

private:
    QPainter* target_;
    CBufferMemDC* buffer_;
    QRect bounds_;
    QRect copyRect_;
    bool buffered_ = false;
    QPainter memory_;
    std::uint32_t lastCopy_ = 0;
};

}
