// Where the 2-D geometry model reads the BDL model from: the geometry blocks
// the processor computed, component names, child lists and the few keyword
// values the plan needs. ModaxGeometrySource reads the component model in
// force; tests hand out records they built by hand.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talvane::geometry {

// BDL command numbers of the plan objects.
inline constexpr int kCmdBuildingShade = 5;
inline constexpr int kCmdSpace = 8;
inline constexpr int kCmdExteriorWall = 10;
inline constexpr int kCmdWindow = 12;
inline constexpr int kCmdInteriorWall = 13;
inline constexpr int kCmdUndergroundWall = 14;
inline constexpr int kCmdDoor = 33;
inline constexpr int kCmdFixedShade = 38;
inline constexpr int kCmdFloor = 41;

// Geometry kinds of the data access.
inline constexpr int kGeoFloor = 0;
inline constexpr int kGeoSpace = 1;
inline constexpr int kGeoExteriorWall = 4;
inline constexpr int kGeoInteriorWall = 5;
inline constexpr int kGeoWindow = 12;
inline constexpr int kGeoDoor = 13;

class GeometrySource
{
public:
    virtual ~GeometrySource() = default;

    // (reference, slot) of every object of a geometry kind, in the data
    // access's order.
    virtual std::vector<std::pair<int, int>> RefsAndOffsets(int kind) const = 0;
    // The block (count, then x, y, z floats per vertex), or null when the
    // object has none or it is not valid.
    virtual const int* Block(int kind, int reference, int slot) const = 0;
    // The slot of the first entry of the kind's list naming the component;
    // nullopt when it is not listed.
    virtual std::optional<int> FirstSlot(int kind, int reference) const
    {
        for (const auto& [ref, slot] : RefsAndOffsets(kind))
            if (ref == reference)
                return slot;
        return std::nullopt;
    }
    virtual std::string Name(int command, int reference) const = 0;
    // The children's references in model order.
    virtual std::vector<int> Children(int command, int reference) const = 0;
    virtual int CommandOf(int reference) const = 0;
    // The space's conditioning code-word value: 1 conditioned, 2
    // unconditioned, 3 plenum; nullopt when it cannot be read.
    virtual std::optional<int> Conditioning(int spaceReference) const = 0;
    // The space's daylighting reference-point blocks (x, y, z, view
    // azimuth); the number found, 0 to 2.
    virtual int ReferencePointBlocks(int spaceReference, const float*& first, const float*& second) const = 0;
    // SPACE DAYLIGHTING: nullopt when it cannot be read or is unset.
    virtual std::optional<long> Daylighting(int spaceReference) const = 0;
    // Whether ZONE-FRACTION2 and both elements of LIGHT-REF-POINT2 read and
    // are set.
    virtual bool SecondReferencePointGiven(int spaceReference) const = 0;

    // The property dialog of a command type: its definition ID (0 none) and
    // the initial tab in tab (negative: a plain, non-tabbed dialog).
    virtual int PropertiesDialog(int command, int& tab) const
    {
        tab = -1;
        return 0;
    }
    virtual unsigned HelpID(int) const { return 0; }
    // Cleared when the screen is too small for the property dialogs.
    virtual bool PropertyDialogsAllowed() const { return true; }
    // The drawing background: 0 black, anything else white.
    virtual int Background() const { return 0; }
};

}
