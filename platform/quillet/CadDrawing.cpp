/*
 * Reads an ASCII DXF drawing into layers of point lists and maps points between drawing,
 * building-model and window coordinates. ReadFile loads the text and readText hands it to
 * DxfReader, which splits it into groups and walks the sections by index, each section reader
 * returning the index to go on from. Circles and arcs become point lists while reading, so drawing
 * deals with polylines alone. Malformed input throws ReadError, which readText turns into an empty
 * drawing and a message in lastError_. Nothing is drawn until the window functions are set.
 */
#include "platform/quillet/CadDrawing.h"

#include "common/FileFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <sstream>

namespace quillet {

namespace {

constexpr int kCirclePoints = 36;
constexpr double kArcStepDegrees = 10.0;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Dropping '\r' at the back lets files with CRLF line ends be split at '\n' alone.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One pair of code line and value line. The value is a view into the text given to DxfReader, so
// that text must outlive the groups.
struct Group
{
    int code = 0;
    std::string_view value;
    long long line = 0; // line of the group code
};

// Thrown by DxfReader and caught in readText, which puts the file name in front of the message.
struct ReadError
{
    std::string message;
};

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    auto tail = s.substr(s.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        // The casts are needed because std::tolower is undefined for negative char values.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

// Collects the digits from the right, with a comma after each three that have more to follow, and
// reverses the result: -1234 is gathered as "432,1-" and becomes "-1,234".
std::string groupedNumber(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0)
            out.push_back(',');
        out.push_back(*it);
        ++count;
    }
    if (n < 0)
        out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

// The reader of the ASCII form: group code and value lines in pairs.
class DxfReader
{
public:
    DxfReader(CadDrawing& drawing, std::string_view text) : d_(drawing), text_(text) { }

    // Handles the top level, where only comments (code 999), sections and EOF may stand. Running
    // out of groups between sections ends the read without an error, so a missing EOF marker is
    // accepted.
    void read()
    {
        split();
        std::size_t i = 0;
        while (i < groups_.size()) {
            const Group& g = groups_[i];
            if (g.code == 999) {
                ++i;
                continue;
            }
            if (g.code != 0)
                throw error(g.line, "a SECTION was expected");
            if (g.value == "EOF")
                return;
            if (g.value != "SECTION")
                throw error(g.line, "a SECTION was expected");
            ++i;
            if (i >= groups_.size() || groups_[i].code != 2)
                throw error(i < groups_.size() ? groups_[i].line : lastLine_, "a section name was expected");
            std::string_view name = groups_[i].value;
            long long sectionLine = groups_[i].line;
            ++i;
            if (name == "HEADER")
                i = header(i, sectionLine);
            else if (name == "TABLES")
                i = tables(i, sectionLine);
            else if (name == "ENTITIES")
                i = entities(i, sectionLine);
            else
                i = skipSection(i, name, sectionLine);
        }
    }

private:
    ReadError error(long long line, const std::string& what) const
    {
        return ReadError{"line " + groupedNumber(line) + ": " + what};
    }

    // Splits the whole text before any of it is interpreted, so a malformed group code refuses the
    // file even when it stands after EOF or in a section that would be skipped.
    void split()
    {
        std::size_t pos = 0;
        long long line = 0;
        auto nextLine = [&](std::string_view& out) {
            if (pos >= text_.size())
                return false;
            std::size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos)
                end = text_.size();
            out = text_.substr(pos, end - pos);
            // When the last line has no '\n', this leaves pos one past the text's size, which the
            // >= test above takes as the end.
            pos = end + 1;
            ++line;
            return true;
        };
        std::string_view codeText;
        while (nextLine(codeText)) {
            Group g;
            g.line = line;
            auto code = trim(codeText);
            if (code.empty() && pos >= text_.size())
                break; // a blank last line
            auto [ptr, ec] = std::from_chars(code.data(), code.data() + code.size(), g.code);
            // Parsing must use up the whole line, so "10x" is refused and not taken as 10.
            if (code.empty() || ec != std::errc() || ptr != code.data() + code.size())
                throw error(line, "a group code was expected");
            std::string_view value;
            // The dangling code is dropped without an error here; if the cut falls inside a
            // section, that section's reader reports it.
            if (!nextLine(value))
                break; // a group code without its value: the file is cut off here
            g.value = trim(value);
            groups_.push_back(g);
        }
        // Errors about a file that ends too soon have no group to point at and give this line.
        lastLine_ = line;
    }

