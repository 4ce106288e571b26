// The water-side plant diagram: building the objects from the plant model,
// linking equipment that sits on two loops, and the arrangement.
#include "talvane/diagrams/PlantDiagram.h"

#include <algorithm>

namespace {

// Turns the plant model's circulation loops into drawable objects and gives them logical
// positions. Build empties the plant, then adds each valid loop with its supplier rows and
// demander columns, stacking condenser loops in a list of their own. Link then joins the two lists
// and ties secondary equipment to the supplier already drawn for it, making room for the pipes.
// Arrange comes last, since it measures the finished rows and columns to size and centre the
// diagram. Objects are held by unique_ptr, so raw pointers between them survive list insertions,
// but not the next Build or Clear.
constexpr int kLoopPitch = 110;
constexpr int kRowPitch = 82;
constexpr int kLinkRoom = 30;
constexpr int kColumnPitch = 125;

enum Role { PrimarySupply = 0, PrimaryDemand = 1, SecondarySupply = 2, SecondaryDemand = 3 };

// Walks the links of the row's suppliers in order, counting until the loop.
int LinkIndex(const SupplierRow* row, const CSupplier* self, const CWaterLoop* loop, bool supply)
{
    // The count runs on across the whole row, so links of neighbouring suppliers get different
    // positions. If the first supplier links to A and B and the second to C, B gives 2 and C gives
    // 3. A loop that is not found gives the total plus one.
    int index = 1;
    const auto reaches = [&](const CSupplier& s) {
        for (const CWaterLoop* l : supply ? s.suppliesTo : s.demandsFrom) {
            if (l == loop)
                return true;
            ++index;
        }
        return false;
    };
    // A supplier that stands in no row, such as a secondary record, counts its own links alone.
    if (!row) {
        reaches(*self);
        return index;
    }
    for (const auto& s : *row)
        if (reaches(*s))
            break;
    return index;
}

void MoveUp(std::vector<std::unique_ptr<CWaterLoop>>& list, std::size_t from, int by)
{
    for (std::size_t i = from; i < list.size(); ++i)
        list[i]->y -= by;
}

} // namespace

int CSupplier::SupplyLinkIndex(const CWaterLoop* loop) const
{
    const SupplierRow* row = nullptr;
    if (owner)
        for (const SupplierRow& r : owner->rows)
            for (const auto& s : r)
                if (s.get() == this)
                    row = &r;
    return LinkIndex(row, this, loop, true);
}

int CSupplier::DemandLinkIndex(const CWaterLoop* loop) const
{
    const SupplierRow* row = nullptr;
    if (owner)
        for (const SupplierRow& r : owner->rows)
            for (const auto& s : r)
                if (s.get() == this)
                    row = &r;
    return LinkIndex(row, this, loop, false);
}

void CPlant::Build(const CBDLPlant& plant)
{
    Build([&plant](int type) {
        std::vector<CBDLCirculationLoop*> loops;
        plant.GetLoops(loops, type, 1);
        return loops;
    });
}

void CPlant::Build(const LoopSource& source)
{
    Clear();
    for (int type = 1; type <= CBDLPlant::kLoopTypes; ++type) {
        for (CBDLCirculationLoop* loop : source(type)) {
            if (!loop || !loop->IsValid())
                continue;
            auto& list = type == CWaterLoop::kCondenser ? m_condensers : m_loops;
            // The new loop is the front element of its list while its rows are added, so StartRow
            // lifts every older loop of that list.
            CWaterLoop* wl = AddLoop(type, loop, list);
            AddSuppliers(wl, loop, loop->roles[PrimarySupply], list);
            AddDemanders(wl, loop, loop->roles[PrimaryDemand], false);
            for (CBDLPlantEquipment* e : loop->roles[SecondarySupply]) {
                if (!e || !e->IsValid())
                    continue;
                // These records only name equipment for Link and for the link drawing. They get no
                // position or pump flag, because the visible object belongs to the loop that draws
                // the equipment.
                auto s = std::make_unique<CSupplier>();
                s->loop = loop;
                s->equipment = e;
                s->owner = wl;
                wl->secondarySuppliers.insert(wl->secondarySuppliers.begin(), std::move(s));
            }
            for (CBDLPlantEquipment* e : loop->roles[SecondaryDemand]) {
                if (!e || !e->IsValid())
                    continue;
                auto d = std::make_unique<CDemander>();
                d->loop = loop;
                d->equipment = e;
                wl->secondaryDemanders.insert(wl->secondaryDemanders.begin(), std::move(d));
            }
            // One level of secondary loops: a loop that names itself (or a
            // loop met twice) would draw its equipment again, so it is passed
            // over and marked.
            std::vector<const CBDLCirculationLoop*> seen{loop};
            for (CBDLCirculationLoop* secondary : loop->secondaryLoops) {
                if (!secondary || !secondary->IsValid())
                    continue;
                if (std::find(seen.begin(), seen.end(), secondary) != seen.end()) {
                    wl->cycle = true;
                    continue;
                }
                seen.push_back(secondary);
                // A secondary loop that lists this loop back also sets the mark, but its equipment
                // is still added: only one level is followed, so nothing can recurse.
                if (std::find(secondary->secondaryLoops.begin(), secondary->secondaryLoops.end(), loop) !=
                    secondary->secondaryLoops.end())
                    wl->cycle = true;
                AddDemanders(wl, secondary, secondary->roles[PrimaryDemand], true);
                AddSuppliers(wl, secondary, secondary->roles[PrimarySupply], list);
            }
        }
    }
    // Linking waits until every loop exists, since a record may name equipment drawn on a loop
    // built later.
    Link();
}

