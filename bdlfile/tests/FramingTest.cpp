// Records of words: the bytes written whatever the host's byte order, a sink
// that refuses, a record too long for its length word, and a file built
// record by record that grows without copying itself at every record.
#include "bdlfile/Framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <sys/mman.h>
#include <vector>

namespace bdlkey {
namespace {

// What the file holds for `words`: the length, each word's bytes lowest
// first, the length again.
std::vector<std::uint8_t> expectedFrame(std::span<const std::int32_t> words, std::uint32_t (*transform)(std::int32_t))
{
    std::vector<std::uint8_t> out;
    const auto put = [&out](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    put(static_cast<std::uint32_t>(words.size() * 4));
    for (const std::int32_t w : words)
        put(transform(w));
    put(static_cast<std::uint32_t>(words.size() * 4));
    return out;
}

template <std::endian Host, class Transform>
std::vector<std::uint8_t> written(std::span<const std::int32_t> words, Transform transform)
{
    std::vector<std::uint8_t> out;
    const bool ok = writeWordFrame<Host>(
        words,
        [&out](std::span<const std::byte> bytes) {
            for (const std::byte b : bytes)
                out.push_back(static_cast<std::uint8_t>(b));
            return true;
        },
        transform);
    EXPECT_TRUE(ok);
    return out;
}

std::uint32_t keep(std::int32_t w) { return static_cast<std::uint32_t>(w); }
std::uint32_t zeroNegatives(std::int32_t w) { return w < 0 ? 0u : static_cast<std::uint32_t>(w); }

std::vector<std::int32_t> wordsOf(std::size_t count)
{
    std::vector<std::int32_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = static_cast<std::int32_t>(0x01020304u * static_cast<std::uint32_t>(i + 1)) ^ (i % 3 == 0 ? -1 : 0);
    return words;
}

TEST(Framing, WordRecordsAreTheSameBytesOnEitherHost)
{
    // Empty, one word, a piece exactly, and a piece and a bit more.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kFramePieceWords, kFramePieceWords + 3}) {
        SCOPED_TRACE(count);
        const std::vector<std::int32_t> words = wordsOf(count);
        const std::vector<std::uint8_t> asTheyAre = expectedFrame(words, keep);
        EXPECT_EQ((written<std::endian::little>(words, KeepWords{})), asTheyAre);
        EXPECT_EQ((written<std::endian::big>(words, KeepWords{})), asTheyAre);
        std::vector<std::uint8_t> appended{0xAA};
        appendWordFrame(appended, words);
        EXPECT_EQ(std::vector<std::uint8_t>(appended.begin() + 1, appended.end()), asTheyAre);

        const std::vector<std::uint8_t> transformed = expectedFrame(words, zeroNegatives);
        EXPECT_EQ((written<std::endian::little>(words, zeroNegatives)), transformed);
        EXPECT_EQ((written<std::endian::big>(words, zeroNegatives)), transformed);
    }
}

template <std::endian Host> void checkRefusals()
{
    const std::vector<std::int32_t> words = wordsOf(2 * kFramePieceWords + 1);
    // Transformed, the content goes out as three pieces: five calls in all.
    for (int refused = 1; refused <= 5; ++refused) {
        SCOPED_TRACE(refused);
        int calls = 0;
        const bool ok = writeWordFrame<Host>(
            words, [&](std::span<const std::byte>) { return ++calls != refused; }, zeroNegatives);
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls, refused);
    }
}

TEST(Framing, WritingStopsAtTheFirstRefusedPiece)
{
    checkRefusals<std::endian::little>();
    checkRefusals<std::endian::big>();
}

TEST(Framing, RecordTooLongForItsLengthWordIsRefusedWhole)
{
    // Address space for one word more than a record holds, never touched.
    const std::size_t count = kMaxWordFrameBytes / 4 + 1;
    void* const map = ::mmap(nullptr, count * 4, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    const std::span<const std::int32_t> words(static_cast<const std::int32_t*>(map), count);
    int calls = 0;
    EXPECT_FALSE(writeWordFrame(words, [&](std::span<const std::byte>) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_THROW(appendWordFrame(out, words), std::length_error);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    ::munmap(map, count * 4);
}

TEST(Framing, AFileBuiltRecordByRecordIsReallocatedRarely)
{
    // An hourly file: a year of equal records. Were the buffer grown to the
    // exact size before each record, every record would copy the whole file
    // so far (time growing with the square of the file).
    const std::vector<std::int32_t> words = wordsOf(30);
    const std::vector<std::uint8_t> bytes = expectedFrame(words, keep);
    const struct
    {
        const char* name;
        void (*append)(std::vector<std::uint8_t>&, std::span<const std::int32_t>, std::span<const std::uint8_t>);
    } appenders[] = {
        {"appendFrame",
            [](std::vector<std::uint8_t>& out, std::span<const std::int32_t>, std::span<const std::uint8_t> content) {
                appendFrame(out, content.subspan(4, 120));
            }},
        {"appendWordFrame",
            [](std::vector<std::uint8_t>& out, std::span<const std::int32_t> w, std::span<const std::uint8_t>) {
                appendWordFrame(out, w);
            }},
    };
    for (const auto& a : appenders) {
        SCOPED_TRACE(a.name);
        std::vector<std::uint8_t> out;
        int reallocations = 0;
        for (int hour = 0; hour < 8760; ++hour) {
            const std::size_t capacity = out.capacity();
            a.append(out, words, bytes);
            reallocations += out.capacity() != capacity;
        }
        EXPECT_EQ(out.size(), 8760 * bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.end() - std::ptrdiff_t(bytes.size())));
        EXPECT_LE(reallocations, 40);
    }
}

} // namespace
} // namespace bdlkey