    // std::from_chars accepts no leading '+', so it is taken off first. It does accept "inf" and
    // "nan", which the isfinite test refuses, and the pointer test refuses trailing characters.
    static bool number(std::string_view s, double& out)
    {
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
    }

    static bool integer(std::string_view s, long long& out)
    {
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
    }

    // A coordinate, radius or angle of an entity (the group that begins it),
    // refused when it lies beyond kMaxDrawingNumber.
    double coordinate(const Group& g, const Group& entity) const
    {
        double v = 0.0;
        // A value stands on the line after its code, hence line + 1 in the errors about values.
        if (!number(g.value, v))
            throw error(g.line + 1, "a coordinate was expected");
        return inRange(v, g, entity, "coordinate");
    }

    double realValue(const Group& g, const Group& entity) const
    {
        double v = 0.0;
        if (!number(g.value, v))
            throw error(g.line + 1, "a number was expected");
        return inRange(v, g, entity, "number");
    }

    // The message quotes the value as the file writes it and names the entity it belongs to. A
    // value exactly at the limit passes.
    double inRange(double v, const Group& g, const Group& entity, const char* what) const
    {
        if (std::abs(v) > kMaxDrawingNumber)
            throw error(g.line + 1,
                std::string("the ") + what + " " + std::string(g.value) + " of the " + std::string(entity.value) +
                    " begun on line " + groupedNumber(entity.line) + " lies outside -1e12 to 1e12");
        return v;
    }

    long long intValue(const Group& g) const
    {
        long long v = 0;
        if (!integer(g.value, v))
            throw error(g.line + 1, "a whole number was expected");
        return v;
    }

    // Sections without a reader of their own are passed over with their values unchecked, but they
    // must still be closed. Testing for code 0 keeps a text value that happens to read "ENDSEC"
    // from ending the section.
    std::size_t skipSection(std::size_t i, std::string_view name, long long sectionLine)
    {
        for (; i < groups_.size(); ++i)
            if (groups_[i].code == 0 && groups_[i].value == "ENDSEC")
                return i + 1;
        throw error(lastLine_,
            "the file ends inside the " + std::string(name) + " section begun on line " + groupedNumber(sectionLine));
    }

    // A code 9 group names a variable and the groups after it hold its value, so the name seen
    // last decides what a code 70 means.
    std::size_t header(std::size_t i, long long sectionLine)
    {
        std::string_view variable;
        for (; i < groups_.size(); ++i) {
            const Group& g = groups_[i];
            if (g.code == 0 && g.value == "ENDSEC")
                return i + 1;
            if (g.code == 9) {
                variable = g.value;
            } else if (g.code == 70 && variable == "$INSUNITS") {
                // DXF numbers its units differently from unitIndex_, so the codes are mapped one
                // by one. Any other code leaves the index alone, which is feet from ClearCadData
                // if nothing has set it.
                switch (intValue(g)) {
                case 1:
                    d_.unitIndex_ = kUnitInches;
                    break;
                case 2:
                    d_.unitIndex_ = kUnitFeet;
                    break;
                case 5:
                    d_.unitIndex_ = kUnitCentimeters;
                    break;
                case 6:
                    d_.unitIndex_ = kUnitMeters;
                    break;
                default:
                    break;
                }
            } else if (g.code == 70 && variable == "$LUNITS") {
                long long v = intValue(g);
                // Values outside 1 to 5 fall back to 0, the same value ClearCadData sets.
                d_.unitType_ = (v >= 1 && v <= 5) ? static_cast<int>(v) : 0;
            }
        }
        throw error(lastLine_, "the file ends inside the HEADER section begun on line " + groupedNumber(sectionLine));
    }

    std::size_t tables(std::size_t i, long long sectionLine)
    {
        while (i < groups_.size()) {
            const Group& g = groups_[i];
            if (g.code == 0 && g.value == "ENDSEC")
                return i + 1;
            // The table's name must directly follow its TABLE group. Other tables are stepped over
            // group by group until ENDSEC.
            if (g.code == 0 && g.value == "TABLE" && i + 1 < groups_.size() && groups_[i + 1].code == 2 &&
                groups_[i + 1].value == "LAYER") {
                i = layerTable(i + 2, g.line);
                continue;
            }
            ++i;
        }
        throw error(lastLine_, "the file ends inside the TABLES section begun on line " + groupedNumber(sectionLine));
    }

