// A diagram data held in a map, for the shape view's settings: values by
// setting and element, the ones the user entered, and the rule lists run
// (with what they do set by the test).
#pragma once

#include "talvane/planview/ShapeViewSettings.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talvane::planview::testing {

class MapStore : public ShapeSettingsStore
{
public:
    std::map<std::pair<ShapeSetting, int>, float> values;
    std::set<ShapeSetting> entered;
    std::vector<std::string> lists;
    std::vector<int> floors; // the floors selected, in order
    // What a rule list does when it runs: set in the test.
    std::function<void(MapStore&, const std::string&)> rules;

    std::optional<float> Read(ShapeSetting s, int element) const override
    {
        const auto it = values.find({s, element});
        return it == values.end() ? std::nullopt : std::optional<float>(it->second);
    }
    void Write(ShapeSetting s, float value, int element = 0, bool byUser = false) override
    {
        values[{s, element}] = value;
        if (byUser)
            entered.insert(s);
    }
    bool EnteredByUser(ShapeSetting s) const override { return entered.count(s) > 0; }
    void SelectFloor(int floorReference) override { floors.push_back(floorReference); }
    void EvaluateRules(const std::string& list) override
    {
        lists.push_back(list);
        if (rules)
            rules(*this, list);
    }
};

}
