# The layers of the build, lowest first, declared once.
#
# A library may link and include only what lies in its own layer or below it.
# The build enforces it twice:
#   - at configure time, a library that links a library of a higher layer
#     stops the configuration with a message naming the rule and both targets;
#   - at compile time, each target is compiled against an include root of its
#     own (a folder in the build tree with links to exactly the folders it may
#     see: its own folder and the public folders of what it links), so an
#     include of anything else fails with "No such file or directory".
# The project root is on no target's include path (checked at configure time).
#
# Tests, fuzz targets, benchmarks and the build tools in tools/ sit beside the
# layers: they may link anything, and see what they link plus their own folder
# (the test helpers are common/testing/, reached through talvane_testing; a
# benchmark also sees bench/, and a target's TALVANE_WALL_SEES property names
# further folders of test helpers it uses).
#
include("${CMAKE_CURRENT_LIST_DIR}/Wall.cmake")

# talvane_layer() is described in cmake/Wall.cmake.
talvane_layer(FOLDERS common PROBE talvane_common common/TextFunctions.h)
talvane_layer(FOLDERS bdlfile PROBE talvane_bdlfile bdlfile/KeyTableFile.h)
talvane_layer(FOLDERS stdfile PROBE talvane_stdfile stdfile/StdFile.h)
talvane_layer(FOLDERS tallex PROBE tallex_core tallex/Tallex.h)
talvane_layer(FOLDERS parsek PROBE Parsek32 parsek/Parsek32.h)
# The engine and the stand-ins of outside libraries.
talvane_layer(FOLDERS platform PROBE Tamsel32 platform/tamsel32/Tamsel32.h)
talvane_layer(FOLDERS modax kitbin PROBE Modax32 modax/Modax32.h)
# The engine-family class library reads computed geometry through Modax32, and
# the viewer's libraries (the program's own command to it) need only Qt and common/.
talvane_layer(FOLDERS formbook massgen platform/andlow skimlet PROBE Formbook formbook/Formbook.h)
talvane_layer(FOLDERS talvane/services talvane/uikit PROBE talvane_services talvane/services/DataStatus.h)
# The spreadsheet control stand-in is built over the control kit's grid.
talvane_layer(FOLDERS platform/spread PROBE talvane_spread platform/spread/Spread.h)
# The features: each a plain model library and its widgets.
talvane_layer(FOLDERS talvane/* PROBE talvane_results_model talvane/results/ResultsRuns.h)
# The application, its frame and its document.
talvane_layer(FOLDERS talvane/shell PROBE talvane_shell talvane/shell/QV2Doc.h)
# The programs, and what ties the features to the application (talvane/program/).
talvane_layer(FOLDERS talvane talvane/program)

# Links that cross a layer upward, each "<library> -> <library>" with the
# reason on the line above it: none today; one added is temporary, to be
# deleted as the code that needs it is reworked.
set(TALVANE_LAYER_EXCEPTIONS)

# Folders beside the layers: their targets are checked for what they see, not
# for the layer of what they link.
set(TALVANE_BESIDE_FOLDERS tools bench)