    std::size_t layerTable(std::size_t i, long long tableLine)
    {
        bool inLayer = false;
        std::string name;
        bool visible = true;
        // A layer is stored once the next 0 group shows it to be complete, because its name,
        // colour and flags can come in any order. The first entry of a name wins and later
        // duplicates are dropped.
        auto finish = [&] {
            if (inLayer && d_.findLayer(name) < 0)
                d_.layers_.emplace_back(name, visible);
            inLayer = false;
        };
        for (; i < groups_.size(); ++i) {
            const Group& g = groups_[i];
            if (g.code == 0) {
                finish();
                if (g.value == "ENDTAB")
                    return i + 1;
                // Each of these means that ENDTAB is missing. Leaving the loop with i still on the
                // group lets the error below give its line.
                if (g.value == "ENDSEC" || g.value == "EOF" || g.value == "TABLE")
                    break;
                if (g.value == "LAYER") {
                    inLayer = true;
                    name.clear();
                    visible = true;
                }
            } else if (inLayer && g.code == 2) {
                name = std::string(g.value);
            } else if (inLayer && g.code == 62) {
                // In DXF a negative colour switches a layer off, and bit 1 of code 70 freezes it.
                // Either one hides the layer, and neither can show it again.
                if (intValue(g) < 0)
                    visible = false;
            } else if (inLayer && g.code == 70) {
                if (intValue(g) & 1)
                    visible = false;
            }
        }
        throw error(i < groups_.size() ? groups_[i].line : lastLine_,
            "the LAYER table begun on line " + groupedNumber(tableLine) + " ends early");
    }

    // The groups of one entity: from its 0 group to the next one.
    std::size_t entityEnd(std::size_t start) const
    {
        std::size_t j = start + 1;
        while (j < groups_.size() && groups_[j].code != 0)
            ++j;
        // The closing 0 group is required, so an entity that runs up to the end of the text counts
        // as cut off, even if its own groups are complete.
        if (j >= groups_.size())
            throw error(lastLine_,
                "the file ends inside the " + std::string(groups_[start].value) + " entity begun on line " +
                    groupedNumber(groups_[start].line));
        return j;
    }

    // Entities may name a layer that the table did not declare, or come without a table at all.
    // Such a layer is created on first use and starts visible.
    CadLayer& layerFor(std::string_view name)
    {
        int index = d_.findLayer(name);
        if (index >= 0)
            return d_.layers_[static_cast<std::size_t>(index)];
        d_.layers_.emplace_back(std::string(name), true);
        return d_.layers_.back();
    }

    // Entities are stored through here, so the extents cover hidden layers too. The points must be
    // measured before the move hands them on. An entity without points, such as an LWPOLYLINE with
    // no vertices, leaves no trace and creates no layer.
    void add(std::string_view layer, CadEntityKind kind, std::vector<CadPoint> points, bool closed)
    {
        if (points.empty())
            return;
        for (const auto& p : points)
            d_.addPoint(p);
        layerFor(layer).addEntity(CadEntity(kind, std::move(points), closed));
    }

    std::size_t entities(std::size_t i, long long sectionLine)
    {
        while (i < groups_.size()) {
            const Group& g = groups_[i];
            if (g.code != 0) {
                ++i; // stray groups between entities
                continue;
            }
            if (g.value == "ENDSEC")
                return i + 1;
            // EOF before ENDSEC leaves the loop and ends in the error below.
            if (g.value == "EOF")
                break;
            std::size_t end = entityEnd(i);
            // A POLYLINE spreads over several 0 groups, its vertices and a SEQEND, so its end is
            // replaced by the one polyline finds. Other entities stop at the next 0 group.
            if (g.value == "POLYLINE")
                end = polyline(i, end);
            else
                simpleEntity(i, end);
            i = end;
        }
        throw error(lastLine_, "the file ends inside the ENTITIES section begun on line " + groupedNumber(sectionLine));
    }

