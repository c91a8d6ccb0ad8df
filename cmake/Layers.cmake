# The native library in layers. clinic_layers(LAYER name folder... LAYER name folder... ...) lists
# the layers from the bottom up; each may use only itself and the layers listed before it.
#
# Every layer is one object library over its folders: each source below them joins it, except
# where a deeper folder is named by another layer (the deepest named folder owns a file). The
# object libraries link downwards only and are assembled into libclinic.so. A layer whose folders
# hold no source yet is an interface library, so the chain stays whole.
#
# Linking alone cannot stop an include that runs upwards (every layer sees the tree's root), so a
# build step, check_layers, reads every #include of the layers' files, resolves it as the compiler
# does (beside the including file, then from the root) and fails the build when it lands in a
# higher layer or outside the layers. Every layer is built after that step.

set(CLINIC_LAYER_EXTENSIONS cpp cc c h hpp inl)

function(clinic_layers)
  set(names "")
  set(current "")
  foreach(arg ${ARGN})
    if(arg STREQUAL "LAYER")
      set(expect_name TRUE)
    elseif(expect_name)
      list(APPEND names ${arg})
      set(current ${arg})
      set(folders_${current} "")
      set(expect_name FALSE)
    else()
      list(APPEND folders_${current} ${arg})
    endif()
  endforeach()

  # One line per layer for the check step: "name|folder;folder".
  set(layer_lines "")
  foreach(name ${names})
    string(REPLACE ";" "," joined "${folders_${name}}")
    list(APPEND layer_lines "${name}|${joined}")
  endforeach()
  set(layer_file ${CMAKE_BINARY_DIR}/clinic_layers.txt)
  string(REPLACE ";" "\n" layer_text "${layer_lines}")
  file(WRITE ${layer_file}.new "${layer_text}\n")
  file(COPY_FILE ${layer_file}.new ${layer_file} ONLY_IF_DIFFERENT)

  # Every file of every layer.
  set(all_files "")
  foreach(name ${names})
    clinic_layer_files(files_${name} ${name} "${names}" ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS)
    list(APPEND all_files ${files_${name}})
  endforeach()

  set(stamp ${CMAKE_BINARY_DIR}/check_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYER_FILE=${layer_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${all_files} ${layer_file} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that no include runs up the layers"
    VERBATIM)
  add_custom_target(check_layers DEPENDS ${stamp})

  set(below clinic_deps)
  set(objects "")
  foreach(name ${names})
    set(sources ${files_${name}})
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|c)$")
    set(target clinic_layer_${name})
    if(sources)
      add_library(${target} OBJECT ${sources})
      target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
      target_link_libraries(${target} PUBLIC ${below})
      add_dependencies(${target} check_layers)
      list(APPEND objects $<TARGET_OBJECTS:${target}>)
    else()
      add_library(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE ${below})
    endif()
    set(below ${target})
  endforeach()
  set(CLINIC_LAYER_OBJECTS ${objects} PARENT_SCOPE)
endfunction()

# The files a layer owns (absolute paths, under root): those below its folders that no deeper
# folder of another layer claims. Extra arguments go to file(GLOB_RECURSE).
function(clinic_layer_files out name names root)
  set(files "")
  foreach(folder ${folders_${name}})
    set(globs "")
    foreach(ext ${CLINIC_LAYER_EXTENSIONS})
      list(APPEND globs ${root}/${folder}/*.${ext})
    endforeach()
    file(GLOB_RECURSE found ${ARGN} ${globs})
    foreach(file ${found})
      file(RELATIVE_PATH rel ${root} ${file})
      clinic_layer_owner(owner "${rel}" "${names}")
      if(owner STREQUAL name)
        list(APPEND files ${file})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The layer that owns a file (a path from the root): the one naming the deepest folder above it.
function(clinic_layer_owner out rel names)
  set(best "")
  set(best_length -1)
  foreach(name ${names})
    foreach(folder ${folders_${name}})
      string(LENGTH "${folder}" length)
      string(SUBSTRING "${rel}" 0 ${length} head)
      string(SUBSTRING "${rel}/" ${length} 1 next)
      if(head STREQUAL folder AND next STREQUAL "/" AND length GREATER best_length)
        set(best ${name})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()
