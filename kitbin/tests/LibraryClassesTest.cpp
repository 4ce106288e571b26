// The library classes' archive form, byte by byte, and their run-time classes.
#include "LibraryClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A default-constructed CQVArchive stores and one built from bytes loads, so Serialize is the same
// call in both directions. That is why it needs a non-const object even when it only writes.
Bytes stored(CObject& object)
{
    CQVArchive ar;
    object.Serialize(ar);
    return ar.GetBuffer();
}

// The check for zero remaining bytes matters: a load that stopped early could fill the asserted
// fields correctly and still leave part of the stream unread.
template <class T> void loadInto(T& object, const Bytes& bytes)
{
    CQVArchive ar(bytes);
    object.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The left operand is taken by value, so a chain of sums appends to a working copy and leaves the
// named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LibraryClasses, EntryLayoutAndConstructedValues)
{
    CZAZUviEntry fresh;
    EXPECT_EQ(fresh.m_name, " ");
    EXPECT_EQ(fresh.m_description1, " ");
    EXPECT_EQ(fresh.m_description2, " ");
    EXPECT_EQ(fresh.m_command, 0);

    CZAZUviEntry entry;
    entry.m_command = 0x0102;
    entry.m_category = 3;
    entry.m_lineNumber = 0x01020304;
    entry.m_symbolType = 7;
    entry.m_name = "Brick";
    // A constructed entry holds one blank in each text, which would be stored with length 1.
    // Emptying both descriptions makes the zero-length form appear in the expected bytes.
    entry.m_description1 = "";
    entry.m_description2 = "";
    // Numbers are stored low byte first: command 0x0102 gives 02 01, category 3 gives 03 00, and
    // the line number and symbol type take four bytes each. The 5 is the length of "Brick".
    const Bytes expected = Bytes{0x02, 0x01, 0x03, 0x00, 0x04, 0x03, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00, 5} +
        text("Brick") + Bytes{0, 0}; // empty descriptions: two zero length bytes
    EXPECT_EQ(stored(entry), expected);

    CZAZUviEntry loaded;
    loadInto(loaded, expected);
    EXPECT_EQ(loaded.m_command, 0x0102);
    EXPECT_EQ(loaded.m_lineNumber, 0x01020304);
    EXPECT_EQ(loaded.m_name, "Brick");
    EXPECT_EQ(loaded.m_description1, "");
}

TEST(LibraryClasses, LibraryWithoutEntriesAndLongName)
{
    CZAZUvirary library;
    EXPECT_EQ(library.m_fileName, "");
    EXPECT_EQ(library.m_libraryName, " ");
    library.m_fileName = "A.DAT";
    library.m_fileTime = 0x5F000000;
    library.m_fileSize = 1234;
    library.m_english = 1;
    library.m_libraryName = std::string(300, 'n');
    // A text of 300 characters does not fit a one-byte length, so FF comes first and then the
    // length in two bytes: 300 is 0x012C, stored as 2C 01. The size 1234 is 0x04D2, stored as D2
    // 04 00 00. The last four bytes are two empty collections' counts.
    const Bytes expected = Bytes{5} + text("A.DAT") + Bytes{0x00, 0x00, 0x00, 0x5F, 0xD2, 0x04, 0x00, 0x00} +
        Bytes{0xFF, 0x2C, 0x01} + text(std::string(300, 'n')) + Bytes{0x01, 0x00} + Bytes{0, 0} + Bytes{0, 0};
    EXPECT_EQ(stored(library), expected);

    CZAZUvirary loaded;
    // The stream holds no commands, so this one must be gone after the load; otherwise loading
    // would merge instead of replace.
    loaded.m_commands.Add(9);
    loadInto(loaded, expected);
    EXPECT_EQ(loaded.m_libraryName.size(), 300u);
    EXPECT_EQ(loaded.m_fileTime, 0x5F000000);
    EXPECT_EQ(loaded.m_fileSize, 1234);
    EXPECT_TRUE(loaded.m_commands.IsEmpty());
    EXPECT_TRUE(loaded.m_entries.IsEmpty());
}

TEST(LibraryClasses, CategoriesLayout)
{
    CZAZUviCatArray table;
    auto categories = std::make_unique<CBDLComLibCatArray>();
    categories->m_command = 4;
    auto uncategorized = std::make_unique<CBDLComLibCategory>();
    uncategorized->m_name = "(uncategorized)";
    categories->Add(std::move(uncategorized));
    auto walls = std::make_unique<CBDLComLibCategory>();
    walls->m_name = "Walls";
    categories->Add(std::move(walls));
    table.Add(std::move(categories));

    // A category with its three numbers 0 writes six zero bytes after its name.
    const Bytes expected = Bytes{1, 0, 4, 0, 2, 0, 15} + text("(uncategorized)") + Bytes{0, 0, 0, 0, 0, 0, 5} +
        text("Walls") + Bytes{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(stored(table), expected);

    CZAZUviCatArray loaded;
    loadInto(loaded, expected);
    ASSERT_NE(loaded.FindCommand(4), nullptr);
    EXPECT_EQ(loaded.FindCommand(5), nullptr);
    // FindCategory returns the element's index, and 0 stands for no match. Names are compared with
    // case, so "walls" below gives 0 too.
    EXPECT_EQ(loaded.FindCommand(4)->FindCategory("Walls"), 1);
    // Element 0 is never matched by name.
    EXPECT_EQ(loaded.FindCommand(4)->FindCategory("(uncategorized)"), 0);
    EXPECT_EQ(loaded.FindCommand(4)->FindCategory("walls"), 0);
}

TEST(LibraryClasses, LoadingReplacesWhatACollectionHeld)
{
    CZAZUviraryArray libraries;
    libraries.Add(std::make_unique<CZAZUvirary>());
    libraries.Add(std::make_unique<CZAZUvirary>());
    CZAZUviraryArray empty;
    empty.m_keyFileTime = 10;
    empty.m_keyFileSize = 20;
    loadInto(libraries, stored(empty));
    EXPECT_EQ(libraries.GetSize(), 0);
    EXPECT_EQ(libraries.m_keyFileTime, 10);
    EXPECT_EQ(libraries.m_keyFileSize, 20);
}

TEST(LibraryClasses, ValuesOutsideTheSixteenBitFieldsAreRefused)
{
    CZAZUviEntry entry;
    entry.m_command = 70000;
    CQVArchive ar;
    try {
        entry.Serialize(ar);
        FAIL() << "stored a command that does not fit";
    } catch (const CQVArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CQVArchiveException::Cause::valueOutOfRange);
    }
    // The command is put back in range so that the negative category is what makes the second
    // store throw.
    entry.m_command = 1;
    entry.m_category = -1;
    EXPECT_THROW(entry.Serialize(ar), CQVArchiveException);
}

TEST(LibraryClasses, TruncatedStreamsThrow)
{
    CZAZUvirary library;
    library.m_fileName = "LIB.DAT";
    library.m_commands.Add(3);
    auto entry = std::make_unique<CZAZUviEntry>();
    entry->m_command = 3;
    library.m_entries.Add(std::move(entry));
    const Bytes whole = stored(library);
    // Each proper prefix is tried, from no bytes up to one byte short. The library holds a command
    // and an entry so that cuts also fall inside nested objects.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        CQVArchive ar(std::span(whole.data(), size));
        CZAZUvirary loaded;
        EXPECT_THROW(loaded.Serialize(ar), CQVArchiveException) << size;
    }
}

TEST(LibraryClasses, RuntimeClassesCreateTheirObjects)
{
    // This table and the names below are paired by position, and the loop's bound of 7 must match
    // both.
    const CRuntimeClass* classes[] = {&CZAZUviEntry::classCZAZUviEntry, &CZAZUviEntryArray::classCZAZUviEntryArray,
        &CZAZUvirary::classCZAZUvirary, &CZAZUviraryArray::classCZAZUviraryArray,
        &CBDLComLibCategory::classCBDLComLibCategory, &CBDLComLibCatArray::classCBDLComLibCatArray,
        &CZAZUviCatArray::classCZAZUviCatArray};
    const char* names[] = {"CZAZUviEntry", "CZAZUviEntryArray", "CZAZUvirary", "CZAZUviraryArray", "CBDLComLibCategory",
        "CBDLComLibCatArray", "CZAZUviCatArray"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(classes[i]->m_lpszClassName, names[i]);
        EXPECT_EQ(classes[i]->m_wSchema, 1u);
        const auto object = classes[i]->CreateObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), classes[i]);
    }
}

} // namespace
