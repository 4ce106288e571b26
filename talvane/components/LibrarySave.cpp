/*
 * Saves a component together with its family, depth first. Save asks for an entry, claims its
 * name, goes into the children and assigned components the options ask for, and then hands the
 * component itself to the write callback. The names and references gathered in the object are
 * shared by the whole recursion, so a name or component met again is recognised.
 * ModelLibraryWriter makes a callback that needs the file's header line before it can update the
 * library in memory.
 */
#include "talvane/components/LibrarySave.h"

#include "talvane/components/ComponentText.h"
#include "talvane/components/LibraryChoices.h"

#include "common/MessageBox.h"
#include "kitbin/Kitbin32.h"
#include "modax/LibraryLinks.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>

namespace talvane::components {

namespace {

constexpr std::size_t kEntryNameWidth = 32;

// Fills a short name with blanks: "Wall" gains 28. A name over the width comes back whole, not
// cut.
std::string padded(std::string name)
{
    if (name.size() < kEntryNameWidth)
        name.resize(kEntryNameWidth, ' ');
    return name;
}

// With a first reference of 40, reference 42 gives position 2.
int positionOf(int command, int reference) { return reference - BDLExpGetFirstCommandReference(command); }

} // namespace

LibrarySaveUi::write_type ModelLibraryWriter(int library, const std::string& file)
{
    // Both are captured by value, so the writer doesn't depend on the caller's string living on.
    return [library, file](int command, int reference, const LibraryEntryAnswer& e, const LibrarySaveOptions& o, bool,
               bool) -> long {
        const std::string name = padded(e.name);
        const long line = Modax_LibraryWrite(file.c_str(), command, positionOf(command, reference), name.c_str(),
            e.category.c_str(), e.description1.c_str(), e.description2.c_str(), o.userData, o.userDefaults,
            o.linkedData, o.libraryData, o.children, o.referenced, nullptr, nullptr, o.compliance);
        // Without a header line there is nothing to point the library in memory at, so the failure
        // goes back as it is.
        if (line <= 0)
            return line;
        return Kitbin_SaveToLibrary(library, command, line, BDLExpGetSymbolTypeOfCommand(command), name.c_str(),
            e.category.c_str(), e.description1.c_str(), e.description2.c_str());
    };
}

long LibrarySave::Save(int command, int reference, bool ownerHasOptionList)
{
    LibraryEntryAnswer entry = m_ui.askEntry ? m_ui.askEntry(command, reference) : LibraryEntryAnswer{};
    if (entry.result != kSaveEntry)
        return entry.result;
    const std::string name = padded(entry.name);
    for (const std::string& used : m_names) {
        if (SameEntryName(used, name)) {
            ShowMessageBox(UIText(10, 156), kProgramCaption, mbox::kOk | mbox::kIconWarning);
            Save(command, reference, ownerHasOptionList);
            return kSaveEntry;
        }
    }
    // Claimed before the family is visited, so no child can take its owner's name.
    m_names.push_back(name);
    const bool ownOptionList = Modax_GetNumberOptionLists(command) > 0;
    const int position = positionOf(command, reference);

    // Children, then assigned components, each written before this one.
    for (const bool children : {true, false}) {
        if (children ? !m_options.children : !m_options.referenced)
            continue;
        const int n = BDLGetNumChildrenAndOrAssignments(command, position, 0, children, !children, -1, 0);
        if (n <= 0)
            continue;
        std::vector<int> refs(static_cast<std::size_t>(n));
        if (children)
            BDLGetChildRefs(command, n, refs.data(), position, -1, 0);
        else
            BDLGetAssignedRefs(command, n, refs.data(), position);
        for (const int ref : refs) {
            // Looked up at each turn, since an earlier sibling's recursion may have written this
            // one.
            if (ref <= 0 || std::find(m_saved.begin(), m_saved.end(), ref) != m_saved.end())
                continue;
            if (Save(BDLExpGetCommandFromReference(ref), ref, children && ownOptionList) == kAbortSave)
                break;
        }
    }

    long result = kSaveEntry;
    if (m_ui.write)
        result = m_ui.write(command, reference, entry, m_options, ownOptionList, ownerHasOptionList);
    m_saved.push_back(reference);
    return result;
}

} // namespace talvane::components
