// The water-side plant diagram's drawing, as data: arrows, icons, labels and
// click regions at logical positions.
#include "talvane/diagrams/PlantDrawing.h"

#include <algorithm>

namespace talvane::diagrams {

// Turns an arranged CPlant into a PlantScene of arrows, icons, labels, pump markers and click
// regions at absolute logical positions. ComposePlant runs a Composer over the loops in list
// order; DrawLoop adds a loop's pipes, suppliers and demander columns, then its links to equipment
// on other loops. Positions and extent must come from the same Arrange call, because the pipes are
// computed from both. Hot spots keep pointers into the plant, so a scene must not be used after
// that plant is rebuilt or cleared. The free functions shape arrow heads, split labels and choose
// icon numbers and menu ranges.
ArrowHead ArrowHeadAt(double zoom, bool printing)
{
    double e = 0.5;
    // On screen the scale is 1 up to zoom 0.7, drops to just under 0.8 beyond it and reaches its
    // floor of 0.5 at zoom 1.3. Zoom 1.0 gives 0.65, so the three sizes become 3, 5 and 1.
    if (!printing)
        e = zoom <= 0.7 ? 1.0 : std::max(0.5, 0.8 - (zoom - 0.7) * 0.5);
    return {static_cast<int>(4 * e + 0.5), static_cast<int>(8 * e + 0.5), static_cast<int>(2 * e + 0.5)};
}

bool ArrowShape(int a, int b, int c, int d, const ArrowHead& k, Point& end, Point p[4])
{
    const int w = k.w, h = k.h, t = k.t;
    // The horizontal test comes first, so a slanted line would get a horizontal head. The points
    // are tip, wing, notch, wing. From (0,0) to (100,0) with w 4, h 8 and t 2, the tip is (100,0),
    // the wings (92,-4) and (92,4), the notch (94,0), and end is (98,0).
    if (c > a) {
        end = {c - w + t, d};
        p[0] = {c, d}, p[1] = {c - h, d - w}, p[2] = {c - h + t, d}, p[3] = {c - h, d + w};
    } else if (c < a) {
        end = {c + w, d};
        p[0] = {c, d}, p[1] = {c + h, d - w}, p[2] = {c + h - t, d}, p[3] = {c + h, d + w};
    } else if (d < b) {
        end = {c, d + h - t};
        p[0] = {c, d}, p[1] = {c - w, d + h}, p[2] = {c, d + h - t}, p[3] = {c + w, d + h};
    } else if (d > b) {
        end = {c, d};
        p[0] = {c, d}, p[1] = {c - w, d - h}, p[2] = {c, d - h + t}, p[3] = {c + w, d - h};
    } else {
        // A zero-length arrow has no direction, so end and p are left untouched.
        return false;
    }
    return true;
}

LabelLines SplitLabel(const std::string& text, int wrap, const TextWidth& width)
{
    const auto fits = [&](const std::string& s) { return width(s) <= wrap; };
    // A wrap of zero or less means no limit.
    if (wrap <= 0 || fits(text))
        return {text, {}};
    LabelLines out;
    bool broken = false;
    // After the last whole word that fits.
    std::string s = text;
    // Drops one trailing word at a time. At one unit per character and a wrap of 10, "Hot Water
    // Loop" becomes "Hot Water" and "Loop". A space at position 0 ends the search, since cutting
    // there would leave an empty first line.
    for (std::size_t pos; (pos = s.find_last_of(' ')) != std::string::npos && pos > 0 && !fits(s);)
        s.erase(pos);
    if (!s.empty() && fits(s) && s.size() < text.size()) {
        out.first = s;
        out.second = text.substr(s.size() + 1);
        broken = true;
    }
    // After a hyphen, which stays on the first line.
    if (!broken) {
        s = text;
        // At a wrap of 8, "CHW-Pump-12" is tried as "CHW-Pump-" and then as "CHW-", which leaves
        // "Pump-12" for the second line.
        for (std::size_t pos; (pos = s.find_last_of('-')) != std::string::npos && pos > 0;) {
            s.erase(pos + 1);
            if (fits(s)) {
                out.first = s;
                out.second = text.substr(s.size());
                broken = true;
                break;
            }
            // The hyphen itself must go as well, or the next search would find the same one again
            // and the loop would not end.
            s.erase(pos);
        }
    }
    // Forced, with an added '-'.
    if (!broken) {
        s = text + "-";
        // Each pass removes one character before the added hyphen. "Condenser" at a wrap of 5 ends
        // as "Cond-" and "enser"; the second line starts at s.size() - 1 because the hyphen is not
        // part of the text.
        while (s.size() > 2 && !fits(s))
            s = s.substr(0, s.size() - 2) + "-";
        out.first = s;
        // When not even one character with its hyphen fits, the first line keeps them anyway and
        // the second starts again from the whole text.
        if (fits(s) && s.size() > 1)
            out.second = text.substr(s.size() - 1);
        else
            out.second = text;
    }
    if (!fits(out.second)) {
        const std::string rest = out.second;
        std::string shortened;
        // Tries ever shorter prefixes: "enser Loop" at a wrap of 5 becomes "en...". Clearing after
        // each miss leaves the second line empty when not even the dots fit.
        for (std::size_t n = rest.size(); n-- > 0;) {
            shortened = rest.substr(0, n) + "...";
            if (fits(shortened))
                break;
            shortened.clear();
        }
        out.second = shortened;
    }
    return out;
}

int LoopColour(int loopType)
{
    switch (loopType) {
    case 1:
        return 0x0000FF;
    case 2:
        return 0xFF00FF;
    case 4:
        return 0xFF0000;
    case 8:
        return 0xFFFF00;
    case 9:
        return 0x008000;
    default:
        return -1;
    }
}

int PlantIconID(int command, int loopType, int typeValue, bool large)
{
    // Commands 48 and 55 choose by loopType, as does the small loop icon; 65 (large only) and 71
    // choose by typeValue. The fallback is 128 for large icons and 447 for small ones.
    switch (command) {
    case 48:
    case 55:
        if (loopType == 1)
            return large ? 351 : 425;
        if (loopType == 7 || loopType == 9)
            return large ? 355 : 426;
        return large ? 354 : 427;
    case kCmdPump:
        return large ? 128 : 429;
    case kCmdLoop:
        if (large)
            return 128;
        switch (loopType) {
        case 1:
            return 430;
        case 2:
        case 5:
            return 431;
        case 4:
        case 6:
            return 432;
        case 7:
            return 433;
        case 8:
            return 434;
        case 9:
            return 435;
        default:
            return 447;
        }
    case 65:
        return large ? (typeValue >= 6 && typeValue <= 8 ? 353 : 352) : 436;
    case 66:
        return large ? 361 : 437;
    case 67:
        return large ? 448 : 438;
    case 68:
        return large ? 362 : 439;
    case 70:
        return large ? 449 : 440;
    case 71:
        if (typeValue == 0 || typeValue == 1 || typeValue == 5 || typeValue == 6)
            return large ? 451 : 442;
        if (typeValue == 2 || typeValue == 8)
            return large ? 450 : 441;
        return large ? 128 : 447;
    case 72:
        return large ? 452 : 443;
    case 77:
        return large ? 453 : 444;
    case 78:
        return large ? 454 : 445;
    case 82:
        return large ? 455 : 446;
    default:
        return large ? 128 : 447;
    }
}

const std::vector<int>& PlantBitmapIDs()
{
    // The order defines the index PlantBitmapIndex returns, so inserting or moving an entry
    // renumbers others; 436, for example, is at 13. 447 belongs at the front, because index 0 is
    // also the answer for an unknown number.
    static const std::vector<int> ids{447, 425, 426, 427, 428, 400, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438,
        439, 440, 441, 442, 443, 444, 445, 446};
    return ids;
}

int PlantBitmapIndex(int id)
{
    const auto& ids = PlantBitmapIDs();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? 0 : static_cast<int>(it - ids.begin());
}

std::vector<MenuGroup> MenuGroupsOf(int i, int n)
{
    std::vector<MenuGroup> out;
    // The wide range comes first, then the narrow one, and a list shorter than a size skips that
    // level. Item 437 of 950, counted from 0, gives 401 to 800 and 421 to 440.
    for (const int size : {400, 20}) {
        if (n < size)
            continue;
        const int first = i / size * size;
        out.push_back({first + 1, std::min(n, first + size)});
    }
    return out;
}

bool HotSpot::Target(int& command, int& reference) const
{
    switch (type) {
    case 0:
        command = supplier->equipment->command;
        reference = supplier->equipment->reference;
        return true;
    case 1:
        // The first equipment speaks for the whole column, which must not be empty.
        command = column->front()->equipment->command;
        reference = column->front()->equipment->reference;
        return true;
    case 2:
        command = kCmdLoop;
        reference = loop->loop->reference;
        return true;
    default:
        return false;
    }
}

bool HotSpot::Matches(int command, int reference) const
{
    // Every equipment of a column matches, although Target reports only the first.
    if (type == 1) {
        for (const auto& d : *column)
            if (d->equipment->command == command && d->equipment->reference == reference)
                return true;
        return false;
    }
    int c = 0, r = 0;
    return (type == 0 || type == 2) && Target(c, r) && c == command && r == reference;
}

const HotSpot* PlantScene::HitTest(int x, int y) const
{
    // Where regions overlap, the earliest in the list wins; AddHotSpot sets that order.
    for (const HotSpot& h : hotSpots)
        if (h.Contains(x, y))
            return &h;
    return nullptr;
}

namespace {

class Composer
{
public:
    Composer(const CPlant& plant, const PlantExtent& extent, const PlantNames& names)
        : m_plant(plant), m_extent(extent), m_names(names)
    {
    }

