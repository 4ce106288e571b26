// Colour schemes and light sets held in memory, with a data status per
// value, and a BDL model of named components for the by-component schemes.
#pragma once

#include "talvane/view3d/ColorSchemes.h"

#include <map>
#include <tuple>

namespace talvane::view3d::testing {

// Backs the colour and component-name interfaces with plain maps and vectors, so that tests can
// drive colour and light code without a project. A scheme or light set is addressed by its
// position in the vector, and what a setter stores is what the getters give back. A colour or
// intensity is stored together with its status, which lets a test tell a default from a user's
// change. A key missing from a map gives nullopt, 0 or an empty list; the position itself is not
// checked and must be in range.
struct FakeScheme
{
    int type = 0, option = 0;
    int rows = 0;
    std::map<int, std::string> labels;
    // Sparse: a pair that was never written has no entry, which Value reports as nullopt and
    // Status as 0.
    std::map<std::pair<int, int>, std::pair<double, int>> values; // (channel, row) -> (value, status)
};

struct FakeLightSet
{
    int type = 0;
    // The braces zero the pairs, so a light nobody has set reads as 0 percent with status 0, not
    // as a missing value the way an unset colour does.
    std::array<std::pair<int, int>, kLightCount> values{}; // (percent, status)
};

// The two vectors are public so that a test can also fill or inspect them directly. Everything is
// held by value, so a copy of the database shares nothing with its source.
class FakeColorDatabase : public ColorDatabase
{
public:
    std::vector<FakeScheme> schemes;
    std::vector<FakeLightSet> lights;

    // The four schemes and three light sets every project holds.
    static FakeColorDatabase Standard()
    {
        FakeColorDatabase db;
        // Naming std::pair once fixes the element type for the bare braces after it. Position
        // matters, since tests address schemes by it: index 0 is type 0 with option 0, index 2 is
        // type 1 with option 10.
        for (auto [t, o] : {std::pair{0, 0}, {0, 1}, {1, 10}, {1, 11}}) {
            FakeScheme s;
            s.type = t;
            s.option = o;
            db.schemes.push_back(s);
        }
        for (int t = 0; t < 3; ++t) {
            FakeLightSet l;
            l.type = t;
            db.lights.push_back(l);
        }
        return db;
    }

    int FacetColorCount() const override { return static_cast<int>(schemes.size()); }
    std::optional<int> FacetType(int i) const override { return schemes[i].type; }
    std::optional<int> ColorOption(int i) const override { return schemes[i].option; }
    std::string FacetTypeText(int i) const override { return schemes[i].type == 0 ? "Walls" : "Windows"; }
    std::string ColorOptionText(int i) const override { return "Option " + std::to_string(schemes[i].option); }
    int NumGridRows(int i) const override { return schemes[i].rows; }
    // Changes the count alone: labels and values of rows beyond the new count stay stored.
    void SetNumGridRows(int i, int rows) override { schemes[i].rows = rows; }
    std::optional<std::string> RowLabel(int i, int row) const override
    {
        // find, because operator[] would insert an empty label and does not compile on a const
        // map.
        const auto it = schemes[i].labels.find(row);
        return it == schemes[i].labels.end() ? std::nullopt : std::optional(it->second);
    }
    void SetRowLabel(int i, int row, const std::string& label) override { schemes[i].labels[row] = label; }
    std::optional<double> Value(int i, ColorChannel c, int row) const override
    {
        const auto it = schemes[i].values.find({static_cast<int>(c), row});
        return it == schemes[i].values.end() ? std::nullopt : std::optional(it->second.first);
    }
    int Status(int i, ColorChannel c, int row) const override
    {
        const auto it = schemes[i].values.find({static_cast<int>(c), row});
        // A status never written looks the same as a stored 0; only Value tells the two apart.
        return it == schemes[i].values.end() ? 0 : it->second.second;
    }
    bool SetValue(int i, ColorChannel c, int row, double value, int status) override
    {
        // Replaces value and status together, so a new colour cannot keep the status of the old
        // one.
        schemes[i].values[{static_cast<int>(c), row}] = {value, status};
        return true;
    }
    int LightSetCount() const override { return static_cast<int>(lights.size()); }
    std::optional<int> LightType(int j) const override { return lights[j].type; }
    std::string LightTypeText(int j) const override { return "Light Set " + std::to_string(lights[j].type); }
    std::optional<int> Intensity(int j, int l) const override { return lights[j].values[l].first; }
    int IntensityStatus(int j, int l) const override { return lights[j].values[l].second; }
    bool SetIntensity(int j, int l, int percent, int status) override
    {
        lights[j].values[l] = {percent, status};
        return true;
    }
};

// A test fills just the maps it needs, and nothing checks that they agree: a component has to be
// entered in each map whose answer matters. Left empty, it describes a model without named
// components.
class FakeComponentNames : public ComponentNames
{
public:
    std::map<int, std::vector<std::string>> byCommand;
    // Keyed by (command, reference), so the same reference under another command finds nothing.
    std::map<std::pair<int, int>, std::string> assigned;
    std::map<int, int> parents, commands;

    std::vector<std::string> ComponentsOf(int command) const override
    {
        const auto it = byCommand.find(command);
        return it == byCommand.end() ? std::vector<std::string>{} : it->second;
    }
    std::optional<std::string> AssignedName(int command, int reference) const override
    {
        const auto it = assigned.find({command, reference});
        return it == assigned.end() ? std::nullopt : std::optional(it->second);
    }
    int ParentOf(int reference) const override
    {
        const auto it = parents.find(reference);
        return it == parents.end() ? 0 : it->second;
    }
    int CommandOf(int reference) const override
    {
        const auto it = commands.find(reference);
        return it == commands.end() ? 0 : it->second;
    }
};

}
