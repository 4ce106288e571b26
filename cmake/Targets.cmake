include_guard(GLOBAL)

# talvane_all_targets(<dir> <out>): every target declared in a folder and the
# folders below it, folder by folder (the layers' wall and the build-speed
# settings walk them once every folder has joined the build).
function(talvane_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    talvane_all_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
