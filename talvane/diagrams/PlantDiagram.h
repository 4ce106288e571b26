// The water-side plant diagram, free of any window: every primary circulation
// loop with the equipment that supplies it (rows beside its pipes) and
// demands from it (columns on the other side), the links where one piece of
// equipment sits on two loops, and the arrangement that gives every object
// its logical position and the diagram its logical extent.
//
// Positions are integer logical units relative to the centre of the extent;
// Y grows downward. Loop type 9 (condenser water) is laid out mirrored.
#pragma once

#include "modax/Plant.h"

#include <functional>
#include <memory>
#include <vector>

class CWaterLoop;

class CSupplier
{
public:
    int x = 0;
    int y = 0;
    CBDLCirculationLoop* loop = nullptr; // the loop that listed the equipment
    CBDLPlantEquipment* equipment = nullptr;
    // The loops this supplier is linked to, in the order linking found them.
    // Every link is kept: a third link to one supplier stands beside the
    // second instead of replacing it.
    std::vector<CWaterLoop*> suppliesTo;
    std::vector<CWaterLoop*> demandsFrom;
    int pump = 0; // 1 when the equipment has a pump
    CWaterLoop* owner = nullptr;

    // Position (from 1) of the link to the loop among the links of the row.
    int SupplyLinkIndex(const CWaterLoop* loop) const;
    int DemandLinkIndex(const CWaterLoop* loop) const;
};

class CDemander
{
public:
    CBDLCirculationLoop* loop = nullptr;
    CBDLPlantEquipment* equipment = nullptr;
};

// A row of suppliers (first one next to the pipes) or a stack of demanders.
using SupplierRow = std::vector<std::unique_ptr<CSupplier>>;
using DemanderColumn = std::vector<std::unique_ptr<CDemander>>;

class CWaterLoop
{
public:
    static constexpr int kCondenser = 9;

    bool IsCondenser() const { return type == kCondenser; }

    int type = 0;
    CBDLCirculationLoop* loop = nullptr;
    int x = 0;
    int y = 0;
    int supplierX = -70;
    int nextRowY = -41; // also the top end of the pipes
    std::vector<SupplierRow> rows;
    std::vector<DemanderColumn> columns;
    // Records of secondary equipment, newest first; used for links only.
    std::vector<std::unique_ptr<CSupplier>> secondarySuppliers;
    std::vector<std::unique_ptr<CDemander>> secondaryDemanders;
    // A secondary loop that leads back to this loop was passed over.
    bool cycle = false;
};

struct PlantExtent
{
    int width = 300;
    int height = 300;
};

class CPlant
{
public:
    // The valid loops of one type whose SUBTYPE value is 1.
    using LoopSource = std::function<std::vector<CBDLCirculationLoop*>(int loopType)>;

    // Builds the objects from the plant model (initialised) and links them.
    void Build(const CBDLPlant& plant);
    void Build(const LoopSource& source);
    void Clear();

    bool Empty() const { return m_loops.empty(); }
    // Non-condenser loops newest first, then condenser loops newest first.
    const std::vector<std::unique_ptr<CWaterLoop>>& Loops() const { return m_loops; }
    // The first condenser loop of the list, null without one.
    CWaterLoop* FirstCondenser() const;
    // The loops that hold a cycle of secondary loops.
    std::vector<const CWaterLoop*> CycleLoops() const;

    CSupplier* FindSupplier(const CBDLPlantEquipment* equipment, CWaterLoop** loopOut = nullptr) const;
    CDemander* FindDemander(const CBDLPlantEquipment* equipment, CWaterLoop** loopOut = nullptr) const;
    // The row that holds the supplier; null when it is not drawn.
    const SupplierRow* RowOf(const CSupplier* supplier) const;
    // The largest width (82 per supplier + 20) of a row of a non-condenser loop.
    int MaxRowWidth() const;

    // Computes the extent and every loop's position; an empty plant leaves
    // the extent as it is.
    void Arrange(PlantExtent& extent);
    // Absolute x of a loop's vertical connection column.
    int SecondaryColumnX(const CWaterLoop* loop, bool supplySide, const PlantExtent& extent) const;

private:
    CWaterLoop* AddLoop(int type, CBDLCirculationLoop* loop, std::vector<std::unique_ptr<CWaterLoop>>& list);
    void StartRow(CWaterLoop* wl, CBDLCirculationLoop* loop, CBDLPlantEquipment* e,
        std::vector<std::unique_ptr<CWaterLoop>>& list);
    void PlaceBeside(CWaterLoop* wl, CBDLCirculationLoop* loop, CBDLPlantEquipment* e);
    void AddDemanders(
        CWaterLoop* wl, CBDLCirculationLoop* loop, const std::vector<CBDLPlantEquipment*>& list, bool newColumn);
    void AddSuppliers(CWaterLoop* wl, CBDLCirculationLoop* loop, const std::vector<CBDLPlantEquipment*>& list,
        std::vector<std::unique_ptr<CWaterLoop>>& loops);
    void Link();
    void ShiftRows(CWaterLoop* loop, const CSupplier* supplier, bool fromNextRow);
    int IndexOf(const CWaterLoop* loop) const;

    std::vector<std::unique_ptr<CWaterLoop>> m_loops;
    std::vector<std::unique_ptr<CWaterLoop>> m_condensers;
};
