# OpenImageIO 2.4, found once for the whole tree (GLOBAL: the tools, the plug-in, the benchmarks
# and their tests all link it).
find_package(OpenImageIO 2.4 CONFIG QUIET GLOBAL)
if(OpenImageIO_FOUND)
  # Debian's package names /usr/include/opencv4 among its include folders even when OpenCV is not
  # installed; CMake refuses folders that do not exist, so keep only those that do.
  get_target_property(_oiio_includes OpenImageIO::OpenImageIO INTERFACE_INCLUDE_DIRECTORIES)
  set(_oiio_existing_includes "")
  foreach(_dir IN LISTS _oiio_includes)
    if(EXISTS "${_dir}")
      list(APPEND _oiio_existing_includes "${_dir}")
    endif()
  endforeach()
  set_target_properties(OpenImageIO::OpenImageIO PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_oiio_existing_includes}")
endif()
