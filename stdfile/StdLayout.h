// Layouts of the simulation data file (.STD): the records of the LOADS,
// SYSTEMS, PLANT and ECONOMICS data and of the compiled functions, each field
// named once with its word position (1-based), its width in words and what
// its words hold (Field.h).
// One header per part of the file.
#pragma once

#include "stdfile/EconomicsLayout.h"
#include "stdfile/Field.h"
#include "stdfile/FunctionLayout.h"
#include "stdfile/LoadsLayout.h"
#include "stdfile/PlantLayout.h"
#include "stdfile/ReportLayout.h"
#include "stdfile/SystemsLayout.h"
