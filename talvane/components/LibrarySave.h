// Saving a component with its family into the project's user library: each
// component is asked for its entry (category, name, two description lines),
// children and assigned components are written before the component that
// owns them, a component reached twice is written once and an entry name is
// used once per save.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace talvane::components {

// What is saved (the save options dialog's check boxes).
struct LibrarySaveOptions
{
    bool userData = true;
    bool userDefaults = true;
    bool linkedData = true;
    bool libraryData = true;
    bool children = false;
    bool referenced = true;
    bool compliance = false;
};

// The answer of the entry dialog for one component.
inline constexpr int kSaveEntry = 1;
inline constexpr int kSkipEntry = 2;
inline constexpr int kAbortSave = 3;
struct LibraryEntryAnswer
{
    int result = kSkipEntry;
    std::string category;
    std::string name;
    std::string description1;
    std::string description2;
};

struct LibrarySaveUi
{
    // Asks for the entry of the component (command, absolute reference).
    std::function<LibraryEntryAnswer(int command, int reference)> askEntry;
    // Writes one entry: its header line (> 0), else the failure.
    using write_type = std::function<long(int command, int reference, const LibraryEntryAnswer& entry,
        const LibrarySaveOptions& options, bool ownOptionList, bool parentOptionList)>;
    write_type write;
};

// The program's writer: the entry into the library file through the
// component model, then into the library in memory.
LibrarySaveUi::write_type ModelLibraryWriter(int library, const std::string& file);

// One save: the references written and the entry names used so far.
class LibrarySave
{
public:
    LibrarySave(LibrarySaveOptions options, LibrarySaveUi ui) : m_options(options), m_ui(std::move(ui)) { }
    // Saves the component and, as the options ask, its children and assigned
    // components: kSaveEntry or the writer's result, kSkipEntry when skipped,
    // kAbortSave when the person stopped the save.
    long Save(int command, int reference, bool ownerHasOptionList = false);
    const std::vector<int>& SavedReferences() const { return m_saved; }
    const std::vector<std::string>& SavedNames() const { return m_names; }

private:
    LibrarySaveOptions m_options;
    LibrarySaveUi m_ui;
    std::vector<int> m_saved;
    std::vector<std::string> m_names;
};

} // namespace talvane::components
