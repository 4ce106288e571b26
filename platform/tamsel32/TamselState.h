// The stand-in's own state shared by its sources: the file names of the next
// read, the model's validity, the modification queue, the error records and
// the reference list.
#pragma once

#include "platform/tamsel32/ModelTables.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

inline constexpr int kModWords = 7;
inline constexpr int kErrorWords = 35;
inline constexpr int kErrorMessageBytes = 128;
inline constexpr int kReferenceListCapacity = 5000;
inline constexpr std::size_t kExpressionTextBytes = 4096;

using ErrorRecord = std::array<int, kErrorWords>;

struct ModelState
{
    std::string projectDir;
    std::string engineDir;
    std::string inputFile;
    bool valid = false;
    std::vector<int> mods{0}; // count, then kModWords per modification
    std::vector<ErrorRecord> errors;
    std::vector<int> referenceList;
};

ModelState& model();
// Views of the model in force (invalid when none is loaded).
Tables tables();
TablesEditor editor();

// An error record with the keyword, element + 1, component and message.
ErrorRecord makeError(int keyword, int element, int component, std::string_view message);
// Records that a call's work needs a part not built yet (the error records
// then hold that one).
void notAvailable(std::string_view call, std::string_view needs);
// An absolute reference of the command's, or the active one for -1; 0 for none.
int checkedReference(int command, int reference);

} // namespace tamsel
