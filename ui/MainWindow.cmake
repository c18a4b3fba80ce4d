target_sources(parvex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Application.h
  ${CMAKE_CURRENT_LIST_DIR}/frmParvex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmParvex.h
  ${CMAKE_CURRENT_LIST_DIR}/frmParvexBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmParvexInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmParvexOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmParvexRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmParvexSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtHost.h
  ${CMAKE_CURRENT_LIST_DIR}/SelectDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectDialog.h)
