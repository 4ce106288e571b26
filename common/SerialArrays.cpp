/*
 * Stores and loads numeric arrays through an archive as a 16-bit element count followed by the
 * elements. Integers travel as 16-bit words, floats and doubles at their own width. The archive's
 * direction picks the branch in each serializer: storing goes through storeCount, loading through
 * loadCount, and the elements follow in index order.
 */
#include "common/SerialArrays.h"

#include "common/StringFormat.h"

#include <numeric>
#include <type_traits>

namespace talvane::common {

namespace {
constexpr int kMaxStoredCount = 0xFFFF;
}

template <class T> void SerialArray<T>::storeCount(CQVArchive& ar, const char* className) const
{
    // Tested before the count is written, since the cast below would turn 65536 into 0; 65535
    // still passes.
    if (GetSize() > kMaxStoredCount)
        throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, ar.GetName(),
            FormatString("%s of %d elements cannot be stored: the format holds at most 65535", className, GetSize()));
    ar.WriteWord(static_cast<std::uint16_t>(GetSize()));
}

// Instantiated for float and double only, by the two classes below.
template <class T> void SerialArray<T>::serializeIEEE(CQVArchive& ar, const char* className)
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    if (ar.IsStoring()) {
        storeCount(ar, className);
        for (T value : m_data) {
            if constexpr (std::is_same_v<T, float>)
                ar.WriteFloat(value);
            else
                ar.WriteDouble(value);
        }
        return;
    }
    // The loop assigns by index, so loadCount has to size m_data first.
    const int count = loadCount(ar, sizeof(T));
    for (int i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, float>)
            m_data[static_cast<std::size_t>(i)] = ar.ReadFloat();
        else
            m_data[static_cast<std::size_t>(i)] = ar.ReadDouble();
    }
}

template <class T> void SerialIntegerArray<T>::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring()) {
        // Check everything first so a failed store writes nothing.
        for (T value : this->m_data) {
            // Memory holds 32-bit values but the archive 16-bit ones: 65535 passes, while -1 or
            // 65536 throws.
            if (value < 0 || value > 0xFFFF)
                throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, ar.GetName(),
                    FormatString("integer array element %ld cannot be stored in 16 bits", static_cast<long>(value)));
        }
        this->storeCount(ar, "integer array");
        for (T value : this->m_data)
            ar.WriteWord(static_cast<std::uint16_t>(value));
        return;
    }
    // The 2 is the stored width of an element, not sizeof(T).
    const int count = this->loadCount(ar, 2);
    for (int i = 0; i < count; ++i)
        this->m_data[static_cast<std::size_t>(i)] = static_cast<T>(ar.ReadWord());
}

static_assert(std::is_same_v<int, std::int32_t>, "CIntArray and CLongArray share one 32-bit body");
template void SerialArray<int>::storeCount(CQVArchive&, const char*) const;
// The template bodies live in this source file, so other files link against this instantiation.
template class SerialIntegerArray<int>;

} // namespace talvane::common

// The total is accumulated in an int; an empty array gives 0.
int CIntArray::Sum() const { return std::accumulate(begin(), end(), 0); }

// Searches the first n elements; a negative or too large n means all. With 5 elements, n = 3
// checks indexes 0 to 2, n = 9 checks all 5, and n = 0 finds nothing.
bool CLongArray::Find(std::int32_t value, int n) const
{
    const int limit = (n < 0 || n > GetSize()) ? GetSize() : n;
    return std::find(begin(), begin() + limit, value) != begin() + limit;
}

void CFloatArray::Serialize(CQVArchive& ar) { serializeIEEE(ar, "float array"); }

void CDoubleArray::Serialize(CQVArchive& ar) { serializeIEEE(ar, "double array"); }
