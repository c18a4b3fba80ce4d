# Every Windows executable carries the one application manifest (UTF-8 active code page,
# long paths, common controls v6, per-monitor DPI), the program icon and a version resource.
# Without the manifest the C runtime and the A functions use the ANSI code page, and a UTF-8
# name such as café reaches the system garbled.
# Called once after every target exists, so that no executable's own CMake code needs to
# remember it.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsIcon.cmake)
# Windows versions have four numbers; a shorter project version is padded with zeros.
set(PARVEX_WIN_VERSION4 "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND PARVEX_WIN_VERSION4 ${number})
endforeach()
list(JOIN PARVEX_WIN_VERSION4 "," PARVEX_RC_VERSION)
list(JOIN PARVEX_WIN_VERSION4 "." PARVEX_WIN_VERSION4)

# The description Explorer shows for each program; tests and tools not named get the last.
set(_parvex_rc_descriptions
    "parvex=Parvex"
    "parvex-slice=Parvex slicer for the command line"
    "parvex-join=Parvex joiner for the command line")

function(parvex_add_manifests dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(PARVEX_RC_NAME ${target})
      set(PARVEX_RC_DESCRIPTION "Parvex test program")
      foreach(entry IN LISTS _parvex_rc_descriptions)
        if(entry MATCHES "^${target}=(.*)$")
          set(PARVEX_RC_DESCRIPTION "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      set(rc ${PROJECT_BINARY_DIR}/resources/${target}.rc)
      configure_file(${PROJECT_SOURCE_DIR}/cmake/parvex-manifest.rc.in ${rc} @ONLY)
      target_sources(${target} PRIVATE ${rc})
      # windres reads the manifest and the icon, which no dependency scan sees; the icon is
      # drawn at build time, so its target comes first.
      set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                                  "${PROJECT_SOURCE_DIR}/cmake/parvex.manifest;${PARVEX_WIN_ICON}")
      add_dependencies(${target} parvex_win_icon)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    parvex_add_manifests(${subdir})
  endforeach()
endfunction()
