# The main window: whole runs on real files, refused runs and the states around a run, the
# source and slice-name selection, and its controls.
foreach(area Run State Select Controls Options)
  string(TOLOWER ${area} lower)
  parvex_qtest(main_window_${lower}_tests
    ${CMAKE_CURRENT_LIST_DIR}/MainWindow${area}Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h)
endforeach()
# The main window's stored settings, with the Help window of the first start.
parvex_qtest(main_window_settings_tests ${CMAKE_CURRENT_LIST_DIR}/MainWindowSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
# What the main window has on top of the design, and a source from outside it.
foreach(area Desktop Drop)
  string(TOLOWER ${area} lower)
  parvex_qtest(main_window_${lower}_tests
    ${CMAKE_CURRENT_LIST_DIR}/MainWindow${area}Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
endforeach()
# The window's command line, parsed and as the program answers it.
parvex_qtest(command_line_tests ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp)
target_compile_definitions(command_line_tests PRIVATE PARVEX_PROGRAM="$<TARGET_FILE:parvex>")
add_dependencies(command_line_tests parvex)
# The join window, opened from the File menu, on slice sets the window wrote.
parvex_qtest(join_window_tests ${CMAKE_CURRENT_LIST_DIR}/JoinWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