void CPlant::Clear()
{
    m_loops.clear();
    m_condensers.clear();
}

CWaterLoop* CPlant::AddLoop(int type, CBDLCirculationLoop* loop, std::vector<std::unique_ptr<CWaterLoop>>& list)
{
    auto wl = std::make_unique<CWaterLoop>();
    wl->type = type;
    wl->loop = loop;
    if (!list.empty()) {
        // The new loop is placed before the older ones are lifted, so neighbours end up two
        // pitches apart. With the front at 0, the new loop gets 110 and the old front moves to
        // -110; a third loop gives 220, 0 and -220.
        wl->y = list.front()->y + kLoopPitch;
        MoveUp(list, 0, kLoopPitch);
    }
    list.insert(list.begin(), std::move(wl));
    return list.front().get();
}

// The first equipment starts a row, every later one goes beside the
// previous supplier.
void CPlant::AddSuppliers(CWaterLoop* wl, CBDLCirculationLoop* loop, const std::vector<CBDLPlantEquipment*>& equipment,
    std::vector<std::unique_ptr<CWaterLoop>>& list)
{
    // Cleared only after a valid item was placed, so skipped entries at the head cannot send
    // PlaceBeside to a row that does not exist.
    bool first = true;
    for (CBDLPlantEquipment* e : equipment) {
        if (!e || !e->IsValid())
            continue;
        if (first)
            StartRow(wl, loop, e, list);
        else
            PlaceBeside(wl, loop, e);
        first = false;
    }
}

void CPlant::StartRow(
    CWaterLoop* wl, CBDLCirculationLoop* loop, CBDLPlantEquipment* e, std::vector<std::unique_ptr<CWaterLoop>>& list)
{
    auto s = std::make_unique<CSupplier>();
    // Suppliers lie left of normal pipes and right of condenser pipes. With supplierX at -70 the
    // first x is -70, or 38 when mirrored. It marks the icon's right edge on a normal loop and its
    // left edge on a condenser loop; 32 is the icon width.
    s->x = wl->IsCondenser() ? -32 - wl->supplierX : wl->supplierX;
    s->y = wl->nextRowY;
    s->loop = loop;
    s->equipment = e;
    s->pump = e->pumps.empty() ? 0 : 1;
    s->owner = wl;
    // The value serves as the next row's y and as the top of the pipes: the first row sits at -41
    // and leaves -123.
    wl->nextRowY -= kRowPitch;
    wl->rows.emplace_back();
    wl->rows.back().push_back(std::move(s));
    // Every loop after this one in its list moves up.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == wl) {
            MoveUp(list, i + 1, kRowPitch);
            break;
        }
}

void CPlant::PlaceBeside(CWaterLoop* wl, CBDLCirculationLoop* loop, CBDLPlantEquipment* e)
{
    const CSupplier& previous = *wl->rows.back().back();
    auto s = std::make_unique<CSupplier>();
    s->y = previous.y;
    // Rows grow away from the pipes: -70, -152, -234 on a normal loop and 38, 120, 202 on a
    // condenser loop.
    s->x = wl->IsCondenser() ? previous.x + kRowPitch : previous.x - kRowPitch;
    s->loop = loop;
    s->equipment = e;
    s->pump = e->pumps.empty() ? 0 : 1;
    s->owner = wl;
    wl->rows.back().push_back(std::move(s));
}