    PlantScene Run()
    {
        // A type without a colour of its own takes the colour in use for the loop before it in the
        // list; the colour of type 1 covers the start.
        int colour = LoopColour(1);
        for (const auto& l : m_plant.Loops()) {
            if (LoopColour(l->type) >= 0)
                colour = LoopColour(l->type);
            m_colour = colour;
            m_scene.loopColours.push_back(colour);
            DrawLoop(*l);
        }
        // Moves the scene out, so a Composer is good for one Run.
        return std::move(m_scene);
    }

private:
    void Arrow(int a, int b, int c, int d) { m_scene.arrows.push_back({a, b, c, d, m_colour}); }
    void AddHotSpot(HotSpot h)
    {
        auto& list = m_scene.hotSpots;
        // The first region keeps the front place and each later one goes in right behind it:
        // adding A, B, C gives A, C, B.
        list.insert(list.empty() ? list.end() : list.begin() + 1, h);
    }
    std::string Name(int command, int reference) const
    {
        // An unset callback yields an empty name here and type 0 in TypeOf, so composing works
        // without them.
        return m_names.name ? m_names.name(command, reference) : std::string();
    }
    int TypeOf(int command, int reference) const
    {
        return m_names.equipmentType ? m_names.equipmentType(command, reference) : 0;
    }

