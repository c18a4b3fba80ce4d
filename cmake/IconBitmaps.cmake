# Draws the one SVG icon as square PNGs at build time, so that the bitmaps never drift from
# it: OUTDIR/NxN/NAME.png for each size given after OUT, their paths listed in OUT.
function(parvex_icon_bitmaps svg outdir out)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  get_filename_component(name ${svg} NAME_WLE)
  set(pngs "")
  foreach(size IN LISTS ARGN)
    set(png ${outdir}/${size}x${size}/${name}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg}
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()