    // Gathers the groups first and builds the shape afterwards, since layer, flags and coordinates
    // need no fixed order. Groups that are absent keep their defaults: layer "0", zero coordinates
    // and angles from 0 to 360.
    void simpleEntity(std::size_t start, std::size_t end)
    {
        std::string_view type = groups_[start].value;
        std::string_view layer = "0";
        double x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
        double radius = 0.0, startAngle = 0.0, endAngle = 360.0;
        long long flags = 0;
        std::vector<CadPoint> vertices;
        bool known = type == "LINE" || type == "LWPOLYLINE" || type == "CIRCLE" || type == "ARC" || type == "SOLID" ||
            type == "3DFACE" || type == "POINT";
        // Returning before the loop means that bad numbers in an entity that is not kept do not
        // refuse the file.
        if (!known)
            return;
        for (std::size_t j = start + 1; j < end; ++j) {
            const Group& g = groups_[j];
            if (g.code == 8) {
                layer = g.value;
            } else if (type == "LWPOLYLINE") {
                // Code 10 repeats in an LWPOLYLINE, and each one opens a new vertex whose y
                // arrives with the following 20. A 20 ahead of the first 10 has no vertex to go to
                // and is ignored.
                if (g.code == 10)
                    vertices.push_back({coordinate(g, groups_[start]), 0.0});
                else if (g.code == 20 && !vertices.empty())
                    vertices.back().y = coordinate(g, groups_[start]);
                else if (g.code == 70)
                    flags = intValue(g);
            } else if (g.code >= 10 && g.code <= 13) {
                // The last digit of the code is the corner's index: 12 goes to x[2] and 22 to
                // y[2].
                x[g.code - 10] = coordinate(g, groups_[start]);
            } else if (g.code >= 20 && g.code <= 23) {
                y[g.code - 20] = coordinate(g, groups_[start]);
            } else if (g.code == 40) {
                radius = realValue(g, groups_[start]);
            } else if (g.code == 50) {
                startAngle = realValue(g, groups_[start]);
            } else if (g.code == 51) {
                endAngle = realValue(g, groups_[start]);
            }
        }
        if (type == "LINE") {
            add(layer, CadEntityKind::Line, {{x[0], y[0]}, {x[1], y[1]}}, false);
        } else if (type == "LWPOLYLINE") {
            add(layer, CadEntityKind::Polyline, std::move(vertices), (flags & 1) != 0);
        } else if (type == "POINT") {
            add(layer, CadEntityKind::Point, {{x[0], y[0]}}, false);
        } else if (type == "SOLID" || type == "3DFACE") {
            // A SOLID's outline runs through its corners 1, 2, 4, 3.
            std::vector<CadPoint> corners;
            if (type == "SOLID")
                corners = {{x[0], y[0]}, {x[1], y[1]}, {x[3], y[3]}, {x[2], y[2]}};
            else
                corners = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}};
            // A triangle is written with its third corner repeated as the fourth; dropping the
            // repeat leaves three points. The SOLID's swapped order does not matter, as corners 3
            // and 4 are the two compared in both cases.
            if (corners[3].x == corners[2].x && corners[3].y == corners[2].y)
                corners.pop_back();
            add(layer, CadEntityKind::Solid, std::move(corners), true);
        } else if (type == "CIRCLE") {
            std::vector<CadPoint> points;
            radius = std::abs(radius);
            // The loop stops one step short of the full turn, at 350 degrees, because the closed
            // outline supplies the side back to the first point.
            for (int k = 0; k < kCirclePoints; ++k) {
                double a = 2.0 * std::numbers::pi * k / kCirclePoints;
                points.push_back({x[0] + radius * std::cos(a), y[0] + radius * std::sin(a)});
            }
            add(layer, CadEntityKind::Circle, std::move(points), true);
        } else if (type == "ARC") {
            radius = std::abs(radius);
            // Arcs run counterclockwise from start to end, so the sweep must come out above 0 and
            // at most 360. From 350 to 10 fmod gives -340, which becomes 20; equal angles give 0,
            // which becomes a full turn.
            double sweep = std::fmod(endAngle - startAngle, 360.0);
            if (sweep <= 0.0)
                sweep += 360.0;
            // Rounding up keeps each step at 10 degrees or less: a sweep of 25 gives 3 steps of
            // about 8.3 degrees and 4 points. The loop includes k == steps, so the arc ends
            // exactly on its end angle.
            int steps = std::max(1, static_cast<int>(std::ceil(sweep / kArcStepDegrees)));
            std::vector<CadPoint> points;
            for (int k = 0; k <= steps; ++k) {
                double a = (startAngle + sweep * k / steps) * std::numbers::pi / 180.0;
                points.push_back({x[0] + radius * std::cos(a), y[0] + radius * std::sin(a)});
            }
            add(layer, CadEntityKind::Arc, std::move(points), false);
        }
    }

    // A POLYLINE and its VERTEX entities up to SEQEND; returns the index
    // after SEQEND's groups.
    std::size_t polyline(std::size_t start, std::size_t end)
    {
        std::string_view layer = "0";
        long long flags = 0;
        for (std::size_t j = start + 1; j < end; ++j) {
            const Group& g = groups_[j];
            if (g.code == 8)
                layer = g.value;
            else if (g.code == 70)
                flags = intValue(g);
        }
        std::vector<CadPoint> points;
        std::size_t i = end;
        while (true) {
            // Here i is always on a 0 group or past the end, since entityEnd stops nowhere else,
            // so comparing values is enough. Anything other than VERTEX or SEQEND means that the
            // polyline was never closed.
            if (i >= groups_.size() || groups_[i].value == "ENDSEC" || groups_[i].value == "EOF" ||
                (groups_[i].value != "VERTEX" && groups_[i].value != "SEQEND"))
                throw error(i < groups_.size() ? groups_[i].line : lastLine_,
                    "the POLYLINE begun on line " + groupedNumber(groups_[start].line) + " has no SEQEND");
            std::size_t vertexEnd = entityEnd(i);
            if (groups_[i].value == "SEQEND") {
                i = vertexEnd;
                break;
            }
            CadPoint p;
            long long vertexFlags = 0;
            for (std::size_t j = i + 1; j < vertexEnd; ++j) {
                const Group& g = groups_[j];
                if (g.code == 10)
                    p.x = coordinate(g, groups_[i]);
                else if (g.code == 20)
                    p.y = coordinate(g, groups_[i]);
                else if (g.code == 70)
                    vertexFlags = intValue(g);
            }
            // Spline frame points (flag 16) are not on the curve.
            if ((vertexFlags & 16) == 0)
                points.push_back(p);
            i = vertexEnd;
        }
        // Polyface and polygon meshes (flags 16, 64) are not plan outlines.
        if ((flags & (16 | 64)) == 0)
            add(layer, CadEntityKind::Polyline, std::move(points), (flags & 1) != 0);
        return i;
    }

    CadDrawing& d_;
    std::string_view text_;
    std::vector<Group> groups_;
    long long lastLine_ = 0;
};

