# The Windows installer (NSIS) and the portable zip, built with the programs:
#   build-win/Parvex-VERSION-setup.exe, build-win/Parvex-VERSION-portable.zip
# The one list of what both ship: every program of the three that this tree builds. The
# window's Start-menu shortcut is made only when parvex.exe is among them.
set(PARVEX_WIN_PACKAGED "")
foreach(program parvex parvex-slice parvex-join)
  if(TARGET ${program})
    list(APPEND PARVEX_WIN_PACKAGED ${program})
  endif()
endforeach()
# A tree without the programs can still build and test the installer around other targets.
set(PARVEX_WIN_PACKAGE_OVERRIDE "" CACHE STRING "Executable targets to package instead")
if(PARVEX_WIN_PACKAGE_OVERRIDE)
  set(PARVEX_WIN_PACKAGED ${PARVEX_WIN_PACKAGE_OVERRIDE})
endif()
if(NOT PARVEX_WIN_PACKAGED)
  message(STATUS "No Windows program in this tree: no installer and no portable zip")
  return()
endif()
find_program(MAKENSIS makensis REQUIRED)
find_program(ZIP zip REQUIRED)

# The licence page shows Help's licence text: data/copyright from its title on, each
# paragraph on one line (the page wraps it) and CR LF line ends, as a Windows edit box wants.
file(READ ${PROJECT_SOURCE_DIR}/data/copyright licence)
string(FIND "${licence}" "Parvex License" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(REGEX REPLACE "([^\n])\n([^\n])" "\\1 \\2" licence "${licence}")
string(REPLACE "\n" "\r\n" licence "${licence}")
set(licenceFile ${PROJECT_BINARY_DIR}/installer/License.txt)
file(WRITE ${licenceFile} "${licence}")

set(files "")
set(installLines "")
set(removeLines "")
foreach(program IN LISTS PARVEX_WIN_PACKAGED)
  list(APPEND files $<TARGET_FILE:${program}>)
  string(APPEND installLines "  File \"$<TARGET_FILE:${program}>\"\n")
  string(APPEND removeLines "  Delete \"$INSTDIR\\$<TARGET_FILE_NAME:${program}>\"\n")
endforeach()
list(GET PARVEX_WIN_PACKAGED 0 iconProgram)
set(defines "")
if(TARGET parvex AND parvex IN_LIST PARVEX_WIN_PACKAGED)
  string(APPEND defines "!define WINDOW_PROGRAM\n")
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/installer/programs.nsh CONTENT
"; Made by CMake from the one list of packaged programs.
${defines}!define ICON_PROGRAM \"$<TARGET_FILE_NAME:${iconProgram}>\"
!macro InstallPrograms
${installLines}!macroend
!macro RemovePrograms
${removeLines}!macroend
")

set(PARVEX_WIN_SETUP ${PROJECT_BINARY_DIR}/Parvex-${PROJECT_VERSION}-setup.exe)
set(PARVEX_WIN_PORTABLE ${PROJECT_BINARY_DIR}/Parvex-${PROJECT_VERSION}-portable.zip)
add_custom_command(
  OUTPUT ${PARVEX_WIN_SETUP}
  COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${PROJECT_VERSION} -DVERSION4=${PARVEX_WIN_VERSION4}
          -DOUTFILE=${PARVEX_WIN_SETUP} -DLICENSE=${licenceFile} -DICON=${PARVEX_WIN_ICON}
          -DPROGRAMS=${PROJECT_BINARY_DIR}/installer/programs.nsh
          ${PROJECT_SOURCE_DIR}/data/windows/parvex.nsi
  DEPENDS ${PROJECT_SOURCE_DIR}/data/windows/parvex.nsi ${licenceFile} ${PARVEX_WIN_ICON}
          ${PROJECT_BINARY_DIR}/installer/programs.nsh ${files}
  VERBATIM)
# -j: the programs at the archive's top, no folders; -X: no owner or permission extras.
add_custom_command(
  OUTPUT ${PARVEX_WIN_PORTABLE}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PARVEX_WIN_PORTABLE}
  COMMAND ${ZIP} -q -j -X ${PARVEX_WIN_PORTABLE} ${files}
  DEPENDS ${files}
  VERBATIM)
add_custom_target(parvex_win_package ALL DEPENDS ${PARVEX_WIN_SETUP} ${PARVEX_WIN_PORTABLE})
add_dependencies(parvex_win_package parvex_win_icon ${PARVEX_WIN_PACKAGED})

# Install, run, uninstall under Wine. Any packaged program answers --version; the check
# passes only when the installed copy starts and ends well.
set(runProgram ${iconProgram})
if(parvex-slice IN_LIST PARVEX_WIN_PACKAGED)
  set(runProgram parvex-slice)
endif()
add_test(NAME installer
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-installer.sh ${PARVEX_WIN_SETUP}
                 $<TARGET_FILE_NAME:${runProgram}> ${PARVEX_WIN_PACKAGED})
set_tests_properties(installer PROPERTIES LABELS installer TIMEOUT 300 RUN_SERIAL ON)
