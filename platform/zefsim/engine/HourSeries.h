// The hours of a year of one quantity of one space (a load, the air's
// temperature), held in memory or in a scratch file.
//
// A building of many spaces has more hourly results than are worth holding
// in memory through the systems' run: the loads write each series a block
// of hours at a time to an unnamed temporary file (HourScratch), and a
// reader then sees the series through a window of one block that it moves
// as it reads. A run whose calendar comes back to earlier hours of the
// year (across the year's end) takes the writing back there (rewindTo):
// every hour has its place in the file, whatever the order it comes in.
// Reading in hour order costs one file read a block; reading
// at random works, only slower. A series is read by one thread at a time
// (the window is the reader's state).
//
// Hours are read by operator[] and set by put(). A copy of a series in the
// file shares the file's bytes; put() (or any resizing call) brings the
// series into memory first, so copies never see each other's changes.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zefsim::engine {

// An unnamed temporary file for the hours (its bytes go when it is closed,
// however the process ends). Reading or writing it throws
// std::runtime_error naming the file's folder and the system's reason.
class HourScratch
{
public:
    // In the system's temporary folder; null when no file can be made there.
    static std::shared_ptr<HourScratch> open();
    // Over a file already open (taken over: closed by the scratch).
    HourScratch(int fd, std::string where);
    ~HourScratch();
    HourScratch(const HourScratch&) = delete;
    HourScratch& operator=(const HourScratch&) = delete;

    // Room for `bytes` more; the offset of its start.
    std::uint64_t reserve(std::size_t bytes);
    void write(std::uint64_t at, const void* data, std::size_t bytes);
    void read(std::uint64_t at, void* data, std::size_t bytes) const;

private:
    int fd_ = -1;
    std::string where_;
    std::uint64_t end_ = 0;
};

