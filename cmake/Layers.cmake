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
# talvane_layer(FOLDERS <folder>... [PROBE <library> <header>])
#   <folder> is a path below the project root; "talvane/*" stands for every
#   folder of talvane/ that no other entry names. A target belongs to the
#   layer of the longest entry that holds its folder. PROBE names a library
#   of the layer and a header of it for the probe tests of the layer's
#   boundaries (see talvane_wall_probes below).
set(TALVANE_LAYER_COUNT 0)
function(talvane_layer)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "FOLDERS;PROBE")
  math(EXPR index "${TALVANE_LAYER_COUNT}")
  foreach(folder IN LISTS ARG_FOLDERS)
    set_property(GLOBAL APPEND PROPERTY TALVANE_LAYER_FOLDERS "${folder}")
    set_property(GLOBAL PROPERTY "TALVANE_LAYER_OF_${folder}" ${index})
  endforeach()
  set_property(GLOBAL PROPERTY "TALVANE_LAYER_${index}_FOLDERS" "${ARG_FOLDERS}")
  set_property(GLOBAL PROPERTY "TALVANE_LAYER_${index}_PROBE" "${ARG_PROBE}")
  math(EXPR next "${index} + 1")
  set(TALVANE_LAYER_COUNT ${next} PARENT_SCOPE)
endfunction()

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
# The programs.
talvane_layer(FOLDERS talvane)

# Links that cross a layer upward today, each "<library> -> <library>" with
# the reason on the line above it: temporary, each to be deleted as the code
# that needs it is reworked.
set(TALVANE_LAYER_EXCEPTIONS
  # The shell and the workspace name each other (the frame holds the tree and
  # the module tabs, which call the frame back): the circle being removed.
  "talvane_tree -> talvane_shell"
  "talvane_workspace -> talvane_shell"
  # The diagrams' zone bars and panes cast their parent window and reach the frame.
  "talvane_diagrams -> talvane_shell"
  # The plan view's tab and drawings are installed in the frame and read its document.
  "talvane_planview_program -> talvane_shell"
  # The property screens read the frame's document and its shared display.
  "talvane_propscreens -> talvane_shell"
  # The component dialogs and commands reach the frame, its document and the parent combo box.
  "talvane_components -> talvane_shell"
  # The spreadsheet tabs reach the frame and its shared display.
  "talvane_sheets -> talvane_shell"
  # The 3-D view and its tab read the frame's document and its shared display.
  "talvane_view3d -> talvane_shell"
  "talvane_view3d_program -> talvane_shell"
  # The input report's tab reads the frame's document and its shared display.
  "talvane_inputreport -> talvane_shell"
)

# Folders beside the layers: their targets are checked for what they see, not
# for the layer of what they link.
set(TALVANE_BESIDE_FOLDERS tools bench)

# ---------------------------------------------------------------------------

# talvane_wall_folder(<target> <out>): the folder (relative to the project
# root) a target's sources belong to.
function(talvane_wall_folder target out)
  get_target_property(folder ${target} TALVANE_WALL_FOLDER)
  if(NOT folder)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${dir}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# talvane_wall_layer_of(<folder> <out>): the index of the layer holding a
# folder, or -1 for a folder beside the layers.
function(talvane_wall_layer_of folder out)
  set(${out} -1 PARENT_SCOPE)
  string(REPLACE "/" ";" parts "${folder}")
  foreach(part IN LISTS parts)
    if(part STREQUAL "tests" OR part STREQUAL "fuzz")
      return()
    endif()
  endforeach()
  list(GET parts 0 top)
  if(top IN_LIST TALVANE_BESIDE_FOLDERS)
    return()
  endif()
  set(path "${folder}")
  while(NOT path STREQUAL "")
    get_property(index GLOBAL PROPERTY "TALVANE_LAYER_OF_${path}")
    if(NOT "${index}" STREQUAL "")
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(parent "${path}" DIRECTORY)
    if(NOT parent STREQUAL "")
      get_property(index GLOBAL PROPERTY "TALVANE_LAYER_OF_${parent}/*")
      if(NOT "${index}" STREQUAL "")
        set(${out} ${index} PARENT_SCOPE)
        return()
      endif()
    endif()
    set(path "${parent}")
  endwhile()
