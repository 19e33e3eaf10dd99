# What downstream builds find libarriraw by: find_package(ArriRaw CONFIG) and pkg-config arriraw.
# Both locate the prefix from where they are installed, so a moved prefix still works.
include(CMakePackageConfigHelpers)

install(EXPORT ArriRawTargets NAMESPACE ArriRaw:: DESTINATION ${ARRIRAW_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ArriRawConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/ArriRawConfig.cmake INSTALL_DESTINATION ${ARRIRAW_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/ArriRawConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/ArriRawConfig.cmake ${PROJECT_BINARY_DIR}/cmake/ArriRawConfigVersion.cmake
  DESTINATION ${ARRIRAW_CMAKE_DIR})

# A relocatable prefix is found from ${pcfiledir}, where pkg-config found the file; a system
# package's is named, so that its flags are clean paths (-I/usr/include, which pkg-config drops).
if(IOARI_RELOCATABLE)
  ioari_relative_path(_prefix_from_pkgconfig ${ARRIRAW_PKGCONFIG_DIR} .)
  set(ARRIRAW_PKGCONFIG_PREFIX "\${pcfiledir}/${_prefix_from_pkgconfig}")
else()
  set(ARRIRAW_PKGCONFIG_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/arriraw.pc.in ${PROJECT_BINARY_DIR}/cmake/arriraw.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/arriraw.pc DESTINATION ${ARRIRAW_PKGCONFIG_DIR})
