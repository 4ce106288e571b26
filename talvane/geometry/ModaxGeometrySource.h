// The 2-D geometry model's source over the component model in force: the
// geometry blocks through Modax32, names, children and keyword values through
// the component model. Valid until the BDL data are rebuilt (make a new one
// with each rebuild of the model).
#pragma once

#include "talvane/geometry/GeometrySource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace talvane::geometry {

class ModaxGeometrySource : public GeometrySource
{
public:
    ModaxGeometrySource();

    std::vector<std::pair<int, int>> RefsAndOffsets(int kind) const override;
    const int* Block(int kind, int reference, int slot) const override;
    std::optional<int> FirstSlot(int kind, int reference) const override;
    std::string Name(int command, int reference) const override;
    std::vector<int> Children(int command, int reference) const override;
    int CommandOf(int reference) const override;
    std::optional<int> Conditioning(int spaceReference) const override;
    int ReferencePointBlocks(int spaceReference, const float*& first, const float*& second) const override;
    std::optional<long> Daylighting(int spaceReference) const override;
    bool SecondReferencePointGiven(int spaceReference) const override;
    int PropertiesDialog(int command, int& tab) const override;
    unsigned HelpID(int command) const override;
    bool PropertyDialogsAllowed() const override { return propertyDialogsAllowed; }
    int Background() const override { return background; }

    // Set by the program: the property dialog of a command type, its help
    // ID, whether property dialogs fit the screen, the drawing background.
    std::function<int(int command, int& tab)> propertiesDialog;
    std::function<unsigned(int command)> helpID;
    bool propertyDialogsAllowed = true;
    int background = 0;

private:
    // A command's component position of an absolute reference (-1 none).
    int positionOf(int command, int reference) const;
    int spaceKeyword(const char* name) const;
    // Reads one word of a space keyword; false when unread or unset.
    bool readSpaceWord(int keyword, int reference, int element, std::int32_t& word) const;

    mutable std::map<int, std::vector<std::pair<int, int>>> lists_;
    mutable std::map<int, std::unordered_map<int, int>> firstSlots_;
    mutable std::map<int, std::unordered_map<int, int>> positions_;
    mutable std::map<std::string, int> spaceKeywords_;
    mutable bool childrenBuilt_ = false;
    mutable std::unordered_map<int, std::vector<int>> children_;
    mutable std::unordered_map<int, int> commands_;
};

// The index of a command's keyword of that name; 0 for none.
int KeywordNamed(int command, const std::string& name);

}