// The first equipment starts a column when asked to (or when the loop has
// none yet); the others stack below the previous demander.
void CPlant::AddDemanders(
    CWaterLoop* wl, CBDLCirculationLoop* loop, const std::vector<CBDLPlantEquipment*>& equipment, bool newColumn)
{
    for (CBDLPlantEquipment* e : equipment) {
        if (!e || !e->IsValid())
            continue;
        auto d = std::make_unique<CDemander>();
        d->loop = loop;
        d->equipment = e;
        // A column is opened only when a valid item is at hand, so none stays empty. The drawing
        // relies on this when it reads a column's front.
        if (wl->columns.empty() || newColumn)
            wl->columns.emplace_back();
        newColumn = false;
        wl->columns.back().push_back(std::move(d));
    }
}

void CPlant::Link()
{
    // The condenser loops must join before linking, because FindSupplier, FindDemander and IndexOf
    // search m_loops alone.
    for (auto& c : m_condensers)
        m_loops.push_back(std::move(c));
    m_condensers.clear();
    // A loop's secondary records name equipment drawn on another loop: its
    // supplier there gets the link, and the rows below it move down to make
    // room. Equipment that also demands somewhere is drawn by that column.
    const auto linkSecondaries = [this](const auto& records, CWaterLoop* loop, bool supplies) {
        for (const auto& record : records) {
            if (FindDemander(record->equipment))
                continue;
            CWaterLoop* from = nullptr;
            if (CSupplier* s = FindSupplier(record->equipment, &from)) {
                (supplies ? s->suppliesTo : s->demandsFrom).push_back(loop);
                ShiftRows(from, s, supplies);
            }
        }
    };
    for (const auto& l : m_loops)
        linkSecondaries(l->secondaryDemanders, l.get(), false);
    for (const auto& l : m_loops)
        linkSecondaries(l->secondarySuppliers, l.get(), true);
}

// Rows are stored from the bottom up and Y grows downward, so the chosen row and those after it
// rise by 30. A demand link runs under the icon, so the supplier's own row must rise too; a supply
// link runs over it, so only the later rows do.
void CPlant::ShiftRows(CWaterLoop* loop, const CSupplier* supplier, bool fromNextRow)
{
    bool moving = false;
    for (SupplierRow& row : loop->rows) {
        const bool holds = std::any_of(row.begin(), row.end(), [&](const auto& s) { return s.get() == supplier; });
        if (holds && !fromNextRow)
            moving = true;
        if (moving)
            for (auto& s : row)
                s->y -= kLinkRoom;
        if (holds && fromNextRow)
            moving = true;
    }
    // The pipes grow by the same 30, and the loops after this one rise with them to keep their
    // distance.
    loop->nextRowY -= kLinkRoom;
    MoveUp(m_loops, static_cast<std::size_t>(IndexOf(loop) + 1), kLinkRoom);
}

int CPlant::IndexOf(const CWaterLoop* loop) const
{
    for (std::size_t i = 0; i < m_loops.size(); ++i)
        if (m_loops[i].get() == loop)
            return static_cast<int>(i);
    return static_cast<int>(m_loops.size());
}

CWaterLoop* CPlant::FirstCondenser() const
{
    for (const auto& l : m_loops)
        if (l->IsCondenser())
            return l.get();
    return nullptr;
}

std::vector<const CWaterLoop*> CPlant::CycleLoops() const
{
    std::vector<const CWaterLoop*> out;
    for (const auto& l : m_loops)
        if (l->cycle)
            out.push_back(l.get());
    return out;
}

namespace {

// The drawn item of the equipment among the groups (rows or columns) of
// every loop, and the loop that holds it.
template <typename Group>
typename Group::value_type::pointer FindDrawn(const std::vector<std::unique_ptr<CWaterLoop>>& loops,
    std::vector<Group> CWaterLoop::*groups, const CBDLPlantEquipment* equipment, CWaterLoop** loopOut)
{
    // The first match wins, so equipment drawn twice resolves to the loop nearer the front.
    // Without a match loopOut keeps its old value, so test the returned pointer first.
    for (const auto& l : loops)
        for (const Group& group : (*l).*groups)
            for (const auto& item : group)
                if (item->equipment == equipment) {
                    if (loopOut)
                        *loopOut = l.get();
                    return item.get();
                }
    return nullptr;
}

} // namespace

