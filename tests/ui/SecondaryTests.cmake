# Help and About, each in its own executable.
parvex_qtest(help_tests ${CMAKE_CURRENT_LIST_DIR}/HelpTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
parvex_qtest(about_tests ${CMAKE_CURRENT_LIST_DIR}/AboutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
# The titles every window shows, after the program's own application set-up.
parvex_qtest(window_titles_tests ${CMAKE_CURRENT_LIST_DIR}/WindowTitlesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowSession.h ${CMAKE_CURRENT_LIST_DIR}/ModalDriver.h)
