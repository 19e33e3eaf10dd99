# Warnings shared by every target of the project.
add_library(ioari_warnings INTERFACE)
target_compile_options(ioari_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
