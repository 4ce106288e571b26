// Growable arrays with archive serialisation: CIntArray, CLongArray,
// CFloatArray, CDoubleArray and CCharPtrArray. They hold index lists, database
// IDs and values throughout the system and are written into binary caches,
// so their archive layout is a file format:
//
//   CIntArray, CLongArray  WORD count, then one WORD per element
//   CFloatArray            WORD count, then 4-byte IEEE values
//   CDoubleArray           WORD count, then 8-byte IEEE values
//   CCharPtrArray          nothing
//
// The 16-bit form cannot hold every value: storing more than 65535 elements,
// or an integer element outside 0 to 65535, throws CQVArchiveException
// (valueOutOfRange) instead of writing a value that would load back changed.
#pragma once

#include "common/QVArchive.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace talvane::common {

// The shared body: elements, size, capacity and the grow-by of the family.
template <class T> class SerialArray
{
public:
    using value_type = T;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    int GetCapacity() const { return static_cast<int>(m_data.capacity()); }
    int GetGrowBy() const { return m_growBy; }

    // Sets the number of elements; new elements are zero. A growBy other than
    // -1 replaces the stored grow-by. Size 0 frees the block; shrinking keeps
    // it; growth beyond the capacity allocates max(capacity + grow-by, size).
    void SetSize(int newSize, int growBy = -1)
    {
        if (newSize < 0)
            throw std::out_of_range("SetSize: negative size");
        if (growBy != -1)
            m_growBy = growBy;
        const auto size = static_cast<std::size_t>(newSize);
        if (size == 0) {
            m_data.clear();
            m_data.shrink_to_fit();
            return;
        }
        if (size > m_data.capacity()) {
            const std::size_t grown = m_data.capacity() == 0
                ? size
                : std::max(m_data.capacity() + static_cast<std::size_t>(std::max(m_growBy, 0)), size);
            m_data.reserve(grown);
        }
        m_data.resize(size, T{});
    }
    void RemoveAll() { SetSize(0); }

    // Stores value at index, growing the array to index + 1 when needed.
    void SetAtGrow(int index, T value)
    {
        if (index < 0)
            throw std::out_of_range("SetAtGrow: negative index");
        if (index >= GetSize())
            SetSize(index + 1);
        m_data[static_cast<std::size_t>(index)] = value;
    }
    int Add(T value)
    {
        SetAtGrow(GetSize(), value);
        return GetSize() - 1;
    }

    // Removes count elements from index; the block stays allocated.
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count < 0 || index + count > GetSize())
            throw std::out_of_range("RemoveAt: outside the array");
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

    // The index of the first element equal to value, or -1.
    int FindIndex(T value) const
    {
        const auto it = std::find(m_data.begin(), m_data.end(), value);
        return it == m_data.end() ? -1 : static_cast<int>(it - m_data.begin());
    }

    T& operator[](int index) { return m_data[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return m_data[static_cast<std::size_t>(index)]; }
    T& ElementAt(int index) { return m_data.at(static_cast<std::size_t>(index)); }
    T GetAt(int index) const { return m_data.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, T value) { m_data.at(static_cast<std::size_t>(index)) = value; }
    T* GetData() { return m_data.data(); }
    const T* GetData() const { return m_data.data(); }
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

    friend bool operator==(const SerialArray& a, const SerialArray& b) { return a.m_data == b.m_data; }

protected:
    // Loading: reads the 16-bit count, checks the data are there, then sizes
    // the array (keeping the grow-by).
    int loadCount(CQVArchive& ar, std::size_t elementSize)
    {
        const int count = ar.ReadWord();
        ar.RequireRemaining(static_cast<std::uint64_t>(count), elementSize);
        SetSize(count);
        return count;
    }
    void storeCount(CQVArchive& ar, const char* className) const;
    // The float and double arrays: a count, then the IEEE values.
    void serializeIEEE(CQVArchive& ar, const char* className);

    std::vector<T> m_data;
    int m_growBy = 0;
};

// The integer arrays' extra operations.
template <class T> class SerialIntegerArray : public SerialArray<T>
{
public:
    // Inserts count copies of value at index. Behind the end the array first
    // grows to index (new elements zero).
    void InsertAt(int index, T value, int count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("InsertAt: negative index or count");
        auto& data = this->m_data;
        const int size = this->GetSize();
        if (index < size) {
            this->SetSize(size + count);
            std::move_backward(data.begin() + index, data.begin() + size, data.begin() + size + count);
        } else {
            this->SetSize(index + count);
        }
        std::fill(data.begin() + index, data.begin() + index + count, value);
    }
    // Inserts value before the first element greater than it (after equal
    // ones), or appends it; an array built this way stays ascending.
    void InsertSorted(T value)
    {
        auto& data = this->m_data;
        if (!data.empty() && value < data.back()) {
            const auto it = std::find_if(data.begin(), data.end(), [&](T element) { return element > value; });
            InsertAt(static_cast<int>(it - data.begin()), value, 1);
        } else {
            this->Add(value);
        }
    }
    void InsertAscending(T value) { InsertSorted(value); }

    void Serialize(CQVArchive& ar);
};

} // namespace talvane::common

class CIntArray : public talvane::common::SerialIntegerArray<int>
{
public:
    bool Find(int value) const { return FindIndex(value) >= 0; }
    int Sum() const;
};

class CLongArray : public talvane::common::SerialIntegerArray<std::int32_t>
{
public:
    // True when value is among the first n elements (n < 0: all).
    bool Find(std::int32_t value, int n = -1) const;
};

class CFloatArray : public talvane::common::SerialArray<float>
{
public:
    void Serialize(CQVArchive& ar);
};

class CDoubleArray : public talvane::common::SerialArray<double>
{
public:
    void Serialize(CQVArchive& ar);
};

// Holds pointers to strings it does not own; whoever stores a pointer frees
// the string. It has no archive form: serialising writes and reads nothing.
class CCharPtrArray : public talvane::common::SerialArray<char*>
{
public:
    void Serialize(CQVArchive&) { }
};
