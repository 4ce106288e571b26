/*
 * Reads the component libraries into plain category and entry items for choosing, and answers
 * questions about a library's name, path and entries. Each function fetches the library or
 * category array anew and gives an empty or false result when that fails. Items keep the original
 * indexes, so a choice can be traced back after filtering.
 */
#include "talvane/components/LibraryChoices.h"

#include "common/TextFunctions.h"
#include "kitbin/Kitbin32.h"

#include <algorithm>
#include <cctype>

namespace talvane::components {

std::vector<LibraryCategoryItem> LibraryCategories(int command)
{
    std::vector<LibraryCategoryItem> items;
    CBDLComLibCatArray* categories = nullptr;
    if (!Kitbin_GetLibCategoryArray(categories, command) || !categories)
        return items;
    // Categories without entries are dropped but j is kept: if category 1 of 0, 1, 2 is empty, the
    // second item stands for category 2.
    for (int j = 0; j < categories->GetSize(); ++j)
        if (Kitbin_LibCategoryHasEntries(command, j))
            items.push_back({j, categories->GetAt(j)->m_name});
    return items;
}

// Picks the second item when there are at least two, the only one when there is one, and -1 when
// the list is empty.
int InitialCategoryItem(int count) { return count >= 2 ? 1 : count == 1 ? 0 : -1; }

std::vector<LibraryEntryItem> LibraryEntries(int command, int category, int userLibrary)
{
    std::vector<LibraryEntryItem> items;
    // Library 0 is always searched, and first. A user library of 0 or less adds nothing, which
    // also keeps library 0 from being listed twice.
    std::vector<int> libraries{0};
    if (userLibrary > 0)
        libraries.push_back(userLibrary);
    for (const int index : libraries) {
        CZAZUvirary* library = nullptr;
        if (!Kitbin_GetLibrary(library, index, command) || !library)
            continue;
        for (int i = 0; i < library->m_entries.GetSize(); ++i) {
            const CZAZUviEntry* e = library->m_entries.GetAt(i);
            if (e->m_command == command && e->m_category == category)
                items.push_back({index, e->m_lineNumber, i, e->m_name, e->m_description1, e->m_description2});
        }
    }
    return items;
}

std::string LibraryName(int library)
{
    CZAZUvirary* lib = nullptr;
    return Kitbin_GetLibrary(lib, library, 0) && lib ? lib->m_libraryName : std::string();
}

std::string LibraryPathText(int library, const std::string& folder, int maxChars)
{
    CZAZUvirary* lib = nullptr;
    if (!Kitbin_GetLibrary(lib, library, 0) || !lib)
        return {};
    // No separator is put between the two parts, so the folder must already end with one.
    std::string path = folder + lib->m_fileName;
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(
        path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (static_cast<int>(path.size()) > maxChars)
        AbbreviatePath(path, maxChars);
    return path;
}

namespace {

std::string_view trimEnd(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Ignores case and trailing spaces or tabs, but not leading ones: "Wall A  " equals "wall a",
// while " Wall A" does not.
bool SameEntryName(std::string_view a, std::string_view b)
{
    a = trimEnd(a);
    b = trimEnd(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool LibraryHasEntryName(int library, std::string_view name, int command)
{
    CZAZUvirary* lib = nullptr;
    if (!Kitbin_GetLibrary(lib, library, 0) || !lib)
        return false;
    for (int i = 0; i < lib->m_entries.GetSize(); ++i) {
        const CZAZUviEntry* e = lib->m_entries.GetAt(i);
        // A command of 0 or less matches entries of every command.
        if ((command <= 0 || e->m_command == command) && SameEntryName(e->m_name, name))
            return true;
    }
    return false;
}

} // namespace talvane::components
