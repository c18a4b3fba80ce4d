# Help, About and the join window, driven in-process under Wine's null display driver.
add_executable(winui_secondary_tests
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryAboutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryDriver.h
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryHelpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryJoinTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwnDesktop.cpp
)
target_link_libraries(winui_secondary_tests PRIVATE parvex_winui GTest::gtest GTest::gtest_main)
target_include_directories(winui_secondary_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
gtest_discover_tests(winui_secondary_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winui)
