# Run by CPack (CPACK_POST_BUILD_SCRIPTS) on the .deb it made: takes out the postrm CPack writes
# for a package with libraries in /usr/lib, which only calls ldconfig. The ldconfig trigger
# (packaging/triggers) does that, and a package with a postrm is left in the config-files state
# ("rc") by `apt-get remove`. Our own postinst (packaging/postinst.in) already keeps CPack from
# writing one.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${deb} failed")
  endif()
  file(REMOVE ${tree}/DEBIAN/postrm)
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${tree})
  if(failed)
    message(FATAL_ERROR "dpkg-deb --build ${deb} failed")
  endif()
endforeach()
