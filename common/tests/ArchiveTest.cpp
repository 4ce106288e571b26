/*
 * Pins down the byte format of CQVArchive and of the serialisable arrays, so a change that would
 * make stored files unreadable fails here. A default-constructed archive stores and one built from
 * bytes loads. The helpers stored, storedArray and loadedArray wrap these two modes, and the tests
 * compare their results with bytes written out by hand. Values carry no type tag, so a reader must
 * ask for them in the order they were written. Later tests cover damaged input, values the format
 * cannot hold, and how the arrays grow, insert and remove.
 */
#include "common/QVArchive.h"
#include "common/SerialArrays.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the given writes on a fresh storing archive and returns the bytes, so no case sees
// another's output.
Bytes stored(const std::function<void(CQVArchive&)>& store)
{
    CQVArchive ar;
    store(ar);
    return ar.GetBuffer();
}

Bytes concat(Bytes head, const std::string& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(Archive, NumbersCountsTimesAndStringsHaveExactBytes)
{
    struct Case
    {
        const char* name;
        std::function<void(CQVArchive&)> store;
        Bytes bytes;
    };
    // The lengths sit on both sides of each change of prefix. Up to 254 the length is one byte;
    // from 255 it is 0xFF and a word; from 65534 it is 0xFF, 0xFFFF and a dword. The word form
    // stops at 65533 because 0xFFFE marks a wide string, as the damaged-stream test shows.
    const std::string s254(254, 'a'), s255(255, 'b'), s300(300, 'c'), s65533(65533, 'd'), s65534(65534, 'e');
    // Numbers are stored low byte first. A count up to 0xFFFE is a plain word; 0xFFFF is the
    // escape for a dword that follows, so the count 0xFFFF itself already takes six bytes.
    const Case cases[] = {
        {"word, dword, long",
            [](CQVArchive& ar) {
                ar.WriteWord(0x1234);
                ar.WriteDWord(0xA1B2C3D4);
                ar.WriteLong(-2);
            },
            {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"float and double",
            [](CQVArchive& ar) {
                // 1.0f is 0x3F800000 and -2.0 is 0xC000000000000000, so the sign and exponent
                // bytes come last.
                ar.WriteFloat(1.0f);
                ar.WriteDouble(-2.0);
            },
            {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {"short count", [](CQVArchive& ar) { ar.WriteCount(5); }, {0x05, 0x00}},
        {"count 0xFFFE", [](CQVArchive& ar) { ar.WriteCount(0xFFFE); }, {0xFE, 0xFF}},
        {"long count", [](CQVArchive& ar) { ar.WriteCount(0xFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"time", [](CQVArchive& ar) { ar.WriteTime(1700000000); }, {0x00, 0xF1, 0x53, 0x65}},
        {"time after 2038", [](CQVArchive& ar) { ar.WriteTime(0xF0000000LL); }, {0x00, 0x00, 0x00, 0xF0}},
        {"empty string", [](CQVArchive& ar) { ar.WriteString(""); }, {0x00}},
        {"254 characters", [&](CQVArchive& ar) { ar.WriteString(s254); }, concat({0xFE}, s254)},
        {"255 characters", [&](CQVArchive& ar) { ar.WriteString(s255); }, concat({0xFF, 0xFF, 0x00}, s255)},
        {"300 characters", [&](CQVArchive& ar) { ar.WriteString(s300); }, concat({0xFF, 0x2C, 0x01}, s300)},
        {"65533 characters", [&](CQVArchive& ar) { ar.WriteString(s65533); }, concat({0xFF, 0xFD, 0xFF}, s65533)},
        {"65534 characters", [&](CQVArchive& ar) { ar.WriteString(s65534); },
            concat({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, s65534)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stored(c.store), c.bytes);
    }
}

TEST(Archive, ReadsBackWhatItWrote)
{
    // 300 characters need the word length and 70000 the dword length, so reading covers these
    // prefixes too.
    const std::string s300(300, 'x'), s70000(70000, 'y');
    CQVArchive out;
    out.WriteByte(7);
    out.WriteShort(-5);
    out.WriteWord(65535);
    out.WriteLong(-123456);
    out.WriteFloat(3.25f);
    out.WriteDouble(1e300);
    out.WriteString("name");
    out.WriteString(s300);
    out.WriteString(s70000);
    out.WriteCount(3);
    out.WriteCount(100000);
    // Beyond 2147483647, the largest signed 32-bit value: a reader that took the time as signed
    // would return a negative number.
    out.WriteTime(4000000000LL);
    CQVArchive in(out.GetBuffer(), "test");
    EXPECT_TRUE(in.IsLoading());
    EXPECT_EQ(in.ReadByte(), 7);
    EXPECT_EQ(in.ReadShort(), -5);
    EXPECT_EQ(in.ReadWord(), 65535);
    EXPECT_EQ(in.ReadLong(), -123456);
    EXPECT_EQ(in.ReadFloat(), 3.25f);
    EXPECT_EQ(in.ReadDouble(), 1e300);
    EXPECT_EQ(in.ReadString(), "name");
    EXPECT_EQ(in.ReadString(), s300);
    EXPECT_EQ(in.ReadString(), s70000);
    EXPECT_EQ(in.ReadCount(), 3u);
    EXPECT_EQ(in.ReadCount(), 100000u);
    EXPECT_EQ(in.ReadTime(), 4000000000LL);
    // Nothing may be left over, and one more byte must then throw instead of returning a default.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_THROW(in.ReadByte(), CQVArchiveException);
}

TEST(Archive, TruncatedOrDamagedStreamsThrow)
{
    CQVArchive out;
    out.WriteString(std::string(300, 'x'));
    out.WriteDouble(2.0);
    // 311 bytes: a 3-byte length prefix, 300 characters and an 8-byte double. The loop cuts inside
    // all three parts.
    const Bytes whole = out.GetBuffer();
    // Every truncation of a valid stream is reported, never read past.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        CQVArchive in(std::span(whole.data(), length));
        try {
            in.ReadString();
            in.ReadDouble();
            ADD_FAILURE() << "read a stream cut at " << length;
        } catch (const CQVArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CQVArchiveException::Cause::endOfFile);
        }
    }
    // Lengths that claim far more than the stream holds fail before allocating.
    const Bytes damaged[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    // The first stream announces 0x7FFFFFFF characters with a single byte behind it. In the second
    // the dword is all ones too, followed by eight more 0xFF bytes.
    for (const auto& bytes : damaged) {
        CQVArchive in(bytes);
        EXPECT_THROW(in.ReadString(), CQVArchiveException);
    }
    // 0xFF and then 0xFFFE announce a wide string, here one two-byte character. The stream is
    // complete, so the cause must be badFormat and not endOfFile.
    CQVArchive wide(Bytes{0xFF, 0xFE, 0xFF, 0x01, 'a', 0});
    try {
        wide.ReadString();
        ADD_FAILURE();
    } catch (const CQVArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CQVArchiveException::Cause::badFormat);
    }
    CQVArchive array(Bytes{0xFF, 0xFF, 1, 0}); // 65535 doubles announced, 2 bytes there
    // The array holds a value beforehand to show that a failed load does not clear or resize it.
    CDoubleArray values;
    values.Add(9.0);
    EXPECT_THROW(values.Serialize(array), CQVArchiveException);
    EXPECT_EQ(values.GetSize(), 1); // unchanged
}

// Reading from a storing archive or writing to a loading one throws. Times are unsigned 32-bit
// values, so -1 and 0x100000000, one past the largest, are refused instead of being cut.
TEST(Archive, ModesAndTimesOutOfRange)
{
    CQVArchive out;
    EXPECT_THROW(out.ReadByte(), CQVArchiveException);
    EXPECT_THROW(out.WriteTime(-1), CQVArchiveException);
    EXPECT_THROW(out.WriteTime(0x100000000LL), CQVArchiveException);
    CQVArchive in(Bytes{1});
    EXPECT_THROW(in.WriteByte(1), CQVArchiveException);
}

TEST(Archive, FilesAreSavedWholeAndLoaded)
{
    talvane::common::testing::TempDir dir;
    CQVArchive out;
    out.WriteString("cache");
    out.SaveFile(dir.file("cache.bin"));
    auto in = CQVArchive::LoadFile(dir.file("cache.bin"));
    EXPECT_EQ(in.ReadString(), "cache");
    EXPECT_EQ(in.GetName(), dir.file("cache.bin"));
    // A file that cannot be opened is an I/O error, with another exception type than a damaged
    // stream.
    EXPECT_THROW(CQVArchive::LoadFile(dir.file("missing.bin")), CQVIOException);
}

// --- The serialisable arrays -------------------------------------------------

template <class Array> Bytes storedArray(Array& array)
{
    // Serialize works in both directions and takes its direction from the archive; this one
    // stores.
    CQVArchive ar;
    array.Serialize(ar);
    return ar.GetBuffer();
}

// Loads an array from the bytes and also checks that it consumed all of them; an array that read
// too little would misplace whatever follows it in a real file.
template <class Array> Array loadedArray(const Bytes& bytes)
{
    CQVArchive ar(bytes);
    Array array;
    array.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    return array;
}

TEST(SerialArrays, EachClassHasItsExactBytesAndLoadsBack)
{
    // The elements are stored as unsigned words: 65535 becomes FF FF and must load as 65535, not
    // -1.
    CIntArray ints;
    for (int v : {5, 0, 65535})
        ints.Add(v);
    const Bytes intBytes{3, 0, 5, 0, 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(storedArray(ints), intBytes);
    EXPECT_EQ(loadedArray<CIntArray>(intBytes), ints);

    // Long arrays use 16-bit elements as well: 4464 is 0x1170, stored as 70 11. It is also what
    // 70000 would leave in its low 16 bits.
    CLongArray longs;
    for (int v : {1, 4464})
        longs.Add(v);
    const Bytes longBytes{2, 0, 1, 0, 0x70, 0x11};
    EXPECT_EQ(storedArray(longs), longBytes);
    EXPECT_EQ(loadedArray<CLongArray>(longBytes), longs);

    CFloatArray floats;
    floats.Add(1.0f);
    floats.Add(-2.5f);
    const Bytes floatBytes{2, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0};
    EXPECT_EQ(storedArray(floats), floatBytes);
    EXPECT_EQ(loadedArray<CFloatArray>(floatBytes), floats);

    CDoubleArray doubles;
    doubles.Add(1.0);
    const Bytes doubleBytes{1, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(storedArray(doubles), doubleBytes);
    EXPECT_EQ(loadedArray<CDoubleArray>(doubleBytes), doubles);

    char text[] = "not owned";
    CCharPtrArray pointers;
    pointers.Add(text);
    EXPECT_TRUE(storedArray(pointers).empty());
    CQVArchive nothing(Bytes{});
    pointers.Serialize(nothing); // loads nothing and keeps what it holds
    EXPECT_EQ(pointers.GetSize(), 1);
    EXPECT_EQ(pointers[0], text);

    const Bytes empty{0, 0};
    // storedArray takes a non-const reference, which a temporary cannot bind to; dereferencing the
    // unique_ptr gives an lvalue that lives until the call is done.
    EXPECT_EQ(storedArray(*std::make_unique<CIntArray>()), empty);
    EXPECT_EQ(storedArray(*std::make_unique<CLongArray>()), empty);
    EXPECT_EQ(storedArray(*std::make_unique<CFloatArray>()), empty);
    EXPECT_EQ(storedArray(*std::make_unique<CDoubleArray>()), empty);
}

TEST(SerialArrays, ValuesTheSixteenBitFormCannotHoldAreRefused)
{
    // A database ID or -1 would load back as its low 16 bits; storing fails instead.
    for (std::int32_t value : {70000, -1, 10550012}) {
        CLongArray array;
        array.Add(1);
        array.Add(value);
        CQVArchive ar;
        try {
            array.Serialize(ar);
            ADD_FAILURE() << value;
        } catch (const CQVArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CQVArchiveException::Cause::valueOutOfRange);
        }
        // The leading 1 would fit, yet not even the count is written: the values have to be
        // checked before the first write.
        EXPECT_TRUE(ar.GetBuffer().empty()) << "nothing written for " << value;
    }
    // An array's count is a plain word without the 0xFFFF escape of WriteCount, so 65535 elements
    // are the limit.
    CFloatArray tooMany;
    tooMany.SetSize(65536);
    CQVArchive ar;
    EXPECT_THROW(tooMany.Serialize(ar), CQVArchiveException);
    tooMany.SetSize(65535);
    tooMany.Serialize(ar);
    // The archive is the one the refused array was given, so the exact size, 262142 bytes, also
    // shows that the refusal wrote nothing.
    EXPECT_EQ(ar.GetBuffer().size(), 2u + 65535u * 4u);
}

TEST(SerialArrays, GrowthRule)
{
    CIntArray array;
    array.SetAtGrow(3, 9);
    EXPECT_EQ(array.GetSize(), 4);
    EXPECT_EQ(array.GetCapacity(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array[i], 0);

    CLongArray values;
    values.SetSize(20);
    for (int i = 0; i < 20; ++i)
        values[i] = i + 100;
    // Shrinking to 10 keeps the capacity of 20, so growing to 15 reuses the old memory. Elements
    // 10 to 14 held 110 to 114 and must come back as zeros.
    values.SetSize(10);
    EXPECT_EQ(values.GetCapacity(), 20);
    values.SetSize(15);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(values[i], 0) << i;
    values.SetSize(21, 10); // grows by the grow-by
    EXPECT_EQ(values.GetCapacity(), 30);
    // Size zero is the exception to keeping the capacity: it releases the storage.
    values.SetSize(0);
    EXPECT_EQ(values.GetCapacity(), 0);

    CLongArray loaded;
    loaded.SetSize(0, 7);
    CQVArchive ar(Bytes{1, 0, 2, 0});
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetGrowBy(), 7); // loading keeps the grow-by
}

TEST(SerialArrays, InsertFindAndRemove)
{
    auto make = [](std::initializer_list<int> values) {
        CLongArray array;
        for (int v : values)
            array.Add(v);
        return array;
    };
    auto sorted = make({1, 4, 7});
    sorted.InsertSorted(4);
    EXPECT_EQ(sorted, make({1, 4, 4, 7}));
    sorted.InsertSorted(9);
    sorted.InsertSorted(0);
    EXPECT_EQ(sorted, make({0, 1, 4, 4, 7, 9}));

    auto inserted = make({7, 8});
    inserted.InsertAt(1, 3, 2);
    EXPECT_EQ(inserted, make({7, 3, 3, 8}));
    auto behind = make({7, 8});
    // Inserting behind the end first fills the gap: index 4 in an array of two gives zeros at 2
    // and 3.
    behind.InsertAt(4, 3, 1);
    EXPECT_EQ(behind, make({7, 8, 0, 0, 3}));

    EXPECT_TRUE(behind.Find(3));
    // The 3 is at index 4, just outside the first four elements that the second argument limits
    // the search to.
    EXPECT_FALSE(behind.Find(3, 4));
    EXPECT_EQ(behind.FindIndex(0), 2);
    EXPECT_EQ(behind.FindIndex(42), -1);
    behind.RemoveAt(1, 3);
    EXPECT_EQ(behind, make({7, 3}));
    EXPECT_EQ(behind.GetCapacity(), 5);
    // Only one element is left from index 1 on, so removing two throws instead of removing what
    // there is.
    EXPECT_THROW(behind.RemoveAt(1, 2), std::out_of_range);

    CIntArray ints;
    EXPECT_EQ(ints.Sum(), 0);
    ints.Add(2);
    ints.Add(-5);
    EXPECT_EQ(ints.Sum(), -3);
    EXPECT_TRUE(ints.Find(-5));
}

} // namespace
