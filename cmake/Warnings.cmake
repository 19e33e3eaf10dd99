# Warnings shared by every target of the project. The CI presets (release, asan, tsan) make them
# errors with CMAKE_COMPILE_WARNING_AS_ERROR.
add_library(ioari_warnings INTERFACE)
target_compile_options(ioari_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
# GCC 12 reports -Wrestrict inside libstdc++'s own std::string concatenation once inlined at -O2
# (a known false positive, gone in GCC 13): off for GCC 12 only, where it says nothing about our code.
target_compile_options(ioari_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