    void DrawLoop(const CWaterLoop& l)
    {
        // Loop positions count from the centre, and half the extent makes them absolute. The top
        // end of the pipes is m.
        const int W2 = m_extent.width / 2, H2 = m_extent.height / 2;
        const int X = W2 + l.x, Y = H2 + l.y, m = Y + l.nextRowY;
        const bool cond = l.IsCondenser();
        // The two pipes stand 20 apart: one at X - 20 in both layouts, its partner at X, or at X -
        // 40 when mirrored.
        const int Xp = cond ? X - 40 : X;
        const int h1 = m_plant.SecondaryColumnX(&l, true, m_extent);
        const int h0 = m_plant.SecondaryColumnX(&l, false, m_extent);

        // Pipes and name.
        const std::string name = Name(kCmdLoop, l.loop->reference);
        m_scene.labels.push_back({name, Xp, Y + 58, 0});
        HotSpot nameSpot;
        nameSpot.type = 2;
        nameSpot.loop = &l;
        // Without a width callback a character counts as 6 units, so a name of 10 characters gets
        // a region 68 wide.
        const int w = m_names.width ? m_names.width(name) : 6 * static_cast<int>(name.size());
        const int th = 16;
        nameSpot.left = Xp - w / 2 - 4, nameSpot.top = Y + 58 - 2, nameSpot.right = Xp + w / 2 + 4,
        nameSpot.bottom = Y + 58 + th + 2;
        AddHotSpot(nameSpot);
        // Without secondary suppliers the two pipes meet at the top and close the circuit.
        // Otherwise the top stays open and both ends run out to the supply column, 12 apart.
        if (l.secondarySuppliers.empty()) {
            Arrow(Xp, m, X - 20, m);
            Arrow(X - 20, m, X - 20, Y + 52);
        } else {
            Arrow(X, m, h1, m);
            Arrow(h1 - 12, m + 12, X - 20, m + 12);
            Arrow(X - 20, m + 12, X - 20, Y + 52);
        }
        Arrow(Xp, Y + 40, Xp, m);
        if (!l.secondaryDemanders.empty()) {
            Arrow(h0 - 12, Y + 40, Xp, Y + 40);
            Arrow(X - 20, Y + 52, h0, Y + 52);
        }

        // Suppliers.
        for (const SupplierRow& row : l.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                const CSupplier& s = *row[i];
                // In both layouts sx is the right edge of the 32-wide icon. The first supplier's
                // pipe lengths depend on supplierX: -70 + 50 ends exactly on the pipe at X - 20.
                const int sx = X + s.x + (cond ? 32 : 0), sy = Y + s.y;
                if (i == 0 && !cond) {
                    Arrow(sx + 50, sy + 10, sx + 3, sy + 10);
                    Arrow(sx + 3, sy + 21, sx + 50, sy + 21);
                } else if (i == 0) {
                    Arrow(sx - 35, sy + 21, X - 20, sy + 21);
                    Arrow(X - 20, sy + 10, sx - 35, sy + 10);
                } else if (!cond) {
                    Arrow(sx + 37, sy + 10, sx + 3, sy + 10);
                    Arrow(sx + 3, sy + 21, sx + 37, sy + 21);
                    // The previous supplier sits 82 away, so these pipes pass over and under its
                    // icon, and 119 is 82 + 37. Only the second supplier draws the uprights at sx
                    // + 119; for later ones the supplier before has already drawn them as its own
                    // at sx + 37.
                    if (i == 1)
                        Arrow(sx + 119, sy + 10, sx + 119, sy - 12);
                    Arrow(sx + 119, sy - 12, sx + 37, sy - 12);
                    Arrow(sx + 37, sy - 12, sx + 37, sy + 10);
                    if (i == 1)
                        Arrow(sx + 119, sy + 44, sx + 119, sy + 21);
                    Arrow(sx + 37, sy + 44, sx + 119, sy + 44);
                    Arrow(sx + 37, sy + 21, sx + 37, sy + 44);
                } else {
                    Arrow(sx - 35, sy + 21, sx - 69, sy + 21);
                    Arrow(sx - 69, sy + 10, sx - 35, sy + 10);
                    // Mirrored, the same rule applies with 151 = 82 + 69.
                    if (i == 1)
                        Arrow(sx - 151, sy + 45, sx - 151, sy + 21);
                    Arrow(sx - 69, sy + 45, sx - 151, sy + 45);
                    Arrow(sx - 69, sy + 21, sx - 69, sy + 45);
                    if (i == 1)
                        Arrow(sx - 151, sy + 10, sx - 151, sy - 14);
                    Arrow(sx - 151, sy - 14, sx - 69, sy - 14);
                    Arrow(sx - 69, sy - 14, sx - 69, sy + 10);
                }
                const int command = s.equipment->command;
                // Both selectors are 0 here, so a supplier's icon depends on its command alone;
                // command 71 gives 451.
                m_scene.icons.push_back({PlantIconID(command, 0, 0, true), sx - 32, sy, command});
                // Our own pump marker, in the corner beside the icon.
                if (s.pump)
                    m_scene.pumps.push_back({sx + 2, sy - 16, m_colour});
                m_scene.labels.push_back({Name(command, s.equipment->reference), sx - 16, sy + 47, 76});
                HotSpot h;
                h.type = 0;
                h.supplier = &s;
                h.loop = &l;
                h.left = sx - 34, h.top = sy - 2, h.right = sx + 2, h.bottom = sy + 34;
                AddHotSpot(h);
            }
        }

