# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on its staging tree before the .deb is made: adds the
# files Debian wants of every package and compresses the man pages, as Debian policy asks.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${usr}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_IOARI_PACKAGING_DIR}/copyright ${doc}/copyright)
file(CHMOD ${doc}/copyright PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# gzip -n: no name or time stamp in the archive, so the package is the same from build to build.
function(gzip_into source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

gzip_into(${CPACK_IOARI_PACKAGING_DIR}/changelog ${doc}/changelog.gz)

file(GLOB_RECURSE man_pages ${usr}/share/man/*)
foreach(page IN LISTS man_pages)
  if(NOT page MATCHES "\\.gz$")
    gzip_into(${page} ${page}.gz)
    file(REMOVE ${page})
  endif()
endforeach()
