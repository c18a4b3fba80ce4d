# Every Windows executable carries the one application manifest (UTF-8 active code page,
# long paths, common controls v6, per-monitor DPI). Without it the C runtime and the A
# functions use the ANSI code page, and a UTF-8 name such as café reaches the system garbled.
# Called once after every target exists, so that no executable's own CMake code needs to
# remember it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/parvex-manifest.rc.in ${PROJECT_BINARY_DIR}/parvex-manifest.rc
               @ONLY)

function(parvex_add_manifests dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/parvex-manifest.rc)
      # windres reads the manifest, which no dependency scan sees.
      set_source_files_properties(${PROJECT_BINARY_DIR}/parvex-manifest.rc TARGET_DIRECTORY ${target}
                                  PROPERTIES OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/parvex.manifest)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    parvex_add_manifests(${subdir})
  endforeach()
endfunction()
