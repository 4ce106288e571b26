// Creating BDL components: the plain logic behind the frame's create
// commands and the create component dialog, driven by tests without a window.
//
// One create command may make a whole family: the component itself and, for
// a copy or a link, new components for the children and the assigned
// components of the source. Each is described by one creation record; the
// records are linked to their parent records, components named by several
// records are created once, the family is created bottom-up (assigned
// components before the components naming them) and every new component gets
// a free default name.
#pragma once

#include "modax/Modax32.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::components {

// Commands the create operations treat specially.
inline constexpr int kGlassTypeCommand = 7;
inline constexpr int kFirstHourlyReportCommand = 21;
inline constexpr int kSecondHourlyReportCommand = 22;
inline constexpr int kParameterCommand = 28;
inline constexpr int kPolygonCommand = 40;
inline constexpr int kGlassTypeCodeCommand = 47;
inline constexpr int kZoneCommand = 55;
// The longest component name.
inline constexpr int kMaxComponentName = 32;

// Creation modes of the create component dialog.
inline constexpr int kCreateNew = 0;
inline constexpr int kCreateLinked = 1;
inline constexpr int kCreateCopy = 2;

// One component a create command makes. `from` is the collected child or
// assigned component as the model reports it (its command, the source
// reference, the owner's keyword and element, the owner's reference and the
// follow flag); the rest is the creation's own.
struct ComponentCreationRecord
{
    int isChild = 0; // 1: created as a child of its parent; 0: assigned to a keyword of it
    ModaxRecreationRecord from{0, 0, 0, 0, 0, 1};
    int parentRecord = -1; // index of the parent's record, -1 none
    int duplicateOf = -1; // index of the record this one duplicates, -1 none
    int sequence = 0; // the number used for the default name
    int newReference = 0; // 0 until created
    int symbol = 0; // symbol index of the new component
    int depth = 0; // depth below record 0
    std::string name;
};

// Links each record after the first to the nearest earlier record whose
// source is its owner, and sets its depth below record 0.
void LinkParentRecords(std::vector<ComponentCreationRecord>& records);
// Among records after the first that share a source, one is created and the
// others name it: a child beats an assigned component, then the smaller
// depth, then the earlier record.
void MarkDuplicateRecords(std::vector<ComponentCreationRecord>& records);
// The order in which the records are created: for each depth from the
// deepest up, the assigned records at that depth; then every child record,
// record 0 counting as a child. Duplicates are left out.
std::vector<int> CreationOrder(const std::vector<ComponentCreationRecord>& records);

// What the default names are made of: a command's type display name, the
// number of its components and whether a name is taken.
struct NameSource
{
    std::function<std::string(int command)> typeName;
    std::function<int(int command)> count;
    std::function<bool(const std::string& name)> taken;
};
// The component model's answers.
NameSource ModelNames();
// Numbers every record that is not a duplicate and, after the first, gives
// it "<type name> <n>": n continues its command's count and skips names in
// use. The number of records to create.
int AssignDefaultNames(std::vector<ComponentCreationRecord>& records, const NameSource& names);

// The message that refuses a new component's name (empty: the name may be
// used). The checks run in this order: empty, longer than 32 characters, the
// name of a component, no letter or digit, a BDL command name. The UI string
// that says it is reported in group and index.
struct NameRefusal
{
    int group = 0;
    int index = 0;
    std::string text;
    explicit operator bool() const { return group != 0; }
};
// For the create component dialog (UI strings of group 19): a predefined
// library symbol's name is accepted (the dialog takes that symbol).
NameRefusal CheckNewComponentName(std::string_view name);
// For the name of a library component (UI strings of group 18): a predefined
// symbol is refused too, and so is a name longer than 32 characters.
NameRefusal CheckLibraryComponentName(std::string_view name);

// Everything a create command needs once its dialog has ended with OK.
struct CreateChoice
{
    int command = 0;
    std::string name;
    int parentReference = 0;
    int mode = kCreateNew;
    int sourceReference = 0;
    int typeKeyword = 0;
    int typeValue = 0;
    int resultingReference = 0; // the predefined symbol's component (name check < 0)
    int nameCheck = 0;
    int library = -1, entryKey = -1, entry = -1, category = -1;
    std::string entryName;
    int children = 0; // numbers of collected children and assigned
    int assignments = 0; // components loaded for re-creation
    bool libraryChosen() const { return library >= 0 && entryKey >= 0 && entry >= 0 && category >= 0; }
};

// The windows a create command talks to; unset members are skipped (the
// names dialog keeps the default names).
struct CreationUi
{
    // Lets the user change the names of two or more new components; false cancels.
    std::function<bool(int newCount, std::vector<ComponentCreationRecord>& records)> nameComponents;
    // Asks for the required values of a new component (command, TYPE value, reference).
    std::function<void(int command, int typeValue, int reference)> requiredData;
};

// The outcome of a create command.
struct CreateResult
{
    bool created = false;
    std::vector<ComponentCreationRecord> records;
    std::vector<int> order; // creation order
    int reference = 0; // record 0's component
    bool hasGeometry = false;
    std::string error; // why it stopped (shown already)
};

// Builds the records from the choice (and the recreation list the dialog
// left loaded), creates the components, copies or links them to their
// sources and makes the keywords of the new owners name the new assigned
// components. Messages go through ShowMessageBox.
CreateResult CreateComponentFamily(const CreateChoice& choice, const CreationUi& ui);

} // namespace talvane::components