// An index out of range gives a default-constructed point, so callers get no sign of the mistake.
CadPoint CadEntity::GetPoint(int k) const
{
    if (k < 0 || k >= GetNumPoints())
        return {};
    return points_[static_cast<std::size_t>(k)];
}

// Returns the index of the nearest vertex, or -1 if none is within range. Distances are compared
// as squares, which saves the root: with range 5, a vertex 3 and 4 away gives 25 against 25 and
// counts. The bound shrinks with each hit, and on a tie the later vertex wins.
int CadEntity::VertexWithinRange(double x, double y, double range) const
{
    int best = -1;
    double bestDistance = range * range;
    for (std::size_t k = 0; k < points_.size(); ++k) {
        double dx = points_[k].x - x, dy = points_[k].y - y;
        double d = dx * dx + dy * dy;
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(k);
        }
    }
    return best;
}

// The pointer leads into the layer's own storage, so it must not be kept beyond the layer or a
// change to its entities. An index out of range gives null.
const CadEntity* CadLayer::GetEntity(int j) const
{
    if (j < 0 || j >= GetNumEntities())
        return nullptr;
    return &entities_[static_cast<std::size_t>(j)];
}

// Does not look at the layer's visible flag; CadDrawing::Draw tests it before calling. The mode
// goes to the canvas unchanged.
void CadLayer::Draw(const CadDrawing& drawing, CadCanvas& canvas, int mode) const
{
    if (!drawing.hasWindowFunctions())
        return;
    // One buffer serves all entities, cleared for each, so its memory is reused.
    std::vector<WndPoint> pixels;
    for (const auto& entity : entities_) {
        pixels.clear();
        pixels.reserve(entity.points().size());
        for (const auto& p : entity.points())
            pixels.push_back(drawing.CadToWnd(p));
        canvas.drawPolyline(pixels, entity.GetIsClosed(), mode);
    }
}

