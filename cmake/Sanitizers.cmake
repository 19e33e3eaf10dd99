# Sanitizers for the whole tree, by IOARI_SANITIZE:
#   address (or ON): AddressSanitizer + UndefinedBehaviorSanitizer. UBSan findings are fatal so
#                    that ctest fails on them rather than printing and going on.
#   thread:          ThreadSanitizer (the tsan preset, for the concurrency suite).
# IOARI_SANITIZER is the one chosen, lower case ("address", "thread"), or empty for none.
string(TOLOWER "${IOARI_SANITIZE}" IOARI_SANITIZER)
if(NOT IOARI_SANITIZE)
  set(IOARI_SANITIZER "")
elseif(IOARI_SANITIZER STREQUAL "on")
  set(IOARI_SANITIZER address)
endif()

if(IOARI_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(IOARI_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -g)
  add_link_options(-fsanitize=thread)
elseif(IOARI_SANITIZER)
  message(FATAL_ERROR "IOARI_SANITIZE is OFF, address (ON), or thread; got '${IOARI_SANITIZE}'")
endif()

# For tests that run programs not built with the sanitizers (iinfo, oiiotool, Debian's python3)
# which load our instrumented plug-ins: CHILD_SANITIZER_PRELOAD names the ASan runtime for the
# child's LD_PRELOAD. Nothing outside the address build.
function(ioari_child_sanitizer_preload target)
  if(NOT IOARI_SANITIZER STREQUAL "address")
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(asan_library libclang_rt.asan-x86_64.so)
  else()
    set(asan_library libasan.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${asan_library}
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  target_compile_definitions(${target} PRIVATE CHILD_SANITIZER_PRELOAD="${asan_runtime}")
endfunction()
