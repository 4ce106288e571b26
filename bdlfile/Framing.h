// Record framing of the program's binary files: every record is a 32-bit
// little-endian length L, L bytes of content, and L again. The keyword table
// file, the processor's unformatted streams and the simulation's result files
// all use it; this header is its one definition.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace bdlkey {

// The largest record the keyword table file and the processor's streams hold.
inline constexpr std::size_t kMaxRecordBytes = 550000;
inline constexpr std::size_t kFrameBytes = 4;

// The bytes of the file: std::byte, unsigned char or std::uint8_t.
template <class B>
concept FileByte = sizeof(B) == 1 && !std::is_same_v<std::remove_cv_t<B>, char>;

template <FileByte B> std::uint32_t loadLE32(const B* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

template <FileByte B> void storeLE32(B* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<B>((v >> (8 * i)) & 0xFFu);
}

template <FileByte B> void appendLE32(std::vector<B>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<B>((v >> (8 * i)) & 0xFFu));
}

// Room for `extra` more bytes at the end of `out`, its capacity at least
// doubled when it grows: a file built record by record (an hourly result
// file is thousands of them) is then copied a few times in all, not once a
// record, as a reserve of the exact size before each record would do.
template <FileByte B> void reserveMore(std::vector<B>& out, std::size_t extra)
{
    const std::size_t needed = out.size() + extra;
    if (needed > out.capacity())
        out.reserve(std::max(needed, 2 * out.capacity()));
}

// Appends one record holding `content`; throws std::length_error when its
// length does not fit the signed 32-bit length word.
template <FileByte B> void appendFrame(std::vector<B>& out, std::span<const B> content)
{
    if (content.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("record too long");
    reserveMore(out, content.size() + 2 * kFrameBytes);
    appendLE32(out, static_cast<std::uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    appendLE32(out, static_cast<std::uint32_t>(content.size()));
}

// The largest content a record of words can have: the signed 32-bit length
// word's range, in whole words.
inline constexpr std::size_t kMaxWordFrameBytes = 0x7FFFFFFC;
// How many words a record's content is encoded in at a time, when they need
// encoding: a record can be tens of megabytes, and gets no copy of its own.
inline constexpr std::size_t kFramePieceWords = 16 * 1024;

// The word transform that writes every word as it is.
struct KeepWords
{
    constexpr std::uint32_t operator()(std::int32_t w) const noexcept { return static_cast<std::uint32_t>(w); }
};

// Writes one record of 32-bit words through `sink`: the leading length, the
// words, each as `transform` gives it (a callable taking the word and giving
// the std::uint32_t to store), little-endian, and the trailing length. `sink`
// takes a std::span<const std::byte> and returns whether it took it all.
//
// The content is never copied whole. On a little-endian host words kept as
// they are go out straight from `words`, in one piece, and transformed ones
// kFramePieceWords at a time; on another host each word is stored byte by
// byte, a piece at a time. `Host` is the host's byte order (a test names the
// other one to check the byte-by-byte encoding).
//
// Returns false as soon as the sink refuses a piece, and at once, having
// written nothing, when the content is longer than kMaxWordFrameBytes.
template <std::endian Host = std::endian::native, class Sink, class Transform = KeepWords>
bool writeWordFrame(std::span<const std::int32_t> words, Sink&& sink, Transform transform = {})
{
    if (words.size() > kMaxWordFrameBytes / 4)
        return false;
    std::byte length[kFrameBytes];
    storeLE32(length, static_cast<std::uint32_t>(words.size() * 4));
    if (!sink(std::span<const std::byte>(length)))
        return false;
    if constexpr (Host == std::endian::little && std::is_same_v<Transform, KeepWords>) {
        if (!words.empty() && !sink(std::as_bytes(words)))
            return false;
    } else {
        for (std::size_t from = 0; from < words.size(); from += kFramePieceWords) {
            const std::size_t count = std::min(kFramePieceWords, words.size() - from);
            const std::span<const std::int32_t> part = words.subspan(from, count);
            if constexpr (Host == std::endian::little) {
                // Every word transformed, whatever it is: the loop needs no
                // branch of its own.
                // Eight words at a time, a count the compiler can turn into
                // vector instructions, then the rest.
                std::uint32_t piece[kFramePieceWords];
                std::size_t i = 0;
                for (; i + 8 <= count; i += 8)
                    for (std::size_t j = 0; j < 8; ++j)
                        piece[i + j] = static_cast<std::uint32_t>(transform(part[i + j]));
                for (; i < count; ++i)
                    piece[i] = static_cast<std::uint32_t>(transform(part[i]));
                if (!sink(std::as_bytes(std::span<const std::uint32_t>(piece, count))))
                    return false;
            } else {
                std::byte piece[kFramePieceWords * 4];
                for (std::size_t i = 0; i < count; ++i)
                    storeLE32(piece + 4 * i, static_cast<std::uint32_t>(transform(part[i])));
                if (!sink(std::span<const std::byte>(piece, count * 4)))
                    return false;
            }
        }
    }
    return sink(std::span<const std::byte>(length));
}

// Appends one record holding 32-bit words, little-endian; throws
// std::length_error when its length does not fit the length word.
template <FileByte B> void appendWordFrame(std::vector<B>& out, std::span<const std::int32_t> words)
{
    if (words.size() > kMaxWordFrameBytes / 4)
        throw std::length_error("record too long");
    reserveMore(out, words.size() * 4 + 2 * kFrameBytes);
    writeWordFrame(words, [&out](std::span<const std::byte> bytes) {
        const std::size_t at = out.size();
        out.resize(at + bytes.size());
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
        return true;
    });
}

enum class FrameStatus {
    Ok,
    End, // no bytes left
    ShortLength, // fewer than four bytes for the length
    Truncated, // the content or the closing length runs past the end
    LengthsDiffer, // the closing length is not the opening one
};

// Reads the record framed at `offset`: on Ok, `content` is its content and
// `offset` moves past it; otherwise neither changes.
template <FileByte B> FrameStatus nextFrame(std::span<const B> bytes, std::size_t& offset, std::span<const B>& content)
{
    if (offset >= bytes.size())
        return FrameStatus::End;
    if (bytes.size() - offset < kFrameBytes)
        return FrameStatus::ShortLength;
    const std::uint32_t length = loadLE32(bytes.data() + offset);
    const std::size_t remaining = bytes.size() - offset - kFrameBytes;
    if (remaining < kFrameBytes || length > remaining - kFrameBytes)
        return FrameStatus::Truncated;
    if (loadLE32(bytes.data() + offset + kFrameBytes + length) != length)
        return FrameStatus::LengthsDiffer;
    content = bytes.subspan(offset + kFrameBytes, length);
    offset += length + 2 * kFrameBytes;
    return FrameStatus::Ok;
}

// The 32-bit little-endian words of a record's content (its length a
// multiple of four).
template <FileByte B> void loadWords(std::span<const B> content, std::span<std::int32_t> words)
{
    for (std::size_t i = 0; i < words.size() && 4 * i + 3 < content.size(); ++i)
        words[i] = static_cast<std::int32_t>(loadLE32(content.data() + 4 * i));
}

} // namespace bdlkey