bool CadDrawing::ReadFile(const std::string& path, const std::string& componentName)
{
    // Clearing first means that a failed read leaves an empty drawing and not the previous one. It
    // also has to come before any call of fail, since it wipes lastError_.
    ClearCadData();
    componentName_ = componentName;
    // A folder, a pipe or a device is refused, never read or waited on.
    std::string text, error;
    if (!talvane::common::ReadRegularFile(path, kMaxDrawingFileBytes, text, error)) {
        fail(path + ": the drawing file " + error + ".");
        return false;
    }
    // Catches a .dwg name whose content lacks the "AC1" mark. A file that has the mark goes on to
    // readText, which judges by content whatever the name.
    if (endsWithNoCase(path, ".dwg") && !startsWith(text, "AC1")) {
        fail(path + ": DWG files cannot be read here; export the drawing as a DXF file and open that.");
        return false;
    }
    if (!readText(text, path))
        return false;
    // Set only after readText has succeeded, because its ClearCadData would wipe the path.
    path_ = path;
    return true;
}

bool CadDrawing::readText(std::string_view text, const std::string& fileName)
{
    ClearCadData();
    if (text.empty()) {
        fail(fileName + ": the drawing file is empty.");
        return false;
    }
    // DWG files open with a version mark such as AC1015, so three digits must follow "AC1" before
    // the text is taken for one.
    if (startsWith(text, "AC1") && text.size() >= 6 &&
        std::all_of(text.begin() + 3, text.begin() + 6, [](char c) { return c >= '0' && c <= '9'; })) {
        fail(fileName + ": DWG files cannot be read here; export the drawing as a DXF file and open that.");
        return false;
    }
    if (startsWith(text, "AutoCAD Binary DXF")) {
        fail(fileName + ": this DXF file is in binary form; save the drawing as an ASCII DXF file and open that.");
        return false;
    }
    try {
        DxfReader(*this, text).read();
    } catch (const ReadError& e) {
        // The reader fills the drawing as it goes, so layers and extents may be half done when it
        // throws. The clearing must precede fail, or the message would be lost.
        ClearCadData();
        fail(fileName + ", " + e.message);
        return false;
    }
    // Has to follow the read, because the HEADER section may change unitIndex_. A positive scale
    // from before is kept.
    if (scale_ <= 0.0)
        scale_ = kCadUnitsPerFoot[unitIndex_];
    lastError_.clear();
    return true;
}

void CadDrawing::fail(std::string message) { lastError_ = std::move(message); }

// Resets what comes from a file. The scale, origin, azimuth, component name and window functions
// are left as they are and carry over to the next drawing.
void CadDrawing::ClearCadData()
{
    layers_.clear();
    path_.clear();
    lastError_.clear();
    minX_ = maxX_ = minY_ = maxY_ = 0.0;
    hasExtents_ = false;
    unitType_ = 0;
    unitIndex_ = kUnitFeet;
}

void CadDrawing::addPoint(CadPoint p)
{
    // The first point sets all four bounds. Growing from the zeros of ClearCadData would pull the
    // origin into the extents: points with x from 100 to 200 would report 0 to 200.
    if (!hasExtents_) {
        minX_ = maxX_ = p.x;
        minY_ = maxY_ = p.y;
        hasExtents_ = true;
        return;
    }
    minX_ = std::min(minX_, p.x);
    maxX_ = std::max(maxX_, p.x);
    minY_ = std::min(minY_, p.y);
    maxY_ = std::max(maxY_, p.y);
}

CadLayer* CadDrawing::GetLayer(int i)
{
    if (i < 0 || i >= GetNumLayers())
        return nullptr;
    return &layers_[static_cast<std::size_t>(i)];
}

const CadLayer* CadDrawing::GetLayer(int i) const
{
    if (i < 0 || i >= GetNumLayers())
        return nullptr;
    return &layers_[static_cast<std::size_t>(i)];
}

// Compares names exactly, upper and lower case included. The index found suits GetLayer, and -1
// means that no layer has the name.
int CadDrawing::findLayer(std::string_view name) const
{
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].GetName() == name)
            return static_cast<int>(i);
    return -1;
}