        // Demander columns.
        const int count = static_cast<int>(l.columns.size());
        const auto origin = [&](int k) {
            // The step of 125 has to match the column pitch Arrange uses for the width, or the
            // columns could run out of the extent.
            return cond ? Point{X - 134 - 125 * k, Y - 66} : Point{X + 20 + 125 * k, Y - 66};
        };
        // With no columns this evaluates origin(-1), but the loop that uses it then does not run.
        const Point last = origin(count - 1);
        for (int k = 0; k < count; ++k) {
            const DemanderColumn& column = l.columns[static_cast<std::size_t>(k)];
            const Point P = origin(k);
            Point icon;
            if (!cond) {
                Arrow(P.x, Y + 40, X, Y + 40);
                Arrow(X - 20, Y + 52, last.x + 12, Y + 52);
                Arrow(P.x + 43, P.y - 6, P.x, P.y - 6);
                Arrow(P.x + 12, P.y + 6, P.x + 43, P.y + 6);
                Arrow(P.x, P.y - 6, P.x, Y + 40);
                Arrow(P.x + 12, Y + 52, P.x + 12, P.y + 6);
                icon = {P.x + 46, P.y};
            } else {
                Arrow(P.x + 78, Y + 40, X - 40, Y + 40);
                Arrow(X - 20, Y + 52, P.x + 66, Y + 52);
                Arrow(P.x + 35, P.y - 6, P.x + 78, P.y - 6);
                Arrow(P.x + 66, P.y + 6, P.x + 35, P.y + 6);
                Arrow(P.x + 78, P.y - 6, P.x + 78, Y + 40);
                Arrow(P.x + 66, Y + 52, P.x + 66, P.y + 6);
                icon = P;
            }
            const CDemander& head = *column.front();
            const int command = head.equipment->command;
            // The icon follows the loop that listed the equipment, which for a secondary column is
            // not l.
            const int loopType = TypeOf(kCmdLoop, head.loop ? head.loop->reference : 0);
            const int typeValue = TypeOf(command, head.equipment->reference);
            m_scene.icons.push_back({PlantIconID(command, loopType, typeValue, true), icon.x, icon.y - 16, command});
            HotSpot h;
            h.type = 1;
            h.column = &column;
            h.loop = &l;
            h.left = icon.x - 2, h.top = icon.y - 18, h.right = icon.x + 34, h.bottom = icon.y + 18;
            AddHotSpot(h);
            m_scene.labels.push_back(
                {column.size() > 1 ? std::string("Multiple Coils") : Name(command, head.equipment->reference),
                    icon.x + 16, icon.y + 19, 82});
            // Columns after the first come from secondary loops, so they also carry that loop's
            // name.
            if (k >= 1 && head.loop)
                m_scene.labels.push_back({Name(kCmdLoop, head.loop->reference), cond ? P.x + 62 : P.x, Y + 52, 0});
        }

