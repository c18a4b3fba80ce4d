# The region kernel on its own, in every tree: the Gf16 class's own table run over it, and
# the kernel's paths against the polynomial and, where it is installed, gf-complete.
include_guard(GLOBAL)
parvex_gtest(gf16_kernel_tests engine
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Gf16Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Gf16KernelTest.cpp
  LIBS parvex_gf16_kernel_field)
if(GF_COMPLETE_INCLUDE_DIR AND GF_COMPLETE_LIBRARY)
  target_compile_definitions(gf16_kernel_tests PRIVATE PARVEX_HAVE_GF_COMPLETE)
  target_include_directories(gf16_kernel_tests PRIVATE ${GF_COMPLETE_INCLUDE_DIR})
  target_link_libraries(gf16_kernel_tests PRIVATE ${GF_COMPLETE_LIBRARY})
endif()
