# cmake -DFIXTURE=<dir> -DDIR=<build dir> -DCASE=<case> -DGENERATOR=<g> -P ConfigureWall.cmake
# Configures the wall's fixture afresh in DIR and prints what the configuration said.
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${FIXTURE}" -B "${DIR}" -G "${GENERATOR}" "-DCASE=${CASE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
message("${out}")
message("configure result: ${result}")
