# Help, About and the join window; none needs the main window.
target_sources(parvex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.h
  ${CMAKE_CURRENT_LIST_DIR}/Help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Help.h
  ${CMAKE_CURRENT_LIST_DIR}/JoinWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/JoinWindowRun.cpp
)