template <typename T> class HourSeries
{
public:
    // Hours a window holds: four weeks, so that a day's hours never
    // straddle two and a building of many spaces reads and writes its
    // hours in few, larger file calls (each call costs far more than the
    // bytes it moves; the windows of every series of a 1,000-space run
    // hold some 24 MB).
    static constexpr std::size_t kBlock = 672;

    using value_type = T;
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = T;
        const_iterator() = default;
        const_iterator(const HourSeries* s, std::size_t i) : s_(s), i_(i) { }
        T operator*() const { return (*s_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        const_iterator& operator--()
        {
            --i_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --i_;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            i_ = std::size_t(difference_type(i_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        const_iterator operator+(difference_type n) const { return const_iterator(*this) += n; }
        friend const_iterator operator+(difference_type n, const const_iterator& i) { return i + n; }
        const_iterator operator-(difference_type n) const { return const_iterator(*this) -= n; }
        T operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        auto operator<=>(const const_iterator& o) const { return i_ <=> o.i_; }
        difference_type operator-(const const_iterator& o) const { return difference_type(i_) - difference_type(o.i_); }

    private:
        const HourSeries* s_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;

    HourSeries() = default;
    HourSeries(std::vector<T> values) : memory_(std::move(values)) { }
    HourSeries(const HourSeries& o) : memory_(o.memory_), scratch_(o.scratch_), at_(o.at_), size_(o.size_)
    {
        if (o.streaming_)
            materialise(o); // a series still being written is copied whole
    }
    HourSeries(HourSeries&&) noexcept = default;
    HourSeries& operator=(const HourSeries& o)
    {
        if (this != &o)
            *this = HourSeries(o);
        return *this;
    }
    HourSeries& operator=(HourSeries&&) noexcept = default;
    HourSeries& operator=(std::vector<T> values)
    {
        *this = HourSeries(std::move(values));
        return *this;
    }

    std::size_t size() const { return scratch_ ? size_ : memory_.size(); }
    bool empty() const { return size() == 0; }
    // True while the hours are in the scratch file.
    bool inScratch() const { return scratch_ != nullptr; }
    // The file the hours are in (null while in memory): other series of the
    // same run may be written there too.
    const std::shared_ptr<HourScratch>& scratch() const { return scratch_; }

    T operator[](std::size_t h) const
    {
        if (!scratch_)
            return memory_[h];
        if (h - windowStart_ < window_.size())
            return window_[h - windowStart_];
        if (streaming_)
            return written(h);
        return load(h);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    T front() const { return (*this)[0]; }
    T back() const { return (*this)[size() - 1]; }
    std::vector<T> toVector() const
    {
        std::vector<T> out(size());
        for (std::size_t h = 0; h < out.size(); ++h)
            out[h] = (*this)[h];
        return out;
    }
    operator std::vector<T>() const { return toVector(); }

    void assign(std::size_t n, T value) { *this = std::vector<T>(n, value); }
    void resize(std::size_t n, T value = T())
    {
        toMemory();
        memory_.resize(n, value);
    }
    void reserve(std::size_t n)
    {
        if (!scratch_)
            memory_.reserve(n);
    }
    void push_back(T value)
    {
        toMemory();
        memory_.push_back(value);
    }
    void clear() { *this = HourSeries(); }

    // Writing in blocks: `hours` of zeros, the first block in memory, the
    // rest to be written through put() and finished a block at a time by
    // flushThrough(). Without a scratch file the series stays in memory and
    // put() writes there.
    void startWriting(const std::shared_ptr<HourScratch>& scratch, std::size_t hours)
    {
        if (!scratch) {
            *this = std::vector<T>(hours, T());
            return;
        }
        *this = HourSeries();
        scratch_ = scratch;
        size_ = hours;
        at_ = scratch->reserve(hours * sizeof(T));
        streaming_ = true;
        windowStart_ = 0;
        writtenEnd_ = 0;
        window_.assign(std::min(kBlock, hours), T());
    }
    // Sets hour h: in the block being written while the series is written,
    // else in memory (a series in the file is brought into memory first).
    void put(std::size_t h, T value)
    {
        if (streaming_) {
            window_[h - windowStart_] = value;
            return;
        }
        toMemory();
        memory_[h] = value;
    }
    // The hours before `end` are all put: every whole block among them goes
    // to the file (the block being written stays until it is full). Where
    // the file cannot take a block, the series goes on in memory.
    void flushThrough(std::size_t end)
    {
        if (!streaming_)
            return;
        while (streaming_ && end >= windowStart_ + window_.size()) {
            try {
                scratch_->write(at_ + windowStart_ * sizeof(T), window_.data(), window_.size() * sizeof(T));
            } catch (const std::runtime_error&) {
                keepInMemory(); // a full disk or a file-size limit costs memory, not the run
                return;
            }
            windowStart_ += window_.size();
            writtenEnd_ = std::max(writtenEnd_, windowStart_);
            // Only after going back (rewindTo): blocks already in the file
            // and wholly done are passed over as they are; the next block
            // the writer reaches there is read back.
            while (windowStart_ < writtenEnd_ && windowStart_ + blockAt(windowStart_) <= end)
                windowStart_ += blockAt(windowStart_);
            if (windowStart_ >= size_) {
                streaming_ = false;
                window_.clear();
                window_.shrink_to_fit();
                windowStart_ = kNoWindow;
            } else if (windowStart_ < writtenEnd_)
                readWindow();
            else
                window_.assign(blockAt(windowStart_), T());
        }
    }
    // Writing goes back to hour h, before the block being written or after
    // the series was finished (a run whose calendar comes back to earlier
    // hours of the year): the block being written goes to the file and the
    // block of h is read back from it, so that the hours put from h on land
    // among those already there, and flushThrough() goes on from h. Hours
    // at or after the block being written need no call (flushThrough). A
    // series in memory needs none either. A finished series' copies share
    // its bytes: go back only in the series its writer holds, before it is
    // copied.
    void rewindTo(std::size_t h)
    {
        if (!scratch_ || h >= size_ || (streaming_ && h >= windowStart_))
            return;
        if (streaming_) {
            try {
                scratch_->write(at_ + windowStart_ * sizeof(T), window_.data(), window_.size() * sizeof(T));
            } catch (const std::runtime_error&) {
                keepInMemory();
                return;
            }
            writtenEnd_ = std::max(writtenEnd_, windowStart_ + window_.size());
        } else
            writtenEnd_ = size_; // finished: every hour is in the file
        streaming_ = true;
        windowStart_ = h / kBlock * kBlock;
        readWindow();
    }

    friend bool operator==(const HourSeries& a, const HourSeries& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t h = 0; h < a.size(); ++h)
            if (!(a[h] == b[h]))
                return false;
        return true;
    }

private:
    static constexpr std::size_t kNoWindow = std::size_t(-1) / 2;

    std::size_t blockAt(std::size_t start) const { return std::min(kBlock, size_ - start); }
    // The block from windowStart_, already in the file, read back to be written again.
    void readWindow()
    {
        window_.resize(blockAt(windowStart_));
        scratch_->read(at_ + windowStart_ * sizeof(T), window_.data(), window_.size() * sizeof(T));
    }
    T load(std::size_t h) const
    {
        windowStart_ = h / kBlock * kBlock;
        window_.resize(std::min(kBlock, size_ - windowStart_));
        scratch_->read(at_ + windowStart_ * sizeof(T), window_.data(), window_.size() * sizeof(T));
        return window_[h - windowStart_];
    }
    // An hour of a series being written: in the file before the block
    // being written (or wherever written before going back), nothing yet
    // after it (the block's window is left as it is).
    T written(std::size_t h) const
    {
        T value{};
        if (h < windowStart_ || h < writtenEnd_)
            scratch_->read(at_ + h * sizeof(T), &value, sizeof(T));
        return value;
    }
    void materialise(const HourSeries& from)
    {
        std::vector<T> values(from.size_);
        for (std::size_t h = 0; h < values.size(); ++h)
            values[h] = from[h];
        memory_ = std::move(values);
        scratch_.reset();
        size_ = 0;
    }
    // While written: the blocks already in the file read back, the block
    // being written and the zeros after it, all in memory from now on (a
    // failed read back throws).
    void keepInMemory()
    {
        std::vector<T> values(size_, T());
        if (const std::size_t inFile = std::max(windowStart_, writtenEnd_); inFile > 0)
            scratch_->read(at_, values.data(), inFile * sizeof(T));
        std::copy(window_.begin(), window_.end(), values.begin() + std::ptrdiff_t(windowStart_));
        *this = HourSeries(std::move(values));
    }
    void toMemory()
    {
        if (!scratch_)
            return;
        std::vector<T> values = toVector();
        *this = HourSeries(std::move(values));
    }

    std::vector<T> memory_;
    std::shared_ptr<HourScratch> scratch_;
    std::uint64_t at_ = 0;
    std::size_t size_ = 0;
    bool streaming_ = false;
    // While written: the hours before it are in the file (beyond the block
    // being written only after rewindTo()).
    std::size_t writtenEnd_ = 0;
    mutable std::vector<T> window_;
    mutable std::size_t windowStart_ = kNoWindow;
};

} // namespace zefsim::engine
