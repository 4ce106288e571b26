/*
 * Moves the library and category classes through an archive, each Serialize handling both
 * directions according to IsStoring. The containers write a 16-bit count and then let each element
 * serialize itself, so one call on an outer array reaches down to the single entries or
 * categories. No field carries a name or tag, so the storing and loading branches must list the
 * same fields in the same order. The lookups by category name and by command at the end are plain
 * searches from the front.
 */
#include "LibraryClasses.h"

#include "common/StringFormat.h"

#include <cstring>

namespace kitbin {

// Checks the value while it is still a long long, because the cast to 16 bits would otherwise turn
// 65537 into 1 unnoticed. The archive's name goes into the exception.
void StoreWord(CQVArchive& ar, long long value, const char* what)
{
    if (value < 0 || value > kMaxCacheWord)
        throw CQVArchiveException(CQVArchiveException::Cause::valueOutOfRange, ar.GetName(),
            talvane::common::FormatString("%s %lld does not fit the 16-bit field of the library cache", what, value));
    ar.WriteWord(static_cast<std::uint16_t>(value));
}

// Writes the count, then the elements in order. An element that throws leaves the count and the
// earlier elements already written to the archive.
template <class T> void OwningArray<T>::storeElements(CQVArchive& ar, const char* what) const
{
    StoreWord(ar, GetSize(), what);
    for (const auto& item : m_items)
        item->Serialize(ar);
}

// Drops the present elements first, so loading replaces and does not append. If an element throws
// while loading, those before it stay in the array and the unfinished one is freed.
template <class T> void OwningArray<T>::loadElements(CQVArchive& ar)
{
    DeleteContents();
    const int count = ar.ReadWord();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<T>();
        item->Serialize(ar);
        m_items.push_back(std::move(item));
    }
}

namespace {

// A size stored in a DWORD field (file sizes beyond 4 GiB are stored modulo
// 2^32; a size that loads back different only makes the file be read again).
void storeSize(CQVArchive& ar, std::int64_t size) { ar.WriteDWord(static_cast<std::uint32_t>(size)); }

} // namespace

} // namespace kitbin

using kitbin::StoreWord;

TALVANE_IMPLEMENT_SERIAL(CZAZUviEntry, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CZAZUviEntryArray, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CZAZUvirary, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CZAZUviraryArray, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CBDLComLibCategory, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CBDLComLibCatArray, CObject, 1)
TALVANE_IMPLEMENT_SERIAL(CZAZUviCatArray, CObject, 1)

void CZAZUviEntry::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring()) {
        StoreWord(ar, m_command, "entry command");
        StoreWord(ar, m_category, "entry category");
        // These two go without StoreWord's range check, unlike the command and category indices
        // above.
        ar.WriteLong(m_lineNumber);
        ar.WriteLong(m_symbolType);
        ar.WriteString(m_name);
        ar.WriteString(m_description1);
        ar.WriteString(m_description2);
    } else {
        m_command = ar.ReadWord();
        m_category = ar.ReadWord();
        m_lineNumber = ar.ReadLong();
        m_symbolType = ar.ReadLong();
        m_name = ar.ReadString();
        m_description1 = ar.ReadString();
        m_description2 = ar.ReadString();
    }
}

void CZAZUviEntryArray::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring())
        storeElements(ar, "entry count");
    else
        loadElements(ar);
}

void CZAZUvirary::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(m_fileName);
        ar.WriteTime(m_fileTime);
        kitbin::storeSize(ar, m_fileSize);
        ar.WriteString(m_libraryName);
        StoreWord(ar, m_english, "units flag");
    } else {
        m_fileName = ar.ReadString();
        m_fileTime = ar.ReadTime();
        // Comes back as an unsigned 32-bit value: a file of 5 GiB is stored, and so loaded, as 1
        // GiB.
        m_fileSize = ar.ReadDWord();
        m_libraryName = ar.ReadString();
        m_english = ar.ReadWord();
    }
    // Outside the branches because both arrays test the archive's direction themselves; they
    // follow the header fields in either direction.
    m_commands.Serialize(ar);
    m_entries.Serialize(ar);
}

void CZAZUviraryArray::Serialize(CQVArchive& ar)
{
    // The key file's time and size stand ahead of the library count, so they are read before any
    // library is.
    if (ar.IsStoring()) {
        ar.WriteTime(m_keyFileTime);
        kitbin::storeSize(ar, m_keyFileSize);
        storeElements(ar, "library count");
    } else {
        m_keyFileTime = ar.ReadTime();
        m_keyFileSize = ar.ReadDWord();
        loadElements(ar);
    }
}

void CBDLComLibCategory::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(m_name);
        StoreWord(ar, m_value1, "category value");
        StoreWord(ar, m_value2, "category value");
        StoreWord(ar, m_value3, "category value");
    } else {
        m_name = ar.ReadString();
        m_value1 = ar.ReadWord();
        m_value2 = ar.ReadWord();
        m_value3 = ar.ReadWord();
    }
}

void CBDLComLibCatArray::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring()) {
        StoreWord(ar, m_command, "category command");
        storeElements(ar, "category count");
    } else {
        m_command = ar.ReadWord();
        loadElements(ar);
    }
}

// A null name is searched for as an empty one.
int CBDLComLibCatArray::FindCategory(const char* name) const
{
    return FindCategory(name ? std::string_view(name) : std::string_view());
}

// Starts at 1 because index 0 is also the answer for a name not found, so a caller cannot tell the
// two apart. The comparison is exact: in an array of "(uncategorized)", "Walls", "Doors", the name
// "Doors" gives 2 and "doors" gives 0.
int CBDLComLibCatArray::FindCategory(std::string_view wanted) const
{
    for (int i = 1; i < GetSize(); ++i)
        if (GetAt(i)->m_name == wanted)
            return i;
    return 0;
}

void CZAZUviCatArray::Serialize(CQVArchive& ar)
{
    if (ar.IsStoring())
        storeElements(ar, "command count");
    else
        loadElements(ar);
}

// The first array with the command wins. The pointer returned still belongs to this object and
// must not be used once that array is removed; null means the command has no categories.
CBDLComLibCatArray* CZAZUviCatArray::FindCommand(int command) const
{
    for (const auto& categories : *this)
        if (categories->m_command == command)
            return categories.get();
    return nullptr;
}
