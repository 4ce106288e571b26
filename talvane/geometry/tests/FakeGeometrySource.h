// A geometry source of hand-built records: components with a command, a
// name, children and blocks per geometry kind, and the space values the
// plan reads.
#pragma once

#include "talvane/geometry/GeometrySource.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace talvane::geometry::testing {

struct Vertex
{
    float x, y, z;
};

// A geometry block: the count, then x, y, z per vertex.
inline std::vector<int> makeBlock(const std::vector<Vertex>& vertices)
{
    std::vector<int> block(1 + 3 * vertices.size());
    block[0] = static_cast<int>(vertices.size());
    if (!vertices.empty()) // an empty list may hold no buffer at all
        std::memcpy(block.data() + 1, vertices.data(), 3 * vertices.size() * sizeof(float));
    return block;
}

struct FakeComponent
{
    int command = 0;
    std::string name;
    std::vector<int> children;
    std::optional<int> conditioning = 1;
    std::optional<long> daylighting;
    bool secondPointGiven = true;
    std::vector<float> refPoint1; // x, y, z, azimuth
    std::vector<float> refPoint2;
};

class FakeGeometrySource : public GeometrySource
{
public:
    // Adds a component; its reference is its position in the map.
    int add(int command, const std::string& name, int parent = 0)
    {
        const int ref = next++;
        FakeComponent c;
        c.command = command;
        c.name = name;
        components[ref] = c;
        if (parent)
            components[parent].children.push_back(ref);
        return ref;
    }
    // Lists the component in a geometry kind with a block (an empty
    // vertex list lists it without one).
    void setBlock(int kind, int ref, const std::vector<Vertex>& vertices, int slot = 0)
    {
        lists[kind].push_back({ref, slot});
        if (!vertices.empty())
            blocks[{kind, ref, slot}] = makeBlock(vertices);
    }

    std::vector<std::pair<int, int>> RefsAndOffsets(int kind) const override
    {
        const auto it = lists.find(kind);
        return it == lists.end() ? std::vector<std::pair<int, int>>{} : it->second;
    }
    const int* Block(int kind, int reference, int slot) const override
    {
        const auto it = blocks.find({kind, reference, slot});
        return it == blocks.end() ? nullptr : it->second.data();
    }
    std::string Name(int, int reference) const override { return component(reference).name; }
    std::vector<int> Children(int, int reference) const override { return component(reference).children; }
    int CommandOf(int reference) const override { return component(reference).command; }
    std::optional<int> Conditioning(int reference) const override { return component(reference).conditioning; }
    int ReferencePointBlocks(int reference, const float*& first, const float*& second) const override
    {
        const FakeComponent& c = component(reference);
        first = c.refPoint1.empty() ? nullptr : c.refPoint1.data();
        second = c.refPoint2.empty() ? nullptr : c.refPoint2.data();
        return (first ? 1 : 0) + (second ? 1 : 0);
    }
    std::optional<long> Daylighting(int reference) const override { return component(reference).daylighting; }
    bool SecondReferencePointGiven(int reference) const override { return component(reference).secondPointGiven; }
    int PropertiesDialog(int command, int& tab) const override
    {
        const auto it = dialogs.find(command);
        tab = it == dialogs.end() ? -1 : it->second.second;
        return it == dialogs.end() ? 0 : it->second.first;
    }
    unsigned HelpID(int command) const override
    {
        const auto it = helpIDs.find(command);
        return it == helpIDs.end() ? 0 : it->second;
    }
    int Background() const override { return background; }

    const FakeComponent& component(int reference) const
    {
        static const FakeComponent none;
        const auto it = components.find(reference);
        return it == components.end() ? none : it->second;
    }

    std::map<int, FakeComponent> components;
    std::map<int, std::vector<std::pair<int, int>>> lists;
    std::map<std::tuple<int, int, int>, std::vector<int>> blocks;
    std::map<int, std::pair<int, int>> dialogs; // command -> (dialog ID, tab)
    std::map<int, unsigned> helpIDs;
    int background = 0;
    int next = 1;
};

}