endfunction()

function(talvane_wall_layer_name index out)
  get_property(folders GLOBAL PROPERTY "TALVANE_LAYER_${index}_FOLDERS")
  string(REPLACE ";" ", " folders "${folders}")
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# Every target defined below a directory.
function(talvane_wall_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    talvane_wall_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's libraries a list of link items names (generator expressions,
# link-only items and outside libraries left out).
function(talvane_wall_link_targets items out)
  set(result)
  foreach(item IN LISTS items)
    if(item MATCHES "^::@" OR item MATCHES "\\$<" OR item MATCHES "::" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND result ${item})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The libraries whose usage requirements reach a target: what it links, and
# what those pass on (their public and interface links), transitively.
function(talvane_wall_usage_closure target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(direct)
  else()
    get_target_property(direct ${target} LINK_LIBRARIES)
  endif()
  talvane_wall_link_targets("${direct}" pending)
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
    if(passed)
      talvane_wall_link_targets("${passed}" more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The folders a library shows the targets that link it: its own folder unless
# it says otherwise (TALVANE_WALL_EXPORTS, "none" for nothing).
function(talvane_wall_exports lib out)
  get_target_property(exports ${lib} TALVANE_WALL_EXPORTS)
  if(NOT exports)
    talvane_wall_folder(${lib} exports)
  elseif(exports STREQUAL "none")
    set(exports)
  endif()
  set(${out} ${exports} PARENT_SCOPE)
endfunction()

# Checks the direction of every library's links against the layers.
function(talvane_wall_check_links targets)
  set(errors)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      continue()
    endif()
    get_target_property(beside ${target} TALVANE_WALL_BESIDE)
    if(beside)
      continue()
    endif()
    talvane_wall_folder(${target} folder)
    talvane_wall_layer_of("${folder}" layer)
    if(layer LESS 0)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    talvane_wall_link_targets("${links}" links)
    foreach(lib IN LISTS links)
      talvane_wall_folder(${lib} lib_folder)
      talvane_wall_layer_of("${lib_folder}" lib_layer)
      if(lib_layer GREATER layer AND NOT "${target} -> ${lib}" IN_LIST TALVANE_LAYER_EXCEPTIONS)
        talvane_wall_layer_name(${layer} low)
        talvane_wall_layer_name(${lib_layer} high)
        list(APPEND errors "  ${target} (layer ${low}) links ${lib} (layer ${high})")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "Layer rule (cmake/Layers.cmake): a library links only its own layer and those below it. "
      "These links go upward:\n${text}\n"
      "Move what the lower library needs down, or give it an interface the higher one fills.")
  endif()
endfunction()

# Lays out a target's include root: a folder of links to exactly the folders
# it may see.
function(talvane_wall_stage target)
  set(root "${CMAKE_BINARY_DIR}/wall/${target}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  set(folders)
  get_target_property(own ${target} TALVANE_WALL_OWN)
  if(NOT own)
    talvane_wall_folder(${target} own)
  elseif(own STREQUAL "none")
    set(own)
  endif()
  list(APPEND folders ${own})
  # Helpers of tests and benchmarks in other folders (TALVANE_WALL_SEES).
  get_target_property(helpers ${target} TALVANE_WALL_SEES)
  if(helpers)
    list(APPEND folders ${helpers})
  endif()
  talvane_wall_usage_closure(${target} libs)
  foreach(lib IN LISTS libs)
    talvane_wall_exports(${lib} exports)
    list(APPEND folders ${exports})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  # A folder inside another that is linked already needs no link of its own.
  set(linked)
  foreach(folder IN LISTS folders)
    set(inside FALSE)
    foreach(outer IN LISTS linked)
      string(FIND "${folder}/" "${outer}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(inside OR NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
      continue()
    endif()
    list(APPEND linked "${folder}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE "${root}")
endfunction()

# Fails the configuration when a target's include path holds the project root
# (or talvane/, the root of the program's folders).
function(talvane_wall_check_roots targets)
  set(errors)
  foreach(target IN LISTS targets)
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(dirs ${target} ${property})
      if(NOT dirs)
        continue()
      endif()
      foreach(dir IN LISTS dirs)
        string(REGEX REPLACE "/+$" "" dir "${dir}")
        if(dir STREQUAL PROJECT_SOURCE_DIR OR dir STREQUAL "${PROJECT_SOURCE_DIR}/talvane")
          list(APPEND errors "  ${target}: ${property} holds ${dir}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "Layer rule (cmake/Layers.cmake): no target sees the project root; "
      "each sees its own folder and what it links.\n${text}")
  endif()
endfunction()

# The probe tests, one pair per boundary between two layers, from the layers'
# PROBE entries: the lower layer's library including the upper layer's header
# must fail for want of that header (the pass expression names it, so a
# failure for any other reason fails the test), and the upper layer's library
# including the header of the highest layer below it whose library it links
# must compile. Both compile with the library's own include flags.
function(talvane_wall_probe_test name lib header expect)
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -fPIC
      "-I$<JOIN:$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>,;-I>"
      "-DPROBE_HEADER=\"${header}\"" "${PROJECT_SOURCE_DIR}/cmake/LayerProbe.cpp"
    COMMAND_EXPAND_LISTS)
  set_tests_properties(${name} PROPERTIES LABELS "unit;layering")
  if(expect STREQUAL "refused")
    set_tests_properties(${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory|'${header}' file not found")
  endif()
endfunction()

function(talvane_wall_probes)
  math(EXPR last "${TALVANE_LAYER_COUNT} - 1")
  foreach(upper RANGE 1 ${last})
    math(EXPR lower "${upper} - 1")
    get_property(upper_probe GLOBAL PROPERTY "TALVANE_LAYER_${upper}_PROBE")
    get_property(lower_probe GLOBAL PROPERTY "TALVANE_LAYER_${lower}_PROBE")
    if(NOT upper_probe OR NOT lower_probe)
      continue()
    endif()
    list(GET upper_probe 0 upper_lib)
    list(GET upper_probe 1 upper_header)
    list(GET lower_probe 0 lower_lib)
    string(MAKE_C_IDENTIFIER "${lower_lib}_${upper_header}" id)
    talvane_wall_probe_test(layer_refused_${id} ${lower_lib} "${upper_header}" refused)
    # Downward: the nearest layer below whose probe library the upper one links.
    talvane_wall_usage_closure(${upper_lib} closure)
    set(below ${lower})
    while(below GREATER_EQUAL 0)
      get_property(below_probe GLOBAL PROPERTY "TALVANE_LAYER_${below}_PROBE")
      if(below_probe)
        list(GET below_probe 0 below_lib)
        list(GET below_probe 1 below_header)
        if(below_lib IN_LIST closure)
          string(MAKE_C_IDENTIFIER "${upper_lib}_${below_header}" id)
          talvane_wall_probe_test(layer_allowed_${id} ${upper_lib} "${below_header}" allowed)
          break()
        endif()
      endif()
      math(EXPR below "${below} - 1")
    endwhile()
  endforeach()
endfunction()

# talvane_wall(): run once, after every folder has joined the build.
function(talvane_wall)
  talvane_wall_targets("${PROJECT_SOURCE_DIR}" targets)
  talvane_wall_check_links("${targets}")
  talvane_wall_check_roots("${targets}")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    talvane_wall_stage(${target})
  endforeach()
  talvane_wall_probes()
endfunction()
