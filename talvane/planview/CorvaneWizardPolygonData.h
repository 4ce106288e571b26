// The wizard's footprint and custom zones in the building database: the
// active ShellWiz's NumFloorVertices, FloorVertX and FloorVertY, and its
// CustomZone children's NumVerts, X and Y.
#pragma once

#include "talvane/planview/PolygonStore.h"

namespace talvane::planview {

class CorvaneWizardPolygonData : public WizardPolygonData
{
public:
    // Looks the components and properties up by name; Valid() is false when
    // the database lacks any of them.
    CorvaneWizardPolygonData();
    bool Valid() const { return valid_; }

    bool ReadFootprintCount(int& n) const override;
    bool ReadFootprintVertex(int i, float& x, float& y) const override;
    bool WriteFootprintCount(int n, int status) override;
    bool WriteFootprintVertex(int i, float x, float y, int status) override;
    bool AfterFootprintSave() override;
    int ZoneCount() const override;
    bool ActivateZone(int zone) override;
    bool ReadZoneCount(int& n) const override;
    bool ReadZoneVertex(int i, float& x, float& y) const override;
    bool WriteZoneCount(int n, int status) override;
    bool WriteZoneVertex(int i, float x, float y, int status) override;
    bool DefaultZoneVertex(int i) override;
    bool ResetZoningCurrent() override;
    bool HasShell() const override;
    bool CanCreateZone() const override;
    bool CreateZone() override;
    bool DeleteZone(int zone) override;

private:
    int shellIndex() const;
    int zoneIndex() const;

    bool valid_ = false;
    int shell_ = 0, zone_ = 0;
    long numFloorVertices_ = 0, floorVertX_ = 0, floorVertY_ = 0, zoningCurrent_ = 0, bldgCoordReset_ = 0;
    long numVerts_ = 0, zoneX_ = 0, zoneY_ = 0;
};

}
