# Helpers shared by every folder of the build.

# Adds every child folder of the current folder that has a CMakeLists.txt,
# so a new stand-in, tool or benchmark joins the build without editing here.
function(talvane_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# talvane_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [LABELS unit|e2e] [WORKING_DIRECTORY dir])
# A GoogleTest executable whose cases CTest discovers one by one.
function(talvane_add_gtest name)
  cmake_parse_arguments(T "" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" TALVANE_WALL_BESIDE ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${T_WORKING_DIRECTORY}"
    PROPERTIES LABELS "${T_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# talvane_add_qttest(NAME SOURCES a.cpp ... LIBS lib ...)
# A QtTest executable run on the offscreen platform (no display needed).
function(talvane_add_qttest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" TALVANE_WALL_BESIDE ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  # The user's settings and caches go to a folder of the build's, never to
  # the settings of the person running the tests.
  set_tests_properties(${name} PROPERTIES LABELS gui ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache")
endfunction()

# talvane_add_fuzzer(NAME SOURCES fuzz.cpp ... LIBS lib ... CORPUS dir)
# The source defines LLVMFuzzerTestOneInput. With TALVANE_FUZZ (clang) it links
# libFuzzer for real fuzzing; otherwise it links a small driver that replays
# the corpus, so every build runs the saved inputs as a regression test.
function(talvane_add_fuzzer name)
  cmake_parse_arguments(T "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz" TALVANE_WALL_BESIDE ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(TALVANE_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(T_CORPUS)
      # One pass over the saved inputs under the sanitizers (scripts/fuzz-build.sh).
      add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 "${T_CORPUS}")
      set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz)
    endif()
  else()
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp")
    if(T_CORPUS)
      add_test(NAME ${name}_corpus COMMAND ${name} "${T_CORPUS}")
      set_tests_properties(${name}_corpus PROPERTIES LABELS unit)
    endif()
  endif()
endfunction()

# talvane_add_benchmark(NAME SOURCES a.cpp ... LIBS lib ... [CHECK])
# A Google Benchmark program in build/bench. Speed is measured on purpose,
# never asserted; but with CHECK the test suite runs each of its benchmarks
# once (test NAME_runs, label bench) and fails when one crashes or reports an
# error, so a benchmark that no longer runs is caught. CHECK suits a program
# whose set-up takes a second or two, not more.
function(talvane_add_benchmark name)
  cmake_parse_arguments(T "CHECK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench" AUTOMOC OFF
    TALVANE_WALL_BESIDE ON TALVANE_WALL_SEES bench)
  target_link_libraries(${name} PRIVATE ${T_LIBS} talvane_testing benchmark::benchmark)
  if(T_CHECK)
    add_test(NAME ${name}_runs COMMAND ${name} --benchmark_min_time=0)
    set_tests_properties(${name}_runs PROPERTIES LABELS bench
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;Failed to match any benchmarks")
  endif()
endfunction()

# The program's own text files go beside it, as in an installed tree; the
# libraries' tests find them there without building the program.
# The dialog definitions are completed there with the screens written from the
# keyword tables (tools/screengen).
add_custom_target(talvane_screens_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/data/Screens" "${TALVANE_PROGRAM_DIR}/Screens"
  COMMAND $<TARGET_FILE:talvane_screengen> "${TALVANE_PROGRAM_DIR}/engine/BDLKEY.BIN"
    "${PROJECT_SOURCE_DIR}/data/Screens/BDLDialogs.txt" "${TALVANE_PROGRAM_DIR}/Screens/BDLDialogs.txt"
    "${TALVANE_PROGRAM_DIR}/Screens/BDLDefaults.txt"
  COMMENT "Copying the screen and string files into the program directory")
