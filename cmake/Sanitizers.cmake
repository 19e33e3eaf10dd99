# AddressSanitizer + UndefinedBehaviorSanitizer for the whole tree. UBSan findings are fatal so
# that ctest fails on them rather than printing and going on.
if(IOARI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
