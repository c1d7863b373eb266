# SPDX-License-Identifier: MIT
# Installation: the headers under include/velkpp/ (and the single header
# include/velkpp.hpp with VELKPP_INSTALL_SINGLE_HEADER), a CMake package exporting
# velkpp::velkpp under share/cmake/velkpp, velkpp.pc and velkpp-nothreads.pc
# under share/pkgconfig, and the licence and change log under share/doc/velkpp.
# Only the library target is installed; velkpp_warnings stays in the build tree.
option(VELKPP_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT VELKPP_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

set(VELKPP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/velkpp)
set(VELKPP_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_DATADIR}/pkgconfig)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/velkpp/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velkpp
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

if(VELKPP_INSTALL_SINGLE_HEADER)
  install(FILES ${VELKPP_SINGLE_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS velkpp EXPORT velkppTargets)
install(EXPORT velkppTargets
  NAMESPACE velkpp::
  DESTINATION ${VELKPP_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/velkppConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velkppConfig.cmake
  INSTALL_DESTINATION ${VELKPP_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velkppConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/velkppConfig.cmake
  ${PROJECT_BINARY_DIR}/velkppConfigVersion.cmake
  DESTINATION ${VELKPP_INSTALL_CMAKEDIR})

# velkpp.pc names the prefix given when installing (cmake --install --prefix), in its
# normal form, so pkg-config prints a plain include directory. Written at install time,
# when that prefix is known; a tree moved elsewhere is found with pkg-config --define-prefix.
# velkpp.pc passes on what velkpp::velkpp does (-pthread, or -DVELKPP_NO_THREADS with that
# option); velkpp-nothreads.pc is the single-threaded variant whatever the option, for
# pkg-config users of a build with threads.
if(VELKPP_NO_THREADS)
  set(velkpp_pc_defines " -DVELKPP_NO_THREADS")
  set(velkpp_pc_libs "")
else()
  set(velkpp_pc_defines "")
  set(velkpp_pc_libs " -pthread")
endif()
set(VELKPP_PC_IN ${CMAKE_CURRENT_LIST_DIR}/velkpp.pc.in)
set(VELKPP_PC_OUT ${PROJECT_BINARY_DIR}/velkpp.pc)
set(VELKPP_PC_NOTHREADS_OUT ${PROJECT_BINARY_DIR}/velkpp-nothreads.pc)
install(CODE "
  get_filename_component(VELKPP_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  set(VELKPP_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  if(NOT IS_ABSOLUTE \"\${VELKPP_PC_INCLUDEDIR}\")
    set(VELKPP_PC_INCLUDEDIR \"\\\${prefix}/\${VELKPP_PC_INCLUDEDIR}\")
  endif()
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(VELKPP_PC_SUFFIX \"\")
  set(VELKPP_PC_NOTE \"\")
  set(VELKPP_PC_DEFINES \"${velkpp_pc_defines}\")
  set(VELKPP_PC_LIBS \"${velkpp_pc_libs}\")
  configure_file(\"${VELKPP_PC_IN}\" \"${VELKPP_PC_OUT}\" @ONLY)
  set(VELKPP_PC_SUFFIX -nothreads)
  set(VELKPP_PC_NOTE \"; single-threaded (VELKPP_NO_THREADS)\")
  set(VELKPP_PC_DEFINES \" -DVELKPP_NO_THREADS\")
  set(VELKPP_PC_LIBS \"\")
  configure_file(\"${VELKPP_PC_IN}\" \"${VELKPP_PC_NOTHREADS_OUT}\" @ONLY)
")
install(FILES ${VELKPP_PC_OUT} ${VELKPP_PC_NOTHREADS_OUT}
  DESTINATION ${VELKPP_INSTALL_PKGCONFIGDIR})
