// The water-side plant of the detailed model: circulation loops by loop
// type, plant equipment, which equipment serves which loop in which role,
// secondary loops and pumps. A snapshot: rebuilt with Init after changes.
#pragma once

#include "modax/Modax32.h"

#include <memory>
#include <string>
#include <vector>

class CBDLPlantEquipment;

class MODAX32_API CBDLCirculationLoop
{
public:
    static constexpr int kRoles = 4;

    bool IsValid() const { return reference > 0; }

    int loopType = 0; // 1-9
    int subtype = 0; // the SUBTYPE value, 0 when unset
    int reference = 0; // of the CIRCULATION-LOOP component
    int process = 0; // 1 when it carries a process load or flow
    CBDLPlantEquipment* pump = nullptr;
    std::vector<CBDLPlantEquipment*> roles[kRoles]; // equipment in roles 1-4
    std::vector<CBDLCirculationLoop*> secondaryLoops;
};

class MODAX32_API CBDLPlantEquipment
{
public:
    bool IsValid() const { return command > 0 && reference > 0 && row >= 0; }

    int command = 0;
    int typeValue = 0; // the TYPE value, 0 without one
    int reference = 0;
    int row = -1; // position in the equipment command list
    std::vector<CBDLPlantEquipment*> pumps;
};

class MODAX32_API CBDLPlant
{
public:
    static constexpr int kLoopTypes = 9;
    static constexpr int kEquipmentRows = 13;

    // Builds the model; a failed build shows "CBDLPlant::Init() failed.".
    CBDLPlant();
    ~CBDLPlant();
    CBDLPlant(const CBDLPlant&) = delete;
    CBDLPlant& operator=(const CBDLPlant&) = delete;

    // Rebuilds the model: 1, or 0 when a keyword it reads cannot be found.
    int Init();
    void DeleteAll();

    // The valid loops of a type (1-9, -1 all) and SUBTYPE value (-1 any).
    int GetLoops(std::vector<CBDLCirculationLoop*>& out, int loopType, int subtype = -1) const;
    int GetLoopReferences(std::vector<long>& out, int loopType, int subtype = -1) const;
    const std::vector<std::unique_ptr<CBDLCirculationLoop>>& Loops(int loopType) const;
    const std::vector<std::unique_ptr<CBDLPlantEquipment>>& Equipment() const { return equipment_; }
    // Command 64: the loop's type; otherwise the equipment's TYPE value; 0 when not found.
    int GetEquipmentType(int command, int reference) const;
    // Null outside 1 to 9.
    const char* GetLoopTypeAbbreviation(int loopType) const;
    // The pump (command 63) named by a symbol; null for none.
    CBDLPlantEquipment* GetPumpPointer(int symbol) const;
    // After a component was deleted: the loops (or its command's equipment)
    // after it follow the renumbering.
    void DecrementReferenceIndicesFollowingDeletion(int reference);

private:
    std::vector<std::string> abbreviations_;
    std::vector<std::unique_ptr<CBDLCirculationLoop>> loops_[kLoopTypes];
    std::vector<std::unique_ptr<CBDLPlantEquipment>> equipment_;
};
