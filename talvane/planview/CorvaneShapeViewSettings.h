// The shape view's settings in the building database: the properties of the
// active DiagData (the floor's, made active when its drawing is attached).
#pragma once

#include "talvane/planview/ShapeViewSettings.h"

namespace talvane::planview {

class CorvaneShapeViewSettings : public ShapeSettingsStore
{
public:
    std::optional<float> Read(ShapeSetting setting, int element = 0) const override;
    void Write(ShapeSetting setting, float value, int element = 0, bool entered = false) override;
    bool EnteredByUser(ShapeSetting setting) const override;
    void EvaluateRules(const std::string& list) override;
    // Makes the DiagData the floor's C-DIAGRAM-DATA names the active one;
    // a floor without one leaves the active one as it is.
    void SelectFloor(int floorReference) override;
};

}
