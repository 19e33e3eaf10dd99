# Where an install puts things (GNUInstallDirs), and the relative paths between those folders that
# the binaries use at run time: `ari` finds its plug-in, modules and config from its own folder,
# and every run path is $ORIGIN-relative, so a prefix still runs after it is moved or unpacked
# anywhere (IOARI_RELOCATABLE; the Debian package, under /usr, has none).
#
#   bin/ari
#   lib/libarriraw.so.N, lib/libKelFB.so.N            (LIBDIR; lib/<multiarch> under /usr on Debian)
#   lib/io_ari/io_ari.so, lib/io_ari/ari.imageio.so  the reader and the OpenImageIO plug-in that loads
#                                                    it from its own folder (OIIO_LIBRARY_PATH)
#   lib/ari/ari_oiio.so, ari_ocio.so, ari_ffmpeg.so, ari_imagefiles.so, ari_fonts.so  ari's modules
#   share/ari/config.ocio
#   include/ArriRaw, include/ArriRawMeta, lib/cmake/ArriRaw, lib/pkgconfig/arriraw.pc
include(GNUInstallDirs)

set(IOARI_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/io_ari)
set(ARI_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/ari)
set(ARI_CONFIG_DIR ${CMAKE_INSTALL_DATADIR}/ari)
set(ARRIRAW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ArriRaw)
set(ARRIRAW_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(_dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_DATADIR CMAKE_INSTALL_INCLUDEDIR)
  if(IS_ABSOLUTE "${${_dir}}")
    message(FATAL_ERROR "${_dir} must be relative to the prefix for a relocatable install; got ${${_dir}}")
  endif()
endforeach()

# `to` relative to `from`, both relative to the prefix.
function(ioari_relative_path out from to)
  file(RELATIVE_PATH _rel "/prefix/${from}" "/prefix/${to}")
  string(REGEX REPLACE "/$" "" _rel "${_rel}")
  if(_rel STREQUAL "")
    set(_rel ".")
  endif()
  set(${out} "${_rel}" PARENT_SCOPE)
endfunction()

# From bin/: what `ari` looks for when it is not in the build tree (where everything sits in bin/).
ioari_relative_path(IOARI_PLUGIN_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${IOARI_PLUGIN_DIR})
ioari_relative_path(ARI_MODULES_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${ARI_MODULE_DIR})
ioari_relative_path(ARI_CONFIG_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${ARI_CONFIG_DIR})

# Run paths. Every binary is linked with the one it is installed with (CMAKE_BUILD_WITH_INSTALL_RPATH
# in the top CMakeLists.txt): a build-tree run path that `cmake --install` rewrites in place is
# padded with ':' to the install one's length, and the loader reads each empty entry as the
# working folder. So each holds what both trees need: $ORIGIN for the build tree, where everything
# sits in bin/, then the way from the installed folder to the shared libraries.
ioari_relative_path(_lib_from_bin ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
ioari_relative_path(_lib_from_plugins ${IOARI_PLUGIN_DIR} ${CMAKE_INSTALL_LIBDIR})
ioari_relative_path(_lib_from_modules ${ARI_MODULE_DIR} ${CMAKE_INSTALL_LIBDIR})
# A system package (prefix /usr, scripts/package.sh) has its libraries on the loader's own path
# and its prefix fixed: no run paths, and a pkg-config file that names the prefix. Such a tree is
# only for installing: its binaries do not run where they are built.
option(IOARI_RELOCATABLE "A prefix that runs wherever it is moved: \$ORIGIN run paths, pkg-config finds the prefix from its own folder" ON)
if(IOARI_RELOCATABLE)
  set(IOARI_RPATH_BIN "$ORIGIN:$ORIGIN/${_lib_from_bin}")
  set(IOARI_RPATH_PLUGINS "$ORIGIN:$ORIGIN/${_lib_from_plugins}")
  set(IOARI_RPATH_MODULES "$ORIGIN:$ORIGIN/${_lib_from_modules}")
  # Test programs and tools that are not installed: beside what they link in bin/.
  set(IOARI_RPATH_UNINSTALLED "$ORIGIN")
else()
  if(IOARI_BUILD_TESTS)
    message(FATAL_ERROR "IOARI_RELOCATABLE=OFF builds binaries without run paths, which run only once installed: "
                        "configure with IOARI_BUILD_TESTS=OFF (the deb preset)")
  endif()
  set(IOARI_RPATH_BIN "")
  set(IOARI_RPATH_PLUGINS "")
  set(IOARI_RPATH_MODULES "")
  set(IOARI_RPATH_UNINSTALLED "")
endif()
