// The plan view in the program: the plan tab of the Building Shell module
// and the drawings under the floors, kept in the project's building database
// and read on demand.
#pragma once

#include "talvane/planview/View2DGeometry.h"

class CQV2Doc;

namespace talvane::planview {

// Registers the plan tab and ties the document's drawings to the project:
// a change of project (its path is set before its file is read) marks them
// for reading; they are read when a floor first asks for its drawing or the
// project is saved, and only when the project's path or its drawing
// components changed. Saving stores each drawing's location relative to the
// project file.
void InstallPlanView(CQV2Doc* document, GeometrySourceFactory sources, std::function<bool()> modelReady);

}