// Counts the entities of hidden layers as well.
int CadDrawing::entityCount() const
{
    int n = 0;
    for (const auto& layer : layers_)
        n += layer.GetNumEntities();
    return n;
}

// The index selects an entry of kCadUnitsPerFoot, so a value outside 0 to 3 is ignored. A positive
// scale_ is not recomputed and still takes precedence in effectiveScale.
void CadDrawing::setUnitIndex(int index)
{
    if (index >= 0 && index < 4)
        unitIndex_ = index;
}

// Falls back on the unit's factor while no positive scale is set, so that a zero scale_ never
// reaches the division in CadToBldgModel.
double CadDrawing::effectiveScale() const { return scale_ > 0.0 ? scale_ : kCadUnitsPerFoot[unitIndex_]; }

// Scales, rotates and then shifts to the origin. The azimuth turns clockwise, hence the minus
// sign: with scale 12, azimuth 90 and origin 0,0 the drawing point 12,0 becomes 1,0 and then 0,-1.
CadPoint CadDrawing::CadToBldgModel(CadPoint c) const
{
    double s = effectiveScale();
    double x = c.x / s, y = c.y / s;
    double a = -azimuth_ * std::numbers::pi / 180.0;
    return {originX_ + x * std::cos(a) - y * std::sin(a), originY_ + x * std::sin(a) + y * std::cos(a)};
}

// Undoes CadToBldgModel step by step in reverse order: origin off, rotation by the opposite angle,
// then scale. With the same settings 0,-1 turns back to 1,0 and then 12,0. Changes to one of the
// two must be mirrored in the other.
CadPoint CadDrawing::BldgModelToCad(CadPoint m) const
{
    double s = effectiveScale();
    double x = m.x - originX_, y = m.y - originY_;
    double a = azimuth_ * std::numbers::pi / 180.0;
    return {(x * std::cos(a) - y * std::sin(a)) * s, (x * std::sin(a) + y * std::cos(a)) * s};
}

namespace {
// A model coordinate as the window functions take it: a point beyond a
// float's range (a tiny scale can put one there) is drawn at the edge of it,
// and one the arithmetic lost (infinity times zero) at the origin.
float modelFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN needs its own test because clamp lets it through, and converting a double beyond float's
    // range is undefined without the clamp.
    return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, -kMax, kMax));
}
} // namespace

// Goes through the model coordinates, so scale, azimuth and origin take effect before the window
// functions. If either function is unset, a default point is returned.
WndPoint CadDrawing::CadToWnd(CadPoint c) const
{
    if (!diagXToWnd_ || !diagYToWnd_)
        return {};
    CadPoint m = CadToBldgModel(c);
    return {diagXToWnd_(modelFloat(m.x)), diagYToWnd_(modelFloat(m.y))};
}

// Takes the opposite way to CadToWnd and depends on its own pair of functions, so one direction
// can work while the other gives default points.
CadPoint CadDrawing::WndToCad(int px, int py) const
{
    if (!wndXToDiag_ || !wndYToDiag_)
        return {};
    return BldgModelToCad({wndXToDiag_(px), wndYToDiag_(py)});
}

void CadDrawing::Draw(CadCanvas& canvas) const
{
    for (const auto& layer : layers_)
        if (layer.IsVisible())
            layer.Draw(*this, canvas, 1);
}

// Stores one flag per layer by position and not by name, so the flags fit only a drawing whose
// layers come in the same order.
void CadLayerFlags::InitializeDWGLayerVisibilityFlags(const CadDrawing& drawing)
{
    flags_.clear();
    for (int i = 0; i < drawing.GetNumLayers(); ++i)
        flags_.push_back(drawing.GetLayer(i)->IsVisible() ? 1 : 0);
}

void CadLayerFlags::ApplyProjectDWGLayerVisibilityFlags(CadDrawing& drawing) const
{
    // Stops at the shorter of the two lists: layers beyond the stored flags keep their visibility,
    // and surplus flags are ignored.
    for (int i = 0; i < drawing.GetNumLayers() && i < static_cast<int>(flags_.size()); ++i)
        drawing.GetLayer(i)->SetVisibleFlag(flags_[static_cast<std::size_t>(i)] != 0);
}

} // namespace quillet
