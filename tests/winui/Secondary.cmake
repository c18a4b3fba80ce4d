# Help, About and the join window under Wine's display driver that draws nowhere, in a
# prefix of its own (cmake/wine-run.sh) so that the other Windows tests keep theirs as it is.
add_executable(winui_secondary_tests
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryAboutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryDriver.h
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryHelpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryJoinTest.cpp
)
target_link_libraries(winui_secondary_tests PRIVATE parvex_winui GTest::gtest GTest::gtest_main)
target_include_directories(winui_secondary_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
gtest_discover_tests(winui_secondary_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winui
  ENVIRONMENT PARVEX_WINE_GRAPHICS=null)
