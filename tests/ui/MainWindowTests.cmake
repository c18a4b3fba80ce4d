# The main window: whole runs on real files, and its controls.
parvex_qtest(main_window_run_tests
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h)
parvex_qtest(main_window_controls_tests
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowControlsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h)
