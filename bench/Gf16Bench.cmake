# The GF(2^16) region kernel against gf-complete (see gf16_kernel_bench.cpp); the Windows
# tree builds it too, to measure the kernel under Wine.
add_executable(gf16_kernel_bench ${CMAKE_CURRENT_LIST_DIR}/gf16_kernel_bench.cpp)
target_link_libraries(gf16_kernel_bench PRIVATE parvex_gf16_kernel)
if(GF_COMPLETE_INCLUDE_DIR AND GF_COMPLETE_LIBRARY)
  target_compile_definitions(gf16_kernel_bench PRIVATE PARVEX_HAVE_GF_COMPLETE)
  target_include_directories(gf16_kernel_bench PRIVATE ${GF_COMPLETE_INCLUDE_DIR})
  target_link_libraries(gf16_kernel_bench PRIVATE ${GF_COMPLETE_LIBRARY})
endif()
