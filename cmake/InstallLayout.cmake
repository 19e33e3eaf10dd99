# Where an install puts things (GNUInstallDirs), and the relative paths between those folders that
# the binaries use at run time: `ari` finds its plug-in, modules and config from its own folder,
# and every RPATH is $ORIGIN-relative, so a prefix still runs after it is moved or unpacked anywhere.
#
#   bin/ari
#   lib/libarriraw.so.N, lib/libKelFB.so.N            (LIBDIR; lib/<multiarch> under /usr on Debian)
#   lib/io_ari/io_ari.so, lib/io_ari/ari.imageio.so  the reader and the OpenImageIO plug-in that loads
#                                                    it from its own folder (OIIO_LIBRARY_PATH)
#   lib/ari/ari_imagewriter.so, ari_ocioview.so      ari's modules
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

# RPATHs: from bin/ and from the plug-in and module folders to the shared libraries.
ioari_relative_path(_lib_from_bin ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
ioari_relative_path(_lib_from_plugins ${IOARI_PLUGIN_DIR} ${CMAKE_INSTALL_LIBDIR})
ioari_relative_path(_lib_from_modules ${ARI_MODULE_DIR} ${CMAKE_INSTALL_LIBDIR})
# A system package (prefix /usr) has its libraries on the loader's path and may turn these off.
option(IOARI_INSTALL_RPATH "Give installed binaries \$ORIGIN-relative run paths (a relocatable prefix)" ON)
if(IOARI_INSTALL_RPATH)
  set(IOARI_RPATH_BIN "$ORIGIN/${_lib_from_bin}")
  set(IOARI_RPATH_PLUGINS "$ORIGIN/${_lib_from_plugins}")
  set(IOARI_RPATH_MODULES "$ORIGIN/${_lib_from_modules}")
else()
  set(IOARI_RPATH_BIN "")
  set(IOARI_RPATH_PLUGINS "")
  set(IOARI_RPATH_MODULES "")
endif()
