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