CSupplier* CPlant::FindSupplier(const CBDLPlantEquipment* equipment, CWaterLoop** loopOut) const
{
    return FindDrawn(m_loops, &CWaterLoop::rows, equipment, loopOut);
}

CDemander* CPlant::FindDemander(const CBDLPlantEquipment* equipment, CWaterLoop** loopOut) const
{
    return FindDrawn(m_loops, &CWaterLoop::columns, equipment, loopOut);
}

const SupplierRow* CPlant::RowOf(const CSupplier* supplier) const
{
    for (const auto& l : m_loops)
        for (const SupplierRow& row : l->rows)
            for (const auto& s : row)
                if (s.get() == supplier)
                    return &row;
    return nullptr;
}

int CPlant::MaxRowWidth() const
{
    int width = 0;
    for (const auto& l : m_loops) {
        if (l->IsCondenser())
            continue;
        for (const SupplierRow& row : l->rows)
            width = std::max(width, kRowPitch * static_cast<int>(row.size()) + 20);
    }
    return width;
}

void CPlant::Arrange(PlantExtent& extent)
{
    if (m_loops.empty())
        return;
    int condenserColumns = 0;
    int condenserRow = 0;
    int columns = 0;
    int maxY = 0;
    // This start value reserves height for a loop without rows, whose pipes end at -41.
    int minTop = -50;
    for (const auto& l : m_loops) {
        if (l->IsCondenser()) {
            condenserColumns = std::max(condenserColumns, static_cast<int>(l->columns.size()));
            for (const SupplierRow& row : l->rows)
                condenserRow = std::max(condenserRow, static_cast<int>(row.size()));
        } else {
            columns = std::max(columns, static_cast<int>(l->columns.size()));
        }
        maxY = std::max(maxY, l->y);
        minTop = std::min(minTop, l->y + l->nextRowY);
    }
    // Room on each side of the normal loops' pipes. Two suppliers in a row, one loop and one
    // column give left = 184 + 30 + 92 = 306 and right = 125 + 107 = 232. Without condensers the
    // width is then 622, and the pipes get x = 311 - 232 = 79.
    const int left = MaxRowWidth() + kLinkRoom * static_cast<int>(m_loops.size()) + 92;
    const int right = kColumnPitch * columns + 107;
    for (const auto& l : m_loops)
        if (l->IsCondenser())
            l->x = -(left + kRowPitch * condenserRow);
    extent.width = kColumnPitch * condenserColumns + kRowPitch * condenserRow + left + right + 84 +
        (condenserColumns > 0 ? kColumnPitch : 0);
    extent.height = maxY - minTop + 115;
    const int t = extent.width / 2 - right;
    // This midpoint leaves about 20 units above the highest pipe end and 95 below the lowest
    // loop's y. One loop with one row has minTop -123 and height 238, so mid is -24 and its y
    // becomes 24.
    const int mid = (maxY + 75 + minTop) / 2;
    for (const auto& l : m_loops) {
        if (l->IsCondenser())
            l->x += t;
        else
            l->x = t;
        l->y -= mid;
    }
}

int CPlant::SecondaryColumnX(const CWaterLoop* loop, bool supplySide, const PlantExtent& extent) const
{
    // Lanes 30 apart run left of the widest row. Each loop ahead of this one takes a lane for its
    // demand records and another for its supply records, if it has them. For a first loop with
    // both kinds, demand gets n = 2 and supply n = 3.
    int n = 1;
    for (const auto& l : m_loops) {
        if (l.get() == loop)
            break;
        n += l->secondaryDemanders.empty() ? 0 : 1;
        n += l->secondarySuppliers.empty() ? 0 : 1;
    }
    // The demand lane counts for the supply side too, which keeps the two apart. The loop must not
    // be null.
    n += loop->secondaryDemanders.empty() ? 0 : 1;
    if (supplySide)
        n += loop->secondarySuppliers.empty() ? 0 : 1;
    // Needs Arrange to have run, since the first loop's x and the extent's width are final only
    // then.
    const int firstX = m_loops.empty() ? 0 : m_loops.front()->x;
    return extent.width / 2 + firstX - kLinkRoom * n - MaxRowWidth();
}
