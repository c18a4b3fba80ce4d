# What `cmake --install` puts where: the programs in bin, the man pages, and with the window
# its desktop entry, icons and metainfo. Included once every program's target exists.

set(PARVEX_PROGRAMS parvex-slice)
set(PARVEX_MAN_PAGES parvex-slice)
# The join tool and the window are built only where they exist in this tree.
foreach(program parvex parvex-join)
  if(TARGET ${program})
    list(APPEND PARVEX_PROGRAMS ${program})
  endif()
endforeach()
if(TARGET parvex-join)
  list(APPEND PARVEX_MAN_PAGES parvex-join)
endif()

install(TARGETS ${PARVEX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

add_subdirectory(data)
