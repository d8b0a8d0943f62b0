# Installs the library, its public headers under include/mxfont/, a
# pkg-config file, a CMake package giving mxfont::mxfont, and the mxfont
# command when it is built.
include(CMakePackageConfigHelpers)

install(TARGETS mxfont EXPORT mxfontTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES font/font.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mxfont/font)
install(FILES draw/draw.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mxfont/draw)

set(MXFONT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mxfont)
install(EXPORT mxfontTargets NAMESPACE mxfont:: DESTINATION ${MXFONT_CMAKE_DIR})
configure_package_config_file(cmake/mxfontConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/mxfontConfig.cmake
  INSTALL_DESTINATION ${MXFONT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/mxfontConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/mxfontConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/mxfontConfigVersion.cmake
  DESTINATION ${MXFONT_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so the installed tree
# can be moved (or installed with --prefix) and still be found.
file(RELATIVE_PATH MXFONT_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
# A static library's C++ runtime is every program's to link, C programs'
# too, with or without --static; a shared one brings its own.
if(BUILD_SHARED_LIBS)
  set(MXFONT_PC_RUNTIME "")
  set(MXFONT_PC_RUNTIME_PRIVATE " -lstdc++ -lm")
else()
  set(MXFONT_PC_RUNTIME " -lstdc++ -lm")
  set(MXFONT_PC_RUNTIME_PRIVATE "")
endif()
configure_file(cmake/mxfont.pc.in ${CMAKE_CURRENT_BINARY_DIR}/mxfont.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/mxfont.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
