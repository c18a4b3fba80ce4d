# Help, About and the join window; none needs the main window.
target_sources(parvex_winui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AboutWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/JoinForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinForm.h
  ${CMAKE_CURRENT_LIST_DIR}/JoinFormRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Secondary.h
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryCommon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SecondaryCommon.h
)
