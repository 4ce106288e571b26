// What the component library dialogs offer: the categories of a command that
// hold entries, the entries of a category in the system library and then the
// project's user library, and the checks of a new entry's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvane::components {

struct LibraryCategoryItem
{
    int category = 0; // index among the command's categories
    std::string name;
};
// The command's categories that some library holds entries of, in order.
std::vector<LibraryCategoryItem> LibraryCategories(int command);
// The item selected first: the second with two or more, else the first; -1 none.
int InitialCategoryItem(int count);

struct LibraryEntryItem
{
    int library = 0;
    int position = 0; // the entry's header line in its library file
    int entry = 0; // 0-based among its library's entries
    std::string name;
    std::string description1;
    std::string description2;
};
// The entries of the command and category: the system library's (index 0),
// then those of the user library (when its index is above 0).
std::vector<LibraryEntryItem> LibraryEntries(int command, int category, int userLibrary);

// The library's name and its path (folder + file name, in lower case),
// shortened with "..." in the middle to at most maxChars characters.
std::string LibraryName(int library);
std::string LibraryPathText(int library, const std::string& folder, int maxChars);

// Entry names compare without regard to case or trailing blanks.
bool SameEntryName(std::string_view a, std::string_view b);
// True when the library holds an entry of that name (any command, or only
// of the command when command > 0).
bool LibraryHasEntryName(int library, std::string_view name, int command = 0);

} // namespace talvane::components