        // Supply links.
        for (const auto& record : l.secondarySuppliers) {
            // Receives the loop that draws the supplier; its position, not that of l, anchors this
            // end of the link.
            CWaterLoop* f = nullptr;
            const CSupplier* s = m_plant.FindSupplier(record->equipment, &f);
            if (!s)
                continue;
            const int sx0 = W2 + f->x + s->x, sy = H2 + f->y + s->y;
            // A supplier's first link is set 16 further left than its later ones so that their
            // uprights do not coincide: 24 and 36 left of sx0, against 8 and 20.
            const int d = sx0 - 8 - (!s->suppliesTo.empty() && s->suppliesTo.front() == &l ? 16 : 0);
            const int k = s->SupplyLinkIndex(&l);
            // Position 1 puts the two cross pipes 36 and 24 above the icon's top edge.
            const int ly = sy - 12 * k - 24;
            Arrow(d, sy - 3, d, ly);
            Arrow(d, ly, h1 - 12, ly);
            Arrow(d - 12, ly + 12, d - 12, sy - 3);
            Arrow(h1, ly + 12, d - 12, ly + 12);
            // A condenser loop's link ends at the loop's own pipe top.
            Arrow(h1 - 12, ly, h1 - 12, m + 12);
            Arrow(h1, m, h1, ly + 12);
        }

        // Demand links.
        for (const auto& record : l.secondaryDemanders) {
            CWaterLoop* f = nullptr;
            const CSupplier* s = m_plant.FindSupplier(record->equipment, &f);
            if (!s)
                continue;
            const int sx0 = W2 + f->x + s->x, sy = H2 + f->y + s->y;
            const int d = sx0 - 8 - (!s->demandsFrom.empty() && s->demandsFrom.front() == &l ? 16 : 0);
            const int k = s->DemandLinkIndex(&l);
            // Demand links leave from under the 32-high icon. Position 1 puts the cross pipes at
            // sy + 80 and sy + 92, position 2 at sy + 104 and sy + 116.
            const int e = sy + 35, mm = sy + 24 * k + 56;
            if (!f->IsCondenser()) {
                Arrow(d - 12, e, d - 12, mm);
                Arrow(d - 12, mm, h0 - 12, mm);
                Arrow(d, mm + 12, d, e);
                Arrow(h0, mm + 12, d, mm + 12);
            } else {
                // On a condenser loop s->x is the icon's left edge, so the uprights are moved to
                // the right.
                Arrow(d + 44, e, d + 44, mm);
                Arrow(d + 44, mm, h0 - 12, mm);
                Arrow(d + 32, mm + 12, d + 32, e);
                Arrow(h0, mm + 12, d + 32, mm + 12);
            }
            // The column's uprights end on the bottom pipes at Y + 52 and Y + 40, which closes the
            // circuit through the supplier.
            Arrow(h0, Y + 52, h0, mm + 12);
            Arrow(h0 - 12, mm, h0 - 12, Y + 40);
        }
    }

    const CPlant& m_plant;
    const PlantExtent& m_extent;
    const PlantNames& m_names;
    PlantScene m_scene;
    int m_colour = 0;
};

} // namespace

PlantScene ComposePlant(const CPlant& plant, const PlantExtent& extent, const PlantNames& names)
{
    // The Composer holds references to the arguments and lives only for this statement; just the
    // scene is returned.
    return Composer(plant, extent, names).Run();
}

} // namespace talvane::diagrams
