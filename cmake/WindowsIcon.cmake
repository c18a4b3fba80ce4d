# The program icon for Windows: one .ico holding the SVG drawn at each size Explorer, the
# taskbar and the Start menu ask for. The 256-pixel image is stored as PNG, as Windows
# expects it; the smaller ones as bitmaps, which every reader of the format takes.
find_program(ICOTOOL icotool REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/IconBitmaps.cmake)
set(PARVEX_WIN_ICON ${PROJECT_BINARY_DIR}/icons/parvex.ico)
parvex_icon_bitmaps(${PROJECT_SOURCE_DIR}/data/icons/example.morrowfen.Parvex.svg
                    ${PROJECT_BINARY_DIR}/icons _parvex_ico_pngs 16 24 32 48 64 128 256)
list(FILTER _parvex_ico_pngs EXCLUDE REGEX "/256x256/")
add_custom_command(
  OUTPUT ${PARVEX_WIN_ICON}
  COMMAND ${ICOTOOL} --create --output=${PARVEX_WIN_ICON} ${_parvex_ico_pngs}
          --raw=${PROJECT_BINARY_DIR}/icons/256x256/example.morrowfen.Parvex.png
  DEPENDS ${_parvex_ico_pngs} ${PROJECT_BINARY_DIR}/icons/256x256/example.morrowfen.Parvex.png
  VERBATIM)
add_custom_target(parvex_win_icon DEPENDS ${PARVEX_WIN_ICON})
