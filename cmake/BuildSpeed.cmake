# Build speed, set from here for every target the folders declare: this file
# is included at the end of the top-level CMakeLists.txt, walks the targets and
# sets their properties, so no folder's CMakeLists.txt says anything about it.

# Every target the build declares.
include("${CMAKE_CURRENT_LIST_DIR}/Targets.cmake")
talvane_all_targets("${PROJECT_SOURCE_DIR}" _talvane_targets)

# The sanitizer build compiles at -O1, as the sanitizers' own guidance
# suggests: every check stays, and GCC spends a quarter to a third less time on
# each file than at -O2, where an instrumented file costs two to three times a
# plain one. A
# target's own options come after the build type's flags, so -O1 wins.
option(TALVANE_SANITIZE_O1 "Compile the sanitizer build at -O1" ON)
if(TALVANE_SANITIZE AND TALVANE_SANITIZE_O1)
  foreach(target ${_talvane_targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE -O1)
    endif()
  endforeach()
endif()

# Precompiled headers for the code that reads the heavy outside headers
# (GoogleTest and Qt Widgets); off by default: on a loaded 8-core machine they
# saved about 6% of the compile time of a GoogleTest file and about a third of
# a Qt one, some 5% of the whole build, for three shared headers of 115 to
# 165 MB each, and they have been tried on samples of files, not yet on a
# whole build.
#
# A precompiled header is built once for each kind of target and shared by all
# of that kind (a copy per target would not fit on CI's disk). The compiler
# uses it only where the flags agree with those it was built with;
# -Winvalid-pch names any file where they do not, which then simply compiles
# without it.
#
# Only the files that include those headers themselves get it: Qt's keyword
# macros (signals, slots, emit) must not reach plain C++ files that use the
# words as names, and a file that includes neither would only pay for loading.
option(TALVANE_PCH "Precompile the GoogleTest and Qt headers for the files that include them" OFF)
if(NOT TALVANE_PCH OR TALVANE_SANITIZE)
  return()
endif()

set(_talvane_pch_std <string> <vector> <map> <memory> <functional> <algorithm> <sstream>)
set(_talvane_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(_talvane_pch_qt <QApplication> <QWidget> <QPainter> <QPushButton> <QLabel> <QComboBox> <QLineEdit>
    <QVBoxLayout> <QHBoxLayout> <QMenu> <QTimer> <QImage> <QMouseEvent> <QKeyEvent>)

# The targets whose usage requirements (include paths, definitions, options)
# reach TARGET's compilation: its own link libraries, then their interface
# link libraries, transitively (link-only entries carry no usage requirements).
function(_talvane_usage_closure target out)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(seen "")
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<" OR NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(more "${item}" INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header-only host of one shared precompiled header.
function(_talvane_pch_host name type)
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(WRITE "${source}.in" "// Hosts a precompiled header other targets share.\n")
  configure_file("${source}.in" "${source}" COPYONLY)
  if(type STREQUAL EXECUTABLE)
    add_executable(${name} EXCLUDE_FROM_ALL "${source}")
    target_sources(${name} PRIVATE "${CMAKE_BINARY_DIR}/pch/main.cpp")
  else()
    add_library(${name} STATIC EXCLUDE_FROM_ALL "${source}")
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
endfunction()

file(WRITE "${CMAKE_BINARY_DIR}/pch/main.cpp.in" "int main() { return 0; }\n")
configure_file("${CMAKE_BINARY_DIR}/pch/main.cpp.in" "${CMAKE_BINARY_DIR}/pch/main.cpp" COPYONLY)

get_property(_talvane_common_options DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY COMPILE_OPTIONS)
set(_talvane_pch_hosts "")
foreach(target ${_talvane_targets})
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    continue()
  endif()
  # Flags the shared headers were not built with: leave such targets alone.
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(visibility OR NOT "${options}" STREQUAL "${_talvane_common_options}")
    continue()
  endif()
  _talvane_usage_closure(${target} closure)
  set(gtest OFF)
  set(qt OFF)
  if("GTest::gtest" IN_LIST closure OR "GTest::gmock" IN_LIST closure)
    set(gtest ON)
  endif()
  if("Qt6::Widgets" IN_LIST closure)
    set(qt ON)
  endif()
  if(qt AND type STREQUAL EXECUTABLE AND gtest)
    set(host talvane_pch_qt_gtest_program)
    set(pattern "^#[ \t]*include[ \t]*<Q")
    set(libs Qt6::Widgets GTest::gtest GTest::gmock)
    set(headers ${_talvane_pch_std} ${_talvane_pch_gtest} ${_talvane_pch_qt})
  elseif(qt AND type STREQUAL EXECUTABLE)
    set(host talvane_pch_qt_program)
    set(pattern "^#[ \t]*include[ \t]*<Q")
    set(libs Qt6::Widgets)
    set(headers ${_talvane_pch_std} ${_talvane_pch_qt})
  elseif(qt)
    set(host talvane_pch_qt_library)
    set(pattern "^#[ \t]*include[ \t]*<Q")
    set(libs Qt6::Widgets)
    set(headers ${_talvane_pch_std} ${_talvane_pch_qt})
  elseif(gtest AND type STREQUAL EXECUTABLE)
    # Qt Core alone (no Widgets) still changes the flags: a host of its own.
    set(pattern "^#[ \t]*include[ \t]*<g[mt][oe][cs][kt]/")
    set(headers ${_talvane_pch_std} ${_talvane_pch_gtest})
    if("Qt6::Core" IN_LIST closure)
      set(host talvane_pch_gtest_qtcore_program)
      set(libs Qt6::Core GTest::gtest GTest::gmock)
    else()
      set(host talvane_pch_gtest_program)
      set(libs GTest::gtest GTest::gmock)
    endif()
  else()
    continue()
  endif()
  set(_talvane_pch_libs_${host} ${libs})
  set(_talvane_pch_headers_${host} ${headers})
  # The files that include the headers themselves; the others skip it.
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(users 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${source_dir}/${source}")
    endif()
    set(includes "")
    if(EXISTS "${path}")
      file(STRINGS "${path}" includes REGEX "${pattern}" LIMIT_COUNT 1)
    endif()
    if(includes)
      math(EXPR users "${users} + 1")
    else()
      set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(users EQUAL 0)
    continue()
  endif()
  # Qt's generated file of the target's meta-object code goes without: it
  # includes the target's headers in an order of its own.
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  list(APPEND _talvane_pch_users_${host} ${target})
  math(EXPR _talvane_pch_files_${host} "0${_talvane_pch_files_${host}} + ${users}")
  list(APPEND _talvane_pch_hosts ${host})
endforeach()

# A shared header pays for itself from about ten files on; below that, its
# users compile the headers themselves.
list(REMOVE_DUPLICATES _talvane_pch_hosts)
foreach(host ${_talvane_pch_hosts})
  if(_talvane_pch_files_${host} LESS 10)
    continue()
  endif()
  if(host STREQUAL talvane_pch_qt_library)
    _talvane_pch_host(${host} STATIC LIBS ${_talvane_pch_libs_${host}} HEADERS ${_talvane_pch_headers_${host}})
  else()
    _talvane_pch_host(${host} EXECUTABLE LIBS ${_talvane_pch_libs_${host}} HEADERS ${_talvane_pch_headers_${host}})
  endif()
  foreach(target ${_talvane_pch_users_${host}})
    target_precompile_headers(${target} REUSE_FROM ${host})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endforeach()
endforeach()
