// The component libraries in memory and the byte layout of their cache file.
//
// A library file becomes a CZAZUvirary holding its CZAZUviEntry records (the
// header lines of its entries); all libraries together are a
// CZAZUviraryArray. The categories of the entries are kept per BDL command:
// a CBDLComLibCatArray of CBDLComLibCategory per command, all of them in a
// CZAZUviCatArray. Collections own their elements.
//
// Cache layout (little-endian; WORD 16 bits, DWORD 32 bits; a string is its
// length as one byte below 255, else 0xFF and a WORD below 0xFFFE, else 0xFF,
// 0xFFFF and a DWORD, then its characters; a time is a DWORD of seconds since
// 1970 UTC). No header, no class tags, no padding:
//
//   categories  WORD count, then per command: WORD command, WORD count, then
//               per category: string name, WORD, WORD, WORD
//   libraries   time and DWORD size of the keyword-table file, WORD count,
//               then per library: string file name, time, DWORD size, string
//               library name, WORD English flag, WORD count and one WORD per
//               command, WORD count of entries, then per entry: WORD command,
//               WORD category, DWORD line number, DWORD symbol type, string
//               name, string description 1, string description 2
//
// Every count and every WORD field must lie within 0 to 65535: storing a
// value outside it throws CQVArchiveException (valueOutOfRange) before the
// file is touched, so the cache never holds a value that loads back changed.
#pragma once

#include "common/RuntimeClass.h"
#include "common/SerialArrays.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define KITBIN_API __attribute__((visibility("default")))

namespace kitbin {

// The largest count, command or category index the cache can hold.
inline constexpr int kMaxCacheWord = 65535;

// An array that owns its elements: what it holds is deleted with it, by
// DeleteContents and by RemoveAt.
template <class T> class OwningArray
{
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T* GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)).get(); }
    T& ElementAt(int index) const { return *GetAt(index); }
    T* operator[](int index) const { return GetAt(index); }
    // Appends the element and returns its index.
    int Add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }
    void RemoveAt(int index) { m_items.erase(m_items.begin() + index); }
    // Room for count elements in all, so that adding up to it allocates nothing more.
    void Reserve(int count) { m_items.reserve(static_cast<std::size_t>(count)); }
    void DeleteContents() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    // Stores the WORD count, then each element through its own Serialize.
    void storeElements(CQVArchive& ar, const char* what) const;
    // Deletes the contents, reads the WORD count and loads that many new
    // elements created by their class.
    void loadElements(CQVArchive& ar);

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// Writes a WORD field; a value outside 0 to 65535 throws valueOutOfRange.
void StoreWord(CQVArchive& ar, long long value, const char* what);

} // namespace kitbin

// One entry of a library: the fields of its header and description lines.
class KITBIN_API CZAZUviEntry : public CObject
{
    TALVANE_DECLARE_SERIAL(CZAZUviEntry)
public:
    CZAZUviEntry() = default;
    void Serialize(CQVArchive& ar) override;

    int m_command = 0; // BDL command index
    int m_category = 0; // index into the command's categories; 0 "(uncategorized)"
    std::int32_t m_lineNumber = 0; // 1-based line of the header in the library file
    std::int32_t m_symbolType = 0; // symbol type of the command
    std::string m_name = " ";
    std::string m_description1 = " ";
    std::string m_description2 = " ";
};

class KITBIN_API CZAZUviEntryArray : public CObject, public kitbin::OwningArray<CZAZUviEntry>
{
    TALVANE_DECLARE_SERIAL(CZAZUviEntryArray)
public:
    void Serialize(CQVArchive& ar) override;
};

// One library file.
class KITBIN_API CZAZUvirary : public CObject
{
    TALVANE_DECLARE_SERIAL(CZAZUvirary)
public:
    CZAZUvirary() = default;
    void Serialize(CQVArchive& ar) override;

    std::string m_fileName; // as written in the settings file
    std::int64_t m_fileTime = 0; // modification time when read, seconds since 1970 UTC
    std::int64_t m_fileSize = 0; // bytes when read
    int m_english = 0; // 1 English units, 0 otherwise
    std::string m_libraryName = " ";
    CIntArray m_commands; // commands that have entries, each once, in order of first appearance
    CZAZUviEntryArray m_entries; // in file order
};

// All libraries, with the keyword-table file they were read against.
class CZAZUviraryArray : public CObject, public kitbin::OwningArray<CZAZUvirary>
{
    TALVANE_DECLARE_SERIAL(CZAZUviraryArray)
public:
    void Serialize(CQVArchive& ar) override;

    std::int64_t m_keyFileTime = 0;
    std::int64_t m_keyFileSize = 0;
};

// One category of one command. The three numbers are carried through the
// cache unchanged.
class KITBIN_API CBDLComLibCategory : public CObject
{
    TALVANE_DECLARE_SERIAL(CBDLComLibCategory)
public:
    CBDLComLibCategory() = default;
    void Serialize(CQVArchive& ar) override;

    std::string m_name = " ";
    int m_value1 = 0;
    int m_value2 = 0;
    int m_value3 = 0;
};

// The categories of one command; element 0 is "(uncategorized)".
class KITBIN_API CBDLComLibCatArray : public CObject, public kitbin::OwningArray<CBDLComLibCategory>
{
    TALVANE_DECLARE_SERIAL(CBDLComLibCatArray)
public:
    void Serialize(CQVArchive& ar) override;
    // The index of the first category from 1 on named exactly name
    // (case-sensitive); 0 when there is none.
    int FindCategory(const char* name) const;
    int FindCategory(std::string_view name) const;

    int m_command = 0;
};

// The category arrays of all commands.
class CZAZUviCatArray : public CObject, public kitbin::OwningArray<CBDLComLibCatArray>
{
    TALVANE_DECLARE_SERIAL(CZAZUviCatArray)
public:
    void Serialize(CQVArchive& ar) override;
    // The first category array of the command, or null.
    CBDLComLibCatArray* FindCommand(int command) const;
};
