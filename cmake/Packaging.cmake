# The Debian package `ari-tools`, made by CPack from the install rules of the deb preset's tree
# (scripts/package.sh): prefix /usr, so the libraries go to Debian's multiarch folder
# (IOARI_PACKAGE_LIBDIR, where GNUInstallDirs puts them under /usr), and no run paths
# (IOARI_RELOCATABLE=OFF). The files only a Debian package carries (copyright, changelog)
# and its compressed man pages are added to CPack's staging tree by cmake/DebianStaging.cmake, so
# a plain `cmake --install` stays as the install rules say.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ari-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build/package)
set(IOARI_PACKAGE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
set(CPACK_PACKAGE_CONTACT "io_ari maintainers <maintainers@users.noreply.c-seed-64dd15dd.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ARRIRAW (.ari) reader, decoder and command-line tools")
set(CPACK_PACKAGE_DESCRIPTION
    "An open reader for ARRIRAW camera files: the ari command-line tool\n"
    "(info, convert, make, settings), the reader plug-in io_ari.so, an\n"
    "OpenImageIO plug-in so that oiiotool and iinfo read .ari files, the\n"
    "decoder library libarriraw with its headers, and an OpenColorIO config\n"
    "whose colour spaces are the ones the files are tagged with.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds the binaries link, after the font `--burn-in` draws with
# (fontconfig's monospace), which no library pulls in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# libarriraw and libKelFB have SONAMEs in the library folder: a shlibs file for packages that link
# them, and the ldconfig trigger Debian asks of every package with such libraries, in place of
# the postinst and postrm that call ldconfig, which CPack writes: our postinst only says how
# OpenImageIO finds the plug-in, and DebianControlScripts.cmake takes CPack's postrm out.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
cmake_path(ABSOLUTE_PATH IOARI_PLUGIN_DIR BASE_DIRECTORY ${CPACK_PACKAGING_INSTALL_PREFIX} OUTPUT_VARIABLE IOARI_PLUGIN_FOLDER)
configure_file(${PROJECT_SOURCE_DIR}/packaging/postinst.in ${PROJECT_BINARY_DIR}/packaging/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers ${PROJECT_BINARY_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStaging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianControlScripts.cmake)
# Read by DebianStaging.cmake, which runs inside CPack with only the CPACK_* variables.
set(CPACK_IOARI_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Only the deb preset's tree makes the package: a relocatable one has run paths and lib/.
if(NOT IOARI_RELOCATABLE)
  if(NOT CMAKE_INSTALL_LIBDIR STREQUAL IOARI_PACKAGE_LIBDIR)
    message(FATAL_ERROR "the package's libraries go to ${IOARI_PACKAGE_LIBDIR}, but CMAKE_INSTALL_LIBDIR is ${CMAKE_INSTALL_LIBDIR}")
  endif()
  include(CPack)
endif()
