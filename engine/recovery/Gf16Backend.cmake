# GF(2^16) for the recovery files: gf-complete where Debian packages it, the region kernel
# beside it where it is not (MinGW). The kernel is built in every tree, so that its tests
# compare it with gf-complete where both are there.
include_guard(GLOBAL)

# gf-complete ships neither a CMake package nor a pkg-config file.
find_path(GF_COMPLETE_INCLUDE_DIR gf_complete.h)
find_library(GF_COMPLETE_LIBRARY gf_complete)
if(GF_COMPLETE_INCLUDE_DIR AND GF_COMPLETE_LIBRARY)
  set(_parvex_gf16_default gf-complete)
else()
  set(_parvex_gf16_default kernel)
endif()
set(PARVEX_GF16 ${_parvex_gf16_default} CACHE STRING
    "What does GF(2^16) region arithmetic: gf-complete or kernel")
set_property(CACHE PARVEX_GF16 PROPERTY STRINGS gf-complete kernel)
if(PARVEX_GF16 STREQUAL "gf-complete" AND NOT (GF_COMPLETE_INCLUDE_DIR AND GF_COMPLETE_LIBRARY))
  message(FATAL_ERROR "PARVEX_GF16 is gf-complete, but gf-complete is not installed.")
endif()

add_library(parvex_gf16_kernel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Gf16Kernel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Gf16Kernel.h)
target_include_directories(parvex_gf16_kernel PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# The Gf16 class over the kernel.
add_library(parvex_gf16_kernel_field STATIC ${CMAKE_CURRENT_LIST_DIR}/Gf16KernelField.cpp)
target_link_libraries(parvex_gf16_kernel_field PUBLIC parvex_gf16_kernel)

# Gives target the Gf16 class from the chosen backend.
function(parvex_link_gf16 target)
  if(PARVEX_GF16 STREQUAL "gf-complete")
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Gf16.cpp)
    target_include_directories(${target} PRIVATE ${GF_COMPLETE_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${GF_COMPLETE_LIBRARY})
  else()
    target_link_libraries(${target} PRIVATE parvex_gf16_kernel_field)
  endif()
endfunction()
